#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace engine {

namespace {
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

bool isEmpty(const SDL_Rect& rect) { return rect.w <= 0 || rect.h <= 0; }

// The pixels triangles over these vertices may touch: their bounds rounded out, and a pixel
// more, so no rounding of the rasteriser's can reach past them.
SDL_Rect boundsOf(const Vertex* vertices, int count, int width, int height) {
    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].x);
        maxX = std::max(maxX, vertices[i].x);
        minY = std::min(minY, vertices[i].y);
        maxY = std::max(maxY, vertices[i].y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return {0, 0, width, height};
    auto column = [width](float x) { return static_cast<int>(std::clamp(x, -1.0f, width + 1.0f)); };
    auto row = [height](float y) { return static_cast<int>(std::clamp(y, -1.0f, height + 1.0f)); };
    const int left = column(std::floor(minX) - 1), right = column(std::ceil(maxX) + 1);
    const int top = row(std::floor(minY) - 1), bottom = row(std::ceil(maxY) + 1);
    return {left, top, right - left, bottom - top};
}

// A part of the window's back buffer shown in the window, where OpenGL runs under X through GLX
// on Mesa's software rasterisers and the driver copies parts of it (GLX_MESA_copy_sub_buffer);
// empty elsewhere.
std::function<void(const SDL_Rect&)> partShower(SDL_Window* window, SDL_Renderer* renderer) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_RendererInfo info;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0 ||
        !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11 ||
        SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE))
        return {};
    using CurrentContext = void* (*)();
    using Extensions = const char* (*)(Display*, int);
    using CopySubBuffer = void (*)(Display*, ::Window, int, int, int, int);
    using QueryDrawable = void (*)(Display*, ::Window, int, unsigned*);
    auto current = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
    auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    auto query = reinterpret_cast<QueryDrawable>(SDL_GL_GetProcAddress("glXQueryDrawable"));
    Display* display = wm.info.x11.display;
    if (!current || !extensions || !copy || !query || !current()) return {};   // not GLX's context
    const char* list = extensions(display, DefaultScreen(display));
    const std::string wanted = "GLX_MESA_copy_sub_buffer";
    bool offered = false;
    for (const char* at = list; at && (at = std::strstr(at, wanted.c_str())); at += wanted.size())
        offered = offered || ((at == list || at[-1] == ' ') && (at[wanted.size()] == ' ' || at[wanted.size()] == '\0'));
    if (!offered) return {};
    // Only where OpenGL draws on the processor: there showing a whole picture costs as much as
    // drawing it, and no display refresh is kept in step with. A graphics card shows a whole
    // picture for next to nothing and in step with the display, so it keeps its swaps.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kRendererName = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kRendererName)) : nullptr;
    if (!name || !(std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast")))
        return {};
    const ::Window drawable = wm.info.x11.window;
    return [display, drawable, copy, query](const SDL_Rect& part) {
        // Within the window as the server has it now: a part beyond it is an error that ends
        // the program.
        constexpr int kWidth = 0x801D, kHeight = 0x801E;
        unsigned width = 0, height = 0;
        query(display, drawable, kWidth, &width);
        query(display, drawable, kHeight, &height);
        const SDL_Rect window{0, 0, int(width), int(height)};
        SDL_Rect shown;
        if (!SDL_IntersectRect(&part, &window, &shown)) return;
        copy(display, drawable, shown.x, int(height) - shown.y - shown.h, shown.w, shown.h);   // GL's y is up
    };
#else
    (void)window;
    (void)renderer;
    return {};
#endif
}

void unite(SDL_Rect& area, const SDL_Rect& more) {
    if (isEmpty(more)) return;
    if (isEmpty(area))
        area = more;
    else
        SDL_UnionRect(&area, &more, &area);
}
}  // namespace

// Our vertices go to SDL as they are: SDL_Color must line up with Vertex::r..a, and a vertex
// has no padding, so draws compare by their bytes.
static_assert(sizeof(SDL_Color) == 4 && offsetof(Vertex, g) == offsetof(Vertex, r) + 1 &&
                  offsetof(Vertex, a) == offsetof(Vertex, r) + 3,
              "Vertex colour must be laid out as SDL_Color");
static_assert(sizeof(Vertex) == 4 * sizeof(float) + 4, "Vertex must have no padding");

void SdlRenderer::enableBatching() { SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1"); }

// Takes ownership: the destructor destroys the renderer passed in, so the caller must not.
std::unique_ptr<SdlRenderer> SdlRenderer::create(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    enableBatching();
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return nullptr;
    std::unique_ptr<SdlRenderer> made = create(renderer);
    made->showPart_ = partShower(window, renderer);
    return made;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    // Geometry without a texture takes its blend mode from the renderer; textured geometry uses
    // the mode set on the texture in createTexture().
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    for (auto& entry : textures_) SDL_DestroyTexture(entry.second.sdl);
    for (SDL_Texture* texture : retired_) SDL_DestroyTexture(texture);
    if (target_) SDL_DestroyTexture(target_);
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
    textures_[id] = {texture, true};
    return id;
}

void SdlRenderer::destroyTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // Draws of this frame wait for endFrame: the texture goes once they are made.
    if (inFrame_)
        retired_.push_back(it->second.sdl);
    else
        SDL_DestroyTexture(it->second.sdl);
    textures_.erase(it);
}

