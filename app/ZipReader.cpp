#include "app/ZipReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

#include "engine/services/FileUtils.h"

namespace zipreader {
namespace {

// --- minizip I/O over a block of memory ------------------------------------------------------
// The "file name" handed to minizip's open is a MemoryBlock; each open makes its own cursor.

struct MemoryBlock {
    const uint8_t* bytes;
    uint64_t size;
};

struct MemoryCursor {
    MemoryBlock block;
    uint64_t position;
};

voidpf ZCALLBACK memoryOpen(voidpf, const void* block, int mode) {
    if (!block || (mode & ZLIB_FILEFUNC_MODE_WRITE)) return nullptr;
    return new (std::nothrow) MemoryCursor{*static_cast<const MemoryBlock*>(block), 0};
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong wanted) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    const uint64_t available = cursor->block.size - cursor->position;
    const uLong count = static_cast<uLong>(std::min<uint64_t>(wanted, available));
    if (count > 0) std::memcpy(buffer, cursor->block.bytes + cursor->position, count);
    cursor->position += count;
    return count;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) {
    return static_cast<MemoryCursor*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* cursor = static_cast<MemoryCursor*>(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = cursor->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = cursor->block.size; break;
        default: return -1;
    }
    if (offset > cursor->block.size - base) return -1;   // past the end (or wrapping round)
    cursor->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf stream) {
    delete static_cast<MemoryCursor*>(stream);
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// Whether the archive could really hold what the header declares.
bool isPlausible(const unz_file_info64& info, uint64_t archiveBytes) {
    constexpr uLong kStrongEncryption = 1u << 6;   // a scheme we cannot read
    if (info.compressed_size > archiveBytes || info.uncompressed_size > engine::limits::kArchiveMemberBytes ||
        (info.flag & kStrongEncryption)) {
        return false;
    }
    switch (info.compression_method) {
        case 0:   // stored; encryption adds a 12-byte header
            return info.uncompressed_size <= info.compressed_size;
        case Z_DEFLATED:   // one 258-byte match costs at least 2 bits
            return info.uncompressed_size <= (info.compressed_size + 1) * 1032;
        default:
            return false;
    }
}

// Whether the current member's stored bytes, where its local header puts them, are inside the
// archive. Without this an empty member could point anywhere: read from memory it fails, read
// through minizip (which never reads for it) it succeeds.
bool bytesLieInside(unzFile archive, const unz_file_info64& info, uint64_t archiveBytes) {
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) return false;
    const uint64_t start = unzGetCurrentFileZStreamPos64(archive);
    unzCloseCurrentFile(archive);
    return start <= archiveBytes && info.compressed_size <= archiveBytes - start;
}

// --- member decoding ---------------------------------------------------------------------------

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kEncryptionHeader = 12;

// Traditional PKWARE encryption (the ZIP application note's "traditional" scheme).
class TraditionalCipher {
public:
    explicit TraditionalCipher(const std::string& password) : table_(get_crc_table()) {
        for (char c : password) update(keys_, static_cast<uint8_t>(c));
    }
    void decrypt(const uint8_t* in, uint8_t* out, size_t count) {
        uint32_t keys[3] = {keys_[0], keys_[1], keys_[2]};   // kept in registers, not memory
        for (size_t i = 0; i < count; ++i) {
            const uint32_t t = (keys[2] & 0xffff) | 2;
            const uint8_t plain = static_cast<uint8_t>(in[i] ^ (((t * (t ^ 1)) >> 8) & 0xff));
            out[i] = plain;
            update(keys, plain);
        }
        std::copy(keys, keys + 3, keys_);
    }

private:
    void update(uint32_t* keys, uint8_t plain) const {
        keys[0] = crcStep(keys[0], plain);
        keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
        keys[2] = crcStep(keys[2], static_cast<uint8_t>(keys[1] >> 24));
    }
    uint32_t crcStep(uint32_t crc, uint8_t byte) const {
        return static_cast<uint32_t>(table_[(crc ^ byte) & 0xff]) ^ (crc >> 8);
    }

    uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
    const z_crc_t* table_;
};

// Turns a member's stored bytes, fed in order, into exactly `out.size()` plain bytes.
class MemberDecoder {
public:
    MemberDecoder(const Member& member, const std::string& password, std::vector<uint8_t>& out)
        : member_(member), out_(out), cipher_(password), encrypted_(!password.empty()) {
        if (member.method == Z_DEFLATED) {
            inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;   // raw deflate, no header
            ready_ = inflating_;
        } else {
            ready_ = member.method == 0;
        }
        if (encrypted_) plain_.resize(kChunk);
    }
    ~MemberDecoder() {
        if (inflating_) inflateEnd(&stream_);
    }
    MemberDecoder(const MemberDecoder&) = delete;
    MemberDecoder& operator=(const MemberDecoder&) = delete;

    bool ready() const { return ready_; }

    bool feed(const uint8_t* bytes, size_t count) {
        if (!encrypted_) return decode(bytes, count);
        while (count > 0) {
            const size_t take = std::min(count, kChunk);
            cipher_.decrypt(bytes, plain_.data(), take);
            if (!decodeDecrypted(plain_.data(), take)) return false;
            bytes += take;
            count -= take;
        }
        return true;
    }

    // Every declared byte produced, the stream complete and the checksum right.
    bool finished() const {
        const bool complete = member_.method == 0 || streamEnded_;
        return complete && produced_ == out_.size() &&
               (!encrypted_ || headerSeen_ == kEncryptionHeader) &&
               crc32(0, out_.data(), static_cast<uInt>(out_.size())) == member_.crc;
    }

private:
    bool decodeDecrypted(const uint8_t* bytes, size_t count) {
        if (headerSeen_ < kEncryptionHeader) {
            const size_t take = std::min(kEncryptionHeader - headerSeen_, count);
            headerSeen_ += take;
            bytes += take;
            count -= take;
            // The header's last byte repeats a known byte: a quick test of the password.
            if (headerSeen_ == kEncryptionHeader && bytes[-1] != passwordCheckByte()) return false;
        }
        return decode(bytes, count);
    }

    uint8_t passwordCheckByte() const {
        const bool checksumFollowsData = member_.flags & 8;
        return static_cast<uint8_t>(checksumFollowsData ? member_.dosTime >> 8 : member_.crc >> 24);
    }

    bool decode(const uint8_t* bytes, size_t count) {
        if (count == 0) return true;
        return member_.method == 0 ? copy(bytes, count) : inflateSome(bytes, count);
    }

    bool copy(const uint8_t* bytes, size_t count) {
        if (count > out_.size() - produced_) return false;
        std::memcpy(out_.data() + produced_, bytes, count);
        produced_ += count;
        return true;
    }

    bool inflateSome(const uint8_t* bytes, size_t count) {
        if (streamEnded_) return false;   // bytes after the end of the stream
        // zlib reads through a non-const pointer but never writes the input.
        stream_.next_in = const_cast<Bytef*>(bytes);
        uint8_t none = 0;   // zlib wants somewhere to write even when nothing may be written
        while (count > 0) {
            const uInt piece = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
            stream_.avail_in = piece;
            stream_.next_out = produced_ < out_.size() ? out_.data() + produced_ : &none;
            stream_.avail_out = static_cast<uInt>(out_.size() - produced_);
            const int result = inflate(&stream_, Z_NO_FLUSH);
            produced_ = out_.size() - stream_.avail_out;
            count -= piece - stream_.avail_in;
            if (result == Z_STREAM_END) {
                streamEnded_ = true;
                return count == 0;
            }
            // Z_BUF_ERROR here means more output than the declared size.
            if (result != Z_OK) return false;
        }
        return true;
    }

