// FontRasterizer: what draws text in a font file, as the platform offers it.
//
// The shell installs one at start-up (text::setFontRasterizer), as it sets the renderer; the
// SDL media backend shapes with HarfBuzz and draws with FreeType through SDL_ttf. The text
// renderer reads the font files, keeps the open fonts, picks the script and draws outlines:
// a rasteriser only opens a font and turns one text into white glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // straight alpha, top row first
    bool empty() const { return width == 0 || height == 0; }
};

namespace text {

// One font file opened at one size.
class Font {
public:
    virtual ~Font() = default;

    // `utf8` in white on transparent pixels, shaped left to right in `script` (ISO 15924, as
    // scriptOf gives it). Lines break at '\n' and, with a `wrapWidth` in pixels above 0, before
    // a word that would pass it; `align` places the lines against each other. False when the
    // font cannot render the text.
    virtual bool render(const std::string& utf8, const char* script, int wrapWidth,
                        TextHAlignment align, TextImage& out) = 0;
};

class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;

    // The font in `bytes` at `points` (1 or more). The bytes stay where they are, unchanged,
    // for as long as the font lives. Null with `error` set when they are no font it can open.
    virtual std::unique_ptr<Font> open(const std::vector<uint8_t>& bytes, int points,
                                       std::string& error) = 0;
};

}  // namespace text
}  // namespace engine
