// Rasterizer: the pixel work of the software renderer, plain C++ with no library under it.
//
// Draws textured, vertex-coloured triangles into an opaque frame of packed RGBA8 pixels.
//  - Coverage: a pixel is drawn when its centre is inside the triangle; a centre exactly on an
//    edge belongs to the triangle only when that edge is a top or a left edge (positions are
//    snapped to 1/256 pixel first). Triangles sharing an edge so neither leave a gap nor draw a
//    pixel twice, and quads tiled edge to edge cover every pixel exactly once.
//  - Sampling at pixel centres, nearest or bilinear, clamped to the texture's edge. A nearest
//    upright rectangle never shows texels from outside the texture part it maps.
//  - Colour: texel times vertex colour with straight alpha, laid over the frame (source over),
//    rounded to the nearest step.
//  - Speed: a pair of triangles making an upright rectangle with one colour (every unrotated
//    sprite, label and box) is drawn row by row from per-column texel tables, a nearest texel
//    row once per texel row; spans are blended four pixels at a time where SSE2 exists. A
//    rectangle whose texels are all opaque is written straight into the frame, a row repeating
//    the one above copied, and the frame's clear is left out where such a rectangle covers it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/Renderer.h"

namespace engine {
namespace raster {

// One pixel: red in the lowest byte, alpha in the highest (R | G << 8 | B << 16 | A << 24).
using Pixel = uint32_t;

constexpr Pixel pack(unsigned r, unsigned g, unsigned b, unsigned a) {
    return Pixel(r | g << 8 | b << 16 | a << 24);
}

struct Texture {
    int width = 0, height = 0;
    std::vector<Pixel> texels;   // straight alpha, top row first
    bool linear = true;          // bilinear; false: nearest
};

// Coordinates farther than this from the frame's origin (in pixels) are not drawn.
constexpr float kMaxCoordinate = 1 << 20;
// Texture coordinates beyond this many texture widths are not drawn either.
constexpr float kMaxTextureCoordinate = 1 << 16;

class Rasterizer {
public:
    // The frame to draw into: `width` x `height` opaque pixels, top row first.
    void setTarget(Pixel* frame, int width, int height);

    // The frame is to be cleared to `colour`. Each row is cleared when first drawn on, unless
    // that draw covers it whole with opaque pixels; finishClear clears the rows left.
    void clearLater(Pixel colour);
    void finishClear();

    // Draws the triangles named by the `count` entries of `indices` (each a valid index of the
    // `vertexCount` vertices; a multiple of 3) in order. Triangles with a position or texture
    // point out of range are left out.
    void drawTriangles(const Texture& texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int count);

private:
    // A vertex with its position in 1/256 pixel.
    struct Snapped {
        int64_t x, y;
        const Vertex* vertex;
        bool ok;
    };
    // An upright rectangle [x0,x1) x [y0,y1) in 1/256 pixel with its corners' vertices (top
    // left, top right, bottom right, bottom left), all of one colour; `turned` when the frame's
    // x runs along the texture's v.
    struct Rectangle {
        int64_t x0, y0, x1, y1;
        const Vertex* corner[4];
        bool turned;
    };

    bool asRectangle(const Texture& texture, const int* first, const int* second, Rectangle& rect) const;
    void fillRectangle(const Texture& texture, const Rectangle& rect);
    void fillTriangle(const Texture& texture, const Snapped& a, const Snapped& b, const Snapped& c);
    void settleRows(int y0, int y1, bool coveredWhole);

    Pixel* frame_ = nullptr;
    int width_ = 0, height_ = 0;
    Pixel clear_ = 0;
    std::vector<uint8_t> owesClear_;   // per row
    int rowsOwingClear_ = 0;

    // Scratch space, kept between draws.
    std::vector<Snapped> snapped_;
    std::vector<int> column0_;             // the texel of each column of a rectangle
    std::vector<uint16_t> columnWeight_;   // bilinear: each column's weight of the next texel, 0..256, 4 times
    std::vector<Pixel> line_;              // a rectangle's texel row, blended between two rows
    std::vector<uint16_t> ramp_;           // line_ made ready for mixing its neighbours
    std::vector<Pixel> span_;              // one row of shaded pixels, ready to lay over
};

}  // namespace raster
}  // namespace engine
