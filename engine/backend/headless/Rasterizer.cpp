#include "engine/backend/headless/Rasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace raster {

namespace {

constexpr int64_t kSubpixel = 256;          // positions are kept in 1/256 pixel
constexpr int64_t kHalf = kSubpixel / 2;    // a pixel's centre, from its top left corner

constexpr unsigned red(Pixel p) { return p & 0xFF; }
constexpr unsigned green(Pixel p) { return (p >> 8) & 0xFF; }
constexpr unsigned blue(Pixel p) { return (p >> 16) & 0xFF; }
constexpr unsigned alpha(Pixel p) { return p >> 24; }

// x / 255 rounded to the nearest integer; exact for 0 <= x <= 255 * 255.
constexpr unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline Pixel colourOf(const Vertex& v) { return pack(v.r, v.g, v.b, v.a); }

// A texel times the vertex colour, straight alpha.
inline Pixel modulate(Pixel texel, Pixel tint) {
    if (tint == 0xFFFFFFFFu) return texel;
    return pack(div255(red(texel) * red(tint)), div255(green(texel) * green(tint)),
                div255(blue(texel) * blue(tint)), div255(alpha(texel) * alpha(tint)));
}

// Straight alpha to premultiplied, the form `over` takes (opaque pixels come back as they are).
inline Pixel premultiply(Pixel p) {
    unsigned a = alpha(p);
    return pack(div255(red(p) * a), div255(green(p) * a), div255(blue(p) * a), a);
}

inline Pixel shade(Pixel texel, Pixel tint) { return premultiply(modulate(texel, tint)); }

// A premultiplied pixel laid over an opaque frame pixel: s + d (255 - a) / 255 per channel.
// Red and blue share one multiply, green and alpha another; the frame's alpha stays 255.
inline Pixel over(Pixel s, Pixel d) {
    unsigned inverse = 255 - alpha(s);
    uint32_t rb = (d & 0x00FF00FFu) * inverse + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((d >> 8) & 0x00FF00FFu) * inverse + 0x00800080u;
    ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return s + rb + ga;
}

// a and b mixed channel by channel: weight 0 gives a, 256 gives b.
inline Pixel mix(Pixel a, Pixel b, unsigned weight) {
    unsigned keep = 256 - weight;
    uint32_t rb = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
    uint32_t ga = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) & 0xFF00FF00u;
    return rb | ga;
}

#if defined(__SSE2__)
// SSE2 forms of the sums above, on pixels unpacked to a channel per 16-bit lane (two pixels to a
// register). x / 255 rounded is (x + 128) * 257 >> 16 for the products that occur here.
inline __m128i div255x8(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i unpackLow(__m128i four) { return _mm_unpacklo_epi8(four, _mm_setzero_si128()); }
inline __m128i unpackHigh(__m128i four) { return _mm_unpackhi_epi8(four, _mm_setzero_si128()); }

// Two unpacked pixels' colour times their alpha; the alpha stays.
inline __m128i premultiply2(__m128i two) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(two, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
    return div255x8(_mm_mullo_epi16(two, a));
}

// Two unpacked pixels of a and b mixed by `weight` (0..256, the same in each pixel's lanes).
inline __m128i mix2(__m128i a, __m128i b, __m128i weight) {
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), weight);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, weight));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// Four premultiplied pixels over four frame pixels.
inline __m128i over4(__m128i s, __m128i d) {
    __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));   // in both halves of a pixel
    __m128i lo = div255x8(_mm_mullo_epi16(unpackLow(d), _mm_unpacklo_epi32(inverse, inverse)));
    __m128i hi = div255x8(_mm_mullo_epi16(unpackHigh(d), _mm_unpackhi_epi32(inverse, inverse)));
    return _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
}
#endif

// `n` texels, every `stride`-th from `texels` on, times `tint` and premultiplied, into `out`.
void shadeTexels(const Pixel* texels, int stride, int n, Pixel tint, Pixel* out) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i tint2 = unpackLow(_mm_set1_epi32(int(tint)));
    auto shade2 = [&](__m128i two) { return premultiply2(div255x8(_mm_mullo_epi16(two, tint2))); };
    for (; k + 4 <= n; k += 4) {
        __m128i t = _mm_setr_epi32(int(texels[k * stride]), int(texels[(k + 1) * stride]),
                                   int(texels[(k + 2) * stride]), int(texels[(k + 3) * stride]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_packus_epi16(shade2(unpackLow(t)), shade2(unpackHigh(t))));
    }
#endif
    for (; k < n; ++k) out[k] = shade(texels[k * stride], tint);
}

