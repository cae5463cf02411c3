#include "store/QuickLz.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kSlotCount = 4096;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 255;
constexpr size_t kMaxShortMatch = 17;
// Older readers copy in chunks that may run a few bytes past an item and decode the last
// bytes of a block as plain literals, so matches start at least 12 bytes and end at least
// 4 bytes before the end of the data, as theirs do.
constexpr size_t kMatchStartMargin = 12;
constexpr size_t kMatchEndMargin = 4;
// The most output one body byte can stand for: a 3-byte match of 255 bytes.
constexpr size_t kMaxExpansion = kMaxMatch / 3;
constexpr size_t kMaxInput = 0xffffffffu - QLZ_BUFFER_PADDING;
// Older writers pad the body of a block of 1 to 4 bytes to this size with unwritten bytes. Ours
// never need it: a body only stays compressed when it is shorter than the data, which takes
// more than 9 bytes of body.
constexpr size_t kMinPaddedBody = 9;
constexpr size_t kLongHeaderFrom = 216;

constexpr uint8_t kFlagCompressed = 0x01;
constexpr uint8_t kFlagLongHeader = 0x02;
constexpr uint8_t kFlagsFixed = 0x40 | (1 << 2);   // marker bit, level 1, no streaming buffer
constexpr uint8_t kFlagsFixedMask = 0xfc;
constexpr uint32_t kWordEnd = 1u << 31;

