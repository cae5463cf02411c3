#include "engine/backend/sdl/SdlAudio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/services/FileUtils.h"

namespace engine {
namespace {

constexpr int kEffectChannels = 32;
// The game's music and effects are each made as loud as they go (a decoded track alone passes
// full scale a little), so the whole mix is turned down by this much before it is limited:
// a fast run's hits on the music then stay under the ceiling and the limiter rarely acts.
constexpr float kHeadroom = 0.5f;          // -6 dB
constexpr float kCeiling = 0.88f;          // just under -1 dBFS
constexpr float kReleaseSeconds = 0.15f;   // how fast a turned-down mix comes back up

// The last stage of the mix. SDL_mixer sums float samples without clamping them, so the sum
// may still pass full scale when many sounds pile up; then it is turned down at once to the
// ceiling and brought back up gently, instead of clipping at the sound card.
void limitMix(void* state, Uint8* stream, int bytes) {
    auto& limiter = *static_cast<SdlAudio::Limiter*>(state);
    float* samples = reinterpret_cast<float*>(stream);
    const size_t count = static_cast<size_t>(bytes) / sizeof(float);
    for (size_t frame = 0; frame + limiter.channels <= count; frame += limiter.channels) {
        float peak = 0.0f;
        for (size_t c = 0; c < limiter.channels; ++c) {
            samples[frame + c] *= kHeadroom;
            peak = std::max(peak, std::fabs(samples[frame + c]));
        }
        limiter.gain += (1.0f - limiter.gain) * limiter.recovery;
        if (peak * limiter.gain > kCeiling) limiter.gain = kCeiling / peak;
        for (size_t c = 0; c < limiter.channels; ++c) samples[frame + c] *= limiter.gain;
    }
}

int mixerVolume(float volume) {
    // The result runs from 0 to MIX_MAX_VOLUME, which is 128: 0.5 gives 64, and 1.7 is clamped to
    // 1 and gives 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void logFailure(const char* what, const std::string& path) {
    std::fprintf(stderr, "SdlAudio: cannot %s \"%s\": %s\n", what, path.c_str(), Mix_GetError());
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SdlAudio: no audio subsystem: %s\n", SDL_GetError());
        return nullptr;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        std::fprintf(stderr, "SdlAudio: no MP3 decoder: %s\n", Mix_GetError());
    }
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "SdlAudio: cannot open the audio device: %s\n", Mix_GetError());
        Mix_Quit();
        // The audio subsystem stays up until SDL_Quit: quitting it now waits for SDL's thread
        // that watches for sound cards, which sleeps a tenth of a second at a time, and on a
        // machine without one the window's first frame would come that much later.
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_F32SYS && channels > 0) {
        audio->limiter_.channels = static_cast<size_t>(channels);
        audio->limiter_.recovery = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(frequency)));
        Mix_SetPostMix(limitMix, &audio->limiter_);
    }
    audio->channels_.resize(static_cast<size_t>(Mix_AllocateChannels(kEffectChannels)));
    return audio;
}

SdlAudio::~SdlAudio() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : effects_) Mix_FreeChunk(chunk);
    for (auto& [path, track] : music_) Mix_FreeMusic(track.music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- music -----------------------------------------------------------------------------------

Mix_Music* SdlAudio::loadMusic(const std::string& path) {
    auto found = music_.find(path);
    if (found != music_.end()) return found->second.music;
    Music track;
    track.bytes = FileUtils::getInstance()->getDataFromFile(path, limits::kSoundFileBytes).takeBuffer();
    // SDL takes the size as an int, so larger data is refused. An empty result gives null without
    // a log line here.
    if (track.bytes.empty() || track.bytes.size() > INT_MAX) return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(track.bytes.data(), static_cast<int>(track.bytes.size()));
    track.music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!track.music) {
        logFailure("decode music", path);
        return nullptr;
    }
    Mix_Music* music = track.music;
    // The decoder keeps reading from the address of track.bytes. Moving the vector hands over its
    // buffer unchanged, so that address stays valid; a copy would leave the decoder pointing at
    // freed memory.
    music_.emplace(path, std::move(track));
    return music;
}

void SdlAudio::releaseMusic(const std::string& path) {
    auto found = music_.find(path);
    if (found == music_.end()) return;
    // The music object goes before its entry, because erasing the entry also frees the bytes it
    // reads from.
    Mix_FreeMusic(found->second.music);
    music_.erase(found);
}

void SdlAudio::preloadBackgroundMusic(const std::string& path) { loadMusic(path); }

void SdlAudio::playBackgroundMusic(const std::string& path, bool loop) {
    Mix_HaltMusic();
    // Only the playing track stays resident; a newly chosen one replaces it.
    if (!currentMusic_.empty() && currentMusic_ != path) releaseMusic(currentMusic_);
    // Set before loading, so it can name a track that failed to load; releaseMusic() ignores a
    // path that is not cached.
    currentMusic_ = path;
    Mix_Music* music = loadMusic(path);
    // For music the count is the number of plays, so 1 means once. Mix_PlayChannel counts repeats
    // instead, which is why playEffect() passes 0 for the same thing.
    if (music && Mix_PlayMusic(music, loop ? -1 : 1) != 0) logFailure("play music", path);
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    if (releaseData && !currentMusic_.empty()) {
        releaseMusic(currentMusic_);
        currentMusic_.clear();
    }
}

