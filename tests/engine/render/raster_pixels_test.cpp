// The software renderer's pixels, to the byte: a table of the draws a scene makes (opaque and
// translucent sprites, scaled, flipped, turned, rotated, clipped, tinted, faded, boxes, text),
// each frame's hash set down from the renderer before its opaque and bilinear shortcuts. A
// shortcut may make drawing faster; it may not change a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace {

using engine::Color4B;
using engine::TextureId;
using engine::Vertex;

// Draws each case of a table on one software renderer of 48 x 40 pixels, hashes the frame read
// back and compares that with the hash stored in the case. `Pictures` makes the textures from
// formulas, `draw` turns a `Quad` into four vertices and two triangles, and the test joins them,
// laying a case's backdrop before its quads. The cases share the renderer and its textures, so the
// loop paints over the old frame before each case, and the filter is set again at each textured
// draw.
constexpr int kWidth = 48, kHeight = 40;

// FNV-1a over the frame's bytes.
uint64_t hashOf(const std::vector<uint8_t>& bytes) {
    // The bytes go in one by one, so the hash depends on their order as well as their values; the
    // frame's size is not part of it. Both constants are baked into the table's hashes.
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h ^= b;
        // Unsigned overflow wraps at 64 bits, and the hash relies on it. Multiplying before the
        // xor would give other hashes.
        h *= 1099511628211ull;
    }
    return h;
}

// `Pictures::texture` maps these to texture ids, and its last branch takes whatever is not one of
// the first three for text, so a new value needs a branch there.
enum class Picture {
    kSolid,     // texture 0: one white texel (boxes and fades)
    kOpaque,    // 5 x 4, every texel opaque (backgrounds)
    kSprite,    // 8 x 6: a clear border, opaque middle, translucent texels (packed art)
    kText,      // 9 x 5: white, its alpha the glyphs' coverage (a label's texture)
};

// Filled by position in the table, so the order of the fields counts and a new one belongs at the
// end. A row may stop early and take the defaults, but to reach `quarterUv` it must write out the
// texture rectangle, the tint and the turn.
struct Quad {
    Picture picture;
    bool linear;
    float x, y, w, h;               // upright place in the frame
    // Texture points, 0 to 1 across the picture. Swapped ends mirror it (1, 0, 0, 1 flips it
    // across), and values below 0 or above 1 reach past its edges.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color4B tint = Color4B(255, 255, 255, 255);
    float turn = 0;                 // radians about the centre; a quarter with `quarterUv` instead
    bool quarterUv = false;         // the texture turned a quarter inside the upright place
};

struct Case {
    const char* name;
    std::vector<Quad> backdrop;     // drawn first
    std::vector<Quad> quads;
    // Covers the whole frame, backdrop and clear included, so a change to `kBars`, `kClear` or a
    // texture's formula can alter it too.
    uint64_t expected;
};

const Color4B kWhite(255, 255, 255, 255);
// Shows only in cases with an empty backdrop: the two upright bars of `kBars`, 24 columns each and
// 40 rows high, hide it entirely.
const Color4B kClear(30, 60, 90, 255);

// Keeps a reference to the renderer, which must outlive it. The textures are made once and serve
// all the cases.
class Pictures {
public:
    explicit Pictures(engine::Renderer& r) : renderer_(r) {
        // The formulas stay within a byte over 5 x 4 texels: red runs 40 to 240, green 200 down to
        // 65, blue 90 to 150.
        opaque_ = make(5, 4, [](int x, int y) {
            return Color4B(uint8_t(40 + 50 * x), uint8_t(200 - 45 * y), uint8_t(90 + 30 * ((x + y) % 3)), 255);
        });
        sprite_ = make(8, 6, [](int x, int y) {
            if (x == 0 || y == 0 || x == 7 || y == 5) return Color4B(0, 0, 0, 0);
            // Five inner texels get alpha 110, for example (3, 1), where 3 + 2 * 1 = 5. Texel (6,
            // 4) is clear like the border but keeps a colour, (70, 200, 160), so a sampler that
            // lets the colour of clear texels through gives other pixels.
            uint8_t a = (x + 2 * y) % 5 == 0 ? 110 : (x == 6 && y == 4 ? 0 : 255);
            return Color4B(uint8_t(250 - 30 * x), uint8_t(60 + 35 * y), uint8_t(20 * x + 10 * y), a);
        });
        text_ = make(9, 5, [](int x, int y) {
            static const uint8_t coverage[5][9] = {{0, 255, 255, 0, 0, 90, 255, 90, 0},
                                                   {255, 0, 0, 255, 0, 255, 0, 255, 0},
                                                   {255, 255, 255, 255, 0, 255, 255, 255, 0},
                                                   {255, 0, 0, 255, 0, 255, 0, 255, 40},
                                                   {255, 0, 0, 255, 0, 90, 255, 90, 0}};
            // Rows come first in `coverage`, hence `[y][x]`. The colour is white even where the
            // coverage is 0, so blending neighbouring texels changes the alpha alone.
            return Color4B(255, 255, 255, coverage[y][x]);
        });
    }
    TextureId texture(Picture p, bool linear) {
        TextureId id = p == Picture::kSolid ? 0 : p == Picture::kOpaque ? opaque_ : p == Picture::kSprite ? sprite_ : text_;
        // The filter stays with the texture between draws, so it is set every time. "a scene"
        // draws the sprite both ways in one frame, which works because a change does not reach
        // back to draws already queued. Texture 0 is left alone, so `linear` means nothing for
        // `kSolid`.
        if (id != 0) renderer_.setTextureLinear(id, linear);
        return id;
    }

private:
    TextureId make(int w, int h, const rendertest::PixelFn& fn) {
        std::vector<uint8_t> pixels = rendertest::makePixels(w, h, fn);
        // `pixels` is freed on return, so its bytes can be read only during this call.
        return renderer_.createTexture(w, h, pixels.data());
    }
    engine::Renderer& renderer_;
    TextureId opaque_ = 0, sprite_ = 0, text_ = 0;
};