inline uint32_t read3(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
// Unaligned little-endian loads (the format and every machine we ship on are little-endian).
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
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the loads assume little-endian");
inline void write32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline unsigned slotOf(uint32_t three) { return ((three >> 12) ^ three) & (kSlotCount - 1); }

// Files position `pos` of the decoded data under the slot of its next three bytes.
inline void file(uint32_t* slots, const uint8_t* data, size_t pos) {
    slots[slotOf(read3(data + pos))] = uint32_t(pos + 1);
}

struct BlockHeader {
    size_t headerSize = 0;
    size_t total = 0;
    size_t size = 0;
    bool compressed = false;
};

bool readHeader(const uint8_t* block, size_t available, BlockHeader& h) {
    if (available < 1 || (block[0] & kFlagsFixedMask) != kFlagsFixed) return false;
    h.compressed = (block[0] & kFlagCompressed) != 0;
    h.headerSize = (block[0] & kFlagLongHeader) ? 9 : 3;
    if (available < h.headerSize) return false;
    if (h.headerSize == 3) {
        h.total = block[1];
        h.size = block[2];
    } else {
        h.total = load32(block + 1);
        h.size = load32(block + 5);
    }
    return true;
}

// Whether a block of exactly `length` bytes can carry what its header says.
bool consistent(const BlockHeader& h, size_t length) {
    if (h.total != length || h.size == 0) return false;
    const size_t body = length - h.headerSize;
    if (!h.compressed) return h.size == body;
    return h.size / kMaxExpansion <= body;
}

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

// Files position `pos` of the input under the slot of its three bytes.
inline void fileInput(qlz_state_compress::Slot* slots, const uint8_t* in, size_t pos) {
    const uint32_t three = load32(in + pos) & 0xffffff;
    slots[slotOf(three)] = {uint32_t(pos), three};
}

// The compressed body of `in`, or 0 when storing the data as is is no longer.
size_t compressBody(const uint8_t* in, size_t n, uint8_t* out, qlz_state_compress& state) {
    qlz_state_compress::Slot* const slots = state.slot;
    // No three bytes read as 0xffffffff, so an empty slot never looks like a match.
    std::memset(slots, 0xff, sizeof state.slot);
    uint8_t* o = out;
    uint8_t* word = o;
    o += 4;
    // The control word being filled: each item shifts in its bit from the top, and the marker
    // bit that starts at the top reaches bit 0 with the 31st item, when the word is full.
    uint32_t bits = kWordEnd;
    size_t i = 0;
    size_t filed = 0;   // positions below this are filed or lie inside a match
    // Closes the full control word and opens the next; false when, past half way without
    // saving a 32nd, the rest will not pay for the words.
    auto nextWord = [&]() {
        write32(word, bits >> 1 | kWordEnd);
        if (i > n / 2 && size_t(o - out) > i - i / 32) return false;
        word = o;
        o += 4;
        bits = kWordEnd;
        return true;
    };
    const size_t matchRegionEnd = n >= kMatchStartMargin ? n - kMatchStartMargin + 1 : 0;
    while (i < matchRegionEnd) {
        if (filed + kMinMatch <= i) {
            // A run of literals, where every position is filed 3 behind: only a match, the
            // word's room (the marker bit's place) and the end of the region stop it.
            const size_t from = i;
            const size_t stop = std::min(matchRegionEnd, i + size_t(__builtin_ctz(bits)));
            for (; i < stop; ++i) {
                fileInput(slots, in, i - kMinMatch);
                const uint32_t three = load32(in + i) & 0xffffff;
                if (slots[slotOf(three)].head == three) break;
                o[i - from] = uint8_t(three);
            }
            o += i - from;
            bits >>= i - from;
            filed = i - kMinMatch + (i < stop ? 1 : 0);   // stopped by a match: i - 3 is filed too
            if (bits & 1) {
                if (!nextWord()) return 0;
                continue;
            }
            if (i == matchRegionEnd) break;
            // A match at i: the item below writes it.
        }
        const uint32_t three = load32(in + i) & 0xffffff;   // 12 bytes clear of the end
        // The reader files a position once its three bytes are out: 3 bytes behind, or at
        // the start of the match that follows it.
        if (filed + kMinMatch <= i) fileInput(slots, in, filed++);
        const unsigned slot = slotOf(three);
        const qlz_state_compress::Slot seen = slots[slot];
        if (seen.head != three) {
            *o++ = uint8_t(three);
            ++i;
            bits >>= 1;
        } else {
            const size_t limit = std::min(kMaxMatch, n - kMatchEndMargin - i);
            const size_t len = extendMatch(in + seen.position, in + i, kMinMatch, limit);
            if (len <= kMaxShortMatch) {
                const uint16_t code = uint16_t(slot << 4 | (len - 2));
                std::memcpy(o, &code, 2);
                o += 2;
            } else {
                // The fourth byte is written over by what comes next.
                const uint32_t code = slot << 4 | uint32_t(len) << 16;
                std::memcpy(o, &code, 4);
                o += 3;
            }
            bits = bits >> 1 | kWordEnd;
            for (; filed < i; ++filed) fileInput(slots, in, filed);
            slots[slot] = {uint32_t(i), three};
            i += len;
            filed = i;
        }
        // Input is always left here (a match ends 4 bytes before the end at the latest), so
        // the word opened next is never an empty last one.
        if ((bits & 1) && !nextWord()) return 0;
    }
    while (i < n) {
        if ((bits & 1) && !nextWord()) return 0;
        *o++ = in[i++];
        bits >>= 1;
    }
    // The last word's items move down to bit 0, under the marker.
    while (!(bits & 1)) bits >>= 1;
    write32(word, bits >> 1 | kWordEnd);
    const size_t body = size_t(o - out);
    return body < n ? body : 0;
}

bool decompressBody(const uint8_t* in, const uint8_t* inEnd, uint8_t* out, size_t n,
                    uint32_t* slots) {
    const size_t bodySize = size_t(inEnd - in);
    std::memset(slots, 0, kSlotCount * sizeof(uint32_t));
    size_t pos = 0;
    size_t filed = 0;
    uint32_t word = 1;
    while (pos < n) {
        if (word == 1) {
            if (inEnd - in < 4) return false;
            word = load32(in);
            in += 4;
            if (!(word & kWordEnd)) return false;
        }
        if (!(word & 1)) {
            // A run of literals, up to the next match or the end of the word.
            const size_t run = std::min<size_t>(__builtin_ctz(word), n - pos);
            if (run <= 16 && inEnd - in >= 16 && n - pos >= 16) {
                std::memcpy(out + pos, in, 16);   // the bytes past the run are written again later
            } else {
                if (size_t(inEnd - in) < run) return false;
                std::memcpy(out + pos, in, run);
            }
            in += run;
            pos += run;
            word >>= run;
            continue;
        }
        if (inEnd - in < 2) return false;
        const uint32_t code = uint32_t(in[0]) | uint32_t(in[1]) << 8;
        size_t len = code & 0xf;
        if (len != 0) {
            len += 2;
            in += 2;
        } else {
            if (inEnd - in < 3) return false;
            len = in[2];
            in += 3;
            if (len < kMinMatch) return false;
        }
        for (; filed + kMinMatch <= pos; ++filed) file(slots, out, filed);
        const uint32_t entry = slots[code >> 4];
        if (entry == 0 || len > n - pos) return false;
        const uint8_t* from = out + entry - 1;   // at least 3 bytes back
        uint8_t* to = out + pos;
        if (to - from >= 8 && n - pos >= len + 8) {
            // Chunks of 8 that never overlap; the last may spill past the match, not the output.
            for (size_t k = 0; k < len; k += 8) std::memcpy(to + k, from + k, 8);
        } else {
            for (size_t k = 0; k < len; ++k) to[k] = from[k];
        }
        for (; filed <= pos; ++filed) file(slots, out, filed);
        pos += len;
        filed = pos;
        word >>= 1;
    }
    // Bytes left over mean the sizes were damaged, unless they pad a tiny block to the minimum.
    return in == inEnd || bodySize == kMinPaddedBody;
}

}  // namespace

