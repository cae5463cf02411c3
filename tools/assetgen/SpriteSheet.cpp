/*
 * Arranges named canvases in rows on one texture, then writes that texture as a PNG and its layout
 * as a property list. Writing starts by packing, which rebuilds the layout and the texture from
 * the stored frames. The layout then supplies both the copy positions and the plist entries, so
 * picture and description agree. Before the first write both are empty.
 */
#include "tools/assetgen/SpriteSheet.h"

#include <algorithm>
#include <vector>

#include "tools/assetgen/Png.h"

namespace assetgen {
namespace {

// Frames sit 2 pixels apart; the pixel ring around each repeats its edge, so smooth filtering
// never pulls in a neighbour's colours.
constexpr int kGap = 2;

std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string pair(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }

}  // namespace

std::string SpriteSheet::texturePath() const {
  std::string base = plistPath_;
  // "ui/a.plist" gives "ui/a.png"; a path without that ending just gains ".png".
  if (base.size() > 6 && base.compare(base.size() - 6, 6, ".plist") == 0) base.resize(base.size() - 6);
  return base + ".png";
}

void SpriteSheet::pack() {
  std::vector<const std::string*> order;
  int widest = 0;
  long area = 0;
  for (const auto& [name, art] : frames_) {
    order.push_back(&name);
    widest = std::max(widest, art.width());
    area += long(art.width() + kGap) * (art.height() + kGap);
  }
  // Tallest first, so the first frame in a row sets its height. Names are unique map keys, so no
  // two frames tie and the result is repeatable.
  std::sort(order.begin(), order.end(), [this](const std::string* a, const std::string* b) {
    const Canvas &ca = frames_.at(*a), &cb = frames_.at(*b);
    if (ca.height() != cb.height()) return ca.height() > cb.height();
    if (ca.width() != cb.width()) return ca.width() > cb.width();
    return *a < *b;
  });
  // Shelf packing at the narrowest power-of-two width that keeps the sheet about square.
  int width = 64;
  while (width < widest + kGap || long(width) * width < area) width *= 2;
  // Ten 30 x 30 frames count 32 x 32 each, 10240 in all, so the width goes from 64 to 128. Four
  // fit a row, at x = 1, 33, 65 and 97; the fifth starts the next at y = 33.
  int x = kGap / 2, y = kGap / 2, shelf = 0;
  layout_.clear();
  for (const std::string* name : order) {
    const Canvas& art = frames_.at(*name);
    if (x + art.width() + kGap / 2 > width) x = kGap / 2, y += shelf + kGap, shelf = 0;
    layout_[*name] = PackedFrame{x, y, art.width(), art.height()};
    x += art.width() + kGap;
    shelf = std::max(shelf, art.height());
  }
  int height = y + shelf + kGap / 2;
  // The height rounds up to a multiple of 4, such as 97 to 100.
  texture_ = Canvas(width, (height + 3) / 4 * 4);
  for (const auto& [name, f] : layout_) {
    const Canvas& art = frames_.at(name);
    for (int j = -1; j <= f.h; ++j)
      for (int i = -1; i <= f.w; ++i) {
        // Offsets -1 and f.w fall outside the art and are clamped to its first and last columns,
        // and likewise for rows; this paints the ring. kGap must stay at least 2, one ring pixel
        // for each neighbour.
        int sx = std::clamp(i, 0, f.w - 1), sy = std::clamp(j, 0, f.h - 1);
        texture_.set(f.x + i, f.y + j, art.at(sx, sy));
      }
  }
}

void SpriteSheet::writeTo(DataTree& tree) {
  pack();
  std::string tex = fileName(texturePath());
  std::string p =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
  for (const auto& [name, f] : layout_) {
    std::string size = pair(f.w, f.h);
    p += "        <key>" + xmlEscape(name) + "</key>\n        <dict>\n";
    p += "            <key>frame</key>\n            <string>{" + pair(f.x, f.y) + "," + size + "}</string>\n";
    // Frames are stored whole and upright, so the offset is zero and the source size equals the
    // packed size.
    p += "            <key>offset</key>\n            <string>{0,0}</string>\n";
    p += "            <key>rotated</key>\n            <false/>\n";
    p += "            <key>sourceColorRect</key>\n            <string>{{0,0}," + size + "}</string>\n";
    p += "            <key>sourceSize</key>\n            <string>" + size + "</string>\n";
    p += "        </dict>\n";
  }
  p += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
  p += "        <key>format</key>\n        <integer>2</integer>\n";
  p += "        <key>realTextureFileName</key>\n        <string>" + xmlEscape(tex) + "</string>\n";
  p += "        <key>size</key>\n        <string>" + pair(texture_.width(), texture_.height()) + "</string>\n";
  p += "        <key>textureFileName</key>\n        <string>" + xmlEscape(tex) + "</string>\n";
  p += "    </dict>\n</dict>\n</plist>\n";
  tree.addText(plistPath_, p);
  tree.add(texturePath(), encodePng(texture_));
}

}  // namespace assetgen
