/*
 * Stands between the game and a replaceable sound backend. Play, stop and preload calls pass
 * straight through when a backend is installed and do nothing otherwise. Volumes are different:
 * the game's and the player's are stored here, and the backend receives their product, or 0 while
 * muted. Whatever changes one of these factors must therefore send the result on again.
 */
#include "engine/services/AudioEngine.h"

#include <algorithm>

#include "engine/core/EngineContext.h"

namespace engine {
namespace {

// Holds the only owner of the engine; it stays null until getInstance fills it, and end empties it
// again.
std::unique_ptr<AudioEngine>& instance() {
    static std::unique_ptr<AudioEngine> audioEngine;
    return audioEngine;
}

// NaN becomes the low end, so a bad volume silences rather than blares.
float clampTo(float value, float low, float high) {
    return value >= low ? std::min(value, high) : low;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!instance()) {
        if (!EngineContext::isOpen()) return outsideContext("AudioEngine");
        instance().reset(new AudioEngine());
    }
    return instance().get();
}

AudioEngine* AudioEngine::getInstanceIfAlive() { return instance().get(); }

void AudioEngine::end() { instance().reset(); }

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The previous backend is destroyed by this assignment. The new one gets its volumes at once,
    // so one installed while muted starts silent.
    backend_ = std::move(backend);
    handVolumesToBackend();
}

void AudioEngine::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    handVolumesToBackend();
}

void AudioEngine::suspend() {
    if (backend_) backend_->suspend();
}

void AudioEngine::resume() {
    if (backend_) backend_->resume();
}

void AudioEngine::setPlayerVolumes(float music, float effects) {
    // Clamping comes before the comparison, so an out-of-range request that lands on the current
    // value counts as unchanged, and a NaN, which equals nothing, is already 0.
    music = clampTo(music, 0, 1);
    effects = clampTo(effects, 0, 1);
    if (music == playerMusic_ && effects == playerEffects_) return;
    playerMusic_ = music;
    playerEffects_ = effects;
    handVolumesToBackend();
}

void AudioEngine::handVolumesToBackend() {
    if (!backend_) return;
    // A game volume of 0.5 with a player volume of 0.4 reaches the backend as 0.2; the stored
    // factors stay untouched.
    backend_->setBackgroundMusicVolume(muted_ ? 0.0f : musicVolume_ * playerMusic_);
    backend_->setEffectsVolume(muted_ ? 0.0f : effectsVolume_ * playerEffects_);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    if (backend_) backend_->preloadBackgroundMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (backend_) backend_->playBackgroundMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (backend_) backend_->stopBackgroundMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    if (backend_) backend_->pauseBackgroundMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (backend_) backend_->resumeBackgroundMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() {
    return backend_ && backend_->isBackgroundMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampTo(volume, 0.0f, 1.0f);
    // While muted the new volume is only stored; setMuted(false) sends it through
    // handVolumesToBackend.
    if (backend_ && !muted_) backend_->setBackgroundMusicVolume(musicVolume_ * playerMusic_);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    // Without a backend the id is 0. Pitch is passed on as given, while pan and gain are clamped.
    if (!backend_) return 0;
    return backend_->playEffect(path, loop, pitch, clampTo(pan, -1.0f, 1.0f),
                                clampTo(gain, 0.0f, 1.0f));
}

void AudioEngine::stopEffect(unsigned effectId) {
    if (backend_) backend_->stopEffect(effectId);
}

void AudioEngine::stopAllEffects() {
    if (backend_) backend_->stopAllEffects();
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (backend_) backend_->preloadEffect(path);
}

void AudioEngine::unloadEffect(const std::string& path) {
    if (backend_) backend_->unloadEffect(path);
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampTo(volume, 0.0f, 1.0f);
    if (backend_ && !muted_) backend_->setEffectsVolume(effectsVolume_ * playerEffects_);
}

}  // namespace engine
