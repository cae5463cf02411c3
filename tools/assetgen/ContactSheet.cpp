/*
 * Builds one tall picture for looking over sprite frames and font samples. makeContactSheet turns
 * frames and text lines into captioned or plain tiles, tileBlock arranges a section's tiles in
 * rows under its title, and the finished blocks are stacked from top to bottom. Blocks share one
 * fixed width, so only heights have to be added up.
 */
#include "tools/assetgen/ContactSheet.h"

#include <algorithm>
#include <cctype>

#include "tools/assetgen/Palette.h"

namespace assetgen {
namespace {

constexpr int kSheetWidth = 1200;
constexpr int kPad = 8;
constexpr Rgba kBackground = rgb(0x2a2a30), kCheckA = rgb(0x4a4a52), kCheckB = rgb(0x3c3c44);

Canvas checker(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, ((x / 6 + y / 6) & 1) ? kCheckA : kCheckB);
  return c;
}

// A titled block of tiles laid out in rows, each tile a picture with its caption.
Canvas tileBlock(const Canvas& title, const std::vector<Canvas>& tiles) {
  std::vector<std::pair<int, int>> at;
  int x = kPad, y = title.height() + 12, row = 0;
  for (const Canvas& t : tiles) {
    // Starts a new row when the tile would cross the right margin at 1192. Tiles 400 wide start at
    // 8 and 416; a third at 824 would end at 1224, so it wraps. A tile wider than the sheet is cut
    // off by blit.
    if (x + t.width() > kSheetWidth - kPad) x = kPad, y += row + kPad, row = 0;
    at.emplace_back(x, y);
    x += t.width() + kPad;
    row = std::max(row, t.height());
  }
  // The height is known only after the last tile is placed, so positions are collected first and
  // drawn afterwards.
  Canvas block(kSheetWidth, y + row + kPad, kBackground);
  block.blit(title, kPad, 4);
  for (size_t i = 0; i < tiles.size(); ++i) block.blit(tiles[i], at[i].first, at[i].second);
  return block;
}

// Orders "p_2_1.png" before "p_10_1.png": digit runs compare by value.
bool naturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit((unsigned char)a[i]) && std::isdigit((unsigned char)b[j])) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && std::isdigit((unsigned char)a[i2])) ++i2;
      while (j2 < b.size() && std::isdigit((unsigned char)b[j2])) ++j2;
      // A digit run must fit a long, or std::stol throws. Equal values are skipped whole, so "a01"
      // and "a1" rank as equal.
      long x = std::stol(a.substr(i, i2 - i)), y = std::stol(b.substr(j, j2 - j));
      if (x != y) return x < y;
      i = i2, j = j2;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  // One name is used up here; the one with less left goes first, so "p_1" precedes "p_1_1".
  return a.size() - i < b.size() - j;
}

}  // namespace

Canvas makeContactSheet(const std::vector<ContactSection>& sections, const std::vector<TextSample>& texts,
                        TtfText& ttf, const std::string& labelFont) {
  std::vector<Canvas> blocks;
  for (const ContactSection& s : sections) {
    std::vector<Canvas> tiles;
    std::vector<std::string> names;
    for (const auto& entry : s.frames) names.push_back(entry.first);
    // The map's own order compares characters and would put "p_10_1.png" before "p_2_1.png".
    std::sort(names.begin(), names.end(), naturalLess);
    for (const std::string& name : names) {
      const Canvas& art = s.frames.at(name);
      Canvas big = art.scaled(s.zoom);
      Canvas caption = ttf.render(labelFont, 11, name, pal::Ice, TextEdge::Smooth);
      int w = std::max(big.width(), caption.width()) + 4;
      Canvas tile(w, big.height() + caption.height() + 8, kBackground);
      // The checkerboard goes under the picture so that its transparent pixels can be told from
      // dark ones.
      tile.blit(checker(big.width(), big.height()), (w - big.width()) / 2, 0);
      tile.blit(big, (w - big.width()) / 2, 0);
      tile.blit(caption, (w - caption.width()) / 2, big.height() + 3);
      tiles.push_back(std::move(tile));
    }
    blocks.push_back(tileBlock(ttf.render(labelFont, 20, s.title, pal::Yellow, TextEdge::Smooth), tiles));
  }
  for (const TextSample& t : texts) {
    std::vector<Canvas> tiles;
    for (const std::string& line : t.lines) {
      Canvas text = ttf.render(t.fontPath, 24, line, pal::White, TextEdge::Smooth, t.script);
      Canvas tile(text.width() + 8, 36, pal::Indigo);
      // Centres the line in the fixed 36-pixel tile; taller text gets a negative offset and is
      // clipped.
      tile.blit(text, 4, (36 - text.height()) / 2);
      tiles.push_back(std::move(tile));
    }
    blocks.push_back(tileBlock(ttf.render(labelFont, 16, t.label, pal::Yellow, TextEdge::Smooth), tiles));
  }
  int height = 0;
  for (const Canvas& b : blocks) height += b.height();
  Canvas sheet(kSheetWidth, height, kBackground);
  int y = 0;
  for (const Canvas& b : blocks) {
    sheet.blit(b, 0, y);
    y += b.height();
  }
  return sheet;
}

}  // namespace assetgen
