// SdlRenderer: the engine's Renderer over an SDL_Renderer drawing into a window.
//
// Triangles go to SDL_RenderGeometryRaw straight from our vertex layout. Consecutive draws with
// the same texture are merged into one SDL call, and SDL's own command batching is switched on,
// so a screen of sprites from one sheet costs a handful of calls. The frame size is the
// renderer's output size; setFrameSize resizes the window; endFrame presents. It keeps the
// pixels of a frame only when asked to beforehand (keepNextFrame): reading a frame back costs a
// wait for the graphics driver. Headless frames are drawn by the headless backend.
//
// Only the damage is drawn: a frame's draws are kept until endFrame and compared with the last
// frame's, and only the rectangle covering the draws that differ (where they were and where
// they are) is drawn again, clipped, over the picture kept from the frame before. Outside that
// rectangle the same draws land in the same order as last time, so the picture is the one a
// whole redraw would give. The picture is kept in the window's own back buffer where the window
// can be shown a part at a time (OpenGL drawn by Mesa's software rasteriser under X with
// GLX_MESA_copy_sub_buffer: the buffer is never swapped, so it keeps its pixels, and only the
// damage is copied to the window; no present waits for the display then), else in a target
// texture copied whole to the window before each present. A new frame size, a new clear colour or a lost picture draws the whole
// frame; so does a renderer with neither.
#pragma once

#include <SDL.h>

#include <functional>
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

    // Off: every frame is drawn whole, straight into the window (to compare and measure against).
    void setDrawOnlyDamage(bool only);
    // The window keeps its picture from one present to the next (a page's WebGL canvas that
    // preserves its drawing buffer): the damage is drawn straight into it, with no picture kept
    // aside in a texture.
    void setWindowKeepsPicture(bool keeps);
    // The kept picture, or what the window showed of it, is gone (SDL reports its targets reset,
    // the window was exposed): the next frame is drawn and shown whole.
    void forgetPicture() { pictureKept_ = windowShowsLast_ = false; }
    // True when frames are shown a part at a time: presents then never wait for the display,
    // and the window paces its frames itself.
    bool showsParts() const { return drawOnlyDamage_ && bool(showPart_); }

    // SDL calls made for triangles since creation (merged draws count once).
    long geometryCalls() const { return geometryCalls_; }
    // The rectangle the last frame drew, in frame pixels: the whole frame, part of it, or empty
    // when nothing differed from the frame before.
    SDL_Rect lastDamage() const { return lastDamage_; }

private:
    struct Texture {
        SDL_Texture* sdl = nullptr;
        bool linear = true;
    };
    // One drawTriangles call, its vertices and indices kept in the frame's arrays; indices count
    // from the draw's first vertex, so equal draws compare equal wherever they stand.
    struct Draw {
        TextureId texture = 0;
        SDL_Texture* sdl = nullptr;
        bool linear = true;
        int firstVertex = 0, vertexCount = 0;
        int firstIndex = 0, indexCount = 0;
        SDL_Rect bounds{0, 0, 0, 0};   // every pixel its triangles may touch
    };
    struct Frame {
        Color4B clear;
        int width = 0, height = 0;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        std::vector<Draw> draws;
        void clearDraws();
        bool sameDraw(const Draw& mine, const Frame& other, const Draw& theirs) const;
    };

    explicit SdlRenderer(SDL_Renderer* renderer);
    // Where this frame differs from the last one.
    SDL_Rect changes() const;
    bool makeTarget(int width, int height);
    void submit(const SDL_Rect& area);
    void queue(const Draw& draw);
    void flush();
    void keepFrame();
    void finishFrame();

    SDL_Renderer* renderer_;
    std::unordered_map<TextureId, Texture> textures_;
    TextureId nextId_ = 1;
    long geometryCalls_ = 0;

    Frame shown_;     // the draws of the picture kept in the target
    Frame drawing_;   // the draws of the frame being made
    bool inFrame_ = false;
    std::vector<SDL_Texture*> retired_;   // destroyed during a frame that may still draw them
    SDL_Texture* target_ = nullptr;
    // Copies a rectangle of the window's back buffer to the window; empty when it cannot.
    std::function<void(const SDL_Rect&)> showPart_;
    bool windowKeepsPicture_ = false;
    bool pictureKept_ = false;            // the back buffer or the target holds the picture of shown_
    bool windowShowsLast_ = false;        // the window shows the picture of shown_
    bool drawOnlyDamage_ = true;
    SDL_Rect lastDamage_{0, 0, 0, 0};

    // Triangles waiting to be handed to SDL, all with the same texture and sampling.
    SDL_Texture* pendingTexture_ = nullptr;
    std::vector<Vertex> pendingVertices_;
    std::vector<int> pendingIndices_;

    bool keepNext_ = false;
    std::vector<uint8_t> kept_;   // RGBA8 of the frame kept, empty when none
    int keptWidth_ = 0, keptHeight_ = 0;
};

}  // namespace engine
