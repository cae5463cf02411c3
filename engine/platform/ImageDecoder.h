// ImageDecoder: what turns the bytes of a picture file into pixels, as the platform offers it.
//
// The shell installs one at start-up (Texture2D::setImageDecoder), as it sets the renderer;
// the SDL media backend decodes with SDL_image. Texture2D has checked the PNG's header and
// its sides before a decoder sees the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;

    // The PNG in `bytes` as straight-alpha RGBA8, top row first; false when it does not
    // decode (the outputs are then left as they were).
    virtual bool decodePng(const uint8_t* bytes, size_t size, int& width, int& height,
                           std::vector<uint8_t>& rgba) = 0;
};

}  // namespace engine
