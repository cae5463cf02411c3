/*
 * Turns a canvas into PNG bytes in memory and back, with 32-bit SDL surfaces as the step between.
 * SDL_image writes through a custom stream whose callbacks share one sink on the encoder's stack,
 * so the bytes land straight in the vector to be returned. Decoding loads a surface and hands it
 * to the same conversion that serves surfaces of other formats. Failures come back as an empty
 * vector or canvas.
 */
#include "tools/assetgen/Png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace assetgen {
namespace {

// An SDL_RWops that appends everything written to it to a byte vector.
struct VectorSink {
  std::vector<uint8_t>* out;
  size_t pos = 0;
};

Sint64 sinkSize(SDL_RWops* rw) { return Sint64(static_cast<VectorSink*>(rw->hidden.unknown.data1)->out->size()); }
Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* s = static_cast<VectorSink*>(rw->hidden.unknown.data1);
  // The position may go past the end; the next write then grows the vector and fills the gap with
  // zeros. A target before the start returns -1 and leaves the position alone.
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->pos) : Sint64(s->out->size());
  if (base + offset < 0) return -1;
  s->pos = size_t(base + offset);
  return Sint64(s->pos);
}
size_t sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t sinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* s = static_cast<VectorSink*>(rw->hidden.unknown.data1);
  size_t n = size * count;
  if (s->pos + n > s->out->size()) s->out->resize(s->pos + n);
  std::memcpy(s->out->data() + s->pos, data, n);
  s->pos += n;
  return count;
}
int sinkClose(SDL_RWops* rw) {
  // Frees the stream alone; the sink and its vector belong to encodePng.
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

std::vector<uint8_t> encodePng(const Canvas& c) {
  std::vector<uint8_t> out;
  if (c.width() == 0 || c.height() == 0) return out;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.width(), c.height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return out;
  for (int y = 0; y < c.height(); ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < c.width(); ++x) {
      Rgba p = c.at(x, y);
      // Fully transparent pixels are stored as transparent black, whatever colour they held.
      if (!p.opaque()) p = kClear;
      row[4 * x] = p.r, row[4 * x + 1] = p.g, row[4 * x + 2] = p.b, row[4 * x + 3] = p.a;
    }
  }
  VectorSink sink{&out};
  SDL_RWops* rw = SDL_AllocRW();
  if (rw) {
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = sinkSize, rw->seek = sinkSeek, rw->read = sinkRead, rw->write = sinkWrite, rw->close = sinkClose;
    rw->hidden.unknown.data1 = &sink;
    // The 1 makes SDL_image close the stream, which frees it through sinkClose, so it must not be
    // freed again here.
    if (IMG_SavePNG_RW(s, rw, 1) != 0) out.clear();
  }
  SDL_FreeSurface(s);
  return out;
}

Canvas decodePng(const std::vector<uint8_t>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
  if (!s) return Canvas();
  Canvas out = canvasFromSurface(s);
  SDL_FreeSurface(s);
  return out;
}

Canvas canvasFromSurface(SDL_Surface* surface) {
  // The conversion makes a new surface, freed below; the caller still owns the one passed in.
  SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (!rgba) return Canvas();
  Canvas out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      out.set(x, y, Rgba{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
  }
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace assetgen
