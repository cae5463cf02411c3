// The software renderer's coverage rules: which pixels a triangle owns, that tiled quads
// neither overlap nor leave gaps, and that the upright-rectangle shortcut draws what its two
// triangles would.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace {

using engine::Color4B;
using engine::TextureId;
using engine::Vertex;
using rendertest::Frame;
using rendertest::readFrame;

const Color4B kBlack(0, 0, 0, 255);
// Half-transparent white over black: 128 once, 192 where a pixel is drawn twice.
const Color4B kHalfWhite(255, 255, 255, 128);
const Color4B kOnce(128, 128, 128, 255);

// The default colour makes a second drawing of a pixel visible. The texture point matters just for
// draws that name a texture.
Vertex at(float x, float y, Color4B c = kHalfWhite, float u = 0, float v = 0) {
    return {x, y, u, v, c.r, c.g, c.b, c.a};
}

// Sends one triangle per draw, so it cannot be paired with another and take the rectangle path.
void drawTriangle(engine::Renderer& r, const Vertex& a, const Vertex& b, const Vertex& c) {
    const Vertex v[3] = {a, b, c};
    const int indices[3] = {0, 1, 2};
    r.drawTriangles(0, v, 3, indices, 3);
}

// Which pixels of a frame hold `once` ('#'), are untouched black ('.') or anything else ('?').
std::string coverage(const Frame& f, Color4B once = kOnce) {
    std::string map;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            Color4B c = f.at(x, y);
            // The comparison is exact. A pixel drawn twice reads 192, which is neither `once` nor
            // black, so an overlap shows up as '?'.
            map += c == once ? '#' : c == kBlack ? '.' : '?';
        }
        map += '\n';
    }
    return map;
}

// Pixel centres sit at .5; these triangles put corners and edges exactly on them.
TEST(Coverage, CentresOnAnEdgeBelongToTheTriangleOnlyForTopAndLeftEdges) {
    // Triangles are x, y pairs, and drawn is the expected 4 x 4 map. In the first case the centres
    // (0.5, 0.5) and (1.5, 0.5) lie on the top edge and (0.5, 1.5) on the left edge, so they are
    // drawn. (2.5, 0.5), (1.5, 1.5) and (0.5, 2.5) lie on the diagonal, which is a right edge
    // here, so they are not.
    struct Case {
        const char* name;
        std::vector<std::array<float, 6>> triangles;   // each drawn on its own
        const char* drawn;
    } cases[] = {
        {"upper-left half of a square", {{0.5f, 0.5f, 2.5f, 0.5f, 0.5f, 2.5f}},
         "##..\n#...\n....\n....\n"},
        {"lower-right half", {{2.5f, 0.5f, 2.5f, 2.5f, 0.5f, 2.5f}},
         "....\n.#..\n....\n....\n"},
        {"both halves: the square once", {{0.5f, 0.5f, 2.5f, 0.5f, 0.5f, 2.5f}, {2.5f, 0.5f, 2.5f, 2.5f, 0.5f, 2.5f}},
         "##..\n##..\n....\n....\n"},
        {"upper-right half, other diagonal", {{0.5f, 0.5f, 2.5f, 0.5f, 2.5f, 2.5f}},
         "##..\n.#..\n....\n....\n"},
        {"lower-left half, other diagonal", {{0.5f, 0.5f, 2.5f, 2.5f, 0.5f, 2.5f}},
         "....\n#...\n....\n....\n"},
        {"centres only on a right edge", {{1.5f, 0, 1.5f, 4, 0.6f, 2}}, "....\n....\n....\n....\n"},
        {"the same column on a left edge", {{1.5f, 0, 1.5f, 4, 2.4f, 2}}, ".#..\n.#..\n.#..\n.#..\n"},
        {"centres only on a bottom edge", {{0, 2.5f, 4, 2.5f, 2, 1.6f}}, "....\n....\n....\n....\n"},
        {"the same row on a top edge", {{0, 2.5f, 4, 2.5f, 2, 3.4f}}, "....\n....\n####\n....\n"},
        {"either winding", {{0.5f, 2.5f, 0.5f, 0.5f, 2.5f, 0.5f}}, "##..\n#...\n....\n....\n"},
    };
    auto renderer = engine::createSoftwareRenderer(4, 4);
    ASSERT_TRUE(renderer);
    for (const Case& c : cases) {
        renderer->beginFrame(kBlack);
        // All triangles of a case go into one frame. For the two halves of the square, a diagonal
        // centre owned by both would read '?' and one owned by neither would stay '.'.
        for (const auto& t : c.triangles) drawTriangle(*renderer, at(t[0], t[1]), at(t[2], t[3]), at(t[4], t[5]));
        renderer->endFrame();
        EXPECT_EQ(coverage(readFrame(*renderer)), c.drawn) << c.name;
    }

    // Two triangles of an upright rectangle in one draw take the rectangle path: same rule.
    for (const std::array<int, 6>& split : {std::array<int, 6>{0, 1, 3, 1, 2, 3}, std::array<int, 6>{0, 1, 2, 0, 2, 3}}) {
        // The corners lie on pixel centres, so the centres at 2.5 are on the right and bottom
        // edges and drop out, leaving 2 x 2 pixels. The two index lists cut the square along
        // different diagonals, and neither may change the result.
        const Vertex square[4] = {at(0.5f, 0.5f), at(2.5f, 0.5f), at(2.5f, 2.5f), at(0.5f, 2.5f)};
        renderer->beginFrame(kBlack);
        renderer->drawTriangles(0, square, 4, split.data(), 6);
        renderer->endFrame();
        EXPECT_EQ(coverage(readFrame(*renderer)), "##..\n##..\n....\n....\n");
    }
}

