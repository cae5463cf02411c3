// Scene mock-ups for the contact sheet: the frames placed where the scenes put them, on a
// 126 x 224 design screen, so the art can be judged against the layouts before the scenes
// exist. Positions are the scenes' own (design units, y up, anchor points); labels use the
// English font at the size the scenes render them.
#include "tools/assetgen/Mockups.h"

#include <algorithm>
#include <cmath>

#include "app/Languages.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {
namespace {

// Screen pixels per design unit: the canvas is 252 x 448 for a 126 x 224 design.
constexpr int kZoom = 2;
// m and q are a half and a quarter of the height beyond 190: 34 units spare give m = 17 and q =
// 8.5.
constexpr double W = 126, H = 224, m = (H - 190) / 2, q = (H - 190) / 4;

// Multiplies each colour channel by the tint and keeps alpha. White leaves the art unchanged,
// while a tint of 24 turns a channel of 255 into 24, nearly black.
Canvas tinted(const Canvas& art, Rgba tint) {
  Canvas out = art;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      Rgba p = out.at(x, y);
      out.set(x, y, Rgba{uint8_t(p.r * tint.r / 255), uint8_t(p.g * tint.g / 255), uint8_t(p.b * tint.b / 255), p.a});
    }
  return out;
}

// A nine-slice stretch with a 5-pixel border, as the text buttons use it.
Canvas nineSlice(const Canvas& f, int w, int h) {
  const int b = 5;
  Canvas out(w, h);
  // Maps a target coordinate to a source one: the first and last 5 pixels copy one to one and the
  // middle is stretched. For a 20-pixel source drawn 90 wide, 3 gives 3, 47 gives 5 + 42 * 10 / 80
  // = 10, and 89 gives 19. The max avoids dividing by zero when the target is exactly 10 wide.
  auto src = [&](int d, int size, int fsize) { return d < b ? d : d >= size - b ? fsize - (size - d) : b + (d - b) * (fsize - 2 * b) / std::max(1, size - 2 * b); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.set(x, y, f.at(src(x, w, f.width()), src(y, h, f.height())));
  return out;
}

// One scene's canvas with helpers that turn design units, y up, into pixels, y down. Later calls
// paint over earlier ones, so the order of calls in a scene is its stacking order. The frames and
// the text renderer are held by reference and must outlive the Screen.
class Screen {
 public:
  Screen(const Frames& frames, TtfText& ttf, std::string font, Rgba clear = pal::Black)
      : frames_(frames), ttf_(ttf), font_(std::move(font)), c_(int(W) * kZoom, int(H) * kZoom, clear) {}

  // Null for a missing name, which sprite and button take as nothing to draw, so a mock-up still
  // comes out when a frame is absent.
  const Canvas* frame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : &it->second;
  }
  // Draws art (in design pixels) with its anchor at design point (x, y).
  void place(const Canvas& art, double x, double y, double ax = 0.5, double ay = 0.5, double sx = 1, double sy = 1) {
    // Size and position are rounded only after zooming, so half design units survive. Art 10 high,
    // centred at y = 112, gets its top at (224 - 112 - 5) * 2 = 214. An ay of 0 puts the art's
    // bottom edge at y, and 1 its top edge.
    int w = int(std::lround(art.width() * sx * kZoom)), h = int(std::lround(art.height() * sy * kZoom));
    if (w <= 0 || h <= 0) return;
    int left = int(std::lround((x - ax * art.width() * sx) * kZoom));
    int top = int(std::lround((H - y - (1 - ay) * art.height() * sy) * kZoom));
    c_.blit(art.resized(w, h), left, top);
  }
  void sprite(const std::string& name, double x, double y, double ax = 0.5, double ay = 0.5, Rgba tint = pal::White,
              bool flip = false, double scale = 1) {
    if (const Canvas* f = frame(name)) place(tinted(flip ? f->flippedX() : *f, tint), x, y, ax, ay, scale, scale);
  }
  // Here (x, y) is the bottom-left corner, unlike the centred default elsewhere; fractions of the
  // width and height are cut off.
  void box(double x, double y, double w, double h, Rgba colour) { place(Canvas(int(w), int(h), colour), x, y, 0, 0); }
  // A label as the scenes make it: rendered at fontSize, shown at `scale`.
  Canvas text(const std::string& s, int fontSize, double scale, Rgba colour, bool outline = false) {
    // Rendered directly at its final pixel size instead of being scaled afterwards: size 50 at 0.2
    // gives 50 * 0.2 * 2 = 20 pixels. Tiny labels stop at 4.
    Canvas t = ttf_.render(font_, std::max(4, int(std::lround(fontSize * scale * kZoom))), s, colour, TextEdge::Smooth);
    if (outline) {
      Canvas o = t;
      o.recolour(pal::Black);
      Canvas out(t.width() + 2, t.height() + 2);
      // Nine black copies, shifted by 0 to 2 pixels each way, form a one-pixel rim around the text
      // laid at (1, 1). The result is 2 pixels larger in both directions.
      for (int dy = 0; dy <= 2; ++dy)
        for (int dx = 0; dx <= 2; ++dx) out.blit(o, dx, dy);
      out.blit(t, 1, 1);
      return out;
    }
    return t;
  }
  void label(const std::string& s, int fontSize, double scale, Rgba colour, double x, double y, double ax = 0.5,
             double ay = 0.5, bool outline = false) {
    Canvas t = text(s, fontSize, scale, colour, outline);
    // The text is already at screen size, so it must not go through place, which would zoom it a
    // second time.
    placeZoomed(t, x, y, ax, ay);
  }
  // A text button: the nine-slice frame with its caption squeezed to fit the width less 10.
  void button(const std::string& caption, double w, double h, int fontSize, double x, double y) {
    if (const Canvas* f = frame("btn9_b.png")) place(nineSlice(*f, int(w), int(h)), x, y);
    Canvas t = text(caption, fontSize, 0.2, pal::White);
    // The limit is in screen pixels: a 90-unit button leaves (90 - 10) * 2 = 160. Only the width
    // is squeezed, so the letters keep their height, and shorter captions are left alone.
    int maxW = int((w - 10) * kZoom);
    if (t.width() > maxW) t = t.resized(maxW, t.height());
    placeZoomed(t, x, y, 0.5, 0.5);
  }
  Canvas& canvas() { return c_; }
  // Places text already rendered at screen size.
  void placeZoomed(const Canvas& t, double x, double y, double ax, double ay) {
    // Only the anchor point is zoomed; the text's own width and height already count screen
    // pixels.
    int left = int(std::lround(x * kZoom - ax * t.width()));
    int top = int(std::lround((H - y) * kZoom - (1 - ay) * t.height()));
    c_.blit(t, left, top);
  }

 private:
  const Frames& frames_;
  TtfText& ttf_;
  std::string font_;
  Canvas c_;
};

