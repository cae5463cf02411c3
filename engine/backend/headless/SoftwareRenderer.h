// SoftwareRenderer: the engine's Renderer without a display, drawing with our own rasterizer
// into a frame in memory. Headless screenshots, the render tests and the frame benchmark use
// it; it needs no SDL and no window.
//
// Textures are kept as RGBA copies. Triangles are drawn at once, in the order given, into the
// one frame it keeps: a frame-sized buffer is the most memory anything in the game takes, so
// there is no second one to draw the next frame beside the finished one. Between endFrame and
// the next beginFrame the frame is finished and can be read; while one is being drawn there is
// none. The frame is opaque: the clear colour's alpha is ignored, as a screen's would be.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/backend/headless/Rasterizer.h"
#include "engine/base/Limits.h"
#include "engine/platform/Renderer.h"

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    static constexpr int kMaxFrameSide = 8192;
    static constexpr int kMaxTextureSide = limits::kImageSide;

    SoftwareRenderer(int width, int height);   // a size outside 1..kMaxFrameSide gives 1 x 1

    TextureId createTexture(int width, int height, const uint8_t* rgba) override;
    void destroyTexture(TextureId texture) override;
    void setTextureLinear(TextureId texture, bool linear) override;

    int frameWidth() const override { return width_; }
    int frameHeight() const override { return height_; }
    void setFrameSize(int width, int height) override;

    void beginFrame(Color4B clear) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void endFrame() override;

    // A copy of the finished frame; false while a frame is being drawn.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // The finished frame itself, RGBA8 top row first (frameWidth() x frameHeight()), valid until
    // the next beginFrame or resize; null while a frame is being drawn.
    const uint8_t* finishedFrame() const;

private:
    void resizeFrame(int width, int height);

    int width_ = 0, height_ = 0;
    std::vector<raster::Pixel> frame_;
    bool drawing_ = false;   // between beginFrame and endFrame
    raster::Rasterizer rasterizer_;
    std::unordered_map<TextureId, raster::Texture> textures_;
    raster::Texture solid_;                 // texture 0: one white texel
    TextureId nextId_ = 1;
};

// Null when the size is outside 1..SoftwareRenderer::kMaxFrameSide.
std::unique_ptr<SoftwareRenderer> createSoftwareRenderer(int width, int height);

}  // namespace engine
