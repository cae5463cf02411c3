// LateMusic: the page's music, which arrives after the game has started (page.js fetches the
// tracks once the first frame is up). A track the game asks for before it is there is noted, and
// starts when it arrives, unless the game has moved on (stopped it or chosen another); nothing
// waits for it. Everything else goes straight to the real backend.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/AudioBackend.h"

namespace web {

class LateMusic : public engine::AudioBackend {
public:
    explicit LateMusic(std::unique_ptr<engine::AudioBackend> backend) : backend_(std::move(backend)) {}

    // A track has arrived in the page's files: the one waited for, if it is now there, starts.
    void arrived();
    // The track asked for that has not come yet, or "".
    const std::string& waitingFor() const { return waiting_; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        return backend_->playEffect(path, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned effectId) override { backend_->stopEffect(effectId); }
    void stopAllEffects() override { backend_->stopAllEffects(); }
    void preloadEffect(const std::string& path) override { backend_->preloadEffect(path); }
    void unloadEffect(const std::string& path) override { backend_->unloadEffect(path); }
    void setEffectsVolume(float volume) override { backend_->setEffectsVolume(volume); }
    void suspend() override { backend_->suspend(); }
    void resume() override { backend_->resume(); }

private:
    std::unique_ptr<engine::AudioBackend> backend_;
    std::string waiting_;
    bool loop_ = false;
    bool paused_ = false;   // the game paused the music while its track was still coming
};

}  // namespace web
