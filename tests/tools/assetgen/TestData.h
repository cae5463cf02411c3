// Where the tests find the generated content, and small readers for it.
#pragma once

#include <string>

#include "tools/assetgen/DataTree.h"

namespace assetgen::test {

inline std::string dataPath(const std::string& relative) { return std::string(TAVOMI_TEST_DATA_DIR) + "/" + relative; }

inline Bytes readData(const std::string& relative) {
  Bytes b;
  readFile(dataPath(relative), b);
  return b;
}

inline std::string readText(const std::string& relative) {
  Bytes b = readData(relative);
  return std::string(b.begin(), b.end());
}

}  // namespace assetgen::test
