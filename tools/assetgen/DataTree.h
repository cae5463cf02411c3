// DataTree: every file assetgen makes, held in memory under its path in the resource tree
// ("Data/TavomiData/rxn_ui.plist"), then written out in one go and packed into the archive.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

using Bytes = std::vector<uint8_t>;

class DataTree {
 public:
  void add(const std::string& path, Bytes bytes) { files_[path] = std::move(bytes); }
  void addText(const std::string& path, const std::string& text) { add(path, Bytes(text.begin(), text.end())); }
  const std::map<std::string, Bytes>& files() const { return files_; }
  const Bytes* find(const std::string& path) const;
  // Writes every file under `root`, creating folders; files whose bytes are unchanged are left
  // untouched so their dates stay. Files under root/Data/ that the tree no longer holds (left
  // by an earlier run with other settings) are deleted. False, with a message, on failure.
  bool writeTo(const std::string& root) const;

 private:
  std::map<std::string, Bytes> files_;  // sorted by path, which fixes every later order
};

bool readFile(const std::string& path, Bytes& out);
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace assetgen
