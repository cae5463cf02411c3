#include "engine/backend/headless/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "engine/services/AtomicFile.h"

namespace engine {
namespace {

// An SDL stream that appends to a byte vector: the PNG is made in memory, and the file is then
// written with every error seen (a stdio stream closed by SDL_image hides a full disk).
Sint64 SDLCALL memoryStreamSize(SDL_RWops* stream) {
    return Sint64(static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1)->size());
}
Sint64 SDLCALL memoryStreamSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    // Writes only append, so the position equals the size. Asking for the current position (offset
    // 0 from RW_SEEK_CUR) works; real moves are refused with -1.
    return whence == RW_SEEK_CUR && offset == 0 ? memoryStreamSize(stream) : -1;
}
size_t SDLCALL memoryStreamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t SDLCALL memoryStreamWrite(SDL_RWops* stream, const void* bytes, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* from = static_cast<const uint8_t*>(bytes);
    out->insert(out->end(), from, from + size * count);
    // SDL counts objects here, not bytes: size 4 and count 10 append 40 bytes and return 10.
    return count;
}
int SDLCALL memoryStreamClose(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

bool encodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out) {
    // The surface borrows the caller's pixels without copying them, and SDL's signature is what
    // calls for the const_cast. Rows are tightly packed, so a width of 800 gives a pitch of 3200
    // bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_RWops* stream = SDL_AllocRW();
    bool ok = stream != nullptr;
    if (ok) {
        stream->size = memoryStreamSize;
        stream->seek = memoryStreamSeek;
        stream->read = memoryStreamRead;
        stream->write = memoryStreamWrite;
        stream->close = memoryStreamClose;
        stream->hidden.unknown.data1 = &out;
        // The 1 makes SDL_image close the stream, which frees it through memoryStreamClose, so it
        // must not be touched after this call.
        ok = IMG_SavePNG_RW(surface, stream, 1) == 0;
    }
    SDL_FreeSurface(surface);
    return ok && !out.empty();
}

}  // namespace

bool writePng(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || path.empty()) return false;
    std::vector<uint8_t> png;
    // Written aside and renamed into place: a failed write (a full disk, a size limit) leaves no
    // partial picture, and an older file of the name stays as it was.
    return encodePng(rgba, width, height, png) &&
           replaceFileAtomically(path, std::string(png.begin(), png.end()));
}

bool saveScreenshot(Renderer& renderer, const std::string& path) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!renderer.readPixels(pixels, width, height)) return false;
    return writePng(path, pixels.data(), width, height);
}

bool saveScreenshot(const SoftwareRenderer& renderer, const std::string& path) {
    // This pointer looks straight into the renderer's frame, so the PNG must be encoded before the
    // next beginFrame or resize.
    const uint8_t* pixels = renderer.finishedFrame();
    return pixels && writePng(path, pixels, renderer.frameWidth(), renderer.frameHeight());
}

}  // namespace engine
