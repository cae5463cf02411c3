/*
 * Checks the QuickLZ compressor and decompressor on reference vectors read from fixtures, on
 * generated data, and on blocks built or damaged by hand. compress() and decode() wrap the library
 * calls in buffers of the needed size, and each keeps one static state that its calls share, so
 * they must not run in parallel. Fresh blocks go through formatProblem(), which walks the items
 * without the library, and then back through decode(). Another test wants them byte for byte equal
 * to a baseline compressor's. The damage tests change one thing in a good block, or assemble a bad
 * one with handMade(), and expect a result of 0.
 */
#include "store/QuickLz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "bench/store/QuickLzBaseline.h"
#include "tests/store/SampleData.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using storetest::Bytes;

// For an empty vector data() may be null, which is why decode() passes "" in that case instead of
// calling this.
const char* chars(const Bytes& b) { return reinterpret_cast<const char*>(b.data()); }

// Needs four bytes from `at` on. Each byte is widened before its shift, since a byte of 0x80 or
// more shifted by 24 as an int would reach the sign bit.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Overwrites four existing bytes, lowest first, and never grows the vector: 1001 (0x3e9) becomes
// e9 03 00 00.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Decompresses into exactly `capacity` bytes followed by a guard zone that must stay intact.
struct Decoded {
    // What the decompressor returned: the decoded size, or 0 for a block it refused.
    size_t result = 0;
    Bytes out;
    bool guardIntact = true;
};
// `capacity` is the room the decompressor is told about; the guard zone behind it belongs to the
// same vector, so a write past the room is seen as a changed byte instead of corrupting the heap,
// as long as it stays within kGuard bytes.
Decoded decode(const Bytes& block, size_t capacity) {
    static qlz_state_decompress state;
    constexpr size_t kGuard = 512;
    Bytes room(capacity + kGuard, 0xA5);
    Decoded d;
    d.result = qlz_decompress(block.empty() ? "" : chars(block), block.size(), room.data(),
                              capacity, &state);
    for (size_t i = capacity; i < room.size(); ++i) d.guardIntact &= room[i] == 0xA5;
    // The minimum keeps this copy out of the guard zone if the returned size were larger than the
    // room.
    d.out.assign(room.begin(), room.begin() + std::ptrdiff_t(std::min(d.result, capacity)));
    return d;
}

// The output buffer has QLZ_BUFFER_PADDING bytes more than the input, as a stored block is the
// data plus its header. The vector is then cut to the returned size, so block.size() is the true
// block length that the tests compare with the header.
Bytes compress(const Bytes& input) {
    static qlz_state_compress state;
    Bytes block(input.size() + QLZ_BUFFER_PADDING);
    block.resize(qlz_compress(input.data(), reinterpret_cast<char*>(block.data()), input.size(), &state));
    return block;
}

