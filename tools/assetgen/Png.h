// PNG encoding of canvases through SDL_image, into memory (no dates or text chunks are written).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/Canvas.h"

struct SDL_Surface;

namespace assetgen {

// The canvas as PNG file bytes; empty on failure.
std::vector<uint8_t> encodePng(const Canvas& c);
// Decodes PNG bytes back into a canvas (for the contact sheet and checks); empty on failure.
Canvas decodePng(const std::vector<uint8_t>& bytes);
// A copy of an SDL surface of any format as a canvas; empty when it cannot be converted.
Canvas canvasFromSurface(SDL_Surface* surface);

}  // namespace assetgen
