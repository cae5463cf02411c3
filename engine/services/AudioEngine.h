// AudioEngine: one background music channel and many short effects.
//
// The engine keeps the volumes and hands every call to an AudioBackend chosen at start-up
// (SDL_mixer for play, the recording backend for scripts and tests). Without a backend the
// calls are silent: nothing plays, effect ids are 0, music never reports playing.
// Backends read sound bytes through FileUtils, so archived sounds play like loose ones.
//
// Volumes and gain are clamped to 0..1, pan to -1..1. Main thread only.
//
// Muted, the backend hears both volumes as 0 while the engine keeps the ones the game set, even
// those set meanwhile: unmuting brings back what the game asked for. The player's own volumes
// (the shell's pause) scale the game's the same way, out of the game's sight.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // The instance, or null: never creates one.
    static AudioEngine* getInstanceIfAlive();
    // Drops the instance and its backend (stopping all sound).
    static void end();

    // Installs the backend (null: silent) and hands it the current volumes.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned effectId);
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    void setMuted(bool muted);
    bool isMuted() const { return muted_; }

    // All sound stands still while the app is in the background, and goes on after.
    void suspend();
    void resume();

    // What the backend hears is the game's volume times the player's (0..1, 1 at first).
    void setPlayerVolumes(float music, float effects);

private:
    AudioEngine() = default;
    void handVolumesToBackend();

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool muted_ = false;
    float playerMusic_ = 1.0f;
    float playerEffects_ = 1.0f;
};

}  // namespace engine
