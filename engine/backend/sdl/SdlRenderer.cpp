#include "engine/backend/sdl/SdlRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "engine/scene/Texture2D.h"

namespace engine {

namespace {
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;
}

// Our vertices go to SDL as they are: SDL_Color must line up with Vertex::r..a.
static_assert(sizeof(SDL_Color) == 4 && offsetof(Vertex, g) == offsetof(Vertex, r) + 1 &&
                  offsetof(Vertex, a) == offsetof(Vertex, r) + 3,
              "Vertex colour must be laid out as SDL_Color");

void SdlRenderer::enableBatching() { SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1"); }

std::unique_ptr<SdlRenderer> SdlRenderer::create(SDL_Renderer* renderer, Frame frame, int width,
                                                 int height, SDL_Surface* surface) {
    if (!renderer) {
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> result(new SdlRenderer(renderer, frame, surface));
    if (frame == Frame::Offscreen && !result->makeOffscreenFrame(width, height)) return nullptr;
    return result;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    enableBatching();
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    return create(renderer, Frame::Window, 0, 0);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Frame frame, SDL_Surface* surface)
    : renderer_(renderer), frame_(frame), surface_(surface) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    Texture2D::forgetRenderer(this);
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second);
    if (target_) SDL_DestroyTexture(target_);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool SdlRenderer::makeOffscreenFrame(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) return false;
    flush();
    SDL_SetRenderTarget(renderer_, target);
    if (target_) SDL_DestroyTexture(target_);
    target_ = target;
    width_ = width;
    height_ = height;
    return true;
}

TextureId SdlRenderer::createTexture(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return 0;
    // ARGB8888 is the layout SDL's software blitters handle fastest; convert once here.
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
    if (width == 1 && height == 1) singleTexels_[id] = Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    return id;
}

void SdlRenderer::destroyTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    if (pendingTexture_ == texture) flush();
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
    singleTexels_.erase(texture);
}