void draw(engine::Renderer& renderer, Pictures& pictures, const Quad& q) {
    // Clockwise from the top left; `uv` below follows the same order, so that entry i of both
    // belongs to vertex i.
    float corners[4][2] = {{q.x, q.y}, {q.x + q.w, q.y}, {q.x + q.w, q.y + q.h}, {q.x, q.y + q.h}};
    float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
    if (q.quarterUv) {
        const float straight[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
        for (int i = 0; i < 4; ++i) {
            // Each corner takes the texture point of the corner before it: the top left (0) gets
            // the bottom left's (3) and the top right (1) the top left's (0), which shows the
            // picture turned clockwise.
            uv[i][0] = straight[(i + 3) % 4][0];
            uv[i][1] = straight[(i + 3) % 4][1];
        }
    }
    const float cx = q.x + q.w / 2, cy = q.y + q.h / 2, c = std::cos(q.turn), s = std::sin(q.turn);
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
        // Rows count downwards, so a positive `turn` goes clockwise on screen. Upright quads take
        // this path too: their corners are centre plus offset, and the rounding of places such as
        // 4.3 is part of the stored hashes.
        v[i] = {cx + dx * c - dy * s, cy + dx * s + dy * c, uv[i][0], uv[i][1], q.tint.r, q.tint.g, q.tint.b, q.tint.a};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(pictures.texture(q.picture, q.linear), v, 4, indices, 6);
}

// A backdrop to lay translucent draws over: four colour bars, all but the top one's rows.
const std::vector<Quad> kBars = {
    {Picture::kSolid, false, 0, 0, 24, 40, 0, 0, 1, 1, Color4B(200, 40, 40, 255)},
    {Picture::kSolid, false, 24, 0, 24, 40, 0, 0, 1, 1, Color4B(40, 180, 60, 255)},
    {Picture::kOpaque, true, 0, 20, 48, 20},
};

TEST(RasterPixels, EveryKindOfDrawGivesTheSamePixelsAsBefore) {
    // Places are written as plain numbers for a 48 x 40 frame, so "whole rows" means x from 0 or
    // less to 48 or more. An empty first list draws the quads straight over the clear.
    const Case cases[] = {
        // Opaque pictures: written straight into the frame where the shortcuts allow.
        {"opaque, nearest, unscaled", {}, {{Picture::kOpaque, false, 3, 4, 5, 4}}, 0x8a9b519fdb8cb9b1ull},
        {"opaque, nearest, three times", {}, {{Picture::kOpaque, false, 6, 5, 15, 12}}, 0x4849c74c7ef11f31ull},
        {"opaque, nearest, 2.37 times at a fraction", {}, {{Picture::kOpaque, false, 4.3f, 6.6f, 11.85f, 9.48f}}, 0x6518efd9b18cebadull},
        {"opaque, bilinear, 4.3 times", {}, {{Picture::kOpaque, true, 2.5f, 3.2f, 21.5f, 17.2f}}, 0x5bde423f2ca64d2cull},
        {"opaque, bilinear, whole rows: the clear left out there", kBars,
         {{Picture::kOpaque, true, 0, 9.5f, 48, 21.3f}}, 0x8f008dc5829f4fc8ull},
        {"opaque, nearest, whole rows over last frame's picture", kBars,
         {{Picture::kOpaque, false, -2, 3, 52, 10}}, 0x138b6a630aa45aaaull},
        {"opaque, bilinear, minified", {}, {{Picture::kOpaque, true, 7, 7, 3, 2.5f}}, 0x830eee4aefa5e1dcull},
        {"opaque, nearest, minified", {}, {{Picture::kOpaque, false, 7, 7, 3, 2.5f}}, 0xc4674ce5f76bd741ull},
        {"opaque, bilinear, reaching past the texture's edges", {},
         {{Picture::kOpaque, true, 4, 3, 40, 34, -0.6f, -0.7f, 1.6f, 1.8f}}, 0x9a2e9c67799b757cull},
        {"opaque, nearest, reaching past the texture's edges", {},
         {{Picture::kOpaque, false, 4, 3, 40, 34, -0.6f, -0.7f, 1.6f, 1.8f}}, 0xde516a76c493d737ull},
        {"opaque, bilinear, a part of it", {}, {{Picture::kOpaque, true, 5, 5, 30, 20, 0.2f, 0.25f, 0.8f, 0.75f}}, 0x83df81a42bc91b97ull},
        // Sprites with clear and translucent texels, over the bars.
        {"sprite, nearest, three times", kBars, {{Picture::kSprite, false, 10, 8, 24, 18}}, 0x5f5bbc6edf61084eull},
        {"sprite, bilinear, 5.5 times", kBars, {{Picture::kSprite, true, 1.25f, 2.75f, 44, 33}}, 0x6e8177ff2c37b734ull},
        {"sprite, bilinear, whole rows", kBars, {{Picture::kSprite, true, 0, 4.5f, 48, 30}}, 0xfe0ec24b78a5c04cull},
        {"sprite, bilinear, whole rows over the clear", {}, {{Picture::kSprite, true, 0, 4.5f, 48, 30}}, 0x1ff86a8ce7443d93ull},
        {"sprite, nearest, whole rows over the clear", {}, {{Picture::kSprite, false, -3, 4.5f, 54, 30}}, 0xc6e01bb44193d7c2ull},
        {"sprite, bilinear, reaching past the texture's edges", kBars,
         {{Picture::kSprite, true, 4, 3, 40, 34, -0.3f, -0.5f, 1.2f, 1.4f}}, 0xc6894028bdafe783ull},
        {"sprite, nearest, flipped across", kBars, {{Picture::kSprite, false, 9, 9, 24, 18, 1, 0, 0, 1}}, 0x8ca83c1352e5eb6aull},
        {"sprite, bilinear, flipped down", kBars, {{Picture::kSprite, true, 9, 9, 24, 18, 0, 1, 1, 0}}, 0x1431231068f3efc0ull},
        {"sprite, nearest, texture turned a quarter", kBars,
         {{Picture::kSprite, false, 12, 6, 18, 24, 0, 0, 1, 1, kWhite, 0, true}}, 0x039a2df26c09045eull},
        {"sprite, bilinear, texture turned a quarter", kBars,
         {{Picture::kSprite, true, 12, 6, 18, 24, 0, 0, 1, 1, kWhite, 0, true}}, 0x979128f959b4bca4ull},
        {"sprite, nearest, rotated 30 degrees", kBars,
         {{Picture::kSprite, false, 10, 8, 24, 18, 0, 0, 1, 1, kWhite, 0.5236f}}, 0xf95de323c67e5052ull},
        {"sprite, bilinear, rotated 100 degrees", kBars,
         {{Picture::kSprite, true, 10, 8, 24, 18, 0, 0, 1, 1, kWhite, 1.745f}}, 0x4122aed26f14699dull},
        {"sprite, nearest, clipped at every edge", kBars, {{Picture::kSprite, false, -6.5f, -5.2f, 60, 52}}, 0x9899729eea300863ull},
        {"sprite, bilinear, clipped at every edge", kBars, {{Picture::kSprite, true, -6.5f, -5.2f, 60, 52}}, 0xf8107bb0a1fa35a9ull},
        // Colour and fades.
        {"opaque, bilinear, tinted", kBars, {{Picture::kOpaque, true, 4, 4, 40, 30, 0, 0, 1, 1, Color4B(255, 180, 90, 255)}}, 0x7271a20df6cd29e4ull},
        {"sprite, nearest, tinted and faded", kBars,
         {{Picture::kSprite, false, 8, 8, 32, 24, 0, 0, 1, 1, Color4B(120, 255, 200, 150)}}, 0x227665231e2ceca6ull},
        {"opaque, bilinear, faded over whole rows", kBars,
         {{Picture::kOpaque, true, 0, 2, 48, 30, 0, 0, 1, 1, Color4B(255, 255, 255, 128)}}, 0x920b2f2b3e8a7ec5ull},
        {"opaque, nearest, fully faded", kBars, {{Picture::kOpaque, false, 0, 0, 48, 40, 0, 0, 1, 1, Color4B(255, 255, 255, 0)}}, 0xe2407188f0abebaeull},
        {"box, opaque, whole rows", kBars, {{Picture::kSolid, false, -1, 6.4f, 50, 11, 0, 0, 1, 1, Color4B(10, 20, 30, 255)}}, 0x9525d99c7a96b00eull},
        {"box, translucent, whole frame (a fade)", kBars,
         {{Picture::kSolid, false, 0, 0, 48, 40, 0, 0, 1, 1, Color4B(0, 0, 0, 96)}}, 0xf5554b955c5bdbc6ull},
        {"box, translucent, whole frame over the clear", {},
         {{Picture::kSolid, false, 0, 0, 48, 40, 0, 0, 1, 1, Color4B(255, 255, 255, 70)}}, 0x77531b95c946c383ull},
        {"opaque, bilinear, faded, whole rows over the clear", {},
         {{Picture::kOpaque, true, 0, 2, 48, 30, 0, 0, 1, 1, Color4B(255, 255, 255, 128)}}, 0xd34a2ac7df2a0b31ull},
        {"box, translucent, part", {}, {{Picture::kSolid, false, 5.5f, 5.5f, 20, 9, 0, 0, 1, 1, Color4B(250, 200, 0, 60)}}, 0x8b295fcdeecdf55bull},
        // Text: white glyph coverage, tinted.
        {"label, nearest, four times, tinted", kBars,
         {{Picture::kText, false, 4, 8, 36, 20, 0, 0, 1, 1, Color4B(255, 230, 40, 255)}}, 0x0bfb7f5cf313344cull},
        {"label, bilinear, 2.6 times, faded", kBars,
         {{Picture::kText, true, 6.3f, 9.1f, 23.4f, 13, 0, 0, 1, 1, Color4B(40, 255, 255, 200)}}, 0x19e412fdf3318bf1ull},
        // A scene's worth in one frame: background, box, sprites and a label over each other.
        {"a scene", {},
         {{Picture::kOpaque, true, 0, 0, 48, 22},
          {Picture::kSolid, false, 0, 22, 48, 18, 0, 0, 1, 1, Color4B(40, 40, 40, 255)},
          {Picture::kSprite, true, 3, 14, 16, 12},
          {Picture::kSprite, false, 22, 16, 16, 12, 1, 0, 0, 1},
          {Picture::kText, false, 10, 30, 27, 5, 0, 0, 1, 1, Color4B(0, 255, 255, 255)},
          {Picture::kSolid, false, 0, 0, 48, 40, 0, 0, 1, 1, Color4B(255, 255, 255, 40)}}, 0xdc6b501777292c92ull},
    };
    auto renderer = engine::createSoftwareRenderer(kWidth, kHeight);
    // Stops here on failure, since the next line dereferences the pointer.
    ASSERT_TRUE(renderer);
    Pictures pictures(*renderer);
    for (const Case& c : cases) {
        // The frame before leaves a picture that must not show through this frame's clear.
        renderer->beginFrame(Color4B(250, 0, 250, 255));
        // Fills the frame with the opaque picture turned half round. The tint takes green to 0
        // while `kClear` has 60, so a pixel left over from here differs from a cleared one.
        draw(*renderer, pictures, {Picture::kOpaque, false, 0, 0, 48, 40, 1, 1, 0, 0, Color4B(255, 0, 255, 255)});
        renderer->endFrame();
        renderer->beginFrame(kClear);
        // The order matters: translucent quads blend with what was drawn before them.
        for (const Quad& q : c.backdrop) draw(*renderer, pictures, q);
        for (const Quad& q : c.quads) draw(*renderer, pictures, q);
        renderer->endFrame();
        // Reading has to wait for `endFrame`; while a frame is being drawn the renderer refuses to
        // give its pixels.
        rendertest::Frame f = rendertest::readFrame(*renderer);
        char hash[32];
        // Written as the table writes it, 21 characters and the terminator, so it fits `hash` and
        // can be compared with the stored literal by eye.
        std::snprintf(hash, sizeof hash, "0x%016llxull", static_cast<unsigned long long>(hashOf(f.rgba)));
        // `EXPECT` rather than `ASSERT` lets the loop go on, so one run lists every case whose
        // pixels changed.
        EXPECT_EQ(hashOf(f.rgba), c.expected) << c.name << ": the frame's hash is " << hash;
    }
}

}  // namespace
