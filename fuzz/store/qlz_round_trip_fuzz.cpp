// Any bytes as blob data: our block must carry the right header and decode to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/QuickLz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qlz_state_compress packState;
    static qlz_state_decompress unpackState;
    std::vector<char> block(size + QLZ_BUFFER_PADDING);
    const size_t length = qlz_compress(data, block.data(), size, &packState);
    if (size == 0) {
        if (length != 0) std::abort();
        return 0;
    }
    if (length == 0 || length > size + QLZ_BUFFER_PADDING) std::abort();
    block.resize(length);   // the decoder gets exactly the block
    const size_t headerSize = size < 216 ? 3 : 9;
    if (qlz_size_header(block.data(), length) != headerSize ||
        qlz_size_compressed(block.data(), length) != length ||
        qlz_size_decompressed(block.data(), length) != size) {
        std::abort();
    }
    const bool compressed = (block[0] & 1) != 0;
    if (compressed ? length >= size + headerSize : length != size + headerSize) std::abort();
    std::vector<uint8_t> out(size);
    if (qlz_decompress(block.data(), length, out.data(), size, &unpackState) != size) std::abort();
    if (std::memcmp(out.data(), data, size) != 0) std::abort();
    return 0;
}
