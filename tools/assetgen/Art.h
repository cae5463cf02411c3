// Art: every picture of the game, drawn in code from the one palette. Each function fills a
// frame table (frame name -> picture) for the sheet the frames belong to.
#pragma once

#include <map>
#include <string>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/TtfText.h"

namespace assetgen {

using Frames = std::map<std::string, Canvas>;

// Source fonts for lettering drawn into pictures (logos, language buttons).
struct LetteringFonts {
  std::string latinBold;  // DejaVu Sans Bold
  std::string cjk;        // Droid Sans Fallback
  std::string hangul;     // Nanum Gothic Bold
  std::string thai;       // Loma Bold
};

// Fighter pictures are this size; every fighter and the enemy share it so anchors line up.
constexpr int kFighterW = 24, kFighterH = 32;

// "p_1_1.png" .. "p_16_3.png", "e_1_1.png" .. "e_1_3.png" and the rage aura "rage_1.png" ..
// "rage_3.png".
void drawFighters(Frames& out);
// Buttons of both sets and the hidden set, key icons, button panel, bars, back, ranking and
// language buttons, the nine-slice frame and the spinner.
void drawInterface(Frames& out, TtfText& ttf, const LetteringFonts& fonts);
// Play and door backdrops, door halves and the door progress bar.
void drawScenery(Frames& out);
// "logo_c.png" and "logo_e.png".
void drawTitleLogos(Frames& out, TtfText& ttf, const LetteringFonts& fonts);
// The maker's logo for the white start-up screen (a plain image, not a sheet frame).
Canvas drawMakerLogo(TtfText& ttf, const LetteringFonts& fonts);
// The 32 x 32 desktop icon, made around a fighter picture.
Canvas drawAppIcon(const Canvas& fighter);
// The icon sizes written: every fixed size of the freedesktop icon theme. Whole multiples of
// the 32-pixel drawing stay sharp; the others are averaged from it.
constexpr int kIconSizes[] = {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512};
// The same drawing as a scalable picture: one square per run of equal pixels in a row.
std::string iconSvg(const Canvas& icon);
// The page's icons: the same picture at the sizes a phone's home screen takes, and a maskable
// one (128 x 128, full-bleed) that a phone cuts to its own shape.
Canvas drawMaskableIcon(const Canvas& fighter);
constexpr int kPageIconSizes[] = {192, 512};
constexpr int kMaskableIconSize = 512;

}  // namespace assetgen