// out[k] = upper[k stride] mixed with lower[k stride] by `weight` (0..256), times `tint`, for
// k < count.
void mixRows(const Pixel* upper, const Pixel* lower, int stride, int count, unsigned weight, Pixel tint,
             Pixel* out) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi16(short(weight)), tint2 = unpackLow(_mm_set1_epi32(int(tint)));
    const bool white = tint == 0xFFFFFFFFu;
    auto four = [&](const Pixel* row) {
        return stride == 1 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k))
                           : _mm_setr_epi32(int(row[k * stride]), int(row[(k + 1) * stride]),
                                            int(row[(k + 2) * stride]), int(row[(k + 3) * stride]));
    };
    auto tinted = [&](__m128i two) { return white ? two : div255x8(_mm_mullo_epi16(two, tint2)); };
    for (; k + 4 <= count; k += 4) {
        __m128i a = four(upper), b = four(lower);
        __m128i lo = tinted(mix2(unpackLow(a), unpackLow(b), w)), hi = tinted(mix2(unpackHigh(a), unpackHigh(b), w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < count; ++k) out[k] = modulate(mix(upper[k * stride], lower[k * stride], weight), tint);
}

// out[i] = line[texel[i]] mixed with line[texel[i] + 1] by weight[4 i] (0..256), premultiplied
// unless the line is opaque (which premultiplying would leave as it is). `line` holds `count`
// texels and two more past them; `ramp` has room for 8 (count + 1) values.
template <bool kPremultiply>
void mixColumns(const Pixel* line, int count, const int* texel, const uint16_t* weight, int n, Pixel* out,
                uint16_t* ramp) {
    int i = 0;
#if defined(__SSE2__)
    // Per texel k: its channels times 256 plus 128, then the step to texel k + 1, in 16-bit lanes.
    // A column is then (base + step * weight) >> 8 per channel: mix's own sum, taken mod 2^16.
    for (int k = 0; k < count; k += 2) {
        __m128i here = unpackLow(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + k)));
        __m128i next = unpackLow(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + k + 1)));
        __m128i base = _mm_add_epi16(_mm_slli_epi16(here, 8), _mm_set1_epi16(128));
        __m128i step = _mm_sub_epi16(next, here);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ramp + 8 * k), _mm_unpacklo_epi64(base, step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ramp + 8 * (k + 1)), _mm_unpackhi_epi64(base, step));
    }
    auto two = [&](int at) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ramp + 8 * texel[at]));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ramp + 8 * texel[at + 1]));
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + 4 * at));
        __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_mullo_epi16(_mm_unpackhi_epi64(a, b), w));
        __m128i mixed = _mm_srli_epi16(sum, 8);
        if constexpr (kPremultiply) mixed = premultiply2(mixed);
        return mixed;
    };
    for (; i + 4 <= n; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(two(i), two(i + 2)));
    }
#else
    (void)count;
    (void)ramp;
#endif
    for (; i < n; ++i) {
        Pixel p = mix(line[texel[i]], line[texel[i] + 1], weight[4 * i]);
        out[i] = kPremultiply ? premultiply(p) : p;
    }
}

// n premultiplied pixels of `source` over the frame from `frame` on.
void blendSpan(Pixel* frame, const Pixel* source, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i* out = reinterpret_cast<__m128i*>(frame + i);
        // Four opaque pixels (the common case) cover the frame: no need to read it; four clear
        // ones (around a sprite's picture) leave it as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(out, s);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) != 0xFFFF) {
            _mm_storeu_si128(out, over4(s, _mm_loadu_si128(out)));
        }
    }
#endif
    for (; i < n; ++i) frame[i] = over(source[i], frame[i]);
}

// n frame pixels set to p, eight a loop (the plain loop is built one pixel a store).
void fillPixels(Pixel* frame, int n, Pixel p) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i p4 = _mm_set1_epi32(int(p));
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), p4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i + 4), p4);
    }
#endif
    for (; i < n; ++i) frame[i] = p;
}

