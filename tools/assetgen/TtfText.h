// TtfText: text from TrueType fonts drawn onto canvases with SDL_ttf, for logos, language
// buttons and the contact sheet. Solid rendering gives hard pixel edges; blended, smooth ones.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "tools/assetgen/Canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

enum class TextEdge { Hard, Smooth };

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
  // True when every code point of `utf8` has a glyph in the font.
  bool covers(const std::string& fontPath, const std::string& utf8);

 private:
  TTF_Font* font(const std::string& path, int size);
  bool ok_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// The code points of a UTF-8 string (invalid bytes are skipped).
std::u32string decodeUtf8(const std::string& s);

}  // namespace assetgen
