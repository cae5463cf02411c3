// SpriteSheet: named frames packed into one texture, written as a PNG plus the property-list
// description in the common "format 2" layout that the engine's sprite-frame cache reads.
#pragma once

#include <map>
#include <string>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/DataTree.h"

namespace assetgen {

struct PackedFrame {
  int x = 0, y = 0, w = 0, h = 0;
};

class SpriteSheet {
 public:
  // `plistPath` is the sheet's path in the data tree; the texture sits beside it with ".png".
  explicit SpriteSheet(std::string plistPath) : plistPath_(std::move(plistPath)) {}

  void add(const std::string& frameName, Canvas art) { frames_[frameName] = std::move(art); }
  const std::map<std::string, Canvas>& frames() const { return frames_; }
  const std::string& plistPath() const { return plistPath_; }
  std::string texturePath() const;

  // Packs the frames (deterministically: by size, then name) and adds the PNG and the plist.
  void writeTo(DataTree& tree);
  const Canvas& texture() const { return texture_; }
  const std::map<std::string, PackedFrame>& layout() const { return layout_; }

 private:
  void pack();
  std::string plistPath_;
  std::map<std::string, Canvas> frames_;
  std::map<std::string, PackedFrame> layout_;
  Canvas texture_;
};

}  // namespace assetgen