// The logo shrinks so that it and 200 of its own pixels of margin span the screen: a 300-pixel
// logo gets 126 / 500 = 0.252 and shows about 76 units wide.
Canvas logoScene(const Frames& f, TtfText& ttf, const std::string& font, const Canvas& makerLogo) {
  Screen s(f, ttf, font, pal::White);
  double scale = W / (makerLogo.width() + 200);
  s.place(makerLogo, W / 2, H / 2, 0.5, 0.5, scale, scale);
  return s.canvas();
}

// Anchored at its bottom edge, the roll line sits at y = 10.5 with the two small buttons above it
// at 26.5.
Canvas titleScene(const Frames& f, TtfText& ttf, const std::string& font, const std::string& roll) {
  Screen s(f, ttf, font);
  s.box(0, 0, W, H, Rgba{128, 255, 192, 255});
  s.sprite("logo_e.png", W / 2, H / 2 + q + 48);
  s.button("ABXY Mode", 90, 24, 50, W / 2, H / 2);
  s.button("Shape Mode", 90, 24, 50, W / 2, H / 2 - 30);
  s.button("Credits", 50, 20, 45, W / 2, H / 2 - 62);
  s.sprite("btn_rank.png", W - 14, q + 18);
  s.sprite("lang_en.png", 14, q + 18);
  s.label(roll, 30, 0.2, pal::Black, W / 2, q + 2, 0.5, 0);
  return s.canvas();
}

Canvas languageGrid(const Frames& f, TtfText& ttf, const std::string& font, const std::string& roll) {
  Screen s(f, ttf, font);
  s.box(0, 0, W, H, Rgba{128, 255, 192, 255});
  s.sprite("logo_c.png", W / 2, H / 2 + q + 48);
  // Three to a row, at x = 31, 63 and 95, each row 25 units below the last. Index 4 gives column
  // 1, row 1: (63, 58.5).
  for (int index = 0; index < kLanguageCount; ++index)
    s.sprite(kLanguages[index].langpng, W / 2 + 32 * (index % 3) - 32, q + 75 - 25 * (index / 3));
  s.label(roll, 30, 0.2, pal::Black, W / 2, q + 2, 0.5, 0);
  return s.canvas();
}

