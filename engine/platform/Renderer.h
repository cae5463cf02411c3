// Renderer: what a drawing backend offers the scene graph.
//
// Nodes turn themselves into textured, vertex-coloured triangles already mapped to frame pixels
// (x right, y down, origin top left of the frame); the backend only uploads textures and draws
// triangles in the order it is given them. Backends: the SDL window renderer, our own software
// rasteriser (headless screenshots, windows without an accelerated driver) and a null renderer
// (headless, no drawing).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

using TextureId = uint32_t;   // 0 = no texture (solid colour)

struct Vertex {
    float x, y;                // frame pixels
    float u, v;                // 0..1 over the texture
    uint8_t r, g, b, a;        // multiplied with the texel; straight (not premultiplied) alpha
};

class Renderer;
// Null once the renderer has been destroyed.
using RendererHandle = std::weak_ptr<Renderer* const>;

class Renderer {
public:
    Renderer() = default;
    virtual ~Renderer() = default;
    // A renderer is one set of textures: a copy would share ids it does not own.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Straight-alpha RGBA8 pixels, row-major from the top row. Returns 0 on failure.
    virtual TextureId createTexture(int width, int height, const uint8_t* rgba) = 0;
    virtual void destroyTexture(TextureId texture) = 0;
    virtual void setTextureLinear(TextureId texture, bool linear) = 0;  // false: nearest

    virtual int frameWidth() const = 0;
    virtual int frameHeight() const = 0;
    virtual void setFrameSize(int width, int height) = 0;

    virtual void beginFrame(Color4B clear) = 0;
    // Triangles: each three indices of `indices` name one triangle of `vertices`.
    virtual void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    virtual void endFrame() = 0;

    // The last finished frame as RGBA8, top row first; false when the backend keeps no pixels.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Asks a backend that keeps no pixels to read the next finished frame back for readPixels
    // (a window's screenshot). Backends that keep every frame need no notice.
    virtual void keepNextFrame() {}

    // A handle on this renderer that knows when the renderer has gone. Whatever keeps ids of a
    // renderer (a texture) keeps its handle with them, so it never calls a renderer that has
    // gone nor takes a newer one at the same address for it.
    RendererHandle handle() const { return self_; }
    bool isRendererOf(const RendererHandle& handle) const {
        return !handle.owner_before(self_) && !self_.owner_before(handle);
    }

private:
    std::shared_ptr<Renderer* const> self_ = std::make_shared<Renderer* const>(this);
};

}  // namespace engine