    const Member& member_;
    std::vector<uint8_t>& out_;
    TraditionalCipher cipher_;
    const bool encrypted_;
    std::vector<uint8_t> plain_;   // decrypted bytes on their way to the decoder
    z_stream stream_{};
    bool inflating_ = false;
    bool ready_ = false;
    bool streamEnded_ = false;
    size_t headerSeen_ = 0;
    size_t produced_ = 0;
};

// Feeds the member's stored bytes to `decoder`: straight from the archive's bytes in memory,
// else through minizip's raw reads.
bool feedStoredBytes(unzFile archive, const Member& member, const std::vector<uint8_t>* memory,
                     MemberDecoder& decoder) {
    if (memory) {
        const uint64_t start = unzGetCurrentFileZStreamPos64(archive);
        if (start > memory->size() || member.compressedSize > memory->size() - start) return false;
        return decoder.feed(memory->data() + start, static_cast<size_t>(member.compressedSize));
    }
    std::vector<uint8_t> raw(kChunk);
    for (;;) {
        const int got = unzReadCurrentFile(archive, raw.data(), static_cast<unsigned>(raw.size()));
        if (got <= 0) return got == 0;
        if (!decoder.feed(raw.data(), static_cast<size_t>(got))) return false;
    }
}

}  // namespace

unzFile openMemory(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0) return nullptr;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    const MemoryBlock block{bytes, size};   // copied by memoryOpen; needed only while opening
    return unzOpen2_64(&block, &functions);
}

unzFile openFile(const std::string& path) { return path.empty() ? nullptr : unzOpen64(path.c_str()); }

bool readDirectory(unzFile archive, uint64_t archiveBytes, Directory& out) {
    out.clear();
    if (!archive) return false;
    int step = unzGoToFirstFile(archive);
    while (step == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            return false;
        }
        // minizip leaves the name unterminated when it fills the buffer: size the buffer
        // from the header and let the string carry the terminator.
        std::string name(info.size_filename, '\0');
        if (!name.empty() &&
            unzGetCurrentFileInfo64(archive, nullptr, name.data(), static_cast<uLong>(name.size()),
                                    nullptr, 0, nullptr, 0) != UNZ_OK) {
            return false;
        }
        unz64_file_pos position{};
        if (unzGetFilePos64(archive, &position) != UNZ_OK) return false;
        if (isSafeMemberName(name) && isPlausible(info, archiveBytes) && bytesLieInside(archive, info, archiveBytes)) {
            out.emplace(std::move(name),
                        Member{position, info.uncompressed_size, info.compressed_size,
                               static_cast<uint32_t>(info.crc),
                               static_cast<uint16_t>(info.flag),
                               static_cast<uint16_t>(info.compression_method),
                               static_cast<uint32_t>(info.dosDate)});
        }
        step = unzGoToNextFile(archive);
    }
    if (step == UNZ_END_OF_LIST_OF_FILE) return true;
    out.clear();
    return false;
}

bool readMember(unzFile archive, const Member& member, const std::string& password,
                std::vector<uint8_t>& out, const std::vector<uint8_t>* memory) {
    out.clear();
    if (!archive || member.size > engine::limits::kArchiveMemberBytes) return false;
    const bool encrypted = member.flags & 1;
    if (encrypted && password.empty()) return false;
    if (unzGoToFilePos64(archive, &member.position) != UNZ_OK) return false;
    // Raw: minizip checks the local header and finds the stored bytes; the rest is ours.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) return false;

    out.resize(static_cast<size_t>(member.size));
    MemberDecoder decoder(member, encrypted ? password : std::string(), out);
    const bool fed = decoder.ready() && feedStoredBytes(archive, member, memory, decoder);
    unzCloseCurrentFile(archive);
    if (fed && decoder.finished()) return true;
    out.clear();
    return false;
}

bool isSafeMemberName(const std::string& name) { return engine::FileUtils::isPlainRelativePath(name); }

}  // namespace zipreader
