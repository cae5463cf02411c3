// RecordingAudio: an audio backend that plays nothing and keeps a log of every call made on it,
// for scripts and tests. Music "plays" from playBackgroundMusic until stopped or paused (it
// never ends on its own); effects get ids 1, 2, 3, ...
//
// Installing it on the AudioEngine hands it the current volumes, which shows as two records;
// take() after installing when only the game's calls are wanted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/services/AudioEngine.h"

namespace engine {

// One call: the operation and whichever arguments and result it has.
struct AudioRecord {
    std::string op;
    std::optional<std::string> path;
    std::optional<bool> loop;
    std::optional<float> pitch, pan, gain, volume;
    std::optional<bool> releaseData;
    std::optional<unsigned> id;       // argument of stopEffect, result of playEffect
    std::optional<bool> playing;      // result of isBackgroundMusicPlaying

    // One JSON object on one line, fields in the order above, e.g.
    // {"op":"playEffect","path":"sfx/hit.mp3","loop":false,"pitch":1,"pan":0,"gain":1,"id":3}
    std::string toJson() const;
};

class RecordingAudio : public AudioBackend {
public:
    // The records since the last take(), oldest first; the log is empty afterwards.
    std::vector<AudioRecord> take();
    const std::vector<AudioRecord>& records() const { return log_; }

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

private:
    AudioRecord& record(const char* op);

    std::vector<AudioRecord> log_;
    bool musicStarted_ = false;
    bool musicPaused_ = false;
    unsigned lastEffectId_ = 0;
};

}  // namespace engine
