#include "engine/scene/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <unordered_set>

#include "engine/base/Limits.h"

namespace engine {

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Whether the bytes are a PNG whose header declares sides the renderers can take. Read before
// decoding, since the decoder allocates the whole picture as the header claims.
bool isPngOfSaneSize(const uint8_t* bytes, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = bigEndian32(bytes + 16), height = bigEndian32(bytes + 20);
    return width > 0 && height > 0 && width <= uint32_t(limits::kImageSide) &&
           height <= uint32_t(limits::kImageSide);
}

// Every texture alive, so a dying renderer can be forgotten by all. Main thread only.
std::unordered_set<Texture2D*>& liveTextures() {
    static std::unordered_set<Texture2D*> textures;
    return textures;
}
}  // namespace

Texture2D* Texture2D::createWithImageData(const uint8_t* bytes, size_t size) {
    if (!bytes || size > size_t(INT32_MAX) || !isPngOfSaneSize(bytes, size)) return nullptr;
    SDL_Surface* decoded = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes, int(size)), 1, "PNG");
    if (!decoded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return nullptr;
    std::vector<uint8_t> pixels(size_t(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(&pixels[size_t(row) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * rgba->pitch,
                    size_t(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    int width = rgba->w, height = rgba->h;
    SDL_FreeSurface(rgba);
    return createWithPixels(width, height, std::move(pixels));
}

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    return createWithInit<Texture2D>(width, height, std::move(rgba));
}

bool Texture2D::init(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    liveTextures().insert(this);
    return true;
}

Texture2D::~Texture2D() {
    releaseBackend();
    liveTextures().erase(this);
}

void Texture2D::releaseBackend() {
    if (renderer_ && backendId_) renderer_->destroyTexture(backendId_);
    renderer_ = nullptr;
    backendId_ = 0;
}

TextureId Texture2D::backendTexture(Renderer& renderer) {
    if (renderer_ != &renderer) {
        releaseBackend();
        backendId_ = renderer.createTexture(width_, height_, pixels_.data());
        if (!backendId_) return 0;
        renderer_ = &renderer;
        renderer.setTextureLinear(backendId_, linear_);
    }
    return backendId_;
}

void Texture2D::setLinear(bool linear) {
    linear_ = linear;
    if (renderer_ && backendId_) renderer_->setTextureLinear(backendId_, linear);
}

void Texture2D::forgetRenderer(const Renderer* renderer) {
    for (Texture2D* texture : liveTextures()) {
        if (texture->renderer_ == renderer) {
            texture->renderer_ = nullptr;
            texture->backendId_ = 0;
        }
    }
}

}  // namespace engine