void SdlRenderer::setTextureLinear(TextureId texture, bool linear) {
    auto it = textures_.find(texture);
    if (it != textures_.end()) it->second.linear = linear;   // applied as its draws go to SDL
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

void SdlRenderer::setDrawOnlyDamage(bool only) {
    drawOnlyDamage_ = only;
    pictureKept_ = false;
}

void SdlRenderer::setWindowKeepsPicture(bool keeps) {
    windowKeepsPicture_ = keeps;
    pictureKept_ = false;
}

void SdlRenderer::Frame::clearDraws() {
    vertices.clear();
    indices.clear();
    draws.clear();
}

bool SdlRenderer::Frame::sameDraw(const Draw& mine, const Frame& other, const Draw& theirs) const {
    return mine.texture == theirs.texture && mine.linear == theirs.linear && mine.vertexCount == theirs.vertexCount &&
           mine.indexCount == theirs.indexCount &&
           std::memcmp(&vertices[mine.firstVertex], &other.vertices[theirs.firstVertex],
                       sizeof(Vertex) * size_t(mine.vertexCount)) == 0 &&
           std::memcmp(&indices[mine.firstIndex], &other.indices[theirs.firstIndex],
                       sizeof(int) * size_t(mine.indexCount)) == 0;
}

void SdlRenderer::beginFrame(Color4B clear) {
    inFrame_ = true;
    drawing_.clearDraws();
    drawing_.clear = clear;
    SDL_GetRendererOutputSize(renderer_, &drawing_.width, &drawing_.height);
}

void SdlRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    Draw draw;
    if (texture != 0) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return;
        draw.sdl = it->second.sdl;
        draw.linear = it->second.linear;
    }
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    draw.texture = texture;
    draw.firstVertex = static_cast<int>(drawing_.vertices.size());
    draw.vertexCount = vertexCount;
    draw.firstIndex = static_cast<int>(drawing_.indices.size());
    draw.indexCount = indexCount - indexCount % 3;
    draw.bounds = boundsOf(vertices, vertexCount, drawing_.width, drawing_.height);
    drawing_.vertices.insert(drawing_.vertices.end(), vertices, vertices + vertexCount);
    drawing_.indices.insert(drawing_.indices.end(), indices, indices + draw.indexCount);
    drawing_.draws.push_back(draw);
}

// Where this frame differs from the last: the draws both frames begin and end with alike are
// the same picture; between them, draws that stand at the same place in both and
// are alike are too, and every other draw's pixels, old and new, are damage.
SDL_Rect SdlRenderer::changes() const {
    const SDL_Rect whole{0, 0, drawing_.width, drawing_.height};
    if (shown_.width != drawing_.width || shown_.height != drawing_.height || !(shown_.clear == drawing_.clear))
        return whole;
    const std::vector<Draw>& before = shown_.draws;
    const std::vector<Draw>& now = drawing_.draws;
    auto same = [&](size_t b, size_t n) { return drawing_.sameDraw(now[n], shown_, before[b]); };
    size_t first = 0;
    while (first < before.size() && first < now.size() && same(first, first)) ++first;
    size_t endBefore = before.size(), endNow = now.size();
    while (endBefore > first && endNow > first && same(endBefore - 1, endNow - 1)) --endBefore, --endNow;
    SDL_Rect area{0, 0, 0, 0};
    if (endBefore - first == endNow - first) {
        for (size_t b = first, n = first; n < endNow; ++b, ++n) {
            if (same(b, n)) continue;
            unite(area, before[b].bounds);
            unite(area, now[n].bounds);
        }
    } else {
        for (size_t b = first; b < endBefore; ++b) unite(area, before[b].bounds);
        for (size_t n = first; n < endNow; ++n) unite(area, now[n].bounds);
    }
    SDL_Rect clipped{0, 0, 0, 0};
    if (isEmpty(area) || !SDL_IntersectRect(&area, &whole, &clipped)) return {0, 0, 0, 0};
    return clipped;
}

bool SdlRenderer::makeTarget(int width, int height) {
    int w = 0, h = 0;
    if (target_ && SDL_QueryTexture(target_, nullptr, nullptr, &w, &h) == 0 && w == width && h == height) return true;
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    pictureKept_ = false;
    SDL_RendererInfo info;
    if (width <= 0 || height <= 0 || SDL_GetRendererInfo(renderer_, &info) != 0 ||
        !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return false;
    target_ = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target_) return false;
    // Copied to the window pixel for pixel.
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    return true;
}

