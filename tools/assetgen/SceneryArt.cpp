// Scenery: the play backdrop (a rooftop at dusk), the door backdrop (a stone hall with a
// doorway), the two door halves and the door scene's progress bar.
//
// Both backdrops are 88 pixels high and centred 40 units above the middle of the screen; the
// dark panel of either scene covers their lowest 3 rows. Characters stand with their centre
// 34 pixels above the bottom edge, so their feet touch the floor at row 70 from the top.
//
// The door scene puts the two halves' centres at (58, 45) and (79, 45) and the fighter behind
// them at (69, 44), counted from the backdrop's bottom-left: the doorway is exactly the
// rectangle the closed halves cover, and the fighter stands on the hall floor inside it.
#include <algorithm>
#include <string>

#include "tools/assetgen/Art.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {
namespace {

using namespace pal;

constexpr int kBackdropH = 88;
constexpr int kFloorRow = 70;  // 88 - 18: where the feet of a 32-high figure centred at y 34 rest

Rgba shade(Rgba c) { return mix(c, Ink, 90); }

Canvas playBackdrop() {
  const int w = 140, h = kBackdropH;
  Canvas c(w, h);
  const Rgba sky[] = {Indigo, Purple, Rose, Orange};
  c.fillGradient(0, 0, w, 58, sky, 4);
  // The setting sun, sinking behind the city.
  Canvas sun(w, 58);
  sun.fillCircle(100, 40, 11, Yellow);
  sun.fillCircle(99, 39, 7, rgb(0xfff79a));
  for (int y = 44; y < 52; y += 3) sun.hline(88, 112, y, kClear);  // haze across its lower half
  c.blit(sun, 0, 0);
  // Far skyline, then a nearer one with lit windows.
  const int far[][3] = {{0, 12, 40}, {12, 10, 34}, {22, 14, 44}, {40, 8, 30}, {48, 16, 38},
                        {64, 12, 46}, {76, 10, 36}, {86, 14, 42}, {104, 12, 32}, {116, 10, 40},
                        {126, 14, 36}};
  for (const auto& b : far) c.fillRect(b[0], b[2], b[1], 58 - b[2], Plum);
  const int nearRow[][3] = {{0, 18, 46}, {20, 12, 50}, {34, 16, 42}, {52, 10, 48}, {64, 20, 44},
                            {88, 14, 50}, {104, 18, 45}, {124, 16, 49}};
  for (const auto& b : nearRow) {
    c.fillRect(b[0], b[2], b[1], 60 - b[2], Ink);
    for (int y = b[2] + 3; y < 56; y += 4)
      for (int x = b[0] + 2; x < b[0] + b[1] - 1; x += 3)
        if ((x * 5 + y * 3) % 7 < 3) c.set(x, y, (x + y) % 3 ? Yellow : Orange);
  }
  // Rooftop railing, against the dark foot of the city.
  c.fillRect(0, 58, w, 10, Ink);
  c.fillRect(0, 58, w, 2, Stone);
  c.hline(0, w - 1, 58, Grey);
  for (int x = 3; x < w; x += 9) c.fillRect(x, 60, 2, 8, Stone);
  c.fillRect(0, 66, w, 2, Iron);
  // Roof floor: tiles with a lit front edge.
  c.fillRect(0, 68, w, h - 68, Slate);
  c.hline(0, w - 1, 68, Grey);
  c.hline(0, w - 1, 69, Stone);
  for (int y = 74; y < h; y += 6) c.hline(0, w - 1, y, shade(Slate));
  for (int y = 69; y < h; y += 6)
    for (int x = (y / 6) % 2 * 7; x < w; x += 14) c.vline(x, y + 1, y + 5, shade(Slate));
  // Soft shadows where the fighters stand.
  c.fillEllipse(20, kFloorRow - 1, 24, 4, shade(Slate));
  return c;
}

// The closed door: two 22 x 46 halves centred 21 apart, so they overlap by one column at the
// seam and together cover columns 47..89 and rows 20..65 of the backdrop.
constexpr int kDoorHalfW = 22, kDoorHalfH = 46;
constexpr int kDoorX0 = 47, kDoorX1 = 89, kDoorY0 = 20, kDoorY1 = 65;
// The fighter behind the door is centred 44 up: his feet reach row 88 - 44 + 16 - 1 = 59, a few
// rows in front of the far edge of the hall floor.
constexpr int kHallFloorRow = 55;

Canvas doorBackdrop() {
  // 137 wide, so its centre column (68.5) is where the two door halves meet.
  const int w = 137, h = kBackdropH;
  Canvas c(w, h, Stone);
  // Stone blocks.
  for (int row = 0; row * 6 < 66; ++row) {
    int y = row * 6;
    c.hline(0, w - 1, y, shade(Stone));
    for (int x = (row % 2) * 6; x < w; x += 12) c.vline(x, y, y + 5, shade(Stone));
    for (int x = (row % 2) * 6 + 2; x < w; x += 12) c.set(x, y + 1, Grey);
  }
  // The doorway: a dark hall with warm light falling towards the front.
  const int dx0 = kDoorX0, dx1 = kDoorX1, dy0 = kDoorY0, dy1 = kDoorY1;
  c.fillRect(dx0 - 5, dy0 - 6, dx1 - dx0 + 11, dy1 - dy0 + 7, Iron);  // the stone frame
  c.fillRect(dx0 - 4, dy0 - 5, dx1 - dx0 + 9, 2, Grey);
  c.fillRect(dx0, dy0, dx1 - dx0 + 1, dy1 - dy0 + 1, Ink);
  c.fillEllipse(dx0 + 4, dy0 + 10, dx1 - dx0 - 7, 46, Plum, Pattern::Checker);
  c.fillEllipse(dx0 + 8, dy0 + 20, dx1 - dx0 - 15, 40, Umber, Pattern::Checker);
  // The hall floor the prize stands on, lit where the light falls.
  c.fillRect(dx0, kHallFloorRow, dx1 - dx0 + 1, dy1 - kHallFloorRow + 1, Slate);
  c.hline(dx0, dx1, kHallFloorRow, shade(Slate));
  c.fillEllipse(dx0 + 6, kHallFloorRow + 1, dx1 - dx0 - 11, dy1 - kHallFloorRow + 3, Umber, Pattern::Checker);
  c.fillRect(dx0, dy0, dx1 - dx0 + 1, 3, Black);
  // Key stone above the doorway.
  c.fillRect(64, dy0 - 8, 10, 5, Silver);
  c.hline(64, 73, dy0 - 8, White);
  // Torches either side.
  for (int tx : {24, 112}) {
    c.fillRect(tx - 1, 34, 3, 8, Brown);
    c.fillRect(tx - 2, 32, 5, 2, Umber);
    c.fillEllipse(tx - 3, 24, 7, 9, Orange);
    c.fillEllipse(tx - 2, 26, 5, 6, Yellow);
    c.set(tx, 23, Orange);
  }
  // Floor: flagstones in front of the door.
  c.fillRect(0, 66, w, h - 66, Slate);
  c.hline(0, w - 1, 66, Grey);
  c.fillRect(dx0 - 6, 66, dx1 - dx0 + 13, 3, Iron);  // the step
  c.hline(dx0 - 6, dx1 + 6, 66, Silver);
  for (int y = 72; y < h; y += 6) c.hline(0, w - 1, y, shade(Slate));
  for (int y = 69; y < h; y += 6)
    for (int x = (y / 6) % 2 * 8; x < w; x += 16) c.vline(x, y + 1, y + 5, shade(Slate));
  return c;
}

// The left door half: planks, iron bands with rivets, a ring handle by the centre.
Canvas doorHalf() {
  const int w = kDoorHalfW, h = kDoorHalfH;
  Canvas c(w, h, Brown);
  for (int x = 0; x < w; x += 5) c.vline(x, 0, h - 1, Umber);
  for (int x = 2; x < w; x += 5) c.vline(x, 1, h - 2, mix(Brown, Tan, 60));
  for (int y : {7, 36}) {
    c.fillRect(0, y, w, 3, Iron);
    c.hline(0, w - 1, y, Grey);
    for (int x = 2; x < w; x += 4) c.set(x, y + 1, Silver);
  }
  c.strokeEllipse(14, 21, 5, 6, Yellow);
  c.set(16, 20, Bronze), c.set(16, 21, Bronze);
  c.strokeRect(0, 0, w, h, Ink);
  return c;
}

// The door scene's progress bar: the track (tinted grey) and the fill (tinted green).
Canvas progressTrack() {
  Canvas c(100, 10);
  c.fillRoundRect(0, 0, 100, 10, 2, Ink);
  c.fillRoundRect(1, 1, 98, 8, 1, Silver);
  c.fillRect(2, 2, 96, 6, Black);
  return c;
}

Canvas progressFill() {
  Canvas c(96, 6, White);
  c.hline(0, 95, 4, Ice);
  c.hline(0, 95, 5, Silver);
  for (int x = 3; x < 96; x += 8) c.set(x, 1, Ice), c.set(x + 1, 1, Ice);
  return c;
}

}  // namespace

void drawScenery(Frames& out) {
  out["bg_game.png"] = playBackdrop();
  out["bg_door.png"] = doorBackdrop();
  Canvas left = doorHalf();
  out["door1.png"] = left;
  out["door2.png"] = left.flippedX();
  out["barx_bg.png"] = progressTrack();
  out["barx.png"] = progressFill();
}

}  // namespace assetgen
