/*
 * Turns a UTF-8 string into a tightly cropped canvas of one colour, with the glyph coverage as
 * alpha. Opened fonts stay cached by path and size until the object is destroyed. Style and script
 * belong to the shared font handle, so render sets both on every call; otherwise a bold or Thai
 * label would alter the next text.
 */
#include "tools/assetgen/TtfText.h"

#include "tools/assetgen/Png.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace assetgen {

TtfText::TtfText() : ok_(TTF_Init() == 0) {}

TtfText::~TtfText() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& entry : fonts_) TTF_CloseFont(entry.second);
  if (ok_) TTF_Quit();
}

TTF_Font* TtfText::font(const std::string& path, int size) {
  auto key = std::make_pair(path, size);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = ok_ ? TTF_OpenFont(path.c_str(), size) : nullptr;
  if (f) fonts_[key] = f;
  return f;
}

Canvas TtfText::render(const std::string& fontPath, int pixelSize, const std::string& utf8,
                       Rgba colour, TextEdge edge, const char* script, bool bold) {
  TTF_Font* f = font(fontPath, pixelSize);
  if (!f || utf8.empty()) return Canvas();
  TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  TTF_SetFontScriptName(f, script ? script : "Zyyy");
  SDL_Color fg{colour.r, colour.g, colour.b, 255};
  SDL_Surface* s = edge == TextEdge::Hard ? TTF_RenderUTF8_Solid(f, utf8.c_str(), fg)
                                          : TTF_RenderUTF8_Blended(f, utf8.c_str(), fg);
  if (!s) return Canvas();
  Canvas glyphs = canvasFromSurface(s);
  SDL_FreeSurface(s);
  // Only the coverage is kept: the text takes `colour`, hard-cut when asked.
  Canvas out(glyphs.width(), glyphs.height());
  for (int y = 0; y < glyphs.height(); ++y) {
    for (int x = 0; x < glyphs.width(); ++x) {
      uint8_t a = glyphs.at(x, y).a;
      // Coverage 127 drops to 0 and is skipped below, 128 becomes fully opaque.
      if (edge == TextEdge::Cut) a = a >= 128 ? 255 : 0;
      if (a) out.set(x, y, Rgba{colour.r, colour.g, colour.b, a});
    }
  }
  int bx, by, bw, bh;
  return out.bounds(bx, by, bw, bh) ? out.crop(bx, by, bw, bh) : Canvas();
}

}  // namespace assetgen
