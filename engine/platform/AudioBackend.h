// AudioBackend: what a sound backend offers the AudioEngine, which keeps the volumes and hands
// it every call. The shell installs one at start-up (AudioEngine::setBackend): SDL_mixer where
// sound is heard, the recording backend under scripts and tests.
#pragma once

#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;   // started, not paused, not stopped, not ended
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // Returns a non-zero id for the started effect, 0 when it could not be played.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopEffect(unsigned effectId) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;

    // Everything sounding stands still (the app went to the background) and goes on where it
    // stood; music the game had paused itself stays paused.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

}  // namespace engine