void SdlAudio::pauseBackgroundMusic() { Mix_PauseMusic(); }

void SdlAudio::resumeBackgroundMusic() { Mix_ResumeMusic(); }

bool SdlAudio::isBackgroundMusicPlaying() { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

void SdlAudio::setBackgroundMusicVolume(float volume) { Mix_VolumeMusic(mixerVolume(volume)); }

// --- effects ---------------------------------------------------------------------------------

Mix_Chunk* SdlAudio::loadEffect(const std::string& path) {
    auto found = effects_.find(path);
    if (found != effects_.end()) return found->second;
    Data data = FileUtils::getInstance()->getDataFromFile(path, limits::kSoundFileBytes);
    if (data.isNull() || data.size() > INT_MAX) return nullptr;
    // The chunk holds decoded samples, so the file bytes can go once it is loaded.
    SDL_RWops* source = SDL_RWFromConstMem(data.bytes(), static_cast<int>(data.size()));
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk) {
        logFailure("decode effect", path);
        return nullptr;
    }
    effects_.emplace(path, chunk);
    return chunk;
}

int SdlAudio::channelOf(unsigned effectId) const {
    // 0 marks a channel without an effect, so searching for it would match an unused channel.
    if (effectId == 0) return -1;
    for (size_t channel = 0; channel < channels_.size(); ++channel) {
        if (channels_[channel].effectId == effectId) return static_cast<int>(channel);
    }
    return -1;
}

void SdlAudio::applyChannelVolume(int channel) {
    // The product is clamped, not its factors: an effects volume of 0.5 with a gain of 2 gives
    // full volume, 128.
    Mix_Volume(channel, mixerVolume(effectsVolume_ * channels_[static_cast<size_t>(channel)].gain));
}

unsigned SdlAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                              float gain) {
    Mix_Chunk* chunk = loadEffect(path);
    if (!chunk) return 0;
    // Channel -1 asks for the first free one; when all are busy the call fails and the effect is
    // not played.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) {
        if (channel >= 0) Mix_HaltChannel(channel);
        logFailure("play effect", path);
        return 0;
    }
    if (++lastEffectId_ == 0) ++lastEffectId_;   // 0 means "not played"
    // This overwrites the id of whatever effect last used the channel, so that older id no longer
    // finds a channel.
    channels_[static_cast<size_t>(channel)] = Channel{lastEffectId_, gain};
    applyChannelVolume(channel);
    const float clampedPan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0 gives 255 and 255, pan 0.5 gives 128 left and 255
    // right, pan 1 gives 0 left and 255 right.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - clampedPan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + clampedPan)));
    Mix_SetPanning(channel, left, right);
    return lastEffectId_;
}

bool SdlAudio::isEffectPlaying(unsigned effectId) const {
    const int channel = channelOf(effectId);
    // An effect that ends on its own leaves its id in channels_, so the mixer has to be asked as
    // well.
    return channel >= 0 && Mix_Playing(channel);
}

void SdlAudio::stopEffect(unsigned effectId) {
    const int channel = channelOf(effectId);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channels_[static_cast<size_t>(channel)].effectId = 0;
}

void SdlAudio::suspend() {
    if (suspended_) return;
    suspended_ = true;
    musicPausedBefore_ = Mix_PausedMusic() != 0;
    Mix_PauseMusic();
    Mix_Pause(-1);
}

void SdlAudio::resume() {
    if (!suspended_) return;
    suspended_ = false;
    Mix_Resume(-1);
    if (!musicPausedBefore_) Mix_ResumeMusic();
}

void SdlAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
    for (Channel& channel : channels_) channel.effectId = 0;
}

void SdlAudio::preloadEffect(const std::string& path) { loadEffect(path); }

void SdlAudio::unloadEffect(const std::string& path) {
    auto found = effects_.find(path);
    if (found == effects_.end()) return;
    // The same chunk may sound on several channels, and each must be halted before the samples are
    // freed.
    for (size_t channel = 0; channel < channels_.size(); ++channel) {
        if (Mix_GetChunk(static_cast<int>(channel)) == found->second) {
            Mix_HaltChannel(static_cast<int>(channel));
            channels_[channel].effectId = 0;
        }
    }
    Mix_FreeChunk(found->second);
    effects_.erase(found);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    // Reapplies the volume to every channel, so effects already sounding change at once and keep
    // their own gain.
    for (size_t channel = 0; channel < channels_.size(); ++channel) {
        applyChannelVolume(static_cast<int>(channel));
    }
}

}  // namespace engine
