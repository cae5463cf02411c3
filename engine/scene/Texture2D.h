// Texture2D: an image in memory, uploaded to the renderer that draws it.
//
// The RGBA pixels stay with the texture; the backend texture is made on first use by a renderer
// (backendTexture) and follows the texture's filtering. The texture keeps the renderer's handle
// with the id: a renderer that has gone is never called again, and a texture drawn by another
// renderer is uploaded there anew.
// Image files decode through the ImageDecoder the shell installed; without one none loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/platform/ImageDecoder.h"
#include "engine/platform/Renderer.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Decodes the bytes of a PNG file of at most limits::kImageSide pixels a side (the sides
    // are checked in its header first); null on anything else, and without a decoder.
    static Texture2D* createWithImageData(const uint8_t* bytes, size_t size);
    // The decoder every image file goes through from now on; null: none (no image loads).
    static void setImageDecoder(std::unique_ptr<ImageDecoder> decoder);
    static ImageDecoder* getImageDecoder();
    // Straight-alpha RGBA8 pixels, top row first; null when the size does not match.
    static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> rgba);

    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }

    // Nearest-neighbour (pixel-sharp) or linear (smooth) sampling; linear by default.
    void setAliasTexParameters() { setLinear(false); }
    void setAntiAliasTexParameters() { setLinear(true); }
    bool isAntiAliased() const { return linear_; }

    // This texture's id in `renderer`, uploaded on first use; 0 if the upload failed.
    TextureId backendTexture(Renderer& renderer);

    bool init(int width, int height, std::vector<uint8_t> rgba);

private:
    void setLinear(bool linear);
    void releaseBackend();

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    bool linear_ = true;
    RendererHandle renderer_;   // where backendId_ lives
    TextureId backendId_ = 0;
};

}  // namespace engine
