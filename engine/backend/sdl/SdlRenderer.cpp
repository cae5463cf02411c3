/*
 * Draws through an SDL_Renderer, gathering triangles that share a texture into one pending batch.
 * drawTriangles() adds to the batch, and flush() sends it to SDL when the texture changes, when a
 * texture's state is about to change or when the frame ends. The drawing order is kept because a
 * batch holds only consecutive draws. endFrame() can also keep a copy of the frame before
 * presenting it, which readPixels() then gives away once.
 */
#include "engine/backend/sdl/SdlRenderer.h"

#include <cstddef>

namespace engine {

namespace {
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;
}

// Our vertices go to SDL as they are: SDL_Color must line up with Vertex::r..a.
static_assert(sizeof(SDL_Color) == 4 && offsetof(Vertex, g) == offsetof(Vertex, r) + 1 &&
                  offsetof(Vertex, a) == offsetof(Vertex, r) + 3,
              "Vertex colour must be laid out as SDL_Color");

void SdlRenderer::enableBatching() { SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1"); }

// Takes ownership: the destructor destroys the renderer passed in, so the caller must not.
std::unique_ptr<SdlRenderer> SdlRenderer::create(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    // SDL reads this hint when a renderer is created, so it has to be set first.
    enableBatching();
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return nullptr;
    return create(renderer);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    // Geometry without a texture takes its blend mode from the renderer; textured geometry uses
    // the mode set on the texture in createTexture().
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    // Textures go first, since SDL_DestroyRenderer frees the ones it still owns and would leave
    // these pointers dangling.
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second);
    SDL_DestroyRenderer(renderer_);
}

TextureId SdlRenderer::createTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return 0;
    // Every SDL renderer takes ARGB8888; convert once here.
    std::vector<uint8_t> argb(size_t(width) * height * 4);
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, kPixelFormat,
                          argb.data(), width * 4) != 0)
        return 0;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return 0;
    if (SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    TextureId id = nextId_++;
    textures_[id] = texture;
    return id;
}

void SdlRenderer::destroyTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // Draws still waiting in the batch need this texture, and SDL does not know of them yet.
    // pendingTexture_ may keep the old id afterwards, which is harmless because flush() looks it
    // up only when indices are waiting.
    if (pendingTexture_ == texture) flush();
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
}

void SdlRenderer::setTextureLinear(TextureId texture, bool linear) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // SDL reads the mode when it runs its queue: draws already made keep the old one.
    flush();
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(it->second, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// Output size in pixels, which on a high-density display can differ from the window size that
// setFrameSize() sets.
int SdlRenderer::frameWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::frameHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderer::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) SDL_SetWindowSize(window, width, height);
}

void SdlRenderer::beginFrame(Color4B clear) {
    // Triangles still pending from before this call are dropped, not drawn.
    pendingVertices_.clear();
    pendingIndices_.clear();
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    if (texture != 0 && textures_.count(texture) == 0) return;
    // The checks come before the batch is touched, so a rejected call leaves it as it was. One bad
    // index rejects the whole call.
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    if (texture != pendingTexture_) flush();
    pendingTexture_ = texture;
    int base = static_cast<int>(pendingVertices_.size());
    pendingVertices_.insert(pendingVertices_.end(), vertices, vertices + vertexCount);
    int whole = indexCount - indexCount % 3;
    // Indices are shifted to where this call's vertices landed: with 4 vertices already pending,
    // 0, 1, 2 become 4, 5, 6. Leftovers that make no full triangle are skipped.
    for (int i = 0; i < whole; ++i) pendingIndices_.push_back(base + indices[i]);
}

void SdlRenderer::flush() {
    if (!pendingIndices_.empty()) {
        SDL_Texture* texture = pendingTexture_ ? textures_.at(pendingTexture_) : nullptr;
        const Vertex* v = pendingVertices_.data();
        const int stride = static_cast<int>(sizeof(Vertex));
        // SDL picks position, colour and texture coordinates out of the same array by stepping
        // sizeof(Vertex) bytes. It copies what it needs into its queue, so the batch can be
        // cleared right after.
        SDL_RenderGeometryRaw(renderer_, texture, &v->x, stride, reinterpret_cast<const SDL_Color*>(&v->r),
                              stride, &v->u, stride, static_cast<int>(pendingVertices_.size()),
                              pendingIndices_.data(), static_cast<int>(pendingIndices_.size()), sizeof(int));
        ++geometryCalls_;
    }
    pendingVertices_.clear();
    pendingIndices_.clear();
}

void SdlRenderer::endFrame() {
    flush();
    // Read before presenting: afterwards the frame's pixels are the driver's to throw away.
    if (keepNext_) {
        // One request covers one frame, and it is used up even if reading the pixels fails.
        keepNext_ = false;
        int width = frameWidth(), height = frameHeight();
        kept_.resize(size_t(width) * size_t(height) * 4);
        if (kept_.empty() ||
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, kept_.data(), width * 4) != 0) {
            // An empty kept_ is how readPixels() knows there is no frame to give.
            kept_.clear();
        } else {
            keptWidth_ = width;
            keptHeight_ = height;
        }
    }
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (kept_.empty()) return false;
    // Swapping avoids copying the frame. The caller's old contents land in kept_ and are cleared,
    // so a second call returns false until another frame is kept.
    rgba.swap(kept_);
    kept_.clear();
    width = keptWidth_;
    height = keptHeight_;
    return true;
}

}  // namespace engine
