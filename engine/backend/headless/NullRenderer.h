// NullRenderer: accepts textures and triangles and draws nothing, for headless runs where only
// the game's logic matters (and for measuring it without the cost of drawing).
#pragma once

#include "engine/platform/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 720, int height = 1280) : width_(width), height_(height) {}

    TextureId createTexture(int width, int height, const uint8_t* rgba) override;
    void destroyTexture(TextureId) override {}
    void setTextureLinear(TextureId, bool) override {}

    int frameWidth() const override { return width_; }
    int frameHeight() const override { return height_; }
    void setFrameSize(int width, int height) override;

    void beginFrame(Color4B) override {}
    void drawTriangles(TextureId, const Vertex*, int, const int*, int) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

private:
    int width_, height_;
    TextureId nextId_ = 1;
};

}  // namespace engine
