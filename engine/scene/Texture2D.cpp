/*
 * Holds RGBA pixels in memory and uploads them when a renderer first asks for the texture. Image
 * bytes pass a header check, the installed decoder and the size check in init before a texture
 * exists. The pixels are kept after the upload, so the texture can be uploaded again for another
 * renderer. backendId_ has meaning only together with renderer_, so the two are set and cleared
 * together.
 */
#include "engine/scene/Texture2D.h"

#include <cstring>

#include "engine/base/Limits.h"
#include "engine/core/EngineContext.h"

namespace engine {

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Whether the bytes are a PNG whose header declares sides the renderers can take. Read before
// decoding, since the decoder allocates the whole picture as the header claims.
bool isPngOfSaneSize(const uint8_t* bytes, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first because the later reads need it: a PNG has its signature in bytes
    // 0 to 7, "IHDR" at 12, the width at 16 and the height at 20, 24 bytes in all.
    if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t width = bigEndian32(bytes + 16), height = bigEndian32(bytes + 20);
    return width > 0 && height > 0 && width <= uint32_t(limits::kImageSide) &&
           height <= uint32_t(limits::kImageSide);
}
}  // namespace

Texture2D* Texture2D::createWithImageData(const uint8_t* bytes, size_t size) {
    ImageDecoder* decoder = EngineContext::imageDecoder();
    if (!decoder || !bytes || !isPngOfSaneSize(bytes, size)) return nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!decoder->decodePng(bytes, size, width, height, pixels)) return nullptr;
    return createWithPixels(width, height, std::move(pixels));
}

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    return createWithInit<Texture2D>(width, height, std::move(rgba));
}

bool Texture2D::init(int width, int height, std::vector<uint8_t> rgba) {
    // The signs are tested before the product, since a negative side would turn into a huge
    // size_t. A 2 by 3 picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

Texture2D::~Texture2D() { releaseBackend(); }

void Texture2D::releaseBackend() {
    if (auto renderer = renderer_.lock(); renderer && backendId_) (*renderer)->destroyTexture(backendId_);
    renderer_.reset();
    backendId_ = 0;
}

TextureId Texture2D::backendTexture(Renderer& renderer) {
    if (!renderer.isRendererOf(renderer_)) {
        // Frees the copy in the previous renderer, if that one still exists. When the new upload
        // fails, id and handle stay cleared and the next call tries again.
        releaseBackend();
        backendId_ = renderer.createTexture(width_, height_, pixels_.data());
        if (!backendId_) return 0;
        renderer_ = renderer.handle();
        renderer.setTextureLinear(backendId_, linear_);
    }
    return backendId_;
}

void Texture2D::setLinear(bool linear) {
    // Stored even when nothing is uploaded yet; backendTexture passes it on after the upload.
    linear_ = linear;
    if (auto renderer = renderer_.lock(); renderer && backendId_) (*renderer)->setTextureLinear(backendId_, linear);
}

}  // namespace engine