void SdlRenderer::setTextureLinear(TextureId texture, bool linear) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // SDL reads the mode when it runs its queue: draws already made keep the old one.
    flush();
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(it->second, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

int SdlRenderer::frameWidth() const {
    if (frame_ == Frame::Offscreen) return width_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::frameHeight() const {
    if (frame_ == Frame::Offscreen) return height_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderer::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (frame_ == Frame::Offscreen) {
        if (width != width_ || height != height_) makeOffscreenFrame(width, height);
    } else if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
        SDL_SetWindowSize(window, width, height);
    }
}

void SdlRenderer::beginFrame(Color4B clear) {
    pendingVertices_.clear();
    pendingIndices_.clear();
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    if (texture != 0 && textures_.count(texture) == 0) return;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    if (texture != pendingTexture_) flush();
    pendingTexture_ = texture;
    int base = static_cast<int>(pendingVertices_.size());
    pendingVertices_.insert(pendingVertices_.end(), vertices, vertices + vertexCount);
    int whole = indexCount - indexCount % 3;
    for (int i = 0; i < whole; ++i) pendingIndices_.push_back(base + indices[i]);
}

void SdlRenderer::flush() {
    if (!pendingIndices_.empty()) {
        SDL_Texture* texture = pendingTexture_ ? textures_.at(pendingTexture_) : nullptr;
        if (software_) {
            // One texel stretched is a plain fill, which the software renderer does far faster.
            auto texel = singleTexels_.find(pendingTexture_);
            if (texel != singleTexels_.end()) {
                for (Vertex& v : pendingVertices_) {
                    v.r = uint8_t(v.r * texel->second.r / 255);
                    v.g = uint8_t(v.g * texel->second.g / 255);
                    v.b = uint8_t(v.b * texel->second.b / 255);
                    v.a = uint8_t(v.a * texel->second.a / 255);
                }
                texture = nullptr;
            }
            submitForSoftware(texture);
        } else {
            submit(texture, pendingVertices_, pendingIndices_);
        }
    }
    pendingVertices_.clear();
    pendingIndices_.clear();
}

void SdlRenderer::submit(SDL_Texture* texture, const std::vector<Vertex>& vertices,
                         const std::vector<int>& indices) {
    if (indices.empty()) return;
    const Vertex* v = vertices.data();
    const int stride = static_cast<int>(sizeof(Vertex));
    SDL_RenderGeometryRaw(renderer_, texture, &v->x, stride, reinterpret_cast<const SDL_Color*>(&v->r),
                          stride, &v->u, stride, static_cast<int>(vertices.size()), indices.data(),
                          static_cast<int>(indices.size()), sizeof(int));
    ++geometryCalls_;
}

namespace {

constexpr float kSlack = 1e-3f;   // frame pixels / texture units taken as equal

bool same(float a, float b) { return std::fabs(a - b) <= kSlack; }

bool sameColour(const Vertex& a, const Vertex& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Whether triangles `first` and `second` share a diagonal and make an upright rectangle; its
// corners (frame y down) go to `corners` as top left, top right, bottom right, bottom left.
bool uprightRectangle(const Vertex* v, const int* first, const int* second, Vertex corners[4]) {
    int ids[4], count = 0, shared = 0;
    for (int i = 0; i < 3; ++i) ids[count++] = first[i];
    for (int j = 0; j < 3; ++j) {
        bool inFirst = second[j] == first[0] || second[j] == first[1] || second[j] == first[2];
        if (inFirst) {
            ++shared;
        } else if (count < 4) {
            ids[count++] = second[j];
        } else {
            return false;
        }
    }
    if (shared != 2 || count != 4) return false;
    float minX = v[ids[0]].x, maxX = minX, minY = v[ids[0]].y, maxY = minY;
    for (int id : ids) {
        minX = std::fmin(minX, v[id].x); maxX = std::fmax(maxX, v[id].x);
        minY = std::fmin(minY, v[id].y); maxY = std::fmax(maxY, v[id].y);
    }
    if (maxX - minX <= kSlack || maxY - minY <= kSlack) return false;
    static const int cornerAt[2][2] = {{0, 1}, {3, 2}};   // [bottom][right]
    bool taken[4] = {false, false, false, false};
    int cornerOf[4];
    for (int i = 0; i < 4; ++i) {
        const Vertex& p = v[ids[i]];
        int right = same(p.x, minX) ? 0 : same(p.x, maxX) ? 1 : -1;
        int bottom = same(p.y, minY) ? 0 : same(p.y, maxY) ? 1 : -1;
        if (right < 0 || bottom < 0) return false;
        int k = cornerAt[bottom][right];
        if (taken[k]) return false;
        taken[k] = true;
        cornerOf[i] = k;
        corners[k] = p;
        corners[k].x = right ? maxX : minX;
        corners[k].y = bottom ? maxY : minY;
    }
    // The vertex only the first triangle has and the one only the second has: opposite corners.
    for (int i = 0; i < 3; ++i) {
        bool inSecond = first[i] == second[0] || first[i] == second[1] || first[i] == second[2];
        if (!inSecond) return std::abs(cornerOf[i] - cornerOf[3]) == 2;
    }
    return false;
}

}  // namespace

void SdlRenderer::submitForSoftware(SDL_Texture* texture) {
    softVertices_.clear();
    softIndices_.clear();
    const Vertex* v = pendingVertices_.data();
    const int* indices = pendingIndices_.data();
    auto addTriangle = [&](const int* t) {   // vertices of its own: never read as half a rectangle
        int base = static_cast<int>(softVertices_.size());
        for (int i = 0; i < 3; ++i) {
            softVertices_.push_back(v[t[i]]);
            softIndices_.push_back(base + i);
        }
    };
    const int triangles = static_cast<int>(pendingIndices_.size() / 3);
    for (int t = 0; t < triangles;) {
        const int* first = indices + 3 * t;
        Vertex c[4];
        if (t + 1 < triangles && uprightRectangle(v, first, first + 3, c)) {
            bool straight = same(c[0].v, c[1].v) && same(c[3].v, c[2].v) && same(c[0].u, c[3].u) &&
                            same(c[1].u, c[2].u);
            bool turned = same(c[0].u, c[1].u) && same(c[3].u, c[2].u) && same(c[0].v, c[3].v) &&
                          same(c[1].v, c[2].v);
            bool uniform = sameColour(c[0], c[1]) && sameColour(c[0], c[2]) && sameColour(c[0], c[3]);
            if (straight || !texture) {
                int base = static_cast<int>(softVertices_.size());
                softVertices_.insert(softVertices_.end(), c, c + 4);
                for (int i : {0, 1, 2, 0, 2, 3}) softIndices_.push_back(base + i);
            } else if (turned && uniform) {
                submit(texture, softVertices_, softIndices_);
                softVertices_.clear();
                softIndices_.clear();
                copyTurned(texture, c);
            } else {
                addTriangle(first);
                addTriangle(first + 3);
            }
            t += 2;
        } else {
            addTriangle(first);
            t += 1;
        }
    }
    submit(texture, softVertices_, softIndices_);
}

// An upright rectangle showing its texture part turned a quarter, with or without mirroring.
void SdlRenderer::copyTurned(SDL_Texture* texture, const Vertex c[4]) {
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    float u0 = std::fmin(c[0].u, c[2].u), u1 = std::fmax(c[0].u, c[2].u);
    float v0 = std::fmin(c[0].v, c[2].v), v1 = std::fmax(c[0].v, c[2].v);
    SDL_Rect src{int(std::lround(u0 * tw)), int(std::lround(v0 * th)), int(std::lround((u1 - u0) * tw)),
                 int(std::lround((v1 - v0) * th))};
    // Turned clockwise, the top left corner shows the part's bottom left; mirroring first moves
    // another corner there.
    bool left = same(c[0].u, u0), top = same(c[0].v, v0);
    int flip = left ? (top ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE)
                    : (top ? SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL : SDL_FLIP_HORIZONTAL);
    // Turning an h-wide, w-high copy about its top left corner lays it over [x - w, x] x [y, y + h]:
    // a whole-pixel pivot keeps SDL's rounding from shifting the result.
    float w = c[1].x - c[0].x, h = c[3].y - c[0].y;
    SDL_FRect dst{c[1].x, c[0].y, h, w};
    SDL_FPoint pivot{0, 0};
    SDL_SetTextureColorMod(texture, c[0].r, c[0].g, c[0].b);
    SDL_SetTextureAlphaMod(texture, c[0].a);
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, 90.0, &pivot, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++geometryCalls_;
}

void SdlRenderer::endFrame() {
    flush();
    if (frame_ == Frame::Window) {
        SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderFlush(renderer_);
    }
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (frame_ != Frame::Offscreen) return false;
    flush();
    rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) != 0) {
        rgba.clear();
        return false;
    }
    width = width_;
    height = height_;
    return true;
}

}  // namespace engine
