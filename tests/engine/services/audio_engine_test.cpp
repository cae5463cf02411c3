/*
 * Runs the audio engine against a backend that plays nothing and logs each call as a record, then
 * compares the log with what was asked for. The fixture installs the backend and keeps a plain
 * pointer to it for reading the log. Installing already writes two volume records, and reading
 * with take() empties the log, so tests that look at exact contents first discard what came
 * before. The engine itself keeps the volumes and the mute state, which therefore outlast a change
 * of backend. The last test checks the JSON form of a single record without an engine.
 */
#include "engine/core/EngineContext.h"
#include "engine/services/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/backend/headless/RecordingAudio.h"

namespace engine {
namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override {
        // Tests count on volumes of 1 and a first effect id of 1, so nothing may carry over from
        // earlier use of the engine.
        AudioEngine::end();
        auto backend = std::make_unique<RecordingAudio>();
        // The pointer is taken before the move, since the engine then owns the backend. It is good
        // only until another backend is installed or the engine ends.
        recording = backend.get();
        audio()->setBackend(std::move(backend));
    }
    void TearDown() override { AudioEngine::end(); }

    // Static, so that the captureless lambdas in the step table below can call it without a
    // fixture object.
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // Consumes the log: a second call returns only what was recorded since the first.
    std::vector<std::string> jsonLines() {
        std::vector<std::string> lines;
        for (const AudioRecord& record : recording->take()) lines.push_back(record.toJson());
        return lines;
    }

    RecordingAudio* recording = nullptr;
};

// The backend learns both volumes as it is installed, music first, without waiting for a setter
// call.
TEST_F(AudioEngineTest, InstallingHandsTheBackendTheVolumes) {
    EXPECT_EQ(jsonLines(), (std::vector<std::string>{
                               R"({"op":"setBackgroundMusicVolume","volume":1})",
                               R"({"op":"setEffectsVolume","volume":1})"}));
    EXPECT_TRUE(recording->records().empty());   // take() emptied the log
}

TEST_F(AudioEngineTest, EveryCallIsRecordedInOrder) {
    // Drops the two volume records from the installation, which would otherwise head the expected
    // list.
    recording->take();
    audio()->preloadBackgroundMusic("bgm/title.mp3");
    audio()->playBackgroundMusic("bgm/title.mp3", true);
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->stopBackgroundMusic();
    audio()->stopBackgroundMusic(true);
    audio()->setBackgroundMusicVolume(0.5f);
    audio()->preloadEffect("sfx/hit2.mp3");
    // Effect ids count up from 1 and are the handle stopEffect() takes. The defaults show in the
    // log as no loop, pitch 1, pan 0 and gain 1.
    const unsigned first = audio()->playEffect("sfx/hit2.mp3");
    const unsigned second = audio()->playEffect("sfx/rage.mp3", true, 1.5f, -0.25f, 0.75f);
    audio()->stopEffect(first);
    audio()->stopAllEffects();
    audio()->unloadEffect("sfx/hit2.mp3");
    audio()->setEffectsVolume(0.9f);

    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(jsonLines(),
              (std::vector<std::string>{
                  R"({"op":"preloadBackgroundMusic","path":"bgm/title.mp3"})",
                  R"({"op":"playBackgroundMusic","path":"bgm/title.mp3","loop":true})",
                  R"({"op":"pauseBackgroundMusic"})",
                  R"({"op":"resumeBackgroundMusic"})",
                  R"({"op":"stopBackgroundMusic","releaseData":false})",
                  R"({"op":"stopBackgroundMusic","releaseData":true})",
                  R"({"op":"setBackgroundMusicVolume","volume":0.5})",
                  R"({"op":"preloadEffect","path":"sfx/hit2.mp3"})",
                  R"({"op":"playEffect","path":"sfx/hit2.mp3","loop":false,"pitch":1,"pan":0,"gain":1,"id":1})",
                  R"({"op":"playEffect","path":"sfx/rage.mp3","loop":true,"pitch":1.5,"pan":-0.25,"gain":0.75,"id":2})",
                  R"({"op":"stopEffect","id":1})",
                  R"({"op":"stopAllEffects"})",
                  R"({"op":"unloadEffect","path":"sfx/hit2.mp3"})",
                  R"({"op":"setEffectsVolume","volume":0.9})",
              }));
}

// The steps build on each other: each starts from the state the one before left, so their order
// matters. Resuming works after a pause but not after a stop, which is why the same call is
// expected to give true once and false later.
TEST_F(AudioEngineTest, MusicPlaysFromStartUntilPausedOrStopped) {
    struct Step {
        void (*act)();
        bool playing;
    };
    const Step steps[] = {
        {[] {}, false},
        {[] { audio()->pauseBackgroundMusic(); }, false},   // nothing to pause
        {[] { audio()->playBackgroundMusic("a.mp3", false); }, true},
        {[] { audio()->pauseBackgroundMusic(); }, false},
        {[] { audio()->resumeBackgroundMusic(); }, true},
        {[] { audio()->stopBackgroundMusic(); }, false},
        {[] { audio()->resumeBackgroundMusic(); }, false},  // stopped music does not resume
        {[] { audio()->playBackgroundMusic("b.mp3", true); }, true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(audio()->isBackgroundMusicPlaying(), steps[i].playing) << "step " << i;
    }
    // Asking whether music plays is itself a logged call that carries its answer, so the last
    // record is the query of the final step.
    const std::vector<AudioRecord> log = recording->take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().op, "isBackgroundMusicPlaying");
    EXPECT_EQ(log.back().playing, true);
}

