// Canvas drawing: integer rasterisation only, so output never depends on floating-point modes.
#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace assetgen {

// Adding 127 before dividing rounds to nearest, and the ends are exact: t = 0 gives a, t = 255
// gives b. Channels 10 and 20 at t = 128 give 3957 / 255 = 15. Alpha blends the same way.
Rgba mix(Rgba a, Rgba b, int t) {
  auto ch = [t](int x, int y) { return uint8_t((x * (255 - t) + y * t + 127) / 255); };
  return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Porter-Duff "over" in integers.
Rgba over(Rgba top, Rgba bottom) {
  int a = top.a + bottom.a * (255 - top.a) / 255;
  // Colours are stored without alpha multiplied in, so `ch` divides the weighted sum by the result
  // alpha; two clear pixels must leave before that division. With top alpha 128 over a solid
  // bottom, a = 128 + 127 = 255, and channels 200 over 100 give 38300 / 255 = 150.
  if (a == 0) return kClear;
  auto ch = [&](int t, int b) { return uint8_t((t * top.a + b * bottom.a * (255 - top.a) / 255) / a); };
  return Rgba{ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), uint8_t(a)};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : w_(std::max(width, 0)), h_(std::max(height, 0)), px_(size_t(w_) * h_, fill) {}

// Clips silently, so shapes drawn through it may hang over the canvas edge. It replaces the pixel,
// alpha included, without blending.
void Canvas::set(int x, int y, Rgba c) {
  if (inside(x, y)) px_[size_t(y) * w_ + x] = c;
}

void Canvas::tint(int x, int y, Rgba c) {
  if (at(x, y).opaque()) set(x, y, c);
}

bool Canvas::patternHit(Pattern p, int x, int y) {
  switch (p) {
    case Pattern::Solid: return true;
    // Parity comes from canvas coordinates, not the shape's corner, so checkers of neighbouring
    // shapes line up.
    case Pattern::Checker: return ((x + y) & 1) == 0;
  }
  return true;
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c, Pattern p) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (patternHit(p, i, j)) set(i, j, c);
}

// Both sizes must be at least 1: hline and vline swap reversed ends, so w = 0 would still draw
// columns x - 1 and x.
void Canvas::strokeRect(int x, int y, int w, int h, Rgba c) {
  hline(x, x + w - 1, y, c);
  hline(x, x + w - 1, y + h - 1, c);
  vline(x, y, y + h - 1, c);
  vline(x + w - 1, y, y + h - 1, c);
}

void Canvas::hline(int x0, int x1, int y, Rgba c) {
  if (x0 > x1) std::swap(x0, x1);
  for (int x = x0; x <= x1; ++x) set(x, y, c);
}

void Canvas::vline(int x, int y0, int y1, Rgba c) {
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) set(x, y, c);
}

namespace {
template <typename Plot>
void bresenham(int x0, int y0, int x1, int y1, Plot plot) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the error from before this step, so one pass can move in x and y together.
    // From (0, 0) to (3, 1) the points are (0, 0), (1, 0), (2, 1), (3, 1).
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

// Pixel (px, py) of the box (x, y, w, h) lies inside the inscribed ellipse.
bool inEllipse(int x, int y, int w, int h, int px, int py) {
  // Doubled coordinates keep pixel centres and the box centre whole for odd and even sizes. A 4 x
  // 4 box loses just its corners (dx = dy = -3, 288 > 256), while a 3 x 3 box stays full (72 <=
  // 81).
  long long dx = 2LL * px + 1 - (2LL * x + w);
  long long dy = 2LL * py + 1 - (2LL * y + h);
  long long W = w, H = h;
  // Fourth powers of the size need 64 bits: a 256 x 256 box already reaches 2^32.
  return dx * dx * H * H + dy * dy * W * W <= W * W * H * H;
}
}  // namespace

void Canvas::line(int x0, int y0, int x1, int y1, Rgba c) {
  bresenham(x0, y0, x1, y1, [&](int x, int y) { set(x, y, c); });
}

