#include "tools/assetgen/DataTree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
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
  return true;
}

}  // namespace assetgen
