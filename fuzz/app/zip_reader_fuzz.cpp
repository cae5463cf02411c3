// Any bytes as an archive: opening, the directory and every member read must stay in bounds,
// never allocate beyond the member cap, and the two ways of reading a member (straight from
// memory, through minizip's raw reads) must agree.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/ArchiveSettings.h"
#include "app/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> archive(data, data + size);
    unzFile handle = zipreader::openMemory(archive.data(), archive.size());
    if (!handle) return 0;
    zipreader::Directory members;
    if (zipreader::readDirectory(handle, archive.size(), members)) {
        for (const auto& [name, member] : members) {
            if (!zipreader::isSafeMemberName(name) || member.size > engine::limits::kArchiveMemberBytes) std::abort();
            for (const char* password : {kArchivePassword, ""}) {
                std::vector<uint8_t> direct;
                std::vector<uint8_t> streamed;
                const bool readDirect = zipreader::readMember(handle, member, password, direct, &archive);
                const bool readStreamed = zipreader::readMember(handle, member, password, streamed);
                if (readDirect != readStreamed || direct != streamed) std::abort();
                if (readDirect && direct.size() != member.size) std::abort();
            }
        }
    }
    unzClose(handle);
    return 0;
}
