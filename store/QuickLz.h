// QuickLZ 1.5.0 blocks, compression level 1, no streaming buffer: the form every blob in the
// user database is kept in, so blocks written by the oldest builds still read back.
//
// A block is a header and a body. Header byte 0: bit 0 set when the body is compressed (clear
// when it holds the data as is), bit 1 set for the 9-byte header, bits 2-3 the level (1),
// bits 4-5 the streaming-buffer code (0), bit 6 always set. Then the block's total size and
// the uncompressed size: one byte each in the 3-byte header (data of at most 215 bytes), four
// bytes little-endian each in the 9-byte header.
//
// A compressed body is a run of groups: a 32-bit little-endian control word, then up to 31
// items, bit k of the word telling item k (0: one literal byte, 1: a match); bit 31 is always
// set. A match is 16 bits little-endian: the low 4 bits hold the length - 2 (lengths 3..17),
// the upper 12 bits a slot of a 4096-entry table; low bits 0 mean a third byte holds the length
// (18..255). The table is not sent: both sides rebuild it from the data. Every position that is
// not inside a match is filed under the slot of its next three bytes, and a match at position p
// copies from the latest position filed under its slot among those at most p - 3.
#pragma once

#include <cstddef>
#include <cstdint>

// Working tables, reset by every call (no streaming): one of each can serve every block.
struct qlz_state_compress {
    struct Slot {
        uint32_t position;   // where the three bytes were last seen
        uint32_t head;       // those three bytes; 0xffffffff when empty
    } slot[4096];
};
struct qlz_state_decompress {
    uint32_t slot[4096];   // position + 1, 0 when empty
};

// A destination of `size + QLZ_BUFFER_PADDING` bytes always holds the block of `size` bytes.
constexpr size_t QLZ_BUFFER_PADDING = 400;

// Compresses `size` bytes into one block and returns its length; 0 (nothing written) for an
// empty input or one above 0xffffffff - 400 bytes. Data that does not shrink is stored as is.
size_t qlz_compress(const void* source, char* destination, size_t size, qlz_state_compress* state);

// Decompresses the block of exactly `length` bytes at `source` into `destination` (room for
// `capacity` bytes) and returns the uncompressed size. 0 for anything that is not a whole,
// consistent level-1 block: a foreign or short header, sizes that disagree with `length` or
// with what the body holds, a match before the start or past the end, more than `capacity`.
// Never reads or writes outside the given ranges, whatever the bytes.
size_t qlz_decompress(const char* source, size_t length, void* destination, size_t capacity,
                      qlz_state_decompress* state);

// Header fields of the block starting at `source`, of which `length` bytes are available;
// 0 when the header is short or not a level-1 header.
size_t qlz_size_header(const char* source, size_t length);
size_t qlz_size_compressed(const char* source, size_t length);
// The uncompressed size of the block that is exactly `length` bytes long, or 0 when the bytes
// cannot be such a block (so a caller may allocate what this returns before decompressing).
size_t qlz_size_decompressed(const char* source, size_t length);
