// The title logos and the maker's logo.
//
// "logo_e.png" spells TAVOMI in the game's own block capitals; "logo_c.png" writes the name in
// traditional Chinese characters (塔沃米, read ta-wo-mi) with the capitals beneath. Both share
// one treatment: a sunset gradient, a two-pixel ink outline and a drop shadow.
#include <algorithm>
#include <string>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/PixelFont.h"

namespace assetgen {
namespace {

using namespace pal;

// Gradient fill of a lettering mask, top to bottom: pale yellow, yellow, orange, red.
void gradientFill(Canvas& mask) {
  int x0, y0, w, h;
  if (!mask.bounds(x0, y0, w, h)) return;
  const Rgba stops[] = {rgb(0xfff79a), Yellow, Orange, Red};
  mask.fillGradient(x0, y0, w, h, stops, 4, true);
}

// Lettering on a canvas with room for the outline and shadow, styled as described above.
Canvas styled(const Canvas& mask) {
  Canvas letters(mask.width() + 6, mask.height() + 7);
  letters.blit(mask, 3, 3);
  gradientFill(letters);
  Canvas inked = letters;
  inked.outline(Ink, true);
  inked.outline(Ink);
  Canvas shadow = inked;
  shadow.recolour(Plum);
  Canvas out(letters.width(), letters.height());
  out.blit(shadow, 0, 2);
  out.blit(inked, 0, 0);
  out.blit(letters, 0, 0);
  return out;
}

Canvas blockCapitals(const std::string& text, int scale) {
  Canvas mask(pixelTextWidth(text, GlyphSize::Large5x7, scale) + 1, 7 * scale);
  drawPixelText(mask, 0, 0, text, GlyphSize::Large5x7, White, scale);
  if (scale > 1) mask.blit(Canvas(mask), 1, 0);  // bolder vertical strokes
  return mask;
}

}  // namespace

void drawTitleLogos(Frames& out, TtfText& ttf, const LetteringFonts& fonts) {
  Canvas english = styled(blockCapitals("TAVOMI", 3));
  // A small fist-and-spark mark under the name.
  Canvas logoE(english.width(), english.height() + 8);
  logoE.blit(english, 0, 0);
  int mid = logoE.width() / 2;
  logoE.fillRect(mid - 24, english.height() + 1, 48, 2, Ink);
  logoE.hline(mid - 23, mid + 22, english.height() + 1, Orange);
  logoE.fillRect(mid - 2, english.height() - 1, 5, 5, Ink);
  logoE.fillRect(mid - 1, english.height(), 3, 3, Yellow);
  out["logo_e.png"] = logoE;

  Canvas han = ttf.render(fonts.cjk, 30, "塔沃米", White, TextEdge::Hard);
  han.outline(White);  // thicken the strokes so they hold the gradient
  Canvas chinese = styled(han);
  Canvas small = styled(blockCapitals("TAVOMI", 1));
  Canvas logoC(std::max(chinese.width(), small.width()), chinese.height() + small.height() - 2);
  logoC.blit(chinese, (logoC.width() - chinese.width()) / 2, 0);
  logoC.blit(small, (logoC.width() - small.width()) / 2, chinese.height() - 2);
  out["logo_c.png"] = logoC;
}

Canvas drawMakerLogo(TtfText& ttf, const LetteringFonts& fonts) {
  // A round orange badge with a white P, beside the name in ink; smooth edges, since the
  // start-up screen shows it scaled to well under its size.
  Canvas name = ttf.render(fonts.latinBold, 44, "Pellaro", Ink, TextEdge::Smooth);
  const int badge = 60, gap = 10;
  Canvas c(badge + gap + name.width() + 4, std::max(badge, name.height()) + 4);
  int cy = c.height() / 2;
  c.fillCircle(2 + badge / 2, cy, badge / 2, Ink);
  c.fillCircle(2 + badge / 2, cy, badge / 2 - 3, Orange);
  c.strokeEllipse(8, cy - badge / 2 + 6, badge - 12, badge - 12, mix(Orange, Yellow, 120));
  Canvas p = ttf.render(fonts.latinBold, 42, "P", White, TextEdge::Smooth);
  c.blit(p, 2 + (badge - p.width()) / 2, cy - p.height() / 2);
  c.blit(name, 2 + badge + gap, cy - name.height() / 2);
  return c;
}

}  // namespace assetgen
