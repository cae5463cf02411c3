/*
 * Draws textured triangles on the processor into a single in-memory frame, which callers can read
 * between frames. Textures live in a map under ids handed out by createTexture, and each draw
 * looks its id up there, with id 0 standing for the built-in white texel. beginFrame raises
 * drawing_ and endFrame lowers it, and the read methods depend on that flag. The rasterizer holds
 * a raw pointer into frame_, so a new size has to go through resizeFrame.
 */
#include "engine/backend/headless/SoftwareRenderer.h"

#include <algorithm>

namespace engine {

namespace {

bool frameSizeOk(int width, int height) {
    return width > 0 && height > 0 && width <= SoftwareRenderer::kMaxFrameSide &&
           height <= SoftwareRenderer::kMaxFrameSide;
}

constexpr raster::Pixel kOpaqueBlack = raster::pack(0, 0, 0, 255);

}  // namespace

std::unique_ptr<SoftwareRenderer> createSoftwareRenderer(int width, int height) {
    if (!frameSizeOk(width, height)) return nullptr;
    return std::make_unique<SoftwareRenderer>(width, height);
}

SoftwareRenderer::SoftwareRenderer(int width, int height) {
    solid_.width = solid_.height = 1;
    solid_.texels.assign(1, raster::pack(255, 255, 255, 255));
    solid_.linear = false;
    if (frameSizeOk(width, height)) {
        resizeFrame(width, height);
    } else {
        resizeFrame(1, 1);
    }
}

void SoftwareRenderer::resizeFrame(int width, int height) {
    width_ = width;
    height_ = height;
    frame_.assign(size_t(width) * size_t(height), kOpaqueBlack);
    frame_.shrink_to_fit();   // a smaller frame gives the larger one's memory back
    // Comes last because assign and shrink_to_fit may both move the pixels, and a pointer taken
    // before them could dangle.
    rasterizer_.setTarget(frame_.data(), width_, height_);
}

TextureId SoftwareRenderer::createTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide || !rgba) return 0;
    raster::Texture texture;
    texture.width = width;
    texture.height = height;
    texture.texels.resize(size_t(width) * size_t(height));
    // Rows are read with no padding between them: a 2 x 2 image takes exactly 16 bytes from rgba.
    for (size_t i = 0; i < texture.texels.size(); ++i, rgba += 4)
        texture.texels[i] = raster::pack(rgba[0], rgba[1], rgba[2], rgba[3]);
    TextureId id = nextId_++;
    textures_.emplace(id, std::move(texture));
    return id;
}

void SoftwareRenderer::destroyTexture(TextureId texture) { textures_.erase(texture); }

void SoftwareRenderer::setTextureLinear(TextureId texture, bool linear) {
    auto it = textures_.find(texture);
    if (it != textures_.end()) it->second.linear = linear;
}

void SoftwareRenderer::setFrameSize(int width, int height) {
    // An unchanged size returns early and so keeps the picture, while a real resize turns it
    // black.
    if (!frameSizeOk(width, height) || (width == width_ && height == height_)) return;
    resizeFrame(width, height);
}

void SoftwareRenderer::beginFrame(Color4B clear) {
    drawing_ = true;
    rasterizer_.clearLater(raster::pack(clear.r, clear.g, clear.b, 255));
}

void SoftwareRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                     const int* indices, int indexCount) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    const raster::Texture* source = &solid_;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        source = &it->second;
    }
    // The whole list is checked before anything is drawn, so one bad index drops the entire call,
    // even if it sits in the leftover tail.
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    // Indices that don't fill a last triangle are cut off: 8 become 8 - 2 = 6, two triangles.
    rasterizer_.drawTriangles(*source, vertices, vertexCount, indices, indexCount - indexCount % 3);
}

void SoftwareRenderer::endFrame() {
    rasterizer_.finishClear();
    drawing_ = false;
}

const uint8_t* SoftwareRenderer::finishedFrame() const {
    // A pixel's bytes in memory are R, G, B, A on the little-endian machines we run on.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as RGBA bytes");
    // Before the first beginFrame drawing_ is still false, so this gives the opaque black frame,
    // not null.
    return drawing_ ? nullptr : reinterpret_cast<const uint8_t*>(frame_.data());
}

bool SoftwareRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    const uint8_t* pixels = finishedFrame();
    // On failure the caller's buffer and sizes stay untouched.
    if (!pixels) return false;
    rgba.assign(pixels, pixels + frame_.size() * sizeof(raster::Pixel));
    width = width_;
    height = height_;
    return true;
}

}  // namespace engine
