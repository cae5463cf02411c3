// The bitmap glyphs, row by row, '#' for a lit pixel.
#include "tools/assetgen/PixelFont.h"

#include <array>
#include <cstring>

namespace assetgen {
namespace {

// Each row must be exactly five characters, as pixelGlyph reads by column without checking the
// length.
struct Glyph {
  char ch;
  const char* rows[7];
};

// Capitals only: a space, digit or small letter has no entry and comes out as a blank cell.
const Glyph kLarge[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
};

// The same layout for the 3 x 5 size, with five rows of three characters.
struct SmallGlyph {
  char ch;
  const char* rows[5];
};

// Only A, B, X and Y exist at this size.
const SmallGlyph kSmall[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}}, {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
};

// Returns the first of 7 or 5 row pointers into the static tables, or null if the character has no
// glyph. The count is not returned, so the caller must loop to cellHeight of the same size.
const char* const* rowsOf(char ch, GlyphSize size) {
  if (size == GlyphSize::Large5x7) {
    for (const Glyph& g : kLarge)
      if (g.ch == ch) return g.rows;
  } else {
    for (const SmallGlyph& g : kSmall)
      if (g.ch == ch) return g.rows;
  }
  return nullptr;
}

int cellWidth(GlyphSize s) { return s == GlyphSize::Large5x7 ? 5 : 3; }
int cellHeight(GlyphSize s) { return s == GlyphSize::Large5x7 ? 7 : 5; }

}  // namespace

// An unknown character gives an untouched canvas of the full cell size, so text keeps its spacing
// around it.
Canvas pixelGlyph(char ch, GlyphSize size, Rgba colour) {
  Canvas g(cellWidth(size), cellHeight(size));
  if (const char* const* rows = rowsOf(ch, size))
    for (int y = 0; y < cellHeight(size); ++y)
      for (int x = 0; x < cellWidth(size); ++x)
        if (rows[y][x] == '#') g.set(x, y, colour);
  return g;
}

// Counts n cells and the n - 1 one-pixel gaps between them, then scales: "TAVOMI" in the large
// size at scale 3 is (6 * 5 + 5) * 3 = 105. Without the test for empty text the result would be
// -scale.
int pixelTextWidth(const std::string& text, GlyphSize size, int scale) {
  if (text.empty()) return 0;
  int n = int(text.size());
  return (n * cellWidth(size) + (n - 1)) * scale;
}

// (x, y) is the top left of the first letter. The pen moves on by a cell and its gap, 6 * 3 = 18
// pixels for large letters at scale 3, which must agree with pixelTextWidth, since callers size
// their canvas by it.
void drawPixelText(Canvas& c, int x, int y, const std::string& text, GlyphSize size, Rgba colour,
                   int scale) {
  for (char ch : text) {
    c.blit(pixelGlyph(ch, size, colour).scaled(scale), x, y);
    x += (cellWidth(size) + 1) * scale;
  }
}

}  // namespace assetgen