// One premultiplied pixel over n frame pixels.
void fillSpan(Pixel* frame, int n, Pixel s) {
    if (alpha(s) == 255) {
        fillPixels(frame, n, s);
        return;
    }
    if (alpha(s) == 0) return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i s4 = _mm_set1_epi32(int(s));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i), over4(s4, d));
    }
#endif
    for (; i < n; ++i) frame[i] = over(s, frame[i]);
}

int64_t floorDiv(int64_t a, int64_t b) {   // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// The first pixel whose centre lies at or after `position` (1/256 pixel) along an axis.
int64_t firstCentreFrom(int64_t position) { return ceilDiv(position - kHalf, kSubpixel); }

int clampTo(int64_t value, int lo, int hi) { return int(std::min<int64_t>(std::max<int64_t>(value, lo), hi)); }

// How the pixels along one side of a rectangle walk one axis of its texture.
struct AxisWalk {
    double first = 0, step = 0;   // texel coordinate at the first pixel's centre, and per pixel
    int size = 1;                 // texels along the texture axis
    int stride = 1;               // offset between neighbouring texels along it
    int lo = 0, hi = 0;           // the texels the rectangle maps
};

// From `from` at position p0 to `to` at p1 (1/256 pixel), starting at pixel `firstPixel`.
AxisWalk walkAxis(int64_t p0, int64_t p1, int firstPixel, float from, float to, int size, int stride) {
    AxisWalk w;
    double a = double(from) * size, b = double(to) * size;
    w.step = (b - a) * double(kSubpixel) / double(p1 - p0);
    w.first = a + double(int64_t(firstPixel) * kSubpixel + kHalf - p0) / double(kSubpixel) * w.step;
    w.size = size;
    w.stride = stride;
    w.lo = clampTo(int64_t(std::floor(std::min(a, b))), 0, size - 1);
    w.hi = clampTo(int64_t(std::ceil(std::max(a, b))) - 1, w.lo, size - 1);
    return w;
}

// The texel of pixel `i` of the walk, nearest sampling.
inline int nearestTexel(const AxisWalk& w, int i) {
    double t = std::min(std::max(w.first + w.step * i, double(w.lo)), double(w.hi));
    return int(t);
}

// The two texels of pixel `i` and the weight of the second (0..256), bilinear sampling.
struct LinearTexels {
    int first, second;
    unsigned weight;
    bool operator==(const LinearTexels& o) const {
        return first == o.first && second == o.second && weight == o.weight;
    }
};

inline LinearTexels linearTexelsAt(double coordinate, int size) {
    double s = std::min(std::max(coordinate - 0.5, -1.0), double(size));
    int first = int(s + 1) - 1;   // floor, as s + 1 >= 0
    unsigned weight = unsigned((s - first) * 256 + 0.5);   // 256 at most: mix takes it
    return {std::max(std::min(first, size - 1), 0), std::max(std::min(first + 1, size - 1), 0), weight};
}

inline LinearTexels linearTexels(const AxisWalk& w, int i) { return linearTexelsAt(w.first + w.step * i, w.size); }

inline Pixel texelAt(const Texture& t, int x, int y) { return t.texels[size_t(y) * t.width + x]; }

inline Pixel sampleNearest(const Texture& t, float s, float u) {
    int x = int(std::min(std::max(s, 0.0f), float(t.width - 1)));
    int y = int(std::min(std::max(u, 0.0f), float(t.height - 1)));
    return texelAt(t, x, y);
}

inline Pixel sampleLinear(const Texture& t, float s, float u) {
    LinearTexels x = linearTexelsAt(s, t.width), y = linearTexelsAt(u, t.height);
    return mix(mix(texelAt(t, x.first, y.first), texelAt(t, x.second, y.first), x.weight),
               mix(texelAt(t, x.first, y.second), texelAt(t, x.second, y.second), x.weight), y.weight);
}

// Whether every texel of columns x0..x1 and rows y0..y1 is opaque; false, unread, when there
// are more than `limit` of them (a texture drawn smaller than it is).
bool opaqueTexels(const Texture& t, int x0, int x1, int y0, int y1, int64_t limit) {
    if (int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > limit) return false;
    for (int y = y0; y <= y1; ++y) {
        const Pixel* row = t.texels.data() + size_t(y) * size_t(t.width);
        for (int x = x0; x <= x1; ++x) {
            if (alpha(row[x]) != 255) return false;
        }
    }
    return true;
}

bool allOpaque(const Pixel* pixels, int n) {
    Pixel all = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) all &= pixels[i];
    return alpha(all) == 255;
}