void Canvas::thickLine(int x0, int y0, int x1, int y1, int diameter, Rgba c) {
  if (diameter <= 1) return line(x0, y0, x1, y1, c);
  // An even pen reaches one pixel further left and up: diameter 4 covers x - 2 to x + 1.
  int lo = diameter / 2;
  bresenham(x0, y0, x1, y1, [&](int x, int y) { fillEllipse(x - lo, y - lo, diameter, diameter, c); });
}

void Canvas::fillEllipse(int x, int y, int w, int h, Rgba c, Pattern p) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (inEllipse(x, y, w, h, i, j) && patternHit(p, i, j)) set(i, j, c);
}

void Canvas::strokeEllipse(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      if (!inEllipse(x, y, w, h, i, j)) continue;
      // The stroke is made of inside pixels with an outside 4-neighbour, so it stays within the
      // area fillEllipse covers.
      bool edge = !inEllipse(x, y, w, h, i - 1, j) || !inEllipse(x, y, w, h, i + 1, j) ||
                  !inEllipse(x, y, w, h, i, j - 1) || !inEllipse(x, y, w, h, i, j + 1);
      if (edge) set(i, j, c);
    }
}

void Canvas::fillRoundRect(int x, int y, int w, int h, int radius, Rgba c) {
  // Keeps opposite corners from overlapping. Away from the corners the centre is the pixel's own
  // coordinate, giving distance 0. With radius 2, pixel (1, 0) of a corner is dropped (1 + 4 > 4)
  // and (1, 1) kept.
  radius = std::min({radius, w / 2, h / 2});
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      // Distance test against the corner circle that this pixel falls in, if any.
      int cx = i < x + radius ? x + radius : (i >= x + w - radius ? x + w - radius - 1 : i);
      int cy = j < y + radius ? y + radius : (j >= y + h - radius ? y + h - radius - 1 : j);
      int dx = i - cx, dy = j - cy;
      if (dx * dx + dy * dy <= radius * radius) set(i, j, c);
    }
}

void Canvas::fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c) {
  auto edge = [](long ax, long ay, long bx, long by, long px, long py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  for (int j = minY; j <= maxY; ++j)
    for (int i = minX; i <= maxX; ++i) {
      // Pixel centres and corners on a doubled grid keep the test exact.
      long px = 2L * i + 1, py = 2L * j + 1;
      long e0 = edge(2L * x0 + 1, 2L * y0 + 1, 2L * x1 + 1, 2L * y1 + 1, px, py);
      long e1 = edge(2L * x1 + 1, 2L * y1 + 1, 2L * x2 + 1, 2L * y2 + 1, px, py);
      long e2 = edge(2L * x2 + 1, 2L * y2 + 1, 2L * x0 + 1, 2L * y0 + 1, px, py);
      // Accepting either sign lets the corners come in clockwise or anticlockwise order. Zero
      // counts as inside, so triangles sharing an edge both draw it.
      if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) set(i, j, c);
    }
}

void Canvas::fillGradient(int x, int y, int w, int h, const Rgba* stops, int n, bool onlyDrawn) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  if (n < 2 || h < 1) return;
  for (int j = 0; j < h; ++j) {
    // Position along the gradient in 16ths of a colour step.
    int pos = h == 1 ? 0 : j * (n - 1) * 16 / (h - 1);
    // The last row would start a band past the final pair, so it is held in the last band with
    // frac = 16, which beats every threshold and gives the pure end colour. At frac = 8, half of
    // each 4 x 4 tile takes the next colour.
    int band = std::min(pos / 16, n - 2), frac = pos - band * 16;
    for (int i = 0; i < w; ++i) {
      int px = x + i, py = y + j;
      if (onlyDrawn && !at(px, py).opaque()) continue;
      bool next = frac > bayer[py & 3][px & 3];
      set(px, py, next ? stops[band + 1] : stops[band]);
    }
  }
}

void Canvas::blit(const Canvas& src, int x, int y, bool flipX) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) {
      Rgba c = src.at(flipX ? src.width() - 1 - i : i, j);
      // `opaque` only means alpha is not zero, so full alpha is tested first. Clear source pixels
      // leave the target alone.
      if (c.a == 255) set(x + i, y + j, c);
      else if (c.opaque()) set(x + i, y + j, over(c, at(x + i, y + j)));
    }
}

