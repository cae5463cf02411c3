// PixelFont: two hand-drawn bitmap fonts (5 x 7 capitals, and the four button letters at 3 x 5
// for the tiny key icons), for lettering that must stay crisp at one or two pixels per stroke.
#pragma once

#include <string>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

enum class GlyphSize { Small3x5, Large5x7 };

// Width in pixels of `text` drawn at `scale` with one pixel column (times scale) between letters.
int pixelTextWidth(const std::string& text, GlyphSize size, int scale = 1);
// Draws `text` with its top-left corner at (x, y); unknown characters are left blank.
void drawPixelText(Canvas& c, int x, int y, const std::string& text, GlyphSize size, Rgba colour,
                   int scale = 1);
// The glyph of one character as a canvas of its cell size (blank for unknown characters).
Canvas pixelGlyph(char ch, GlyphSize size, Rgba colour);

}  // namespace assetgen
