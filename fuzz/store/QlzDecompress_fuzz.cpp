// Any bytes as a stored blob: the decoder must stay inside its buffers and either reject the
// block or give exactly the size its header promised.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/QuickLz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qlz_state_decompress state;
    const char* block = reinterpret_cast<const char*>(data);
    const size_t promised = qlz_size_decompressed(block, size);
    if (promised > (1u << 24)) return 0;   // a real but huge block: nothing new to learn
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
    return 0;
}
