// Socket messages from the server, as the realtime client reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/nakama/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Nakama::codec::readRtMessage(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