// A 7 x 6 grid of quads over fractional edges, optionally turned about its centre.
struct Grid {
    static constexpr int kColumns = 7, kRows = 6;
    // The fractional cell size makes edges fall at a different place within a pixel from cell to
    // cell: 10.3, 17.67, 25.04 and so on. The whole grid is 51.59 x 33.66.
    float x0 = 10.3f, y0 = 12.7f, width = 7.37f, height = 5.61f;   // one cell
    float angle = 0;                                                // radians

    float centreX() const { return x0 + kColumns * width / 2; }
    float centreY() const { return y0 + kRows * height / 2; }
    // Turns the upright corner about the grid's centre. Neighbouring cells ask for a shared corner
    // with the same i and j and so get identical floats; corners worked out separately per cell
    // could differ by rounding and open a seam.
    Vertex corner(int i, int j) const {
        float x = x0 + i * width - centreX(), y = y0 + j * height - centreY();
        float c = std::cos(angle), s = std::sin(angle);
        return at(centreX() + x * c - y * s, centreY() + x * s + y * c);
    }
    // Whether a frame point lies at least `margin` inside the grid.
    bool inside(float px, float py, float margin) const {
        float c = std::cos(angle), s = std::sin(angle), dx = px - centreX(), dy = py - centreY();
        // Turns the point back by the same angle, so it can be compared with the upright half
        // sizes, 25.795 and 16.83, less the margin.
        float x = dx * c + dy * s, y = -dx * s + dy * c;
        return std::fabs(x) <= kColumns * width / 2 - margin && std::fabs(y) <= kRows * height / 2 - margin;
    }
};

TEST(Coverage, TiledQuadsCoverEveryPixelOfTheirAreaExactlyOnce) {
    struct Case {
        const char* name;
        float angle;
        bool sharedVertices;   // one draw over a shared vertex grid, or a draw of its own per quad
    } cases[] = {
        {"upright, a draw per quad", 0, false},
        {"upright, shared vertices", 0, true},
        {"turned, a draw per quad", 0.5f, false},
        {"turned, shared vertices", 0.5f, true},
    };
    // Roomy enough for the turned grid as well, which at 0.5 radians spans about x 5.4 to 66.8 and
    // y 2.4 to 56.7, so nothing is cut off at the frame.
    auto renderer = engine::createSoftwareRenderer(80, 64);
    ASSERT_TRUE(renderer);
    for (const Case& c : cases) {
        Grid grid;
        grid.angle = c.angle;
        renderer->beginFrame(kBlack);
        if (c.sharedVertices) {
            std::vector<Vertex> vertices;
            std::vector<int> indices;
            for (int j = 0; j <= Grid::kRows; ++j)
                for (int i = 0; i <= Grid::kColumns; ++i) vertices.push_back(grid.corner(i, j));
            // Must match the order of the pushes above: row by row with 8 corners to a row, so
            // id(0, 1) is 8 and the last corner, id(7, 6), is 55.
            auto id = [](int i, int j) { return j * (Grid::kColumns + 1) + i; };
            for (int j = 0; j < Grid::kRows; ++j)
                for (int i = 0; i < Grid::kColumns; ++i)
                    for (int k : {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j), id(i + 1, j + 1), id(i, j + 1)})
                        indices.push_back(k);
            renderer->drawTriangles(0, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
        } else {
            for (int j = 0; j < Grid::kRows; ++j)
                for (int i = 0; i < Grid::kColumns; ++i) {
                    const Vertex quad[4] = {grid.corner(i, j), grid.corner(i + 1, j), grid.corner(i + 1, j + 1),
                                            grid.corner(i, j + 1)};
                    // Cut along the same diagonal as the shared grid, from (i, j) to (i + 1, j +
                    // 1). Here each pair of triangles is a draw of its own, so the upright case
                    // goes through the rectangle path.
                    const int indices[6] = {0, 1, 2, 0, 2, 3};
                    renderer->drawTriangles(0, quad, 4, indices, 6);
                }
        }
        renderer->endFrame();
        Frame f = readFrame(*renderer);
        // Looks over the whole frame, since an overlap is wrong wherever it falls.
        EXPECT_EQ(coverage(f).find('?'), std::string::npos) << c.name << ": a pixel drawn twice\n" << coverage(f);
        // Holes are counted a full pixel inside the outline. Along a turned outline a pixel may
        // rightly be left out, but further in an undrawn one means a gap between neighbours.
        int holes = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (grid.inside(x + 0.5f, y + 0.5f, 1) && !(f.at(x, y) == kOnce)) ++holes;
        EXPECT_EQ(holes, 0) << c.name << "\n" << coverage(f);
        if (c.angle == 0) {
            // Upright: exactly the pixels whose centres lie in [x0, x1) x [y0, y1).
            int x0 = int(std::ceil(grid.x0 - 0.5f)), x1 = int(std::ceil(grid.x0 + 7 * grid.width - 0.5f));
            // Pixel n has its centre at n + 0.5, so the first one inside is ceil(edge - 0.5). That
            // gives columns 10 to 61 and rows 13 to 45 here: 52 x 33 = 1716 pixels.
            int y0 = int(std::ceil(grid.y0 - 0.5f)), y1 = int(std::ceil(grid.y0 + 6 * grid.height - 0.5f));
            // The same number is asked of the whole frame and of the box alone. Together they show
            // that the box is full and that nothing was drawn outside it.
            EXPECT_EQ(f.count(0, 0, 80, 64, [](Color4B p) { return p == kOnce; }), (x1 - x0) * (y1 - y0)) << c.name;
            EXPECT_EQ(f.count(x0, y0, x1, y1, [](Color4B p) { return p == kOnce; }), (x1 - x0) * (y1 - y0)) << c.name;
        }
    }
}

