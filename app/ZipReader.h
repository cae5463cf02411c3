// ZipReader: ZIP archives held in memory or in a file, with the member directory read once at
// opening. minizip walks the archive and hands out each member's raw bytes; decryption
// (traditional PKWARE encryption, which Debian's minizip is built without), inflating and the
// checksum are done here.
//
// Archives are outside input. The directory lists only members that can be read safely: stored
// or deflated, a name without "." or ".." parts that is not absolute, stored bytes that lie
// inside the archive, and a declared size that the archive itself could hold (no more than the
// deflate limit of 1032:1 over the member's compressed bytes, at most
// engine::limits::kArchiveMemberBytes). A member read succeeds only when every declared
// byte came out and the checksum matches, so a wrong password or damaged data reads as nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <unzip.h>

#include "engine/base/Limits.h"

namespace zipreader {

struct Member {
    unz64_file_pos position;   // where minizip finds the member's header
    uint64_t size;             // uncompressed, as declared
    uint64_t compressedSize;   // stored bytes, with the 12-byte encryption header if any
    uint32_t crc;
    uint16_t flags;            // bit 0: encrypted; bit 3: sizes and checksum follow the data
    uint16_t method;           // 0 stored, 8 deflated
    uint32_t dosTime;          // the DOS date and time word, whose time byte checks a password
};
using Directory = std::unordered_map<std::string, Member>;

// A reader on `size` bytes at `bytes`, which must outlive it; null when it is not a ZIP.
unzFile openMemory(const uint8_t* bytes, size_t size);
// A reader on the file at `path`; null when it cannot be opened or is not a ZIP.
unzFile openFile(const std::string& path);

// Fills `out` with the readable members of an archive of `archiveBytes` bytes; false when the
// central directory is damaged. A name stored twice keeps its first entry.
bool readDirectory(unzFile archive, uint64_t archiveBytes, Directory& out);

// Reads one member whole, decrypting an encrypted member with `password`; false (and `out`
// empty) when it cannot be opened, the password does not fit, it does not decode to exactly
// the declared size or it fails its checksum. `memory` is the archive's bytes when it was
// opened with openMemory: the member is then decoded straight from them.
bool readMember(unzFile archive, const Member& member, const std::string& password,
                std::vector<uint8_t>& out, const std::vector<uint8_t>* memory = nullptr);

// Relative, no empty, "." or ".." parts, no backslash: a name that stays inside the archive.
bool isSafeMemberName(const std::string& name);

}  // namespace zipreader
