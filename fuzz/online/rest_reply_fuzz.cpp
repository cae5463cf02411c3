// REST reply bodies and tokens from the server, as the client reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/nakama/Base64.h"
#include "online/nakama/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    using namespace Nakama;
    codec::readSession(body);
    codec::readStorageObjects(body);
    codec::readStorageAcks(body);
    codec::readErrorReply(size > 0 ? 400 + data[0] : 500, body);
    base64Decode(body);
    restoreSession(body, body);
    return 0;
}