// What every reader of the format expects of a compressed body, checked on the items
// themselves: control words carry their end bit, short lengths use the 2-byte form, no match
// starts in the last 11 bytes or reaches into the last 4 (older readers copy in chunks there),
// and nothing follows the last item. Returns the first problem, or "" for none.
std::string formatProblem(const Bytes& block) {
    // Bit 1 of the flag byte picks the header: 9 bytes with the decompressed size as four bytes at
    // offset 5, or 3 bytes with that size in the single byte at offset 2.
    const size_t headerSize = (block[0] & 2) ? 9 : 3;
    const size_t n = headerSize == 3 ? block[2] : le32(block, 5);
    size_t in = headerSize;
    size_t pos = 0;
    // A word of 1 means that only the end bit is left, so starting with it makes the first pass
    // load a control word.
    uint32_t word = 1;
    while (pos < n) {
        if (word == 1) {
            if (in + 4 > block.size()) return "control word cut off";
            word = le32(block, in);
            in += 4;
            if (!(word & 0x80000000u)) return "control word without its end bit";
        }
        if (word & 1) {
            // With n = 100 a match may start at 88 but not at 89.
            if (pos + 12 > n) return "match starting in the last 11 bytes at " + std::to_string(pos);
            if (in + 2 > block.size()) return "match cut off";
            // The low four bits hold the length less 2, so 1 to 15 stand for 3 to 17 bytes. Zero
            // there means that a third byte holds the whole length, which is worth its cost only
            // from 18 on.
            size_t len = block[in] & 0xf;
            if (len != 0) {
                len += 2;
                in += 2;
            } else {
                if (in + 3 > block.size()) return "long match cut off";
                len = block[in + 2];
                in += 3;
                if (len < 18) return "long form for a short match at " + std::to_string(pos);
            }
            // With n = 100 a match must end at 96 or earlier, so the last four bytes are always
            // literals.
            if (pos + len + 4 > n) return "match reaching into the last 4 bytes at " + std::to_string(pos);
            pos += len;
        } else {
            // A literal takes one byte in the block and gives one byte of output. Its value is not
            // looked at here, so a body that ends too early is noticed at the next bounds check or
            // by the final comparison of `in` with the block's size.
            ++in;
            ++pos;
        }
        // Items use the word from its lowest bit up. After 31 shifts the end bit has come down to
        // bit 0, the word equals 1, and the next item loads a new one.
        word >>= 1;
    }
    if (in != block.size()) return "bytes after the last item";
    return "";
}

// One row of the manifest, naming a pair of fixture files, `name`.in and `name`.qlz.
struct Vector {
    std::string name;
    size_t inputSize;
    size_t compressedSize;
    unsigned headerByte;
};

// Fields are split at white space, so a name can't contain any. The header byte is written in
// hexadecimal, and std::stoul throws on a row that lacks it.
std::vector<Vector> manifest() {
    std::ifstream in(storetest::fixturePath("qlz/MANIFEST.tsv"));
    std::vector<Vector> rows;
    std::string line;
    std::getline(in, line);   // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Vector v;
        std::string hex;
        fields >> v.name >> v.inputSize >> v.compressedSize >> hex;
        v.headerByte = unsigned(std::stoul(hex, nullptr, 16));
        rows.push_back(v);
    }
    return rows;
}

TEST(QuickLzReferenceVectors, DecompressToTheirInputsWithTheListedHeaders) {
    const std::vector<Vector> vectors = manifest();
    // A manifest that can't be opened gives no rows, and without this count the loop would then
    // pass without checking anything.
    ASSERT_EQ(vectors.size(), 3u);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.name);
        const Bytes input = storetest::readFile(storetest::fixturePath("qlz/" + v.name + ".in"));
        const Bytes block = storetest::readFile(storetest::fixturePath("qlz/" + v.name + ".qlz"));
        ASSERT_EQ(input.size(), v.inputSize);
        ASSERT_EQ(block.size(), v.compressedSize);
        EXPECT_EQ(block[0], v.headerByte);
        // Inputs of 216 bytes and more get the 9-byte header, smaller ones the 3-byte one.
        EXPECT_EQ(qlz_size_header(chars(block), block.size()), v.inputSize < 216 ? 3u : 9u);
        EXPECT_EQ(qlz_size_compressed(chars(block), block.size()), v.compressedSize);
        EXPECT_EQ(qlz_size_decompressed(chars(block), block.size()), v.inputSize);
        const Decoded d = decode(block, input.size());
        EXPECT_EQ(d.result, input.size());
        EXPECT_EQ(d.out, input);
    }
}

// Only the sizes are compared: the compressor may choose other matches than the reference did, as
// long as the block does not grow.
TEST(QuickLzReferenceVectors, OurBlocksAreNoLargerThanTheReferenceOnes) {
    for (const Vector& v : manifest()) {
        SCOPED_TRACE(v.name);
        const Bytes input = storetest::readFile(storetest::fixturePath("qlz/" + v.name + ".in"));
        EXPECT_LE(compress(input).size(), v.compressedSize);
    }
}

