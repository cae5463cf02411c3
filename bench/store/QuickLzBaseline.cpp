#include "bench/store/QuickLzBaseline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned kSlotCount = 4096;
constexpr unsigned kGroupItems = 31;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 255;
constexpr size_t kMaxShortMatch = 17;
constexpr size_t kMatchStartMargin = 12;
constexpr size_t kMatchEndMargin = 4;
constexpr uint32_t kWordEnd = 1u << 31;

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void write32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline unsigned slotOf(uint32_t three) { return ((three >> 12) ^ three) & (kSlotCount - 1); }

// How far `a` and `b` agree, from `len` up to `limit` bytes.
inline size_t extendMatch(const uint8_t* a, const uint8_t* b, size_t len, size_t limit) {
    while (len + 8 <= limit) {
        const uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff != 0) return len + size_t(__builtin_ctzll(diff) >> 3);
        len += 8;
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

// The compressed body of `in`, or 0 when storing the data as is is no longer.
size_t compressBody(const uint8_t* in, size_t n, uint8_t* out, qlz_state_compress& state) {
    qlz_state_compress::Slot* const slots = state.slot;
    // No three bytes read as 0xffffffff, so an empty slot never looks like a match.
    std::memset(slots, 0xff, sizeof state.slot);
    uint8_t* o = out;
    uint8_t* word = o;
    o += 4;
    uint32_t bits = 0;
    unsigned items = 0;
    size_t i = 0;
    size_t filed = 0;   // positions below this are filed or lie inside a match
    struct Lookup {
        unsigned slot;
        uint32_t three;
    } pending[4] = {};
    const size_t matchRegionEnd = n >= kMatchStartMargin ? n - kMatchStartMargin + 1 : 0;
    while (i < n) {
        if (items == kGroupItems) {
            write32(word, bits | kWordEnd);
            // Past half way without saving a 32nd: the rest will not pay for the words.
            if (i > n / 2 && size_t(o - out) > i - i / 32) return 0;
            word = o;
            o += 4;
            bits = 0;
            items = 0;
        }
        if (i < matchRegionEnd) {
            // Every position looked up here is filed later, once it is 3 bytes behind or a
            // match has started; the last four lookups wait in `pending`.
            for (; filed + kMinMatch <= i; ++filed) {
                const Lookup& p = pending[filed & 3];
                slots[p.slot] = {uint32_t(filed), p.three};
            }
            const uint32_t three = load32(in + i) & 0xffffff;   // 12 bytes clear of the end
            const unsigned slot = slotOf(three);
            pending[i & 3] = {slot, three};
            if (slots[slot].head == three) {
                const uint8_t* from = in + slots[slot].position;
                const size_t limit = std::min(kMaxMatch, n - kMatchEndMargin - i);
                const size_t len = extendMatch(from, in + i, kMinMatch, limit);
                if (len <= kMaxShortMatch) {
                    const uint32_t code = slot << 4 | uint32_t(len - 2);
                    o[0] = uint8_t(code);
                    o[1] = uint8_t(code >> 8);
                    o += 2;
                } else {
                    const uint32_t code = slot << 4;
                    o[0] = uint8_t(code);
                    o[1] = uint8_t(code >> 8);
                    o[2] = uint8_t(len);
                    o += 3;
                }
                bits |= 1u << items;
                ++items;
                for (; filed <= i; ++filed) {
                    const Lookup& p = pending[filed & 3];
                    slots[p.slot] = {uint32_t(filed), p.three};
                }
                i += len;
                filed = i;
                continue;
            }
        }
        *o++ = in[i++];
        ++items;
    }
    write32(word, bits | kWordEnd);
    const size_t body = size_t(o - out);
    return body < n ? body : 0;
}
}  // namespace

size_t baseline_qlz_compress(const void* source, char* destination, size_t size, qlz_state_compress* state) {
    if (size == 0 || size > 0xffffffffu - QLZ_BUFFER_PADDING) return 0;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* block = reinterpret_cast<uint8_t*>(destination);
    const size_t headerSize = size < 216 ? 3 : 9;
    size_t body = compressBody(in, size, block + headerSize, *state);
    const bool compressed = body != 0;
    if (!compressed) {
        std::memcpy(block + headerSize, in, size);
        body = size;
    }
    const size_t total = headerSize + body;
    block[0] = 0x44 | (compressed ? 0x01 : 0) | (headerSize == 9 ? 0x02 : 0);
    if (headerSize == 3) {
        block[1] = uint8_t(total);
        block[2] = uint8_t(size);
    } else {
        write32(block + 1, uint32_t(total));
        write32(block + 5, uint32_t(size));
    }
    return total;
}