bool sameLook(const Vertex& a, const Vertex& b) {
    return a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

uint8_t toByte(float value) { return uint8_t(std::min(std::max(value, 0.0f), 255.0f) + 0.5f); }

// A value given at a triangle's corners, as a plane over the frame: value at pixel point (x, y)
// is at + dx (x - x0) + dy (y - y0).
struct Plane {
    double at, dx, dy;
    double valueAt(double x, double y, double x0, double y0) const { return at + dx * (x - x0) + dy * (y - y0); }
};

}  // namespace

void Rasterizer::setTarget(Pixel* frame, int width, int height) {
    frame_ = frame;
    width_ = width;
    height_ = height;
    owesClear_.assign(size_t(height), 0);
    rowsOwingClear_ = 0;
}

void Rasterizer::clearLater(Pixel colour) {
    clear_ = colour;
    std::fill(owesClear_.begin(), owesClear_.end(), uint8_t(1));
    rowsOwingClear_ = height_;
}

void Rasterizer::finishClear() { settleRows(0, height_, false); }

// Rows y0..y1 - 1 are about to be drawn on: those still owing the clear get it first, unless the
// draw covers them whole with opaque pixels.
void Rasterizer::settleRows(int y0, int y1, bool coveredWhole) {
    for (int y = y0; y < y1 && rowsOwingClear_ > 0; ++y) {
        if (!owesClear_[size_t(y)]) continue;
        owesClear_[size_t(y)] = 0;
        --rowsOwingClear_;
        if (!coveredWhole) fillPixels(frame_ + size_t(y) * size_t(width_), width_, clear_);
    }
}

void Rasterizer::drawTriangles(const Texture& texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int count) {
    if (!frame_) return;
    snapped_.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        Snapped& s = snapped_[size_t(i)];
        s.vertex = &v;
        s.ok = std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
               std::fabs(v.u) <= kMaxTextureCoordinate && std::fabs(v.v) <= kMaxTextureCoordinate;
        s.x = s.ok ? std::llround(double(v.x) * kSubpixel) : 0;
        s.y = s.ok ? std::llround(double(v.y) * kSubpixel) : 0;
    }
    for (int t = 0; t + 3 <= count;) {
        const int* first = indices + t;
        Rectangle rect;
        if (t + 6 <= count && asRectangle(texture, first, first + 3, rect)) {
            fillRectangle(texture, rect);
            t += 6;
            continue;
        }
        const Snapped &a = snapped_[size_t(first[0])], &b = snapped_[size_t(first[1])],
                      &c = snapped_[size_t(first[2])];
        if (a.ok && b.ok && c.ok) fillTriangle(texture, a, b, c);
        t += 3;
    }
}

// Whether two triangles together are exactly an upright rectangle of one colour whose texture
// runs straight (or mirrored) or turned a quarter, with no seam along their shared diagonal.
bool Rasterizer::asRectangle(const Texture& texture, const int* first, const int* second,
                             Rectangle& rect) const {
    const int* triangles[2] = {first, second};
    const Snapped* p[6];
    for (int i = 0; i < 6; ++i) {
        p[i] = &snapped_[size_t(triangles[i / 3][i % 3])];
        if (!p[i]->ok) return false;
    }
    int64_t x0 = p[0]->x, x1 = x0, y0 = p[0]->y, y1 = y0;
    for (const Snapped* s : p) {
        x0 = std::min(x0, s->x);
        x1 = std::max(x1, s->x);
        y0 = std::min(y0, s->y);
        y1 = std::max(y1, s->y);
    }
    if (x0 == x1 || y0 == y1) return false;
    const Vertex* corner[4] = {nullptr, nullptr, nullptr, nullptr};
    unsigned present[2] = {0, 0};   // corners each triangle has, one bit each
    for (int i = 0; i < 6; ++i) {
        const Snapped& s = *p[i];
        bool left = s.x == x0, top = s.y == y0;
        if ((!left && s.x != x1) || (!top && s.y != y1)) return false;
        int k = top ? (left ? 0 : 1) : (left ? 3 : 2);
        if (present[i / 3] & (1u << k)) return false;
        present[i / 3] |= 1u << k;
        if (corner[k] && !sameLook(*corner[k], *s.vertex)) return false;
        corner[k] = s.vertex;
    }
    // Each triangle lacks one corner; they must lack opposite ones, so they share a diagonal.
    unsigned missing = (present[0] ^ 15u) | (present[1] ^ 15u);
    if (missing != 5u && missing != 10u) return false;
    Pixel colour = colourOf(*corner[0]);
    for (const Vertex* c : corner) {
        if (colourOf(*c) != colour) return false;
    }
    const Vertex &tl = *corner[0], &tr = *corner[1], &br = *corner[2], &bl = *corner[3];
    bool straight = tl.v == tr.v && bl.v == br.v && tl.u == bl.u && tr.u == br.u;
    bool turned = tl.u == tr.u && bl.u == br.u && tl.v == bl.v && tr.v == br.v;
    if (!straight && !turned && texture.texels.size() != 1) return false;
    rect = Rectangle{x0, y0, x1, y1, {corner[0], corner[1], corner[2], corner[3]}, !straight && turned};
    return true;
}

