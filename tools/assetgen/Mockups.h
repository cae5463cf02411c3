// Mockups: the scenes drawn from the frames at the positions the scenes use, for review.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Art.h"

namespace assetgen {

// One picture per scene state, keyed "1 logo", "2 title" ...; `frames` holds every sheet's
// frames, `font` is the English label font; then the title's seven text-roll lines and the
// sixteen credits-screen lines.
Frames drawMockups(const Frames& frames, const Canvas& makerLogo, TtfText& ttf, const std::string& font,
                   const std::vector<std::string>& textRolls, const std::vector<std::string>& creditLines);

}  // namespace assetgen
