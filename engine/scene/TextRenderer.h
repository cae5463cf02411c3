// TextRenderer: text to pixels with SDL_ttf (FreeType + HarfBuzz), and font lookup.
//
// Fonts are read through FileUtils (so the resource archive can hold them) and opened once per
// file and point size. Each text is shaped left to right with the script of its first letter
// that not all scripts share (Latin, Thai, Hangul, Han, kana: Thai shapes only with its script
// set).
// System fonts: the name "0" or "" is the platform default; any other name is a font file when
// FileUtils finds one, else a family name. Either way fontconfig picks a face that covers the
// text's characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // straight alpha, top row first
    bool empty() const { return width == 0 || height == 0; }
};

struct TextStyle {
    float fontSize = 12;
    int wrapWidth = 0;                        // pixels; 0: lines break only at '\n'
    TextHAlignment align = TextHAlignment::LEFT;   // of lines against each other
    int outlineWidth = 0;                     // pixels around every glyph; 0: none
    Color4B outlineColor{0, 0, 0, 255};
};

namespace text {

// Renders `utf8` in white (labels tint it) on transparent pixels, the outline around it.
// False for an empty text, an unreadable font or a text the font cannot render.
bool render(const std::string& fontPath, const std::string& utf8, const TextStyle& style,
            TextImage& out);

// True when the font file can be read and opened at that size.
bool canOpen(const std::string& fontPath, float fontSize);

// The font file for a system-font name and a text, "" when none can be found.
std::string systemFontPath(const std::string& name, const std::string& utf8);

// ISO 15924 code of the script the text is shaped with ("Thai", "Latn", "Hang", ...).
const char* scriptOf(const std::string& utf8);

// Closes every open font and lets fontconfig go; the next use opens them again.
void closeFonts();

}  // namespace text
}  // namespace engine