Canvas pickCharScene(const Frames& f, TtfText& ttf, const std::string& font) {
  Screen s(f, ttf, font);
  s.box(0, 0, W, H, Rgba{200, 180, 120, 255});
  s.label("Pick a Fighter", 60, 0.2, Rgba{255, 64, 0, 255}, W / 2, H - m / 2 - 12);
  for (int k = 0; k < 16; ++k) {
    int row = k / 4, col = k % 4;
    // Centres the 4 x 4 grid about (63, 116): columns run from x = 25.5 to 100.5, rows from y =
    // 170 down to 62.
    double x = W / 2 + 25 * (col - 1.5), y = H / 2 + 4 + 36 * (1.5 - row);
    // Sample ownership: every third fighter, from the first, shows in full colour and the rest as
    // dark silhouettes. Index 3 is an owned one, so the count label lands on a coloured figure.
    bool owned = k % 3 == 0;
    s.sprite("p_" + std::to_string(k + 1) + "_1.png", x, y, 0.5, 0.5, owned ? pal::White : Rgba{24, 24, 24, 255});
    if (k == 3) s.label("x3", 40, 0.2, pal::White, x, y - 16, 0.5, 0, true);
  }
  s.button("Back", 46, 18, 45, W / 2, m + 14);
  return s.canvas();
}

Canvas levelScene(const Frames& f, TtfText& ttf, const std::string& font) {
  Screen s(f, ttf, font);
  s.box(0, 0, W, H, Rgba{96, 160, 200, 255});
  s.label("Pick a Level", 60, 0.2, Rgba{255, 64, 0, 255}, W / 2, H - m / 2 - 6, 0.5, 1);
  // The first row is at 112 + 8.5 + 60 = 180.5 and the fifth at 60.5.
  double y0 = H / 2 + m / 2 + 60;
  for (int i = 0; i < 5; ++i) {
    double y = y0 - 30 * i;
    // Anchored at its right end, so the scores line up at x = 99 whatever their digits.
    s.label("Hi:       " + std::to_string(i * 17), 40, 0.2, pal::White, W / 2 + 36, y - 14, 1, 0.5);
    s.button("Level " + std::to_string(i + 1), 80, 20, 45, W / 2, y);
  }
  s.button("Back", 46, 18, 45, W / 2, m + 14);
  return s.canvas();
}

Canvas playScene(const Frames& f, TtfText& ttf, const std::string& font) {
  Screen s(f, ttf, font);
  const Canvas* bg = s.frame("bg_game.png");
  // The other positions are counted from the backdrop's corner, so without it the scene stays
  // blank.
  if (!bg) return s.canvas();
  // Design position of the backdrop's bottom-left corner. The 140 x 88 backdrop gives bx = -7 and
  // by = 108, so the fighter at bx + 32 stands at x = 25.
  const double bx = W / 2 - bg->width() / 2.0, by = H / 2 + 40 - bg->height() / 2.0;  // backdrop origin
  s.sprite("bg_game.png", W / 2, H / 2 + 40);
  // The glow goes down before the fighter so that it shows behind him.
  s.sprite("rage_2.png", bx + 32, by + 38, 0.5, 0.5, Rgba{255, 128, 0, 255});
  s.sprite("p_1_2.png", bx + 32, by + 34);
  s.sprite("e_1_1.png", bx + 45, by + 34, 0.5, 0.5, pal::White, true);
  for (int i = 0; i < 3; ++i) s.sprite("e_1_1.png", bx + 88 + 18 * i, by + 34, 0.5, 0.5, pal::White, true);
  s.label("2x3", 40, 0.2, Rgba{255, 255, 0, 255}, bx + 32, by + 54);
  // The panel starts below the screen and its top is at -17 + 128 = 111, so it covers the
  // backdrop's lowest 3 rows. It must come after the backdrop and before the keys and buttons that
  // sit on it.
  s.box(0, -m, W, H - 96, Rgba{40, 40, 40, 255});
  s.label("1P - 000012", 50, 0.2, Rgba{0, 255, 255, 255}, W / 2, H - m / 2 - 2, 0.5, 1);
  s.label("x3", 40, 0.2, pal::White, 3, H / 2 + 67, 0, 0, true);
  s.sprite("bar2_bg.png", W / 2, H - m - 20, 0.5, 0.5, Rgba{32, 32, 32, 255});
  if (const Canvas* bar = s.frame("bar2.png")) {
    // Cropping the art and anchoring it at the track's left edge makes the bar empty from the
    // right without squeezing its pixels; here it is two fifths full.
    s.place(tinted(bar->crop(0, 0, bar->width() * 2 / 5, bar->height()), Rgba{64, 255, 160, 255}),
            W / 2 - bar->width() / 2.0, H - m - 20, 0, 0.5);
    // The second bar sits 2 units higher and is drawn later, so it overlaps the first and leaves
    // only a strip of it showing below.
    s.sprite("bar2_bg.png", W / 2, H - m - 18, 0.5, 0.5, Rgba{96, 96, 96, 255});
    s.place(tinted(bar->crop(0, 0, bar->width() * 7 / 10, bar->height()), Rgba{255, 255, 32, 255}),
            W / 2 - bar->width() / 2.0, H - m - 18, 0, 0.5);
  }
  const char* keys[] = {"key_x3.png", "key_x1.png", "key_x4.png", "key_x2.png", "key_x1.png"};
  // Offsets from the middle are -26, -13, 0, 13 and 26.
  for (int k = 0; k < 5; ++k) s.sprite(keys[k], W / 2 + int(13 * (k - 2.0)), H - m - 30);
  s.sprite("bg_btn.png", W / 2, m + 2, 0.5, 0);
  const double px = W / 2 - 43, py = m + 2;
  // Button centres counted from the pad's bottom-left corner, y up. With px = 20 and py = 19 the
  // first lands at (63, 41), the lowest of the diamond. The order must match the faces below.
  const int at[4][2] = {{43, 22}, {67, 45}, {19, 45}, {43, 68}};
  const char* faces[] = {"btn_x1a.png", "btn_x2.png", "btn_x3.png", "btn_x4.png"};
  for (int i = 0; i < 4; ++i) s.sprite(faces[i], px + at[i][0], py + at[i][1]);
  s.sprite("btn_back.png", W / 2 - 50, m + 82);
  return s.canvas();
}

