// The game's own music and effects mixed by the real SDL_mixer into SDL's disk audio driver, at
// the loudest settings and the pace of a fast run: the file the driver writes must never reach
// full scale (peak at most -1 dBFS, no clipped sample).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/backend/sdl/SdlAudio.h"
#include "engine/services/FileUtils.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

struct Levels {
    double peak = 0.0;       // of full scale
    long clipped = 0;        // samples at full scale
    long samples = 0;
    double peakDbfs() const { return peak > 0.0 ? 20.0 * std::log10(peak) : -200.0; }
};

// The raw samples the disk driver wrote, in the format the mixer was opened with.
Levels measure(const std::string& path, SDL_AudioFormat format) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Levels levels;
    auto take = [&](double value, bool atFullScale) {
        levels.peak = std::max(levels.peak, std::fabs(value));
        levels.clipped += atFullScale;
        ++levels.samples;
    };
    if (format == AUDIO_F32SYS) {
        for (size_t at = 0; at + sizeof(float) <= bytes.size(); at += sizeof(float)) {
            float sample;
            std::memcpy(&sample, &bytes[at], sizeof sample);
            take(sample, std::fabs(sample) >= 1.0f);
        }
    } else if (format == AUDIO_S16SYS) {
        for (size_t at = 0; at + sizeof(Sint16) <= bytes.size(); at += sizeof(Sint16)) {
            Sint16 sample;
            std::memcpy(&sample, &bytes[at], sizeof sample);
            take(sample / 32768.0, sample >= 32767 || sample <= -32767);
        }
    } else {
        ADD_FAILURE() << "unexpected mixer format " << format;
    }
    return levels;
}

const char* const kHits[] = {"TavomiData/sfx/hit2.mp3", "TavomiData/sfx/hit3.mp3"};
const char* const kRage = "TavomiData/sfx/rage.mp3";

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Hits as fast as a player can answer, the rage sound on top half way.
void fastRun(SdlAudio& audio) {
    for (int hit = 0; hit < 30; ++hit) {
        EXPECT_NE(audio.playEffect(kHits[hit % 2], false, 1.0f, 0.0f, 1.0f), 0u);
        if (hit == 15) audio.playEffect(kRage, false, 1.0f, 0.0f, 1.0f);
        pause(90);
    }
}

// More than a run ever piles up: every channel starts a hit in the same moment, twice.
void everyChannelAtOnce(SdlAudio& audio) {
    for (int round = 0; round < 2; ++round) {
        for (int channel = 0; channel < 32; ++channel) audio.playEffect(kHits[channel % 2], false, 1.0f, 0.0f, 1.0f);
        pause(1000);
    }
}

// The game's music at the loudest the player can set it, effects at the game's top of 0.9,
// `play` on top; the levels of what the disk driver wrote.
Levels mixToDisk(void (*play)(SdlAudio&)) {
    TempFolder folder;
    const std::string file = folder.file("mix.raw");
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string driverBefore = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    FileUtils* files = new FileUtils();
    FileUtils::setInstance(files);
    files->setDefaultResourceRootPath(std::string(TAVOMI_TEST_DATA_DIR) + "/Data/");
    files->setPopupNotify(false);

    SDL_AudioFormat format = 0;
    if (std::unique_ptr<SdlAudio> audio = SdlAudio::open()) {
        int frequency = 0, channels = 0;
        EXPECT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
        for (const char* hit : kHits) audio->preloadEffect(hit);
        audio->preloadEffect(kRage);
        audio->setBackgroundMusicVolume(1.0f);
        audio->setEffectsVolume(0.9f);
        audio->playBackgroundMusic("TavomiData/bgm/rapid_reflex.mp3", true);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        play(*audio);
        pause(300);
    } else {
        ADD_FAILURE() << "no disk audio device";
    }
    FileUtils::setInstance(nullptr);
    if (before)
        ::setenv("SDL_AUDIODRIVER", driverBefore.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    return measure(file, format);
}

TEST(SdlAudioMix, TheLoudestMixStaysUnderMinusOneDbfsWithNoClippedSample) {
    const struct {
        const char* name;
        void (*play)(SdlAudio&);
    } cases[] = {{"a fast run", fastRun}, {"every channel at once", everyChannelAtOnce}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Levels levels = mixToDisk(c.play);
        ASSERT_GT(levels.samples, 44100 * 2 * 2) << "the disk driver wrote less than two seconds";
        EXPECT_LE(levels.peakDbfs(), -1.0);
        EXPECT_EQ(levels.clipped, 0) << "of " << levels.samples << " samples";
        std::printf("%s: peak %.2f dBFS, %ld clipped of %ld samples\n", c.name, levels.peakDbfs(), levels.clipped,
                    levels.samples);
    }
}

}  // namespace
}  // namespace engine