size_t qlz_size_header(const char* source, size_t length) {
    BlockHeader h;
    return readHeader(reinterpret_cast<const uint8_t*>(source), length, h) ? h.headerSize : 0;
}

size_t qlz_size_compressed(const char* source, size_t length) {
    BlockHeader h;
    return readHeader(reinterpret_cast<const uint8_t*>(source), length, h) ? h.total : 0;
}

size_t qlz_size_decompressed(const char* source, size_t length) {
    BlockHeader h;
    if (!readHeader(reinterpret_cast<const uint8_t*>(source), length, h)) return 0;
    return consistent(h, length) ? h.size : 0;
}

size_t qlz_compress(const void* source, char* destination, size_t size, qlz_state_compress* state) {
    if (size == 0 || size > kMaxInput) return 0;
    const auto* in = static_cast<const uint8_t*>(source);
    auto* block = reinterpret_cast<uint8_t*>(destination);
    const size_t headerSize = size < kLongHeaderFrom ? 3 : 9;
    size_t body = compressBody(in, size, block + headerSize, *state);
    const bool compressed = body != 0;
    if (!compressed) {
        std::memcpy(block + headerSize, in, size);
        body = size;
    }
    const size_t total = headerSize + body;
    block[0] = kFlagsFixed | (compressed ? kFlagCompressed : 0) |
               (headerSize == 9 ? kFlagLongHeader : 0);
    if (headerSize == 3) {
        block[1] = uint8_t(total);
        block[2] = uint8_t(size);
    } else {
        write32(block + 1, uint32_t(total));
        write32(block + 5, uint32_t(size));
    }
    return total;
}

size_t qlz_decompress(const char* source, size_t length, void* destination, size_t capacity,
                      qlz_state_decompress* state) {
    const auto* block = reinterpret_cast<const uint8_t*>(source);
    BlockHeader h;
    if (!readHeader(block, length, h) || !consistent(h, length) || h.size > capacity) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    const uint8_t* body = block + h.headerSize;
    if (!h.compressed) {
        std::memcpy(out, body, h.size);
        return h.size;
    }
    return decompressBody(body, block + length, out, h.size, state->slot) ? h.size : 0;
}
