// SdlRenderer: the engine's Renderer over an SDL_Renderer.
//
// Triangles go to SDL_RenderGeometryRaw straight from our vertex layout (no copy). Consecutive
// draws with the same texture are merged into one SDL call, and SDL's own command batching is
// switched on, so a screen of sprites from one sheet costs a handful of calls.
//
// SDL's software renderer draws a pair of triangles as a plain rectangle copy when they make an
// upright rectangle with the diagonal from top left to bottom right, taking only the texture
// points of those two corners; other triangles go through a triangle filler that samples small
// textures poorly and has no linear filtering. So on a software renderer every textured
// rectangle is handed over in that layout, and a rectangle whose texture is turned a quarter
// (sprite sheets store frames turned) is drawn as a turned copy instead.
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
    void submit(SDL_Texture* texture, const std::vector<Vertex>& vertices, const std::vector<int>& indices);
    void submitForSoftware(SDL_Texture* texture);
    void copyTurned(SDL_Texture* texture, const Vertex corners[4]);

    SDL_Renderer* renderer_;
    Frame frame_;
    bool software_ = false;
    SDL_Surface* surface_;               // owned; only for a software renderer
    SDL_Texture* target_ = nullptr;      // offscreen frame
    int width_ = 0, height_ = 0;         // offscreen frame size
    std::unordered_map<TextureId, SDL_Texture*> textures_;
    std::unordered_map<TextureId, Color4B> singleTexels_;   // 1 x 1 textures and their colour
    TextureId nextId_ = 1;
    long geometryCalls_ = 0;

    // Triangles waiting to be handed to SDL, all with the same texture.
    TextureId pendingTexture_ = 0;
    std::vector<Vertex> pendingVertices_;
    std::vector<int> pendingIndices_;
    // The same triangles laid out for the software renderer.
    std::vector<Vertex> softVertices_;
    std::vector<int> softIndices_;
};

}  // namespace engine
