// Interface art: the answer buttons of both sets and the hidden set, key icons, the button
// panel, bars, the small round-cornered buttons, the nine-slice frame and the spinner.
#include <algorithm>
#include <string>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/PixelFont.h"

namespace assetgen {
namespace {

using namespace pal;

constexpr int kButton = 24;  // answer buttons: the 24 x 24 touch area of the play scene
constexpr int kKey = 12;     // key icons: nine fit in a 12-unit spacing

// Button order everywhere: A (bottom), B (right), X (left), Y (top).
// The X set shows letters on coloured caps; the P set shows coloured symbols on dark caps, each
// symbol where a pad of that kind has it (cross bottom, circle right, square left, triangle top).
struct ButtonStyle {
  Rgba cap, rim, mark;
};
const ButtonStyle kLetterCaps[4] = {{Green, Moss, White}, {Rose, Red, White}, {Sky, Blue, White},
                                    {Yellow, Bronze, Ink}};
const char kLetters[4] = {'A', 'B', 'X', 'Y'};
enum class Symbol { Cross, Circle, Square, Triangle };
const Symbol kSymbols[4] = {Symbol::Cross, Symbol::Circle, Symbol::Square, Symbol::Triangle};
const Rgba kSymbolColours[4] = {Sky, Rose, Pink, Lime};
const ButtonStyle kSymbolCap{Slate, Black, White};
const ButtonStyle kHiddenCap{Silver, Grey, Grey};

Rgba shade(Rgba c) { return mix(c, Ink, 90); }
Rgba light(Rgba c) { return mix(c, White, 110); }

// A round cap: outline, rim below the face (raised) or above it (pressed), a highlight.
// Returns the y offset of the face, which the mark follows.
int drawCap(Canvas& c, int size, const ButtonStyle& s, bool pressed) {
  c.fillEllipse(0, 0, size, size, Ink);
  c.fillEllipse(1, 1, size - 2, size - 2, s.rim);
  int rim = size >= 20 ? 2 : 1;
  int dy = pressed ? rim : 0;
  Rgba face = pressed ? shade(s.cap) : s.cap;
  c.fillEllipse(1, 1 + dy, size - 2, size - 2 - rim, face);
  if (!pressed) c.fillEllipse(size / 5, size / 8 + 1, size / 4, size / 8 + 1, light(s.cap));
  return dy;
}

void drawSymbol(Canvas& c, Symbol s, int x, int y, int size, Rgba colour, int pen) {
  int e = size - 1;
  switch (s) {
    case Symbol::Cross:
      c.thickLine(x, y, x + e, y + e, pen, colour);
      c.thickLine(x + e, y, x, y + e, pen, colour);
      break;
    case Symbol::Circle:
      for (int k = 0; k < pen; ++k) c.strokeEllipse(x + k, y + k, size - 2 * k, size - 2 * k, colour);
      break;
    case Symbol::Square:
      for (int k = 0; k < pen; ++k) c.strokeRect(x + k, y + k, size - 2 * k, size - 2 * k, colour);
      break;
    case Symbol::Triangle:
      c.thickLine(x + e / 2, y, x, y + e, pen, colour);
      c.thickLine(x + e / 2, y, x + e, y + e, pen, colour);
      c.thickLine(x, y + e, x + e, y + e, pen, colour);
      break;
  }
}

Canvas letterButton(int i, bool pressed) {
  Canvas c(kButton, kButton);
  int dy = drawCap(c, kButton, kLetterCaps[i], pressed);
  Canvas glyph = pixelGlyph(kLetters[i], GlyphSize::Large5x7, kLetterCaps[i].mark).scaled(2);
  // A one-pixel shadow only under the letter's lower edges, so it reads as embossed.
  for (int y = glyph.height() - 1; y >= 0; --y)
    for (int x = 0; x < glyph.width(); ++x)
      if (glyph.at(x, y).opaque() && !glyph.at(x, y + 1).opaque())
        c.set(7 + x, 5 + y + dy, kLetterCaps[i].rim);
  c.blit(glyph, 7, 4 + dy);
  return c;
}

Canvas symbolButton(int i, bool pressed) {
  Canvas c(kButton, kButton);
  int dy = drawCap(c, kButton, kSymbolCap, pressed);
  Rgba colour = pressed ? shade(kSymbolColours[i]) : kSymbolColours[i];
  drawSymbol(c, kSymbols[i], 6, 5 + dy, 12, colour, 2);
  return c;
}

Canvas hiddenButton(bool pressed) {
  Canvas c(kButton, kButton);
  int dy = drawCap(c, kButton, kHiddenCap, pressed);
  c.strokeEllipse(8, 7 + dy, 8, 8, kHiddenCap.mark);
  return c;
}

Canvas letterKey(int i) {
  Canvas c(kKey, kKey);
  drawCap(c, kKey, kLetterCaps[i], false);
  c.blit(pixelGlyph(kLetters[i], GlyphSize::Small3x5, kLetterCaps[i].mark), 4, 3);
  return c;
}

Canvas symbolKey(int i) {
  Canvas c(kKey, kKey);
  drawCap(c, kKey, kSymbolCap, false);
  drawSymbol(c, kSymbols[i], 3, 2, 6, kSymbolColours[i], 1);
  return c;
}

// The console behind the four answer buttons. Its sockets sit exactly under the buttons,
// whose centres the play scene puts at (43, 22), (67, 45), (19, 45) and (43, 68) from the
// panel's bottom-left corner.
Canvas buttonPanel() {
  const int w = 86, h = 90;
  Canvas c(w, h);
  c.fillRoundRect(0, 0, w, h, 12, Ink);
  c.fillRoundRect(1, 1, w - 2, h - 2, 11, shade(Indigo));
  c.fillRoundRect(1, 1, w - 2, h - 4, 11, Indigo);
  c.hline(12, w - 13, 1, Blue);
  c.fillCircle(43, 45, 38, shade(Indigo));
  c.strokeEllipse(43 - 38, 45 - 38, 77, 77, mix(Indigo, Ink, 160));
  const int centres[4][2] = {{43, 22}, {67, 45}, {19, 45}, {43, 68}};
  for (const auto& p : centres) {
    int x = p[0], y = h - p[1];
    c.fillCircle(x, y, 13, Ink);
    c.strokeEllipse(x - 13, y - 13, 27, 27, mix(Indigo, Ink, 120));
    c.set(x + 9, y + 9, Blue), c.set(x + 10, y + 8, Blue), c.set(x + 8, y + 10, Blue);
  }
  for (int sx : {6, w - 7})
    for (int sy : {6, h - 8}) c.set(sx, sy, Silver), c.set(sx + 1, sy + 1, Grey);
  return c;
}

// A small raised plate with a dark outline and a bottom shadow, for the corner buttons.
Canvas plate(int w, int h, Rgba face) {
  Canvas c(w, h);
  c.fillRoundRect(0, 0, w, h, 3, Ink);
  c.fillRoundRect(1, 1, w - 2, h - 2, 2, shade(face));
  c.fillRoundRect(1, 1, w - 2, h - 4, 2, face);
  c.hline(3, w - 4, 1, light(face));
  return c;
}

Canvas backButton() {
  Canvas c = plate(16, 16, Red);
  c.fillTriangle(3, 7, 7, 3, 7, 11, White);
  c.fillRect(7, 6, 6, 3, White);
  return c;
}

constexpr int kPlateW = 28, kPlateH = 18;  // corner buttons sit 14 from the edges, flags 32 apart

Canvas rankButton() {
  Canvas c = plate(kPlateW, kPlateH, Ice);
  // A trophy: cup, handles, stem and base, centred on the plate.
  const int x = kPlateW / 2 - 4;
  c.fillEllipse(x, 2, 8, 8, Yellow);
  c.fillRect(x, 2, 8, 3, Yellow);
  c.strokeEllipse(x - 3, 3, 4, 4, Orange), c.strokeEllipse(x + 7, 3, 4, 4, Orange);
  c.fillRect(x + 3, 9, 2, 2, Orange);
  c.fillRect(x + 1, 11, 6, 2, Bronze);
  c.vline(x + 2, 3, 6, White);
  c.set(x + 7, 5, Orange), c.set(x + 7, 6, Orange), c.set(x + 6, 8, Orange);
  return c;
}

// A language button: the language's own name on a plate, lettered in that language's script.
Canvas languageButton(TtfText& ttf, const std::string& font, int size, const std::string& label,
                      const char* script = nullptr, TextEdge edge = TextEdge::Hard) {
  Canvas c = plate(kPlateW, kPlateH, Ice);
  Canvas text = ttf.render(font, size, label, Indigo, edge, script);
  // Centred on the face (above the 2-pixel shadow), never over the outline.
  const int faceW = kPlateW - 4, faceH = kPlateH - 5;
  text = text.crop(std::max(0, (text.width() - faceW) / 2), std::max(0, (text.height() - faceH) / 2),
                   std::min(text.width(), faceW), std::min(text.height(), faceH));
  c.blit(text, (kPlateW - text.width()) / 2, 1 + (faceH + 1 - text.height()) / 2);
  return c;
}

// The frame behind every text button and framed label, stretched as a nine-slice whose
// stretchable centre is the 54 x 14 rectangle at (5, 5): the border is 5 pixels all round and
// every border row or column is uniform along the direction it is stretched.
Canvas nineSliceFrame() {
  const int w = 64, h = 24;
  Canvas c(w, h);
  c.fillRoundRect(0, 0, w, h, 4, Ink);
  c.fillRoundRect(1, 1, w - 2, h - 2, 3, Indigo);
  c.fillRoundRect(1, 1, w - 2, h - 4, 3, Blue);
  c.hline(4, w - 5, 1, Sky);
  c.vline(1, 4, h - 6, Sky);
  c.vline(w - 2, 4, h - 6, shade(Blue));
  return c;
}

// The globe beside the language button's flag: says "languages" without a word.
Canvas globe() {
  const int d = 11;
  Canvas c(d, d);
  c.fillCircle(5, 5, 5, Ink);
  c.fillCircle(5, 5, 4, Sky);
  c.strokeEllipse(3, 1, 5, 9, Indigo);   // the meridian
  c.hline(1, 9, 5, Indigo);              // the equator
  c.hline(2, 8, 3, Indigo);
  c.hline(2, 8, 7, Indigo);
  c.vline(5, 1, 9, Indigo);
  return c;
}

Canvas spinner() {
  Canvas c(16, 16);
  const int dots[8][2] = {{7, 1}, {11, 3}, {13, 7}, {11, 11}, {7, 13}, {3, 11}, {1, 7}, {3, 3}};
  const Rgba tones[8] = {White, White, Ice, Silver, Grey, Iron, Stone, Stone};
  for (int i = 0; i < 8; ++i) c.fillRect(dots[i][0], dots[i][1], 2, 2, tones[i]);
  return c;
}

// The two thin bars of the play scene: the game tints them, so they are drawn in light greys.
// Centred, they start right of the lives label ("x3" from x = 3) on every design width.
constexpr int kThinBarWidth = 92;

Canvas thinBar() {
  Canvas c(kThinBarWidth, 2);
  c.hline(0, kThinBarWidth - 1, 0, White);
  c.hline(0, kThinBarWidth - 1, 1, Ice);
  return c;
}

Canvas thinBarBack() { return Canvas(kThinBarWidth, 2, White); }

}  // namespace

void drawInterface(Frames& out, TtfText& ttf, const LetteringFonts& fonts) {
  for (int i = 0; i < 4; ++i) {
    std::string n = std::to_string(i + 1);
    out["btn_x" + n + ".png"] = letterButton(i, false);
    out["btn_x" + n + "a.png"] = letterButton(i, true);
    out["btn_p" + n + ".png"] = symbolButton(i, false);
    out["btn_p" + n + "a.png"] = symbolButton(i, true);
    out["key_x" + n + ".png"] = letterKey(i);
    out["key_p" + n + ".png"] = symbolKey(i);
  }
  out["btn_z1.png"] = hiddenButton(false);
  out["btn_z1a.png"] = hiddenButton(true);
  out["bg_btn.png"] = buttonPanel();
  out["bar2.png"] = thinBar();
  out["bar2_bg.png"] = thinBarBack();
  out["btn_back.png"] = backButton();
  out["btn_rank.png"] = rankButton();
  out["lang_ch.png"] = languageButton(ttf, fonts.cjk, 12, "中文");
  out["lang_en.png"] = languageButton(ttf, fonts.latinBold, 11, "EN");
  out["lang_jp.png"] = languageButton(ttf, fonts.cjk, 12, "日本");
  out["lang_kr.png"] = languageButton(ttf, fonts.hangul, 12, "한국");
  out["lang_th.png"] = languageButton(ttf, fonts.thai, 12, "ไทย", "Thai", TextEdge::Cut);
  out["lang_vn.png"] = languageButton(ttf, fonts.latinBold, 10, "Việt");
  out["lang_globe.png"] = globe();
  out["btn9_b.png"] = nineSliceFrame();
  out["connecting.png"] = spinner();
}

}  // namespace assetgen