// Draws `area` of this frame into whatever is the render target: the clear colour, then the
// draws that reach into it, clipped to it.
void SdlRenderer::submit(const SDL_Rect& area) {
    if (isEmpty(area)) return;
    const bool whole = area.x == 0 && area.y == 0 && area.w == drawing_.width && area.h == drawing_.height;
    const Color4B& clear = drawing_.clear;
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    if (whole) {
        SDL_RenderClear(renderer_);
    } else {
        // A clear ignores the clip: fill the area instead, writing the colour as it is.
        SDL_RenderSetClipRect(renderer_, &area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    for (const Draw& draw : drawing_.draws)
        if (whole || SDL_HasIntersection(&draw.bounds, &area)) queue(draw);
    flush();
    if (!whole) SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::queue(const Draw& draw) {
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    const SDL_ScaleMode wanted = draw.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    const bool modeChanges = draw.sdl && SDL_GetTextureScaleMode(draw.sdl, &mode) == 0 && mode != wanted;
    if (draw.sdl != pendingTexture_ || modeChanges) flush();
    if (modeChanges) {
        // SDL reads the mode when it runs its queue: draws already made keep the old one.
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(draw.sdl, wanted);
    }
    pendingTexture_ = draw.sdl;
    const int base = static_cast<int>(pendingVertices_.size());
    const Vertex* vertices = &drawing_.vertices[draw.firstVertex];
    pendingVertices_.insert(pendingVertices_.end(), vertices, vertices + draw.vertexCount);
    const int* indices = &drawing_.indices[draw.firstIndex];
    for (int i = 0; i < draw.indexCount; ++i) pendingIndices_.push_back(base + indices[i]);
}

void SdlRenderer::flush() {
    if (!pendingIndices_.empty()) {
        const Vertex* v = pendingVertices_.data();
        const int stride = static_cast<int>(sizeof(Vertex));
        SDL_RenderGeometryRaw(renderer_, pendingTexture_, &v->x, stride, reinterpret_cast<const SDL_Color*>(&v->r),
                              stride, &v->u, stride, static_cast<int>(pendingVertices_.size()),
                              pendingIndices_.data(), static_cast<int>(pendingIndices_.size()), sizeof(int));
        ++geometryCalls_;
    }
    pendingVertices_.clear();
    pendingIndices_.clear();
}

void SdlRenderer::endFrame() {
    const SDL_Rect whole{0, 0, drawing_.width, drawing_.height};
    const bool sameSize = shown_.width == drawing_.width && shown_.height == drawing_.height;
    if (showsParts() && sameSize && windowShowsLast_) {
        // Drawn over the picture the back buffer keeps, and only the change shown. After a
        // present, drawn and shown whole: the present may have shown a buffer of the old size,
        // which the driver sizes anew only after it.
        lastDamage_ = pictureKept_ ? changes() : whole;
        submit(lastDamage_);
        keepFrame();
        SDL_RenderFlush(renderer_);
        if (!isEmpty(lastDamage_)) showPart_(lastDamage_);
        pictureKept_ = true;
        finishFrame();
        return;
    }
    if (showsParts()) {
        // A new size, or a window that lost its picture: drawn whole and presented, which also
        // has the driver size its buffers anew. A present leaves the back buffer undefined.
        lastDamage_ = whole;
        submit(whole);
        keepFrame();
        SDL_RenderPresent(renderer_);
        pictureKept_ = false;
        windowShowsLast_ = true;
        finishFrame();
        return;
    }
    if (drawOnlyDamage_ && windowKeepsPicture_) {
        lastDamage_ = pictureKept_ && sameSize ? changes() : whole;
        submit(lastDamage_);
        pictureKept_ = true;
    } else if (drawOnlyDamage_ && makeTarget(drawing_.width, drawing_.height)) {
        lastDamage_ = pictureKept_ ? changes() : whole;
        SDL_SetRenderTarget(renderer_, target_);
        submit(lastDamage_);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
        pictureKept_ = true;
    } else {
        lastDamage_ = whole;
        submit(whole);
        pictureKept_ = false;
    }
    keepFrame();
    SDL_RenderPresent(renderer_);
    finishFrame();
}

void SdlRenderer::finishFrame() {
    for (SDL_Texture* texture : retired_) SDL_DestroyTexture(texture);
    retired_.clear();
    std::swap(shown_, drawing_);
    inFrame_ = false;
}

// Read before presenting: afterwards the frame's pixels are the driver's to throw away.
void SdlRenderer::keepFrame() {
    if (!keepNext_) return;
    keepNext_ = false;
    const int width = frameWidth(), height = frameHeight();
    kept_.resize(size_t(width) * size_t(height) * 4);
    if (kept_.empty() ||
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, kept_.data(), width * 4) != 0) {
        kept_.clear();
    } else {
        keptWidth_ = width;
        keptHeight_ = height;
    }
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
