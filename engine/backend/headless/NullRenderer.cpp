/*
 * Hands out rising texture ids without keeping pixels; bad input gets id 0 or leaves the frame
 * size unchanged.
 */
#include "engine/backend/headless/NullRenderer.h"

namespace engine {

TextureId NullRenderer::createTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return 0;
    return nextId_++;
}

void NullRenderer::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
}

}  // namespace engine
