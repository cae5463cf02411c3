// SdlRenderer: the engine's Renderer over an SDL_Renderer.
//
// Triangles go to SDL_RenderGeometryRaw straight from our vertex layout (no copy). Consecutive
// draws with the same texture are merged into one SDL call, and SDL's own command batching is
// switched on, so a screen of sprites from one sheet costs a handful of calls.
//
// Two kinds of frame:
//  - Window: draws into the window's back buffer and presents at endFrame. The frame size is the
//    renderer's output size; setFrameSize resizes the window. readPixels gives nothing.
//  - Offscreen: draws into a target texture of the requested size, which keeps the last frame for
//    readPixels. Used with a software renderer for headless screenshots.
#pragma once

#include <SDL.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Renderer.h"

namespace engine {

class SdlRenderer : public Renderer {
public:
    enum class Frame { Window, Offscreen };

    // Takes ownership of `renderer` (and of `surface`, the software renderer's surface, if given).
    // Returns null when the offscreen frame cannot be made.
    static std::unique_ptr<SdlRenderer> create(SDL_Renderer* renderer, Frame frame, int width,
                                               int height, SDL_Surface* surface = nullptr);
    // A batched, vsynced renderer for a window; null when SDL cannot make one.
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

    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    // SDL calls made for triangles since creation (merged draws count once).
    long geometryCalls() const { return geometryCalls_; }

private:
    SdlRenderer(SDL_Renderer* renderer, Frame frame, SDL_Surface* surface);
    bool makeOffscreenFrame(int width, int height);
    void flush();

    SDL_Renderer* renderer_;
    Frame frame_;
    SDL_Surface* surface_;               // owned; only for a software renderer
    SDL_Texture* target_ = nullptr;      // offscreen frame
    int width_ = 0, height_ = 0;         // offscreen frame size
    std::unordered_map<TextureId, SDL_Texture*> textures_;
    TextureId nextId_ = 1;
    long geometryCalls_ = 0;

    // Triangles waiting to be handed to SDL, all with the same texture.
    TextureId pendingTexture_ = 0;
    std::vector<Vertex> pendingVertices_;
    std::vector<int> pendingIndices_;
};

}  // namespace engine
