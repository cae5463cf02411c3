#include "engine/backend/headless/NullRenderer.h"

#include "engine/scene/Texture2D.h"

namespace engine {

NullRenderer::~NullRenderer() { Texture2D::forgetRenderer(this); }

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
