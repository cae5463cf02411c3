// TtfText: text from TrueType fonts drawn onto canvases with SDL_ttf, for logos, language
// buttons and the contact sheet. Solid rendering gives hard pixel edges; blended, smooth ones.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/base/Utf8.h"
#include "tools/assetgen/Canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

// Hard: FreeType's one-bit rendering. Smooth: anti-aliased. Cut: anti-aliased, then every
// pixel at least half covered made solid, which keeps small Thai letters' loops open.
enum class TextEdge { Hard, Smooth, Cut };

class TtfText {
 public:
  TtfText();
  ~TtfText();
  TtfText(const TtfText&) = delete;
  TtfText& operator=(const TtfText&) = delete;

  bool ok() const { return ok_; }
  // The text as a tight canvas in `colour`; empty when the font cannot be opened. `script` is a
  // four-letter ISO 15924 tag for shaping ("Thai"), or null.
  Canvas render(const std::string& fontPath, int pixelSize, const std::string& utf8, Rgba colour,
                TextEdge edge, const char* script = nullptr, bool bold = false);

 private:
  TTF_Font* font(const std::string& path, int size);
  bool ok_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// The characters of a UTF-8 text, read as the game reads them.
inline constexpr auto& decodeUtf8 = engine::utf8::decode;

}  // namespace assetgen
