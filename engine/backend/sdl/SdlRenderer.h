// SdlRenderer: the engine's Renderer over an SDL_Renderer drawing into a window.
//
// Triangles go to SDL_RenderGeometryRaw straight from our vertex layout (no copy). Consecutive
// draws with the same texture are merged into one SDL call, and SDL's own command batching is
// switched on, so a screen of sprites from one sheet costs a handful of calls. The frame size
// is the renderer's output size; setFrameSize resizes the window; endFrame presents. It keeps
// the pixels of a frame only when asked to beforehand (keepNextFrame): reading a frame back
// costs a wait for the graphics driver. Headless frames are drawn by the headless backend.
#pragma once

#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/Renderer.h"

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Takes ownership of `renderer`; null when there is none.
    static std::unique_ptr<SdlRenderer> create(SDL_Renderer* renderer);
    // A batched, vsynced, accelerated renderer for a window; null when the machine has none
    // (SDL's own software fallback leaves seams between triangles: draw with ours then).
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    // Must be set before an SDL renderer is created: SDL batches only on request when a
    // particular driver is chosen.
    static void enableBatching();

    ~SdlRenderer() override;

    TextureId createTexture(int width, int height, const uint8_t* rgba) override;
    void destroyTexture(TextureId texture) override;
    void setTextureLinear(TextureId texture, bool linear) override;

    int frameWidth() const override;
    int frameHeight() const override;
    void setFrameSize(int width, int height) override;

    void beginFrame(Color4B clear) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void endFrame() override;

    // The frame kept since keepNextFrame, once; false when none was kept (or it could not be read).
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    void keepNextFrame() override { keepNext_ = true; }

    // SDL calls made for triangles since creation (merged draws count once).
    long geometryCalls() const { return geometryCalls_; }

private:
    explicit SdlRenderer(SDL_Renderer* renderer);
    void flush();

    SDL_Renderer* renderer_;
    std::unordered_map<TextureId, SDL_Texture*> textures_;
    TextureId nextId_ = 1;
    long geometryCalls_ = 0;

    // Triangles waiting to be handed to SDL, all with the same texture.
    TextureId pendingTexture_ = 0;
    std::vector<Vertex> pendingVertices_;
    std::vector<int> pendingIndices_;

    bool keepNext_ = false;
    std::vector<uint8_t> kept_;   // RGBA8 of the frame kept, empty when none
    int keptWidth_ = 0, keptHeight_ = 0;
};

}  // namespace engine