TEST(QuickLzCompress, BlocksFollowTheFormatAndRoundTrip) {
    using namespace sampledata;
    // The sizes sit around the format's limits: 12 equal bytes are too few for a match that has a
    // byte before it to copy from, and 215 and 216 lie on either side of the header change.
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"1 byte", {0x7f}},
        {"4 bytes", {1, 2, 3, 4}},
        {"12 equal bytes", Bytes(12, 'a')},
        {"13 equal bytes", Bytes(13, 'a')},
        {"17 equal bytes", Bytes(17, 'a')},
        {"sentence 100", repeatedText(100)},
        {"sentence 215", repeatedText(215)},
        {"sentence 216", repeatedText(216)},
        {"random 100", randomBytes(100, 1)},
        {"random 216", randomBytes(216, 2)},
        {"zeros 1000", Bytes(1000, 0)},
        {"three-byte pattern 5000",
         [] {
             Bytes b;
             while (b.size() < 5000) b.insert(b.end(), {'x', 'y', 'z'});
             return b;
         }()},
        {"random 10000", randomBytes(10000, 10000)},
        {"sentence 100000", repeatedText(100000)},
        {"mixed 300000", mixed(300000, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.input.size();
        const Bytes block = compress(c.input);
        // An assertion that stops the test, because the flag byte and the short header's two size
        // bytes are read next.
        ASSERT_GE(block.size(), 3u);
        ASSERT_LE(block.size(), n + QLZ_BUFFER_PADDING);
        const bool longHeader = n >= 216;
        const size_t headerSize = longHeader ? 9 : 3;
        const bool compressed = block[0] & 1;
        // Marker bit, level 1, no streaming buffer, header length, compressed or stored.
        EXPECT_EQ(block[0], 0x44 | (longHeader ? 2 : 0) | (compressed ? 1 : 0));
        EXPECT_EQ(qlz_size_header(chars(block), block.size()), headerSize);
        if (longHeader) {
            // The long header holds the block's total length at offset 1 and the data's size at
            // offset 5; the short one holds the same two as single bytes at 1 and 2.
            EXPECT_EQ(le32(block, 1), block.size());
            EXPECT_EQ(le32(block, 5), n);
        } else {
            EXPECT_EQ(block[1], block.size());
            EXPECT_EQ(block[2], n);
        }
        if (compressed) {
            EXPECT_LT(block.size(), n + headerSize) << "a compressed block longer than the data";
            EXPECT_EQ(formatProblem(block), "");
        } else {
            // A stored block is the header followed by the input unchanged.
            EXPECT_EQ(block.size(), n + headerSize);
            EXPECT_TRUE(std::equal(c.input.begin(), c.input.end(), block.begin() + std::ptrdiff_t(headerSize)));
        }
        const Decoded d = decode(block, n);
        EXPECT_EQ(d.result, n);
        EXPECT_EQ(d.out, c.input);
    }
}