void Rasterizer::fillRectangle(const Texture& texture, const Rectangle& r) {
    const int px0 = clampTo(firstCentreFrom(r.x0), 0, width_), px1 = clampTo(firstCentreFrom(r.x1), 0, width_);
    const int py0 = clampTo(firstCentreFrom(r.y0), 0, height_), py1 = clampTo(firstCentreFrom(r.y1), 0, height_);
    if (px0 >= px1 || py0 >= py1) return;
    const int n = px1 - px0, rows = py1 - py0;
    const bool wholeRows = n == width_;
    const Pixel tint = colourOf(*r.corner[0]);
    Pixel* row = frame_ + size_t(py0) * size_t(width_) + size_t(px0);
    if (texture.texels.size() == 1) {
        Pixel s = shade(texture.texels[0], tint);
        settleRows(py0, py1, wholeRows && alpha(s) == 255);
        for (int y = 0; y < rows; ++y, row += width_) fillSpan(row, n, s);
        return;
    }
    // Straight, the frame's x walks the texture's u; turned a quarter, it walks v.
    const Vertex &tl = *r.corner[0], &tr = *r.corner[1], &bl = *r.corner[3];
    const AxisWalk across = r.turned ? walkAxis(r.x0, r.x1, px0, tl.v, tr.v, texture.height, texture.width)
                                     : walkAxis(r.x0, r.x1, px0, tl.u, tr.u, texture.width, 1);
    const AxisWalk down = r.turned ? walkAxis(r.y0, r.y1, py0, tl.u, bl.u, texture.width, 1)
                                   : walkAxis(r.y0, r.y1, py0, tl.v, bl.v, texture.height, texture.width);
    // Opaque when the tint and every texel the rectangle reads are (texels acrossLo..acrossHi
    // along `across`, downLo..downHi along `down`); its pixels then cover the frame's.
    auto opaqueOver = [&](int acrossLo, int acrossHi, int downLo, int downHi) {
        if (alpha(tint) != 255) return false;
        const int64_t limit = int64_t(n) * rows;
        return r.turned ? opaqueTexels(texture, downLo, downHi, acrossLo, acrossHi, limit)
                        : opaqueTexels(texture, acrossLo, acrossHi, downLo, downHi, limit);
    };
    span_.resize(size_t(n));
    column0_.resize(size_t(n));
    const Pixel* texels = texture.texels.data();

    if (!texture.linear) {
        const bool opaque = opaqueOver(across.lo, across.hi, down.lo, down.hi);
        settleRows(py0, py1, wholeRows && opaque);
        // Per texel row: its texels shaded once (line_), then spread over the columns.
        const int texelsAcross = across.hi - across.lo + 1;
        const bool spread = texelsAcross <= n;   // else fewer columns than texels: shade per column
        // Each column's texel: its place in line_, or its offset in the texture row.
        for (int i = 0; i < n; ++i) {
            int texel = nearestTexel(across, i);
            column0_[size_t(i)] = spread ? texel - across.lo : texel * across.stride;
        }
        line_.resize(size_t(texelsAcross));
        int shownRow = -1;          // the texel row last shaded
        bool rowOpaque = opaque;    // its pixels, written straight into the frame
        for (int y = 0; y < rows; ++y, row += width_) {
            int texelRow = nearestTexel(down, y);
            if (texelRow != shownRow) {
                const Pixel* source = texels + texelRow * down.stride;
                if (spread) {
                    source += across.lo * across.stride;
                    shadeTexels(source, across.stride, texelsAcross, tint, line_.data());
                    rowOpaque = opaque || allOpaque(line_.data(), texelsAcross);
                    Pixel* out = rowOpaque ? row : span_.data();
                    for (int i = 0; i < n; ++i) out[i] = line_[size_t(column0_[size_t(i)])];
                } else {
                    Pixel* out = opaque ? row : span_.data();
                    for (int i = 0; i < n; ++i) out[i] = shade(source[column0_[size_t(i)]], tint);
                }
                shownRow = texelRow;
            } else if (rowOpaque) {
                std::copy(row - width_, row - width_ + n, row);
            }
            if (!rowOpaque) blendSpan(row, span_.data(), n);
        }
        return;
    }

    // Bilinear: per row, the texel row between two texture rows (line_), then each pixel
    // between two neighbouring texels of it. A column reading one texel twice (at the texture's
    // edge) reads it with weight 0 instead, which mixes to the same. Texture offsets along
    // `across` count from the first one used.
    columnWeight_.resize(size_t(n) * 4);
    int lo = INT_MAX, hi = 0;
    for (int i = 0; i < n; ++i) {
        LinearTexels t = linearTexels(across, i);
        column0_[size_t(i)] = t.first;
        uint16_t weight = t.second == t.first ? 0 : uint16_t(t.weight);
        std::fill_n(&columnWeight_[size_t(i) * 4], 4, weight);   // one per channel
        lo = std::min(lo, t.first);
        hi = std::max(hi, t.second);
    }
    for (int i = 0; i < n; ++i) column0_[size_t(i)] -= lo;
    // The texture rows read lie between those of the first and the last row.
    const LinearTexels top = linearTexels(down, 0), bottom = linearTexels(down, rows - 1);
    const bool opaque = opaqueOver(lo, hi, std::min(top.first, bottom.first), std::max(top.second, bottom.second));
    settleRows(py0, py1, wholeRows && opaque);
    const int count = hi - lo + 1;
    line_.resize(size_t(count) + 2);
    ramp_.resize(size_t(count + 1) * 8);
    LinearTexels shown{-1, -1, 0};
    bool rowOpaque = opaque;   // the row last mixed, written straight into the frame
    for (int y = 0; y < rows; ++y, row += width_) {
        LinearTexels t = linearTexels(down, y);
        if (!(t == shown)) {
            const Pixel* upper = texels + t.first * down.stride + lo * across.stride;
            const Pixel* lower = texels + t.second * down.stride + lo * across.stride;
            mixRows(upper, lower, across.stride, count, t.weight, tint, line_.data());
            line_[size_t(count)] = line_[size_t(count) + 1] = line_[size_t(count) - 1];
            rowOpaque = opaque || allOpaque(line_.data(), count);
            if (rowOpaque) {
                mixColumns<false>(line_.data(), count, column0_.data(), columnWeight_.data(), n, row, ramp_.data());
            } else {
                mixColumns<true>(line_.data(), count, column0_.data(), columnWeight_.data(), n, span_.data(),
                                 ramp_.data());
            }
            shown = t;
        } else if (rowOpaque) {
            std::copy(row - width_, row - width_ + n, row);
        }
        if (!rowOpaque) blendSpan(row, span_.data(), n);
    }
}

