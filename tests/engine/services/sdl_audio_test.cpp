// Runs against SDL's dummy audio driver (set for every test by ctest), which consumes samples
// in real time, so sounds really start, play and end.
#include "engine/backend/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "engine/services/FileUtils.h"
#include "tests/engine/services/Sounds.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// Polls `condition` for up to `seconds`.
bool becomes(const std::function<bool()>& condition, double seconds = 3.0) {
    // The steady clock does not jump when the system time is changed, so the wait keeps its
    // length.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check after the deadline catches a change that came during the final sleep.
    return condition();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Serves "packed/..." names from memory only, as the resource archive does.
class PackedFiles : public FileUtils {
public:
    std::map<std::string, std::string> files;

protected:
    // The name itself serves as the resolved path, so readFromOverlay can look it up unchanged.
    std::string fullPathFromOverlay(const std::string& filename) override {
        return files.count(filename) ? filename : "";
    }
    // The size limit is not applied to these files.
    bool readFromOverlay(const std::string& fullPath, size_t, Data& out) override {
        auto found = files.find(fullPath);
        if (found == files.end()) return false;
        out = Data(std::vector<uint8_t>(found->second.begin(), found->second.end()));
        return true;
    }
};

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        packed = new PackedFiles();
        FileUtils::setInstance(packed);
        packed->setDefaultResourceRootPath(root.path());
        packed->setPopupNotify(false);
        root.write("short.wav", testing::wavTone(0.2));
        root.write("long.wav", testing::wavTone(2.0));
        mp3 = testing::mp3Tone(0.3);
        // A fatal failure in SetUp skips the test body but TearDown still runs, which is fine
        // while audio is null.
        ASSERT_FALSE(mp3.empty()) << "LAME could not encode the test tone";
        root.write("short.mp3", mp3);
        // Has an mp3 name but no decodable sound in it.
        root.write("broken.mp3", std::string(3000, '\x5a'));
        audio = SdlAudio::open();
        ASSERT_NE(audio, nullptr) << "no audio device (SDL_AUDIODRIVER=dummy expected)";
    }
    void TearDown() override {
        // The audio object goes first, while the file layer it loads sounds through is still
        // installed.
        audio.reset();
        FileUtils::setInstance(nullptr);
    }

    TempFolder root;
    PackedFiles* packed = nullptr;
    // Kept after SetUp so that a test can serve the same bytes from memory.
    std::string mp3;
    std::unique_ptr<SdlAudio> audio;
};

TEST_F(SdlAudioTest, EffectsPlayToTheirEnd) {
    for (const char* path : {"short.wav", "short.mp3"}) {
        SCOPED_TRACE(path);
        const unsigned id = audio->playEffect(path, false, 1.0f, 0.0f, 1.0f);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(audio->isEffectPlaying(id));
        // The tones last 0.2 and 0.3 seconds, so the default wait of 3 seconds leaves ample room.
        EXPECT_TRUE(becomes([&] { return !audio->isEffectPlaying(id); }));
    }
}

TEST_F(SdlAudioTest, LoopingEffectPlaysUntilStopped) {
    const unsigned looping = audio->playEffect("short.wav", true, 1.0f, -1.0f, 0.5f);
    const unsigned other = audio->playEffect("long.wav", false, 1.0f, 1.0f, 1.0f);
    ASSERT_NE(looping, 0u);
    ASSERT_NE(other, looping);
    // The 0.2 s tone would have ended by now without looping, while the 2 s tone is still running
    // for the check below.
    pause(0.5);   // more than twice the tone's length
    EXPECT_TRUE(audio->isEffectPlaying(looping));
    audio->stopEffect(looping);
    // Checked without polling: a stopped effect must count as stopped as soon as the call returns.
    EXPECT_FALSE(audio->isEffectPlaying(looping));
    EXPECT_TRUE(audio->isEffectPlaying(other));
    audio->stopEffect(looping);   // a second stop and unknown ids are harmless
    audio->stopEffect(0);
    audio->stopEffect(12345);

    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(other));
}

TEST_F(SdlAudioTest, UnloadingStopsTheEffectAndLoadsAgainOnDemand) {
    audio->preloadEffect("long.wav");
    const unsigned id = audio->playEffect("long.wav", false, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(audio->isEffectPlaying(id));
    audio->unloadEffect("long.wav");
    // The tone lasts 2 seconds, so it can have stopped this early just because its data was
    // unloaded.
    EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_NE(audio->playEffect("long.wav", false, 1.0f, 0.0f, 1.0f), 0u);
}

TEST_F(SdlAudioTest, MissingOrUndecodableSoundsDoNotPlay) {
    for (const char* path : {"missing.wav", "broken.mp3", ""}) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(audio->playEffect(path, false, 1.0f, 0.0f, 1.0f), 0u);
        // This call returns nothing, so the failure is checked through isBackgroundMusicPlaying.
        // The captured stderr text is dropped to keep messages out of the test output.
        audio->playBackgroundMusic(path, true);
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    }
}

TEST_F(SdlAudioTest, MusicPlaysPausesAndEnds) {
    for (const char* path : {"short.wav", "short.mp3"}) {
        SCOPED_TRACE(path);
        audio->playBackgroundMusic(path, false);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        EXPECT_TRUE(becomes([&] { return !audio->isBackgroundMusicPlaying(); }));

        audio->playBackgroundMusic(path, true);
        // Both tones are over well before 0.7 s, so music still playing here has started again.
        pause(0.7);   // past the end of one pass
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        audio->pauseBackgroundMusic();
        // Paused music counts as not playing, just as stopped music does; it differs in that
        // resuming brings it back.
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        audio->resumeBackgroundMusic();
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        audio->stopBackgroundMusic(false);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        // Stopping again with the release flag must be harmless when the music has already
        // stopped.
        audio->stopBackgroundMusic(true);
    }
}

TEST_F(SdlAudioTest, SoundsComeThroughTheFileLayer) {
    // These names exist in the map and not on disk, so a player that opened files by itself would
    // find nothing. Both music and effects are tried.
    packed->files["packed/tone.mp3"] = mp3;
    packed->files["packed/tone.wav"] = testing::wavTone(0.2);
    audio->preloadBackgroundMusic("packed/tone.mp3");
    audio->playBackgroundMusic("packed/tone.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_NE(audio->playEffect("packed/tone.wav", false, 1.0f, 0.0f, 1.0f), 0u);
}

}  // namespace
}  // namespace engine