void Canvas::outline(Rgba c, bool diagonal) {
  // Neighbours are read from a copy; otherwise fresh outline pixels would count as drawn and the
  // outline would spread right and down. Nothing grows past the canvas, so the picture needs a
  // clear margin.
  Canvas before = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (before.at(x, y).opaque()) continue;
      bool near = before.at(x - 1, y).opaque() || before.at(x + 1, y).opaque() ||
                  before.at(x, y - 1).opaque() || before.at(x, y + 1).opaque();
      if (!near && diagonal)
        near = before.at(x - 1, y - 1).opaque() || before.at(x + 1, y - 1).opaque() ||
               before.at(x - 1, y + 1).opaque() || before.at(x + 1, y + 1).opaque();
      if (near) set(x, y, c);
    }
}

void Canvas::recolour(Rgba c) {
  // The alpha of `c` is ignored, so passing kClear blackens the drawing instead of erasing it.
  for (Rgba& p : px_)
    if (p.opaque()) p = Rgba{c.r, c.g, c.b, p.a};
}

Canvas Canvas::flippedX() const {
  Canvas out(w_, h_);
  out.blit(*this, 0, 0, true);
  return out;
}

Canvas Canvas::scaled(int factor) const {
  Canvas out(w_ * factor, h_ * factor);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) out.px_[size_t(y) * out.w_ + x] = at(x / factor, y / factor);
  return out;
}

Canvas Canvas::resized(int w, int h) const {
  Canvas out(w, h);
  if (w_ == 0 || h_ == 0) return out;
  // Source positions round down: going from 3 columns to 2 picks columns 0 and 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.px_[size_t(y) * w + x] = at(int(long(x) * w_ / w), int(long(y) * h_ / h));
  return out;
}

Canvas Canvas::averaged(int w, int h) const {
  Canvas out(w, h);
  if (w_ == 0 || h_ == 0 || w <= 0 || h <= 0) return out;
  // On a grid fine enough for both sizes every source and target pixel is a whole block.
  const int gx = std::gcd(w_, w), gy = std::gcd(h_, h);
  // Each source pixel spans upX fine columns and each target pixel downX. From 32 to 48 wide these
  // are 3 and 2, so target column 1 covers fine columns 2 and 3, taken from source columns 0 and
  // 1.
  const int upX = w / gx, upY = h / gy, downX = w_ / gx, downY = h_ / gy;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int fy = y * downY; fy < (y + 1) * downY; ++fy)
        for (int fx = x * downX; fx < (x + 1) * downX; ++fx) {
          const Rgba p = at(fx / upX, fy / upY);
          // Weighting by alpha keeps the black stored in clear pixels from darkening edges.
          r += uint64_t(p.r) * p.a;
          g += uint64_t(p.g) * p.a;
          b += uint64_t(p.b) * p.a;
          a += p.a;
        }
      if (a == 0) continue;
      // Colour is divided by the alpha sum but alpha by the sample count: one solid red and one
      // clear sample give full red at alpha 128.
      const uint64_t n = uint64_t(downX) * downY;
      out.px_[size_t(y) * w + x] = Rgba{uint8_t((r + a / 2) / a), uint8_t((g + a / 2) / a), uint8_t((b + a / 2) / a),
                                        uint8_t((a + n / 2) / n)};
    }
  return out;
}

bool Canvas::bounds(int& x, int& y, int& w, int& h) const {
  int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i)
      if (at(i, j).opaque()) {
        x0 = std::min(x0, i), y0 = std::min(y0, j);
        x1 = std::max(x1, i), y1 = std::max(y1, j);
      }
  // x1 is still -1 when no pixel was drawn; the caller's variables are then left unchanged.
  if (x1 < 0) return false;
  x = x0, y = y0, w = x1 - x0 + 1, h = y1 - y0 + 1;
  return true;
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  // Reads outside the source come back clear, so a rectangle larger than the canvas adds a
  // transparent margin.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, at(x + i, y + j));
  return out;
}

}  // namespace assetgen