void Rasterizer::fillTriangle(const Texture& texture, const Snapped& a, const Snapped& b, const Snapped& c) {
    const Snapped* v[3] = {&a, &b, &c};
    int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0) return;
    if (area < 0) std::swap(v[1], v[2]);

    // Edge i runs from v[i] to v[i + 1]; E(p) = ex (p.x - x) + ey (p.y - y) is positive inside.
    // A centre on the edge counts only for a left edge (inside lies to its right) or a top edge
    // (level, inside below): a bias of -1 turns ">= 0" into "> 0" for the others.
    struct Edge {
        int64_t ex, ey, x, y, bias;
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const Snapped &p = *v[i], &q = *v[(i + 1) % 3];
        int64_t ex = p.y - q.y, ey = q.x - p.x;
        edges[i] = {ex, ey, p.x, p.y, (ex > 0 || (ex == 0 && ey > 0)) ? 0 : -1};
    }
    int64_t yMin = std::min({a.y, b.y, c.y}), yMax = std::max({a.y, b.y, c.y});
    const int py0 = clampTo(firstCentreFrom(yMin), 0, height_), py1 = clampTo(firstCentreFrom(yMax), 0, height_);
    if (py0 >= py1) return;
    settleRows(py0, py1, false);

    // Texture points in texels and colours as planes over the frame, in pixels.
    const double x0 = double(v[0]->x) / kSubpixel, y0 = double(v[0]->y) / kSubpixel;
    const double dx1 = double(v[1]->x) / kSubpixel - x0, dy1 = double(v[1]->y) / kSubpixel - y0;
    const double dx2 = double(v[2]->x) / kSubpixel - x0, dy2 = double(v[2]->y) / kSubpixel - y0;
    const double det = dx1 * dy2 - dx2 * dy1;
    auto plane = [&](float Vertex::*field, double scale) {
        double f0 = double(v[0]->vertex->*field) * scale;
        double f1 = double(v[1]->vertex->*field) * scale - f0, f2 = double(v[2]->vertex->*field) * scale - f0;
        return Plane{f0, (f1 * dy2 - f2 * dy1) / det, (f2 * dx1 - f1 * dx2) / det};
    };
    auto colourPlane = [&](uint8_t Vertex::*field) {
        double f0 = v[0]->vertex->*field, f1 = double(v[1]->vertex->*field) - f0,
               f2 = double(v[2]->vertex->*field) - f0;
        return Plane{f0, (f1 * dy2 - f2 * dy1) / det, (f2 * dx1 - f1 * dx2) / det};
    };
    const Plane s = plane(&Vertex::u, texture.width), t = plane(&Vertex::v, texture.height);
    const Plane colour[4] = {colourPlane(&Vertex::r), colourPlane(&Vertex::g), colourPlane(&Vertex::b),
                             colourPlane(&Vertex::a)};
    const Pixel tint = colourOf(*a.vertex);
    const bool oneColour = colourOf(*b.vertex) == tint && colourOf(*c.vertex) == tint;
    const bool constant = oneColour && texture.texels.size() == 1;
    const Pixel constantShade = constant ? shade(texture.texels[0], tint) : 0;

    for (int py = py0; py < py1; ++py) {
        const int64_t cy = int64_t(py) * kSubpixel + kHalf;
        int64_t lo = 0, hi = width_;
        for (const Edge& e : edges) {
            int64_t atZero = e.ex * (kHalf - e.x) + e.ey * (cy - e.y) + e.bias;   // at pixel 0's centre
            int64_t step = e.ex * kSubpixel;
            if (step > 0) {
                lo = std::max(lo, ceilDiv(-atZero, step));
            } else if (step < 0) {
                hi = std::min(hi, floorDiv(atZero, -step) + 1);
            } else if (atZero < 0) {
                hi = lo;
            }
        }
        if (lo >= hi) continue;
        Pixel* out = frame_ + size_t(py) * size_t(width_);
        if (constant) {
            fillSpan(out + lo, int(hi - lo), constantShade);
            continue;
        }
        const double cx = double(lo) + 0.5, cyp = double(py) + 0.5;
        float ss = float(s.valueAt(cx, cyp, x0, y0)), tt = float(t.valueAt(cx, cyp, x0, y0));
        const float sdx = float(s.dx), tdx = float(t.dx);
        float ch[4], chdx[4];
        for (int k = 0; k < 4; ++k) {
            ch[k] = float(colour[k].valueAt(cx, cyp, x0, y0));
            chdx[k] = float(colour[k].dx);
        }
        const int n = int(hi - lo);
        span_.resize(size_t(n));
        Pixel* span = span_.data();
        for (int i = 0; i < n; ++i, ss += sdx, tt += tdx)
            span[i] = texture.linear ? sampleLinear(texture, ss, tt) : sampleNearest(texture, ss, tt);
        if (oneColour) {
            shadeTexels(span, 1, n, tint, span);
        } else {
            for (int i = 0; i < n; ++i) {
                span[i] = shade(span[i], pack(toByte(ch[0]), toByte(ch[1]), toByte(ch[2]), toByte(ch[3])));
                for (int k = 0; k < 4; ++k) ch[k] += chdx[k];
            }
        }
        blendSpan(out + lo, span, n);
    }
}

}  // namespace raster
}  // namespace engine
