// Any bytes as a stored blob: the decoder must stay inside its buffers and either reject the
// block or give exactly the size its header promised. Each input is tried as it is and with
// its total-size field set to its length, so that mutations reach the body instead of failing
// the header check.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/QuickLz.h"

namespace {

void check(const char* block, size_t size) {
    static qlz_state_decompress state;
    const size_t promised = qlz_size_decompressed(block, size);
    if (promised > (1u << 24)) return;   // a real but huge block: nothing new to learn
    // Exactly the promised room, so any write past it is caught.
    std::vector<uint8_t> out(promised);
    const size_t got = qlz_decompress(block, size, out.data(), out.size(), &state);
    if (got != 0 && got != promised) std::abort();
    if (promised == 0 && got != 0) std::abort();
    // Less room than promised must always be refused.
    if (promised > 0) {
        std::vector<uint8_t> small(promised - 1);
        if (qlz_decompress(block, size, small.data(), small.size(), &state) != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(reinterpret_cast<const char*>(data), size);
    const size_t headerSize = qlz_size_header(reinterpret_cast<const char*>(data), size);
    if (headerSize == 0) return 0;
    std::vector<char> patched(data, data + size);
    if (headerSize == 3) {
        if (size > 255) return 0;
        patched[1] = char(size);
    } else {
        for (int i = 0; i < 4; ++i) patched[1 + size_t(i)] = char(uint64_t(size) >> (8 * i));
    }
    check(patched.data(), size);
    return 0;
}