// Blocks already stored must not change when the data is saved again: the tuned compressor
// writes what the untuned one did, on the sizes where the format's margins, the 31-item words,
// the header form and the give-up rule for noise change what is written.
TEST(QuickLzCompress, BlocksAreTheSameBytesAsTheUntunedCompressors) {
    using namespace sampledata;
    const Bytes mix = mixed(300000, 11);
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"zeros 255", Bytes(255, 0)},
        {"zeros 256", Bytes(256, 0)},
        {"zeros 5000", Bytes(5000, 0)},
        {"random 100000 (given up half way)", randomBytes(100000, 3)},
        {"sentence 300000", repeatedText(300000)},
        {"mixed 300000", mix},
    };
    // Prefixes of one mixed sample: 11 to 13 straddle the match margin, 31 to 33 and 62 to 64 the
    // control words of 31 items, and 215 to 217 the header change.
    for (size_t n : {1, 2, 3, 4, 5, 11, 12, 13, 15, 16, 17, 18, 31, 32, 33, 62, 63, 64, 215, 216, 217, 1000})
        cases.push_back({"mixed prefix " + std::to_string(n), Bytes(mix.begin(), mix.begin() + std::ptrdiff_t(n))});
    for (size_t n : {13, 14, 16, 17, 20, 40})
        cases.push_back({"sentence " + std::to_string(n), repeatedText(n)});
    // Half noise, half text: given up or not depending on where the text starts.
    for (size_t noise : {1000, 5000, 6000}) {
        // The total stays 10000 bytes, so only the share of noise in front varies.
        Bytes b = randomBytes(noise, noise);
        const Bytes text = repeatedText(10000 - noise);
        b.insert(b.end(), text.begin(), text.end());
        cases.push_back({"noise " + std::to_string(noise) + " then text", b});
    }
    static qlz_state_compress state;
    for (const auto& [name, input] : cases) {
        SCOPED_TRACE(name);
        Bytes before(input.size() + QLZ_BUFFER_PADDING);
        before.resize(baseline_qlz_compress(input.data(), reinterpret_cast<char*>(before.data()), input.size(), &state));
        EXPECT_EQ(compress(input), before);
    }
}

TEST(QuickLzCompress, CompressibleDataIsCompressedAndNoiseStored) {
    using namespace sampledata;
    // The flag bytes differ in the low bits: 0x47 is a compressed block with the long header, 0x46
    // a stored one with it, and 0x44 a stored one with the short header.
    EXPECT_EQ(compress(repeatedText(216))[0], 0x47);
    EXPECT_LT(compress(repeatedText(100000)).size(), 100000u / 10);
    EXPECT_EQ(compress(randomBytes(216, 3))[0], 0x46);
    EXPECT_EQ(compress(randomBytes(100, 4))[0], 0x44);
    EXPECT_LT(compress(mixed(300000, 7)).size(), 300000u * 3 / 4);
}

TEST(QuickLzCompress, EmptyOrOversizedInputGivesNoBlock) {
    static qlz_state_compress state;
    char out[16];
    // The fill pattern shows that a refused input leaves the output untouched, header included.
    std::memset(out, 0x5a, sizeof out);
    EXPECT_EQ(qlz_compress("x", out, 0, &state), 0u);
    EXPECT_EQ(qlz_compress("x", out, size_t(0xffffffffu) - 399, &state), 0u);   // never read
    for (char c : out) EXPECT_EQ(c, 0x5a);
}

// Blocks to damage: a compressed one with each header size and a stored one.
Bytes textBlock(size_t n) { return compress(sampledata::repeatedText(n)); }
Bytes storedBlock() { return compress(sampledata::randomBytes(300, 5)); }

// Takes the block by value, so one good block can serve many damaged cases.
Bytes edited(Bytes b, const std::function<void(Bytes&)>& edit) {
    edit(b);
    return b;
}

// The 12-bit hash of three bytes by which a match names its source. For "abc" x is 0x636261, and
// 0x636 ^ 0x261 gives slot 0x457.
unsigned slotOf(const char* three) {
    const uint32_t x = uint8_t(three[0]) | uint8_t(three[1]) << 8 | uint8_t(three[2]) << 16;
    return ((x >> 12) ^ x) & 0xfff;
}

