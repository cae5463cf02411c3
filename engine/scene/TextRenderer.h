// TextRenderer: text to pixels, and font lookup, over what the platform supplies.
//
// Fonts are read through FileUtils (so the resource archive can hold them) and opened once per
// file and point size by the installed FontRasterizer. Each text is shaped left to right with
// the script of its first letter that not all scripts share (Latin, Thai, Hangul, Han, kana:
// Thai shapes only with its script set).
// System fonts: the name "0" or "" is the platform default; any other name is a font file when
// FileUtils finds one, else a family name. Either way the installed SystemFonts picks a face
// that covers the text's characters.
// Without a rasteriser no text renders (and the log says so once); without system fonts no
// system font is found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/platform/FontRasterizer.h"
#include "engine/platform/SystemFonts.h"

namespace engine {

struct TextStyle {
    float fontSize = 12;
    int wrapWidth = 0;                        // pixels; 0: lines break only at '\n'
    TextHAlignment align = TextHAlignment::Left;   // of lines against each other
    int outlineWidth = 0;                     // pixels around every glyph; 0: none
    Color4B outlineColor{0, 0, 0, 255};
};

namespace text {

// What opens and draws fonts from now on; the fonts open so far are closed first. Null: none.
void setFontRasterizer(std::unique_ptr<FontRasterizer> rasterizer);
// Where system fonts are found from now on; earlier choices are forgotten. Null: none.
void setSystemFonts(std::unique_ptr<SystemFonts> fonts);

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

// Closes every open font and lets the system-font lookup go; the next use opens them again.
void closeFonts();

}  // namespace text
}  // namespace engine
