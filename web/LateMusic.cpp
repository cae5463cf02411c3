#include "web/LateMusic.h"

#include "engine/services/FileUtils.h"

namespace web {
namespace {

bool here(const std::string& path) { return engine::FileUtils::getInstance()->isFileExist(path); }

}  // namespace

void LateMusic::arrived() {
    if (waiting_.empty() || !here(waiting_)) return;
    const std::string path = std::move(waiting_);
    waiting_.clear();
    backend_->playBackgroundMusic(path, loop_);
    if (paused_) backend_->pauseBackgroundMusic();
}

void LateMusic::preloadBackgroundMusic(const std::string& path) {
    if (here(path)) backend_->preloadBackgroundMusic(path);
}

void LateMusic::playBackgroundMusic(const std::string& path, bool loop) {
    if (here(path)) {
        waiting_.clear();
        backend_->playBackgroundMusic(path, loop);
        return;
    }
    backend_->stopBackgroundMusic(false);   // the track before it ends as it would have
    waiting_ = path;
    loop_ = loop;
    paused_ = false;
}

void LateMusic::stopBackgroundMusic(bool releaseData) {
    waiting_.clear();
    backend_->stopBackgroundMusic(releaseData);
}

void LateMusic::pauseBackgroundMusic() {
    paused_ = true;
    backend_->pauseBackgroundMusic();
}

void LateMusic::resumeBackgroundMusic() {
    paused_ = false;
    backend_->resumeBackgroundMusic();
}

// A track still coming counts as playing, as it would be: the game need not ask for it again.
bool LateMusic::isBackgroundMusicPlaying() { return (!waiting_.empty() && !paused_) || backend_->isBackgroundMusicPlaying(); }

void LateMusic::setBackgroundMusicVolume(float volume) { backend_->setBackgroundMusicVolume(volume); }

}  // namespace web
