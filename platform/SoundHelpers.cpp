/*
 * Drives the audio engine in two separate ways. SwitchBgm() and PlaySfx() pass paths through
 * unchanged, with last_bgm remembering the scene's track. The other functions share one
 * VolumeLayer, which adds the media prefix, holds the requested volumes and remembers the looping
 * track so that it can be resumed. Neither way updates the other's record of the music, though
 * both act on the same engine.
 */
#include "platform/SoundHelpers.h"

#include <algorithm>

#include "engine/services/AudioEngine.h"

std::string last_bgm;

namespace {

engine::AudioEngine& audio() { return *engine::AudioEngine::getInstance(); }

struct VolumeLayer {
    float sfxVolume = 0.9f;
    float musicVolume = 1.0f;
    std::string mediaPrefix;
    std::string currentTrack;   // the looping track last started; "" for none
    bool currentLoops = false;
};

// Built on first use, so it is ready even when called during another file's static initialisation.
VolumeLayer& layer() {
    static VolumeLayer state;
    return state;
}

std::string withPrefix(const std::string& path) { return layer().mediaPrefix + path; }

}  // namespace

void SwitchBgm(const char* track) {
    if (last_bgm == track) return;
    last_bgm.clear();
    audio().stopBackgroundMusic(false);
    last_bgm = track;
    audio().playBackgroundMusic(last_bgm, true);
}

unsigned PlaySfx(const char* path) { return audio().playEffect(path, false, 1.0f, 0.0f, 1.0f); }

float GetSfxVol() { return layer().sfxVolume; }
float GetMusVol() { return layer().musicVolume; }

void SetSfxVol(float volume) {
    layer().sfxVolume = volume;
    // The engine gets 0.9 of the requested volume, capped at 0.9: 0.5 becomes 0.45. At 0.05 or
    // less, playing effects are stopped and the engine's volume stays as it was, while GetSfxVol()
    // still returns the requested value.
    float engineVolume = static_cast<float>(static_cast<double>(volume) * 0.9);
    if (engineVolume > 0.9f) engineVolume = 0.9f;
    if (engineVolume <= 0.05f)
        audio().stopAllEffects();
    else
        audio().setEffectsVolume(engineVolume);
}

void SetMusVol(float volume) {
    layer().musicVolume = volume;
    audio().setBackgroundMusicVolume(std::min(volume, 1.0f));
    if (volume <= 0.05f)
        audio().pauseBackgroundMusic();
    else if (!layer().currentTrack.empty())
        audio().resumeBackgroundMusic();
}

// The slash is added unconditionally, so "sfx" turns "hit.wav" into "sfx/hit.wav".
void SetMediaPath(const char* path) { layer().mediaPrefix = std::string(path ? path : "") + "/"; }

void PreloadEffect(const std::string& path) { audio().preloadEffect(withPrefix(path)); }
void UnloadEffect(const std::string& path) { audio().unloadEffect(withPrefix(path)); }

unsigned PlayEffect(const std::string& path, bool loop) {
    // Tests the requested volume, not the scaled one given to the engine.
    if (layer().sfxVolume <= 0.1f) return static_cast<unsigned>(-1);
    return audio().playEffect(withPrefix(path), loop, 1.0f, 0.0f, 1.0f);
}

void StopEffect(unsigned effectId) { audio().stopEffect(effectId); }

void PreloadMusic(const std::string& path) { audio().preloadBackgroundMusic(withPrefix(path)); }

void PlayMusic(const std::string& path, bool loop) {
    VolumeLayer& state = layer();
    // Set before the same-track test, so repeating the current track still applies the volume.
    audio().setBackgroundMusicVolume(state.musicVolume);
    if (path == state.currentTrack) return;
    // Only looping tracks are remembered. A one-shot leaves this empty, so asking for it again
    // plays it again.
    state.currentTrack = loop ? path : std::string();
    state.currentLoops = loop;
    audio().playBackgroundMusic(withPrefix(path), loop);
    if (state.musicVolume <= 0.1f) audio().pauseBackgroundMusic();
}

void ResumeMusic() {
    VolumeLayer& state = layer();
    if (audio().isBackgroundMusicPlaying()) return;
    if (state.currentTrack.empty() || !state.currentLoops) return;
    // Restarts the remembered loop from its beginning rather than continuing a paused position.
    audio().stopBackgroundMusic(false);
    audio().playBackgroundMusic(withPrefix(state.currentTrack), true);
    if (state.musicVolume <= 0.1f)
        audio().pauseBackgroundMusic();
    else
        audio().setBackgroundMusicVolume(state.musicVolume);
}

void StopMusic() {
    // Forgetting the track keeps SetMusVol() and ResumeMusic() from bringing it back, and lets
    // PlayMusic() start the same path again.
    layer().currentTrack.clear();
    audio().stopBackgroundMusic(false);
}
