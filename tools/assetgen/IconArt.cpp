// The app icons: the first fighter on a tile of the answer buttons' blue, drawn small and scaled
// by whole steps, so the pixels stay sharp at every size a desktop or a phone asks for.
#include "tools/assetgen/Art.h"
#include "tools/assetgen/Palette.h"

#include <cstdio>

namespace assetgen {

Canvas drawAppIcon(const Canvas& fighter) {
  using namespace pal;
  constexpr int kSize = 32;
  Canvas icon(kSize, kSize);
  icon.fillRoundRect(0, 0, kSize, kSize, 6, Ink);
  icon.fillRoundRect(1, 1, kSize - 2, kSize - 2, 5, Navy);
  const Rgba stops[] = {Sky, Blue, Navy};
  icon.fillGradient(2, 2, kSize - 4, kSize - 4, stops, 3, true);
  int x, y, w, h;
  if (fighter.bounds(x, y, w, h)) {
    // Standing on the tile's lower edge, a little above it so the outline shows.
    const Canvas body = fighter.crop(x, y, w, h);
    icon.blit(body, (kSize - w) / 2, kSize - 3 - h);
  }
  return icon;
}

Canvas drawMaskableIcon(const Canvas& fighter) {
  using namespace pal;
  // A phone cuts the icon to its own shape, keeping at least the middle circle of 80 %: the
  // blue reaches every edge, and the fighter, drawn three times as large on a tile four times as
  // large, stands well inside that circle.
  constexpr int kSize = 128;
  Canvas icon(kSize, kSize);
  icon.fillRect(0, 0, kSize, kSize, Navy);
  const Rgba stops[] = {Sky, Blue, Navy};
  icon.fillGradient(0, 0, kSize, kSize, stops, 3);
  int x, y, w, h;
  if (fighter.bounds(x, y, w, h)) {
    const Canvas body = fighter.crop(x, y, w, h).scaled(3);
    icon.blit(body, (kSize - body.width()) / 2, (kSize - body.height()) / 2);
  }
  return icon;
}

std::string iconSvg(const Canvas& icon) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(icon.width()) + " " +
                    std::to_string(icon.height()) + "\" shape-rendering=\"crispEdges\">\n";
  char rect[160];
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width();) {
      const Rgba p = icon.at(x, y);
      int run = 1;
      while (x + run < icon.width() && icon.at(x + run, y) == p) ++run;
      if (p.opaque()) {
        std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"", x, y,
                      run, p.r, p.g, p.b);
        svg += rect;
        if (p.a != 255) {
          std::snprintf(rect, sizeof rect, " fill-opacity=\"%.4f\"", p.a / 255.0);
          svg += rect;
        }
        svg += "/>\n";
      }
      x += run;
    }
  return svg + "</svg>\n";
}

}  // namespace assetgen