Canvas playSymbolsScene(const Frames& f, TtfText& ttf, const std::string& font) {
  Screen s(f, ttf, font);
  s.sprite("bg_game.png", W / 2, H / 2 + 40);
  const Canvas* bg = s.frame("bg_game.png");
  // Unlike playScene, this one carries on without a backdrop, counting it as zero-sized, so the
  // origin becomes the point (63, 152) where its centre would be.
  const double bx = W / 2 - (bg ? bg->width() : 0) / 2.0, by = H / 2 + 40 - (bg ? bg->height() : 0) / 2.0;
  s.sprite("p_9_3.png", bx + 28, by + 34);
  s.sprite("e_1_2.png", bx + 45, by + 34, 0.5, 0.5, pal::White, true);
  s.box(0, -m, W, H - 96, Rgba{40, 40, 40, 255});
  s.label("1P - 000049", 50, 0.2, Rgba{0, 255, 255, 255}, W / 2, H - m / 2 - 2, 0.5, 1);
  // Nine keys 12 units apart, from -48 to 48 about the middle; the four symbols repeat, so the
  // ninth is the first again.
  for (int k = 0; k < 9; ++k) s.sprite("key_p" + std::to_string(k % 4 + 1) + ".png", W / 2 + int(12 * (k - 4.0)), H - m - 30);
  s.sprite("bg_btn.png", W / 2, m + 2, 0.5, 0);
  const double px = W / 2 - 43, py = m + 2;
  const int at[4][2] = {{43, 22}, {67, 45}, {19, 45}, {43, 68}};
  for (int i = 0; i < 4; ++i) s.sprite("btn_p" + std::to_string(i + 1) + ".png", px + at[i][0], py + at[i][1]);
  s.sprite("btn_back.png", W / 2 - 50, m + 82);
  s.label("Ready", 100, 0.2, pal::White, W / 2, H - m - 50);
  return s.canvas();
}

