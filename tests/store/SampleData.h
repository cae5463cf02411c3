// Deterministic inputs for the QuickLZ tests and benchmarks: random bytes, the repeated
// sentence of the reference vectors, and a mix of the kinds of data blobs hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sampledata {

using Bytes = std::vector<unsigned char>;

inline uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline Bytes randomBytes(size_t n, uint64_t seed) {
    Bytes out;
    out.reserve(n + 8);
    while (out.size() < n) {
        const uint64_t v = splitmix64(seed);
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    out.resize(n);
    return out;
}

inline Bytes repeatedText(size_t n) {
    static const std::string sentence =
        "Rain on the roof, rain on the road, rain on the river; the rain in the valley keeps "
        "falling on the valley. ";
    Bytes out;
    out.reserve(n);
    while (out.size() < n) out.push_back(uint8_t(sentence[out.size() % sentence.size()]));
    return out;
}

// Chunks of 1 to 4 KiB taking turns: prose made of random words, random bytes, a run of one
// byte, and fixed-size little-endian records with slowly changing fields.
inline Bytes mixed(size_t n, uint64_t seed) {
    static const char* const words[] = {
        "the", "fighter", "door", "coin", "level", "rage", "enemy", "score", "button", "light",
        "harbour", "valley", "river", "road", "stood", "waited", "quickly", "again", "under",
        "over", "and", "of", "a", "to", "in", "was", "with", "high", "new", "old"};
    Bytes out;
    out.reserve(n + 4096);
    uint32_t record = 0;
    for (unsigned turn = 0; out.size() < n; ++turn) {
        const size_t chunk = 1024 + size_t(splitmix64(seed) % 3072);
        const size_t end = out.size() + chunk;
        switch (turn % 4) {
        case 0:
            while (out.size() < end) {
                const char* w = words[splitmix64(seed) % (sizeof words / sizeof words[0])];
                out.insert(out.end(), w, w + std::char_traits<char>::length(w));
                out.push_back(splitmix64(seed) % 9 == 0 ? '.' : ' ');
            }
            break;
        case 1: {
            const Bytes noise = randomBytes(chunk, splitmix64(seed));
            out.insert(out.end(), noise.begin(), noise.end());
            break;
        }
        case 2:
            out.insert(out.end(), chunk, uint8_t(splitmix64(seed)));
            break;
        default:
            while (out.size() < end) {
                ++record;
                const uint32_t fields[4] = {record, record / 16, 0x7f000000u | (record % 5), 42};
                for (uint32_t f : fields) {
                    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(f >> (8 * i)));
                }
            }
        }
    }
    out.resize(n);
    return out;
}

}  // namespace sampledata
