#include "tools/assetgen/Archive.h"

#include <fnmatch.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace assetgen {
namespace {

zip_fileinfo fixedDate() {
  zip_fileinfo info{};
  info.tmz_date.tm_year = 2020;  // 2020-01-01 00:00:00 for every member
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_mday = 1;
  return info;
}

// minizip draws the random bytes of each member's encryption header from rand(), after seeding
// it from the clock the first time it encrypts anything in the process. Encrypting one member
// into a throwaway archive uses up that seeding; a fixed seed afterwards makes the headers, and
// so the archive, the same on every run.
void makeEncryptionHeadersReproducible() {
  static bool done = false;
  if (!done) {
    if (zipFile z = zipOpen64("/dev/null", APPEND_STATUS_CREATE)) {
      zip_fileinfo info = fixedDate();
      if (zipOpenNewFileInZip3(z, "x", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                               DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, "x", 0) == ZIP_OK)
        zipCloseFileInZip(z);
      zipClose(z, nullptr);
    }
    done = true;
  }
  std::srand(20200101u);
}

bool excluded(const std::string& path, const std::vector<std::string>& patterns) {
  for (const std::string& p : patterns)
    if (fnmatch(p.c_str(), path.c_str(), 0) == 0) return true;
  return false;
}

}  // namespace

Bytes packArchive(const DataTree& tree, const ArchiveOptions& options, const std::string& scratchPath) {
  makeEncryptionHeadersReproducible();
  zipFile z = zipOpen64(scratchPath.c_str(), APPEND_STATUS_CREATE);
  if (!z) {
    std::fprintf(stderr, "assetgen: cannot create %s\n", scratchPath.c_str());
    return {};
  }
  bool ok = true;
  const char* password = options.password.empty() ? nullptr : options.password.c_str();
  for (const auto& [path, bytes] : tree.files()) {
    if (path.compare(0, 5, "Data/") != 0 || excluded(path, options.exclude)) continue;
    zip_fileinfo info = fixedDate();
    uLong crc = crc32(0L, bytes.data(), uInt(bytes.size()));
    int method = options.level == 0 ? 0 : Z_DEFLATED;
    ok = zipOpenNewFileInZip3(z, path.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, options.level, 0,
                              -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc) == ZIP_OK &&
         zipWriteInFileInZip(z, bytes.data(), unsigned(bytes.size())) == ZIP_OK &&
         zipCloseFileInZip(z) == ZIP_OK;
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
