// Audio: the game's music and sound effects as sample buffers, and their MP3 encoding.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Synth.h"

namespace assetgen::audio {

enum class MusicTrack { Title, Select, Play, Door };
enum class Effect { Click, Hit2, Hit3, Die, Rage, DoorHit, DoorBreak };

// Mono samples at kSampleRate, in -1..1. Music is one seamless loop.
std::vector<float> musicTrack(MusicTrack which);
std::vector<float> effectSound(Effect which);

// MP3 (MPEG-1 layer III, mono, constant bit rate) with a LAME info frame that records the
// encoder delay and padding, so decoders that honour it give back exactly these samples.
std::vector<uint8_t> encodeMp3(const std::vector<float>& samples, int kbps);

}  // namespace assetgen::audio
