// SdlAudio: the audio backend that plays through SDL_mixer.
//
// Sound files are read whole through FileUtils and decoded from memory, so sounds inside the
// resource archive play like loose files. Music keeps its encoded bytes (SDL_mixer streams
// from them); effects are decoded once into samples and cached by path until unloaded.
//
// SDL_mixer cannot change an effect's pitch; the pitch argument is accepted and ignored.
// Pan -1..1 goes from left only to right only; gain scales the effects volume per effect.
// The mix is made in floats and limited just under full scale, so piled-up sounds never clip.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/services/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudio : public AudioBackend {
public:
    // Opens the audio device (starting SDL's audio subsystem); null with one log line when
    // there is no usable device.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned effectId) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;
    void suspend() override;
    void resume() override;

    // True while the effect with that id is still sounding.
    bool isEffectPlaying(unsigned effectId) const;

    // The gain of the output's peak limiter, touched only on SDL's audio thread.
    struct Limiter {
        size_t channels = 0;
        float recovery = 0.0f;   // share of the way back to full gain per frame
        float gain = 1.0f;
    };

private:
    struct Music {
        std::vector<uint8_t> bytes;   // SDL_mixer reads from these while the track plays
        Mix_Music* music = nullptr;
    };
    struct Channel {
        unsigned effectId = 0;
        float gain = 1.0f;
    };

    SdlAudio() = default;
    Mix_Music* loadMusic(const std::string& path);
    void releaseMusic(const std::string& path);
    Mix_Chunk* loadEffect(const std::string& path);
    int channelOf(unsigned effectId) const;
    void applyChannelVolume(int channel);

    std::unordered_map<std::string, Music> music_;
    std::string currentMusic_;
    std::unordered_map<std::string, Mix_Chunk*> effects_;
    std::vector<Channel> channels_;
    unsigned lastEffectId_ = 0;
    float effectsVolume_ = 1.0f;
    bool suspended_ = false;
    bool musicPausedBefore_ = false;   // by the game, when the sound was suspended
    Limiter limiter_;
};

}  // namespace engine
