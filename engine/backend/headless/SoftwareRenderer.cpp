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
        resizeFrames(width, height);
    } else {
        resizeFrames(1, 1);
    }
}

void SoftwareRenderer::resizeFrames(int width, int height) {
    width_ = width;
    height_ = height;
    drawing_.assign(size_t(width) * size_t(height), kOpaqueBlack);
    finished_.assign(size_t(width) * size_t(height), kOpaqueBlack);
    rasterizer_.setTarget(drawing_.data(), width_, height_);
}

TextureId SoftwareRenderer::createTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide || !rgba) return 0;
    raster::Texture texture;
    texture.width = width;
    texture.height = height;
    texture.texels.resize(size_t(width) * size_t(height));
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
    if (!frameSizeOk(width, height) || (width == width_ && height == height_)) return;
    resizeFrames(width, height);
}

void SoftwareRenderer::beginFrame(Color4B clear) {
    std::fill(drawing_.begin(), drawing_.end(), raster::pack(clear.r, clear.g, clear.b, 255));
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
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    rasterizer_.drawTriangles(*source, vertices, vertexCount, indices, indexCount - indexCount % 3);
}

void SoftwareRenderer::endFrame() {
    drawing_.swap(finished_);
    rasterizer_.setTarget(drawing_.data(), width_, height_);
}

bool SoftwareRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    rgba.resize(finished_.size() * 4);
    uint8_t* out = rgba.data();
    for (raster::Pixel p : finished_) {
        *out++ = uint8_t(p);
        *out++ = uint8_t(p >> 8);
        *out++ = uint8_t(p >> 16);
        *out++ = uint8_t(p >> 24);
    }
    width = width_;
    height = height_;
    return true;
}

}  // namespace engine
