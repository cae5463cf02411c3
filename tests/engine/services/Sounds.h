// Short tones made at test time: a 16-bit mono PCM WAV and the same tone encoded with LAME.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <lame/lame.h>

namespace engine::testing {

// The sample count is seconds * rate cut to a whole number, so 0.2 s at 22050 gives 4410 samples.
// The sine is 440 Hz with a peak of 8000, well inside the int16_t range.
inline std::vector<int16_t> tone(double seconds, int rate) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
    }
    return samples;
}

inline std::string wavTone(double seconds, int rate = 22050) {
    const std::vector<int16_t> samples = tone(seconds, rate);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    auto u32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&out](uint16_t v) { out += static_cast<char>(v); out += static_cast<char>(v >> 8); };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. With 4410 samples dataBytes is 8820 and this field is 8856.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);                             // PCM
    u16(1);                             // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    // Samples go out in host byte order, which matches the little-endian header on a little-endian
    // machine.
    out.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return out;
}

// Empty when LAME refuses to encode.
inline std::string mp3Tone(double seconds, int rate = 44100) {
    std::vector<int16_t> samples = tone(seconds, rate);
    lame_global_flags* lame = lame_init();
    if (!lame) return "";
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    std::string out;
    // The settings above take effect here, so they must come before this call and encoding after
    // it.
    if (lame_init_params(lame) >= 0) {
        // LAME's worst case is 1.25 bytes per sample plus 7200; 13230 samples give 23737 bytes.
        std::vector<unsigned char> buffer(samples.size() * 5 / 4 + 7200);
        int written = lame_encode_buffer(lame, samples.data(), samples.data(),
                                         static_cast<int>(samples.size()), buffer.data(),
                                         static_cast<int>(buffer.size()));
        if (written >= 0) {
            out.assign(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(written));
            // Flushing writes out the frames LAME still holds. It reuses the buffer, whose first
            // part is already copied to out.
            written = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
            if (written >= 0) out.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(written));
        }
    }
    lame_close(lame);
    return out;
}

}  // namespace engine::testing
