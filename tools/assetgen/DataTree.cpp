/*
 * Looks up generated files by path and mirrors the in-memory tree onto disk, where writeTo
 * compares and writes each entry first and then clears out what the tree lacks.
 */
#include "tools/assetgen/DataTree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace assetgen {

const Bytes* DataTree::find(const std::string& path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

bool readFile(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  // A folder that cannot be made is not reported here; the open that follows fails and the final
  // check catches it.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so the check after it also sees a late write error.
  out.close();
  if (!out) std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
  return bool(out);
}

bool DataTree::writeTo(const std::string& root) const {
  for (const auto& [path, bytes] : files_) {
    std::string full = root + "/" + path;
    Bytes old;
    if (readFile(full, old) && old == bytes) continue;
    if (!writeFile(full, bytes)) return false;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  // Removal waits until the walk is over, since deleting entries under a running recursive
  // iterator leaves it unspecified what the iterator visits next.
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(fs::path(root) / "Data", ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->is_regular_file() && !files_.count(fs::relative(it->path(), root).generic_string())) stale.push_back(it->path());
  for (const fs::path& p : stale) fs::remove(p, ec);
  return true;
}

}  // namespace assetgen
