// Canvas: an RGBA pixel grid with the few drawing operations our pixel art needs.
// Coordinates are in pixels, x to the right and y downwards, (0, 0) the top-left pixel.
// Everything is integer and exact, so the same calls always give the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Rgba& o) const { return !(*this == o); }
  bool opaque() const { return a != 0; }
};

constexpr Rgba rgb(uint32_t hex) {
  return Rgba{uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), 255};
}
constexpr Rgba kClear{0, 0, 0, 0};

// Fill patterns: which pixels of a shape take the colour (checker: every other one).
enum class Pattern { Solid, Checker };

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Rgba fill = kClear);

  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba at(int x, int y) const { return inside(x, y) ? px_[size_t(y) * w_ + x] : kClear; }
  const std::vector<Rgba>& pixels() const { return px_; }

  void set(int x, int y, Rgba c);
  // Only where the pixel is already drawn (for shading inside a shape).
  void tint(int x, int y, Rgba c);
  void fillRect(int x, int y, int w, int h, Rgba c, Pattern p = Pattern::Solid);
  void strokeRect(int x, int y, int w, int h, Rgba c);
  void hline(int x0, int x1, int y, Rgba c);
  void vline(int x, int y0, int y1, Rgba c);
  void line(int x0, int y0, int x1, int y1, Rgba c);
  // A line drawn with a round pen of the given diameter.
  void thickLine(int x0, int y0, int x1, int y1, int diameter, Rgba c);
  // Ellipse inside the box [x, x + w) x [y, y + h).
  void fillEllipse(int x, int y, int w, int h, Rgba c, Pattern p = Pattern::Solid);
  void strokeEllipse(int x, int y, int w, int h, Rgba c);
  void fillCircle(int cx, int cy, int radius, Rgba c) { fillEllipse(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1, c); }
  void fillRoundRect(int x, int y, int w, int h, int radius, Rgba c);
  void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c);
  // A top-to-bottom gradient through `n` colours, ordered-dithered (4 x 4 Bayer) between each
  // pair so it stays within the palette. With `onlyDrawn`, pixels already clear stay clear.
  void fillGradient(int x, int y, int w, int h, const Rgba* stops, int n, bool onlyDrawn = false);
  // Draws `src` with its top-left at (x, y), composited over what is there.
  void blit(const Canvas& src, int x, int y, bool flipX = false);
  // Every transparent pixel next to (4-neighbour, or 8 with `diagonal`) a drawn one gets `c`.
  void outline(Rgba c, bool diagonal = false);
  // Every drawn pixel becomes `c`, keeping its alpha (silhouettes, masks).
  void recolour(Rgba c);
  Canvas flippedX() const;
  Canvas scaled(int factor) const;
  // Nearest-neighbour resize to w x h.
  Canvas resized(int w, int h) const;
  // Resize to w x h by averaging what each target pixel covers (alpha-weighted): whole
  // multiples come out as `scaled` does, other sizes soften only where pixels are split.
  Canvas averaged(int w, int h) const;
  // The smallest rectangle holding every drawn pixel; false when nothing is drawn.
  bool bounds(int& x, int& y, int& w, int& h) const;
  Canvas crop(int x, int y, int w, int h) const;

 private:
  static bool patternHit(Pattern p, int x, int y);
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// A colour between a and b, t in 0..255 (integer blend, for palettes and gradients).
Rgba mix(Rgba a, Rgba b, int t);
// `top` composited over `bottom`.
Rgba over(Rgba top, Rgba bottom);

}  // namespace assetgen
