#include "tools/assetgen/Archive.h"

#include <fnmatch.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>

namespace assetgen {
namespace {

zip_fileinfo fixedDate() {
  zip_fileinfo info{};
  info.tmz_date.tm_year = 2020;  // 2020-01-01 00:00:00 for every member
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_mday = 1;
  return info;
}

bool excluded(const std::string& path, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns)
    if (fnmatch(p.c_str(), path.c_str(), 0) == 0) return true;
  return false;
}

Bytes rawDeflate(const Bytes& in, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  Bytes out(deflateBound(&z, uLong(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return r == Z_STREAM_END ? out : Bytes();
}

// Traditional PKWARE encryption (the ZIP application note's "traditional encryption"): three
// keys stirred by every plain byte. Debian's libminizip cannot be used for it: its writer gets
// the keys wrong on 64-bit builds (no other program decrypts its output) and its reader is built
// without decryption, so the stream is encrypted here and handed to minizip as raw data.
class PkCipher {
 public:
  explicit PkCipher(const std::string& password) : crc_(get_crc_table()) {
    for (unsigned char c : password) stir(c);
  }
  unsigned char encrypt(unsigned char plain) {
    unsigned t = (k2_ | 2) & 0xffff;
    unsigned char out = plain ^ uint8_t((t * (t ^ 1)) >> 8);
    stir(plain);
    return out;
  }

 private:
  uint32_t crcByte(uint32_t crc, unsigned char b) const { return uint32_t(crc_[(crc ^ b) & 0xff]) ^ (crc >> 8); }
  void stir(unsigned char c) {
    k0_ = crcByte(k0_, c);
    k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
    k2_ = crcByte(k2_, uint8_t(k1_ >> 24));
  }
  const z_crc_t* crc_;
  uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

// The 12-byte encryption header followed by the encrypted data. The header's ten filler bytes
// come from a generator seeded with the member's checksum and position, not from a clock, so
// the archive is the same on every run; its last two bytes are the checksum's high bytes, which
// readers use to check the password.
Bytes encrypt(const Bytes& data, const std::string& password, uLong crc, unsigned serial) {
  PkCipher cipher(password);
  uint32_t state = uint32_t(crc) ^ (serial * 2654435761u) ^ 0x9e3779b9u;
  Bytes out;
  out.reserve(data.size() + 12);
  for (int i = 0; i < 10; ++i) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    out.push_back(cipher.encrypt(uint8_t(state >> 24)));
  }
  out.push_back(cipher.encrypt(uint8_t(crc >> 16)));
  out.push_back(cipher.encrypt(uint8_t(crc >> 24)));
  for (unsigned char b : data) out.push_back(cipher.encrypt(b));
  return out;
}

}  // namespace

Bytes packArchive(const DataTree& tree, const ArchiveOptions& options, const std::string& scratchPath) {
  zipFile z = zipOpen64(scratchPath.c_str(), APPEND_STATUS_CREATE);
  if (!z) {
    std::fprintf(stderr, "assetgen: cannot create %s\n", scratchPath.c_str());
    return {};
  }
  bool ok = true;
  unsigned serial = 0;
  const bool encrypted = !options.password.empty();
  for (const auto& [path, bytes] : tree.files()) {
    if (path.compare(0, 5, "Data/") != 0 || excluded(path, options.exclude)) continue;
    uLong crc = crc32(0L, bytes.data(), uInt(bytes.size()));
    int method = options.level == 0 ? 0 : Z_DEFLATED;
    Bytes stored = method == 0 ? bytes : rawDeflate(bytes, options.level);
    if (encrypted) stored = encrypt(stored, options.password, crc, serial++);
    zip_fileinfo info = fixedDate();
    ok = (method == 0 || !stored.empty()) &&
         zipOpenNewFileInZip4(z, path.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, options.level,
                              1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                              encrypted ? 1 : 0) == ZIP_OK &&
         zipWriteInFileInZip(z, stored.data(), unsigned(stored.size())) == ZIP_OK &&
         zipCloseFileInZipRaw(z, uLong(bytes.size()), crc) == ZIP_OK;
    if (!ok) {
      std::fprintf(stderr, "assetgen: cannot pack %s\n", path.c_str());
      break;
    }
  }
  ok = zipClose(z, nullptr) == ZIP_OK && ok;
  Bytes archive;
  if (!ok || !readFile(scratchPath, archive)) return {};
  std::remove(scratchPath.c_str());
  return archive;
}

}  // namespace assetgen