// A 5 x 3 texture of distinct colours, some half transparent.
std::vector<uint8_t> fiveByThree() {
    // Red steps by 50 per column and green by 90 per row, so picking a neighbouring texel is far
    // outside the tolerance used below. Alpha is 140 where x + y is a multiple of 3, as at (0, 0),
    // (3, 0) and (2, 1), which brings blending into the comparison.
    return rendertest::makePixels(5, 3, [](int x, int y) {
        return Color4B(uint8_t(30 + 50 * x), uint8_t(220 - 90 * y), uint8_t(40 * (x + y)), (x + y) % 3 == 0 ? 140 : 255);
    });
}

TEST(Coverage, UprightRectanglesDrawAsTheirTwoTrianglesWould) {
    struct Case {
        const char* name;
        bool linear;
        float uv[4][2];   // top left, top right, bottom right, bottom left
        Color4B tint;
    } cases[] = {
        {"nearest", false, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Color4B(255, 255, 255, 255)},
        {"nearest, mirrored and tinted", false, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, Color4B(255, 160, 60, 200)},
        {"nearest, turned", false, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, Color4B(255, 255, 255, 255)},
        {"nearest, part of the texture", false, {{0.2f, 1 / 3.0f}, {0.8f, 1 / 3.0f}, {0.8f, 1}, {0.2f, 1}}, Color4B(90, 255, 255, 255)},
        {"linear", true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Color4B(255, 255, 255, 255)},
        {"linear, turned and tinted", true, {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, Color4B(200, 255, 120, 170)},
    };
    auto renderer = engine::createSoftwareRenderer(32, 16);
    ASSERT_TRUE(renderer);
    std::vector<uint8_t> pixels = fiveByThree();
    TextureId texture = renderer->createTexture(5, 3, pixels.data());
    // No edge touches a pixel centre: the rectangle owns columns 3 to 27 and rows 3 to 12. A texel
    // spans 4.9 x 3.5 pixels when upright, so sampling positions vary from pixel to pixel.
    const float pos[4][2] = {{3.3f, 2.6f}, {27.8f, 2.6f}, {27.8f, 13.1f}, {3.3f, 13.1f}};
    for (const Case& c : cases) {
        // The mode belongs to the texture, which all cases share, so each case has to set it
        // again.
        renderer->setTextureLinear(texture, c.linear);
        Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = at(pos[i][0], pos[i][1], c.tint, c.uv[i][0], c.uv[i][1]);
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        renderer->beginFrame(Color4B(20, 40, 60, 255));
        renderer->drawTriangles(texture, v, 4, indices, 6);   // as a rectangle
        renderer->endFrame();
        Frame rectangle = readFrame(*renderer);
        // The clear colour must equal the one used for the rectangle, because half-transparent
        // texels mix with it.
        renderer->beginFrame(Color4B(20, 40, 60, 255));
        renderer->drawTriangles(texture, v, 4, indices, 3);   // as two triangles, one at a time
        renderer->drawTriangles(texture, v, 4, indices + 3, 3);
        renderer->endFrame();
        Frame triangles = readFrame(*renderer);
        // Nearest sampling must agree exactly. Linear may differ by 2, as the two paths can round
        // their interpolation differently. The first difference is reported with its position and
        // the rest are just counted.
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                if (!rendertest::near(rectangle.at(x, y), triangles.at(x, y), c.linear ? 2 : 0)) {
                    if (differing++ == 0)
                        ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << rendertest::str(rectangle.at(x, y))
                                      << " vs " << rendertest::str(triangles.at(x, y));
                }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

}  // namespace