// A block with a 3-byte header and one control word: `prefix` literals, one match of `length`
// from `slot`, then `tail` literals.
Bytes handMade(const std::string& prefix, unsigned slot, unsigned length, const std::string& tail,
               size_t n) {
    // 0x45 is a compressed block with the short header. Byte 1 waits for the total, which must fit
    // in one byte; `n` is taken as given, so the caller has to add up prefix, match and tail.
    Bytes b = {0x45, 0, uint8_t(n), 0, 0, 0, 0};
    // One zero bit for each prefix literal, then a 1 for the match, and zeros for the tail: "abcd"
    // gives 0x80000010. Prefix, match and tail together may be at most 31 items, since no second
    // word is written.
    putLe32(b, 3, 0x80000000u | 1u << prefix.size());
    b.insert(b.end(), prefix.begin(), prefix.end());
    if (length >= 3 && length <= 17) {
        // The slot's low four bits share a byte with the length and its upper eight follow: slot
        // 0x457 with length 4 becomes 72 45.
        b.insert(b.end(), {uint8_t(slot << 4 | (length - 2)), uint8_t(slot >> 4)});
    } else {
        // Lengths below 3 also take this form, which lets the damage test build matches that no
        // valid block holds.
        b.insert(b.end(), {uint8_t(slot << 4), uint8_t(slot >> 4), uint8_t(length)});
    }
    b.insert(b.end(), tail.begin(), tail.end());
    b[1] = uint8_t(b.size());
    return b;
}

TEST(QuickLzDecompress, HandMadeBlocksDecode) {
    // The controls for the damaged hand-made blocks below: the same shapes, done right.
    const Decoded overlap = decode(handMade("abcd", slotOf("abc"), 18, "efghijklmnopq", 35), 35);
    EXPECT_EQ(overlap.result, 35u);
    EXPECT_EQ(std::string(overlap.out.begin(), overlap.out.end()),
              "abcd" "abcdabcdabcdabcdab" "efghijklmnopq");
    const Decoded shortMatch = decode(handMade("abc", slotOf("abc"), 4, "defghijklmnop", 20), 20);
    EXPECT_EQ(std::string(shortMatch.out.begin(), shortMatch.out.end()), "abc" "abca" "defghijklmnop");
    // The reference pads a 1-byte input's body to 9 bytes: word, the byte, 4 unwritten bytes.
    const Decoded padded = decode({0x45, 12, 1, 0x00, 0x00, 0x00, 0x80, 'Q', 0, 0, 0, 0}, 1);
    EXPECT_EQ(padded.result, 1u);
    EXPECT_EQ(padded.out, Bytes{'Q'});
}

