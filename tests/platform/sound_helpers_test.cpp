/*
 * Checks the music and effect helpers by the calls they make on the audio engine. A recording
 * backend takes the place of real sound: a test calls a helper, takes the recorded calls and
 * compares their order, paths, loop flags and volumes. Taking the records empties them, so tests
 * also take and discard what their own preparation caused. The helpers keep volumes, the media
 * path and the current track between calls, so the fixture resets these before each test.
 */
#include "platform/SoundHelpers.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/backend/headless/RecordingAudio.h"
#include "engine/core/EngineContext.h"

namespace {

// Every test starts from a fresh recording backend, the volume layer at its start values and
// no music recorded as playing.
class SoundHelpers : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override {
        auto backend = std::make_unique<engine::RecordingAudio>();
        // The engine owns the backend after the move, so this plain pointer is kept first. It may
        // be used only while the engine still holds that backend.
        recorder = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        engine::AudioEngine::getInstance()->setEffectsVolume(1.0f);
        engine::AudioEngine::getInstance()->setBackgroundMusicVolume(1.0f);
        StopMusic();
        SetMediaPath("media");
        SetSfxVol(1.0f);
        SetMusVol(1.0f);
        // SwitchBgm compares against this global; a track left from an earlier test would make a
        // switch to it do nothing.
        last_bgm.clear();
        // Must come last, because the resets above are recorded too.
        recorder->take();
    }
    void TearDown() override { engine::AudioEngine::end(); }

    // Gives the operation names in call order and empties the recorder, so a second call sees only
    // newer operations.
    std::vector<std::string> ops() {
        std::vector<std::string> names;
        for (const auto& r : recorder->take()) names.push_back(r.op);
        return names;
    }

    engine::RecordingAudio* recorder = nullptr;
};

TEST_F(SoundHelpers, SwitchingToAnotherTrackStopsThenLoopsIt) {
    SwitchBgm("TavomiData/bgm/title.mp3");
    auto calls = recorder->take();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "stopBackgroundMusic");
    EXPECT_EQ(calls[0].releaseData, false);
    EXPECT_EQ(calls[1].op, "playBackgroundMusic");
    // SwitchBgm passes its path on as it is, while PlayEffect and PlayMusic put the media path in
    // front.
    EXPECT_EQ(calls[1].path, "TavomiData/bgm/title.mp3");
    EXPECT_EQ(calls[1].loop, true);
    EXPECT_EQ(last_bgm, "TavomiData/bgm/title.mp3");
}

TEST_F(SoundHelpers, SwitchingToTheSameTrackLetsItPlayOn) {
    SwitchBgm("TavomiData/bgm/select.mp3");
    recorder->take();
    SwitchBgm("TavomiData/bgm/select.mp3");   // character select -> level select
    EXPECT_TRUE(recorder->take().empty());
    SwitchBgm("TavomiData/bgm/play.mp3");
    EXPECT_EQ(ops(), (std::vector<std::string>{"stopBackgroundMusic", "playBackgroundMusic"}));
}

TEST_F(SoundHelpers, EffectVolumeRule) {
    struct Case {
        float volume;
        bool stopsAll;
        float engineVolume;   // the engine's effect volume afterwards
    } cases[] = {
        {0.05f, true, 0.5f},   // 0.045 <= 0.05: effects stop, the engine keeps its volume
        {2.0f, false, 0.9f},   // capped at 0.9
        {0.5f, false, 0.45f},
        {0.06f, false, 0.054f},
    };
    for (const Case& c : cases) {
        // A known engine volume shows that the stopping case leaves it alone.
        engine::AudioEngine::getInstance()->setEffectsVolume(0.5f);
        recorder->take();
        SetSfxVol(c.volume);
        auto calls = recorder->take();
        ASSERT_EQ(calls.size(), 1u) << c.volume;
        EXPECT_EQ(calls[0].op, c.stopsAll ? "stopAllEffects" : "setEffectsVolume") << c.volume;
        EXPECT_NEAR(engine::AudioEngine::getInstance()->getEffectsVolume(), c.engineVolume, 1e-6) << c.volume;
        // The getter returns the volume as requested, without scale or cap, so 2.0 stays 2.0.
        EXPECT_FLOAT_EQ(GetSfxVol(), c.volume);
    }
}

// The limit applies to the requested volume, not the scaled one: 0.11 plays although 0.11 times
// 0.9 is 0.099. Exactly 0.1 is refused, with the largest unsigned value as the id.
TEST_F(SoundHelpers, PlayEffectNeedsMoreThanATenth) {
    SetMediaPath("media");
    SetSfxVol(0.1f);
    recorder->take();
    EXPECT_EQ(PlayEffect("hit.mp3", false), static_cast<unsigned>(-1));
    EXPECT_TRUE(recorder->take().empty());

    SetSfxVol(0.11f);
    // Setting the volume makes a record of its own, which would spoil the count of one below.
    recorder->take();
    unsigned id = PlayEffect("hit.mp3", true);
    auto calls = recorder->take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, "media/hit.mp3");
    EXPECT_EQ(calls[0].loop, true);
    EXPECT_EQ(calls[0].id, id);
    EXPECT_NE(id, static_cast<unsigned>(-1));
}

TEST_F(SoundHelpers, NonLoopingMusicIsNotRemembered) {
    PlayMusic("jingle.mp3", false);
    PlayMusic("jingle.mp3", false);   // not the current track: plays again
    int plays = 0;
    // The comparison adds 1 for each play and 0 for anything else.
    for (const auto& r : recorder->take()) plays += r.op == "playBackgroundMusic";
    EXPECT_EQ(plays, 2);

    // Stops the engine directly, past the helpers, so what they remember about the track is
    // unchanged.
    engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
    recorder->take();
    ResumeMusic();   // nothing recorded to resume
    for (const auto& r : recorder->take()) EXPECT_NE(r.op, "playBackgroundMusic");
}

TEST_F(SoundHelpers, LoopingMusicResumesAfterAStop) {
    PlayMusic("loop.mp3", true);
    PlayMusic("loop.mp3", true);   // the current track plays on
    int plays = 0;
    for (const auto& r : recorder->take()) plays += r.op == "playBackgroundMusic";
    EXPECT_EQ(plays, 1);

    engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
    recorder->take();
    ResumeMusic();
    auto calls = recorder->take();
    bool replayed = false;
    // Other calls may be recorded as well; one play with the full path and looping on is enough.
    for (const auto& r : calls) replayed |= r.op == "playBackgroundMusic" && r.path == "media/loop.mp3" && r.loop == true;
    EXPECT_TRUE(replayed);
}

// Music volume is passed on unscaled, 0.5 as 0.5, unlike effects. A low value such as 0.05 is
// still set first and then pauses the music.
TEST_F(SoundHelpers, MusicVolumeWithoutATrackOnlySetsTheVolume) {
    SetMusVol(0.5f);
    auto calls = recorder->take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "setBackgroundMusicVolume");
    EXPECT_FLOAT_EQ(*calls[0].volume, 0.5f);

    SetMusVol(0.05f);
    EXPECT_EQ(ops(), (std::vector<std::string>{"setBackgroundMusicVolume", "pauseBackgroundMusic"}));
}

}  // namespace
