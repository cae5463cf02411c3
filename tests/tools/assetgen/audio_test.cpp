// The music and effects decode through SDL_mixer (the audio backend's library), and each
// track comes back sample for sample as a seamless loop.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestData.h"
#include "content_settings.h"
#include "tools/assetgen/Audio.h"

namespace assetgen::test {
namespace {

class Audio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(audio::kSampleRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_Quit();
  }

  // The whole file decoded into 16-bit mono samples at the generator's rate.
  static std::vector<int16_t> decode(const std::string& relative) {
    Mix_Chunk* chunk = Mix_LoadWAV(dataPath(relative).c_str());
    if (!chunk) return {};
    const int16_t* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    std::vector<int16_t> out(s, s + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return out;
  }
};

const char* const kMusic[] = {TAVOMI_CONTENT_MUSIC_TITLE, TAVOMI_CONTENT_MUSIC_SELECT, TAVOMI_CONTENT_MUSIC_PLAY,
                              TAVOMI_CONTENT_MUSIC_DOOR};

TEST_F(Audio, EffectsDecodeAndStartAtOnce) {
  struct Sfx {
    const char* path;
    double minSeconds, maxSeconds;
  };
  // The tick plays up to sixty times a second in the door scene, so it must be short.
  const Sfx effects[] = {{"TavomiData/sfx/A1_04072(tick)_click.mp3", 0.01, 0.06},
                         {"TavomiData/sfx/hit2.mp3", 0.1, 0.6},
                         {"TavomiData/sfx/hit3.mp3", 0.1, 0.6},
                         {"TavomiData/sfx/sfx005(fail)_pdie.mp3", 0.3, 1.5},
                         {"TavomiData/sfx/rage.mp3", 0.3, 1.5},
                         {"TavomiData/sfx/A1_08155(collaspe)_hitdoor.mp3", 0.1, 0.6},
                         {"TavomiData/sfx/boom A1_05103_doorbrk.mp3", 0.5, 2.0}};
  for (const Sfx& e : effects) {
    SCOPED_TRACE(e.path);
    std::vector<int16_t> s = decode(std::string("Data/") + e.path);
    ASSERT_FALSE(s.empty()) << Mix_GetError();
    double seconds = double(s.size()) / audio::kSampleRate;
    EXPECT_GE(seconds, e.minSeconds);
    EXPECT_LE(seconds, e.maxSeconds);
    int loudestEarly = 0;
    for (size_t i = 0; i < std::min<size_t>(s.size(), 441); ++i) loudestEarly = std::max(loudestEarly, std::abs(int(s[i])));
    EXPECT_GT(loudestEarly, 3000) << "silence before the sound starts";
  }
}

TEST_F(Audio, MusicOpensAsStreamingMusic) {
  for (const char* path : kMusic) {
    Mix_Music* m = Mix_LoadMUS(dataPath(std::string("Data/") + path).c_str());
    EXPECT_NE(m, nullptr) << path << ": " << Mix_GetError();
    if (m) Mix_FreeMusic(m);
  }
}

double correlation(const int16_t* a, const float* b, size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) ab += a[i] * double(b[i]), aa += double(a[i]) * a[i], bb += double(b[i]) * b[i];
  return ab / std::sqrt(aa * bb + 1e-12);
}

// A track repeats without a gap or a click: it decodes to exactly the loop the generator made
// (no encoder delay or padding left in), its first and last moments match the loop's, and the
// step from its last sample to its first is no bigger than the steps inside the music.
TEST_F(Audio, MusicLoopsSeamlessly) {
  const audio::MusicTrack tracks[] = {audio::MusicTrack::Title, audio::MusicTrack::Select, audio::MusicTrack::Play,
                                      audio::MusicTrack::Door};
  for (int t = 0; t < 4; ++t) {
    SCOPED_TRACE(kMusic[t]);
    std::vector<int16_t> s = decode(std::string("Data/") + kMusic[t]);
    std::vector<float> loop = audio::musicTrack(tracks[t]);
    ASSERT_EQ(s.size(), loop.size());
    const size_t window = 2048, n = s.size();
    EXPECT_GT(correlation(s.data(), loop.data(), window), 0.95);
    EXPECT_GT(correlation(s.data() + n - window, loop.data() + n - window, window), 0.95);
    std::vector<int> steps;
    for (size_t i = 1; i < n; ++i) steps.push_back(std::abs(int(s[i]) - int(s[i - 1])));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(int(s.front()) - int(s.back())), typical) << "a click at the loop point";
  }
}

}  // namespace
}  // namespace assetgen::test