TEST(QuickLzDecompress, DamagedBlocksAreRejectedWithoutStrayWrites) {
    const Bytes longBlock = textBlock(1000);
    const Bytes shortBlock = textBlock(100);
    const Bytes stored = storedBlock();
    // The edits below write at fixed offsets, so each block must first prove to be of the expected
    // kind. In the long block, for example, bytes 9 to 12 are the first control word, and byte 12
    // holds its end bit.
    ASSERT_EQ(longBlock[0], 0x47);
    ASSERT_EQ(shortBlock[0], 0x45);
    ASSERT_EQ(stored[0], 0x46);
    // Where an edit raises the size, the capacity is raised with it, so that a lack of room can't
    // be the reason for the refusal. The hand-made blocks likewise have totals and sizes that add
    // up (4 + 2 + 13 = 19), leaving the match as the only thing wrong.
    const struct {
        const char* name;
        Bytes block;
        size_t capacity;
    } cases[] = {
        {"no bytes", {}, 100},
        {"flag byte only", {0x47}, 1000},
        {"9-byte header cut short", Bytes(longBlock.begin(), longBlock.begin() + 5), 1000},
        {"last byte missing", Bytes(longBlock.begin(), longBlock.end() - 1), 1000},
        {"one byte too many", edited(longBlock, [](Bytes& b) { b.push_back(0); }), 1000},
        {"one byte too many, total adjusted",
         edited(longBlock, [](Bytes& b) { b.push_back(0); putLe32(b, 1, uint32_t(b.size())); }), 1000},
        {"total says one less", edited(longBlock, [](Bytes& b) { putLe32(b, 1, uint32_t(b.size() - 1)); }), 1000},
        {"short total says one more", edited(shortBlock, [](Bytes& b) { ++b[1]; }), 100},
        {"size says one more", edited(longBlock, [](Bytes& b) { putLe32(b, 5, 1001); }), 1001},
        {"size says one less", edited(longBlock, [](Bytes& b) { putLe32(b, 5, 999); }), 1000},
        {"size ends inside a match", edited(shortBlock, [](Bytes& b) { b[2] = 30; }), 30},
        {"size zero", edited(shortBlock, [](Bytes& b) { b[2] = 0; }), 100},
        {"room smaller than the size", longBlock, 999},
        {"marker bit clear", edited(longBlock, [](Bytes& b) { b[0] &= ~0x40; }), 1000},
        {"level 3", edited(longBlock, [](Bytes& b) { b[0] |= 0x0c; }), 1000},
        {"streaming buffer code", edited(longBlock, [](Bytes& b) { b[0] |= 0x10; }), 1000},
        {"stored, size one less", edited(stored, [](Bytes& b) { putLe32(b, 5, 299); }), 300},
        {"stored, size one more", edited(stored, [](Bytes& b) { putLe32(b, 5, 301); }), 301},
        {"control word without end bit", edited(longBlock, [](Bytes& b) { b[12] &= 0x7f; }), 1000},
        {"match before the start", handMade("", 0x003, 3, "abcdefghijklmnopq", 20), 20},
        {"match from an empty slot", handMade("abc", slotOf("xyz"), 4, "defghijklmnop", 20), 20},
        {"long match of length 2", handMade("abcd", slotOf("abc"), 2, "efghijklmnopq", 19), 19},
        {"long match of length 0", handMade("abcd", slotOf("abc"), 0, "efghijklmnopq", 17), 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(c.block, c.capacity);
        // Bytes within the capacity are not checked, since a block may be refused after part of it
        // has been decoded.
        EXPECT_EQ(d.result, 0u);
        EXPECT_TRUE(d.guardIntact);
    }
}

TEST(QuickLzDecompress, SizeToAllocateIsZeroForImpossibleBlocks) {
    const Bytes longBlock = textBlock(1000);
    const Bytes stored = storedBlock();
    // The answer comes from the block alone, with no output buffer given. The bad cases must give
    // 0, so that a damaged size such as 0x7fffffff is not used for an allocation.
    const struct {
        const char* name;
        Bytes block;
        size_t expected;
    } cases[] = {
        {"compressed block", longBlock, 1000},
        {"stored block", stored, 300},
        {"short header block", textBlock(100), 100},
        {"two bytes", {0x45, 2}, 0},
        {"total disagrees with the length", Bytes(longBlock.begin(), longBlock.end() - 1), 0},
        {"size zero", edited(longBlock, [](Bytes& b) { putLe32(b, 5, 0); }), 0},
        {"more than the body could hold", edited(longBlock, [](Bytes& b) { putLe32(b, 5, 0x7fffffff); }), 0},
        {"stored, size disagrees", edited(stored, [](Bytes& b) { putLe32(b, 5, 301); }), 0},
        {"foreign flags", edited(longBlock, [](Bytes& b) { b[0] = 0x4f; }), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qlz_size_decompressed(chars(c.block), c.block.size()), c.expected);
    }
}

TEST(QuickLzDecompress, EveryTruncationIsRejected) {
    const Bytes block = textBlock(1000);
    for (size_t length = 0; length < block.size(); ++length) {
        SCOPED_TRACE(length);
        Bytes cut(block.begin(), block.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(decode(cut, 1000).result, 0u);
        // Up to here the cut is betrayed by the total in the header. From 9 bytes on the header is
        // whole, so the total can be made to match, and the refusal has to come from the body
        // running out before 1000 bytes are decoded.
        if (length >= 9) {
            putLe32(cut, 1, uint32_t(length));   // a header that agrees with the cut
            const Decoded d = decode(cut, 1000);
            EXPECT_EQ(d.result, 0u);
            EXPECT_TRUE(d.guardIntact);
        }
    }
}

}  // namespace
