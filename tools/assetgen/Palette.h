// The game's one palette: 32 colours (the DawnBringer 32 set), named by what we use them for.
// Every piece of art is drawn from these, which is what makes the sheets look like one game.
#pragma once

#include "tools/assetgen/Canvas.h"

namespace assetgen::pal {

constexpr Rgba Black = rgb(0x000000);
constexpr Rgba Ink = rgb(0x222034);       // outlines
constexpr Rgba Plum = rgb(0x45283c);
constexpr Rgba Umber = rgb(0x663931);
constexpr Rgba Brown = rgb(0x8f563b);
constexpr Rgba Orange = rgb(0xdf7126);
constexpr Rgba Tan = rgb(0xd9a066);
constexpr Rgba Peach = rgb(0xeec39a);
constexpr Rgba Yellow = rgb(0xfbf236);
constexpr Rgba Lime = rgb(0x99e550);
constexpr Rgba Green = rgb(0x6abe30);
constexpr Rgba Teal = rgb(0x37946e);
constexpr Rgba Moss = rgb(0x4b692f);
constexpr Rgba Olive = rgb(0x524b24);
constexpr Rgba Slate = rgb(0x323c39);
constexpr Rgba Indigo = rgb(0x3f3f74);
constexpr Rgba Navy = rgb(0x306082);
constexpr Rgba Blue = rgb(0x5b6ee1);
constexpr Rgba Sky = rgb(0x639bff);
constexpr Rgba Cyan = rgb(0x5fcde4);
constexpr Rgba Ice = rgb(0xcbdbfc);
constexpr Rgba White = rgb(0xffffff);
constexpr Rgba Silver = rgb(0x9badb7);
constexpr Rgba Grey = rgb(0x847e87);
constexpr Rgba Iron = rgb(0x696a6a);
constexpr Rgba Stone = rgb(0x595652);
constexpr Rgba Purple = rgb(0x76428a);
constexpr Rgba Red = rgb(0xac3232);
constexpr Rgba Rose = rgb(0xd95763);
constexpr Rgba Pink = rgb(0xd77bba);
constexpr Rgba Khaki = rgb(0x8f974a);
constexpr Rgba Bronze = rgb(0x8a6f30);

}  // namespace assetgen::pal