// Volumes are held to 0..1 before they are stored: 2 becomes 1 and -1 becomes 0. NaN needs its own
// row because it compares false with both limits; it must end as 0.
TEST_F(AudioEngineTest, VolumesAndGainAreClamped) {
    struct Case {
        float given, kept;
    };
    const Case cases[] = {{0.3f, 0.3f}, {2.0f, 1.0f}, {-1.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases) {
        audio()->setEffectsVolume(c.given);
        audio()->setBackgroundMusicVolume(c.given);
        EXPECT_EQ(audio()->getEffectsVolume(), c.kept);
        EXPECT_EQ(audio()->getBackgroundMusicVolume(), c.kept);
    }
    recording->take();
    // The last two arguments are pan and gain: pan 3 is cut to 1 and gain 7 to 1.
    audio()->playEffect("x.mp3", false, 1.0f, 3.0f, 7.0f);
    const std::vector<AudioRecord> log = recording->take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].pan, 1.0f);
    EXPECT_EQ(log[0].gain, 1.0f);
}

// The getters keep answering with the game's own volumes while the backend is held at zero.
// Volumes set during the mute are stored without reaching the backend, so unmuting sends 0.4 and
// 0.7, not the 0.6 and 0.9 from before it.
TEST_F(AudioEngineTest, MutedTheBackendHearsZeroAndUnmutingBringsBackWhatTheGameSet) {
    audio()->setBackgroundMusicVolume(0.6f);
    audio()->setEffectsVolume(0.9f);
    recording->take();
    audio()->setMuted(true);
    audio()->setMuted(true);   // a second mute changes nothing
    audio()->setBackgroundMusicVolume(0.4f);   // the game goes on setting volumes
    audio()->setEffectsVolume(0.7f);
    EXPECT_TRUE(audio()->isMuted());
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.4f);
    EXPECT_EQ(audio()->getEffectsVolume(), 0.7f);
    audio()->setMuted(false);
    // Four records in all: two zeros from the first mute and two volumes from unmuting. The second
    // mute and the two setters in between add none.
    EXPECT_EQ(jsonLines(), (std::vector<std::string>{
                               R"({"op":"setBackgroundMusicVolume","volume":0})",
                               R"({"op":"setEffectsVolume","volume":0})",
                               R"({"op":"setBackgroundMusicVolume","volume":0.4})",
                               R"({"op":"setEffectsVolume","volume":0.7})"}));

    // A backend installed while muted starts silent.
    audio()->setMuted(true);
    auto backend = std::make_unique<RecordingAudio>();
    // The new backend takes the old one's place in the engine, so the fixture's pointer has to
    // follow before the log is read.
    recording = backend.get();
    audio()->setBackend(std::move(backend));
    EXPECT_EQ(jsonLines(), (std::vector<std::string>{
                               R"({"op":"setBackgroundMusicVolume","volume":0})",
                               R"({"op":"setEffectsVolume","volume":0})"}));
}

TEST_F(AudioEngineTest, WithoutABackendNothingPlays) {
    // This gives up the fixture's backend, so its recording pointer is not used again in this
    // test.
    audio()->setBackend(nullptr);
    audio()->setEffectsVolume(0.4f);
    audio()->playBackgroundMusic("a.mp3", true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Ids start at 1, which leaves 0 free to mean that no effect was started.
    EXPECT_EQ(audio()->playEffect("x.mp3"), 0u);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.4f);

    // A backend installed later starts with the volumes already chosen.
    auto backend = std::make_unique<RecordingAudio>();
    RecordingAudio* later = backend.get();
    audio()->setBackend(std::move(backend));
    // The music volume, never changed here, is the first record; the effects volume set while
    // there was no backend is the second.
    ASSERT_EQ(later->records().size(), 2u);
    EXPECT_EQ(later->records()[1].toJson(), R"({"op":"setEffectsVolume","volume":0.4})");
}

TEST(AudioRecordTest, JsonEscapesPathsAndPrintsShortFloats) {
    AudioRecord record;
    record.op = "playEffect";
    record.path = std::string("a\"b\\c\nd\x01", 8);
    record.volume = 0.045f;
    // JSON has no way to write infinity, so null stands in for it.
    record.pitch = std::numeric_limits<float>::infinity();
    // Fields come out in a fixed order, pitch ahead of volume though volume was set first, and
    // those left unset are omitted. 0.045f prints as 0.045, without the extra digits it would show
    // when widened to double.
    EXPECT_EQ(record.toJson(),
              R"({"op":"playEffect","path":"a\"b\\c\nd\u0001","pitch":null,"volume":0.045})");
}

}  // namespace
}  // namespace engine