// Draws either the closed door, with two buttons below, or the broken one, with a single button.
// Everything else is shared, and a missing backdrop leaves the screen blank as in playScene.
Canvas doorScene(const Frames& f, TtfText& ttf, const std::string& font, bool broken) {
  Screen s(f, ttf, font);
  const Canvas* bg = s.frame("bg_door.png");
  if (!bg) return s.canvas();
  const double bx = W / 2 - bg->width() / 2.0, by = H / 2 + 40 - bg->height() / 2.0;
  s.label("1P - 000040", 50, 0.2, Rgba{0, 255, 255, 255}, W / 2, H - 2 - q, 0.5, 1);
  s.sprite("bg_door.png", W / 2, H / 2 + 40);
  if (broken) {
    s.sprite("p_5_2.png", bx + 69, by + 34);
    s.label("x2", 40, 0.2, pal::White, bx + 69, by + 18, 0.5, 0, true);
    s.sprite("door1.png", bx + 40, by + 60, 0.5, 0.5, pal::White, false, 1.5);
  } else {
    // The fighter goes first so that the closed halves, drawn next, cover him.
    s.sprite("p_5_1.png", bx + 69, by + 44);
    s.sprite("door1.png", bx + 58, by + 45);
    s.sprite("door2.png", bx + 79, by + 45);
  }
  s.box(0, -m, W, H - 96, Rgba{36, 36, 36, 255});
  s.sprite("barx_bg.png", W / 2, H - 106 - m, 0.5, 0.5, Rgba{128, 128, 128, 255});
  if (const Canvas* bar = s.frame("barx.png"))
    s.place(tinted(bar->crop(0, 0, bar->width() * 3 / 5, bar->height()), Rgba{32, 255, 160, 255}),
            W / 2 - bar->width() / 2.0, H - 106 - m, 0, 0.5);
  s.label("30/50", 50, 0.2, pal::White, W / 2, H - 122 - m);
  s.label("20", 70, 0.2, pal::White, W / 2, H - 138 - m);
  s.sprite("logo_e.png", W - 2, m + 2, 1, 0, pal::White, false, 0.25);
  if (broken) {
    s.button("OK", 60, 24, 60, W / 2, m + 30);
  } else {
    // Centred at a quarter and three quarters of the width, the 60-unit buttons span 1.5 to 61.5
    // and 64.5 to 124.5, which leaves 3 units between them.
    s.button("OK", 60, 24, 60, 0.25 * W, m + 30);
    s.button("Replay", 60, 24, 60, 0.75 * W, m + 30);
  }
  return s.canvas();
}

Canvas creditsScene(const Frames& f, TtfText& ttf, const std::string& font, const std::vector<std::string>& lines) {
  Screen s(f, ttf, font);
  struct Line {
    // Distance of the line's top edge from H - q = 215.5; negative values go down the screen.
    double offset;
    int size;
    Rgba colour;
  };
  const Rgba heading{192, 192, 192, 255}, section{160, 160, 128, 255}, title{0, 192, 192, 255}, name{255, 255, 255, 255};
  // Paired with the credit lines by position, so adding or moving a line there means changing this
  // table too. The first line's top is at 213.5, the last one's at 65.5.
  const Line layout[16] = {{-2, 50, heading},  {-16, 25, section}, {-25, 30, title},  {-32, 40, name},
                           {-45, 30, title},   {-52, 40, name},    {-65, 30, title},  {-72, 40, name},
                           {-85, 30, title},   {-92, 40, name},    {-104, 25, name},  {-114, 25, section},
                           {-120, 40, name},   {-130, 40, name},   {-144, 25, section}, {-150, 40, name}};
  // Lines beyond the sixteenth are ignored, and a shorter list just leaves the lower rows empty.
  for (size_t i = 0; i < 16 && i < lines.size(); ++i) {
    Canvas t = s.text(lines[i], layout[i].size, 0.2, layout[i].colour);
    if (i == 10) t = t.resized(t.width() * 18 / 20, t.height());  // the narrowed source note
    s.placeZoomed(t, W / 2, H - q + layout[i].offset, 0.5, 1);
  }
  s.button("OK", 50, 18, 40, 0.25 * W, m + 18);
  s.button("More Games", 50, 18, 40, 0.75 * W, m + 18);
  return s.canvas();
}

}  // namespace

// The scenes are independent of one another: each builds its own Screen and returns a copy of its
// canvas.
Frames drawMockups(const Frames& frames, const Canvas& makerLogo, TtfText& ttf, const std::string& font,
                   const std::vector<std::string>& textRolls, const std::vector<std::string>& creditLines) {
  Frames out;
  out["1 logo"] = logoScene(frames, ttf, font, makerLogo);
  out["2 title"] = titleScene(frames, ttf, font, textRolls.at(0));
  // at() throws when there are fewer than six roll lines, so callers must pass the full list.
  out["3 title, languages"] = languageGrid(frames, ttf, font, textRolls.at(5));
  out["4 character select"] = pickCharScene(frames, ttf, font);
  out["5 level select"] = levelScene(frames, ttf, font);
  out["6 play, letters"] = playScene(frames, ttf, font);
  out["7 play, symbols"] = playSymbolsScene(frames, ttf, font);
  out["8 door, counting"] = doorScene(frames, ttf, font, false);
  out["9 door, broken"] = doorScene(frames, ttf, font, true);
  out["10 credits"] = creditsScene(frames, ttf, font, creditLines);
  return out;
}

}  // namespace assetgen
