/*
 * Answers audio calls without playing anything: each call appends one record to a log, filling in
 * just the fields that call has. The owner drains the log with take(), and toJson() turns a record
 * into one JSON object. Two flags, started and paused, follow the music calls so that the playing
 * query can be answered from them alone.
 */
#include "engine/backend/headless/RecordingAudio.h"

#include "engine/base/JsonText.h"

namespace engine {
namespace {

// Writes the comma itself, so a member must already stand before it; toJson() ensures this by
// writing "op" first. The key is not escaped, so pass plain literals.
void appendKey(std::string& out, const char* key) {
    out += ",\"";
    out += key;
    out += "\":";
}

}  // namespace

std::string AudioRecord::toJson() const {
    std::string out = "{\"op\":";
    json::appendString(out, op);
    if (path) {
        appendKey(out, "path");
        json::appendString(out, *path);
    }
    if (loop) {
        appendKey(out, "loop");
        out += *loop ? "true" : "false";
    }
    // Pointers to the optionals let one loop test and write all four; the array's order is the
    // order in the output.
    const std::pair<const char*, const std::optional<float>*> floats[] = {
        {"pitch", &pitch}, {"pan", &pan}, {"gain", &gain}, {"volume", &volume}};
    for (const auto& [key, field] : floats) {
        if (!*field) continue;
        appendKey(out, key);
        json::appendFloat(out, **field);
    }
    if (releaseData) {
        appendKey(out, "releaseData");
        out += *releaseData ? "true" : "false";
    }
    if (id) {
        appendKey(out, "id");
        out += std::to_string(*id);
    }
    if (playing) {
        appendKey(out, "playing");
        out += *playing ? "true" : "false";
    }
    out += '}';
    return out;
}

// The swap leaves the log empty, so the next call returns only what was recorded since.
std::vector<AudioRecord> RecordingAudio::take() {
    std::vector<AudioRecord> taken;
    taken.swap(log_);
    return taken;
}

// The reference points into log_, and a later record() may move the elements, so fill in the
// fields before recording again.
AudioRecord& RecordingAudio::record(const char* op) {
    log_.push_back(AudioRecord{});
    log_.back().op = op;
    return log_.back();
}

void RecordingAudio::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic").path = path;
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    AudioRecord& call = record("playBackgroundMusic");
    call.path = path;
    call.loop = loop;
    musicStarted_ = true;
    musicPaused_ = false;
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic").releaseData = releaseData;
    musicStarted_ = false;
    musicPaused_ = false;
}

void RecordingAudio::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing counts only once music has started; otherwise the flag stays false.
    musicPaused_ = musicStarted_;
}

void RecordingAudio::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    musicPaused_ = false;
}

bool RecordingAudio::isBackgroundMusicPlaying() {
    const bool playing = musicStarted_ && !musicPaused_;
    record("isBackgroundMusicPlaying").playing = playing;
    return playing;
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    record("setBackgroundMusicVolume").volume = volume;
}

unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) {
    AudioRecord& call = record("playEffect");
    call.path = path;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // Ids run 1, 2, 3 and so on; a counter that wraps to 0 is stepped on to 1.
    if (++lastEffectId_ == 0) ++lastEffectId_;   // 0 means "not played"
    call.id = lastEffectId_;
    return lastEffectId_;
}

void RecordingAudio::stopEffect(unsigned effectId) { record("stopEffect").id = effectId; }

void RecordingAudio::stopAllEffects() { record("stopAllEffects"); }

// Leaves the music flags alone, so the playing query answers as before.
void RecordingAudio::suspend() { record("suspend"); }

void RecordingAudio::resume() { record("resume"); }

void RecordingAudio::preloadEffect(const std::string& path) { record("preloadEffect").path = path; }

void RecordingAudio::unloadEffect(const std::string& path) { record("unloadEffect").path = path; }

void RecordingAudio::setEffectsVolume(float volume) {
    record("setEffectsVolume").volume = volume;
}

}  // namespace engine
