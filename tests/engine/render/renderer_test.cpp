// The software renderer (our rasterizer), the SDL window renderer, the null renderer and
// screenshots.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "RenderTestSupport.h"
#include "engine/backend/headless/NullRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Texture2D.h"

namespace {

using engine::Color4B;
using engine::TextureId;
using engine::Vertex;
using rendertest::Frame;
using rendertest::readFrame;

const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

// A rectangle in frame pixels mapped to the texture rectangle (u0,v0)-(u1,v1).
void drawQuad(engine::Renderer& r, TextureId texture, float x0, float y0, float x1, float y1,
              Color4B tint = kWhite, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // Corners run top left, top right, bottom right, bottom left. The indices below join them into
    // two triangles that share the diagonal from corner 0 to corner 2.
    Vertex v[4] = {{x0, y0, u0, v0, tint.r, tint.g, tint.b, tint.a},
                   {x1, y0, u1, v0, tint.r, tint.g, tint.b, tint.a},
                   {x1, y1, u1, v1, tint.r, tint.g, tint.b, tint.a},
                   {x0, y1, u0, v1, tint.r, tint.g, tint.b, tint.a}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    r.drawTriangles(texture, v, 4, indices, 6);
}

class SoftwareRendererTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    // Made anew for each test, so textures, frame size and unfinished frames do not carry over.
    std::unique_ptr<engine::SoftwareRenderer> renderer = engine::createSoftwareRenderer(32, 16);
    void SetUp() override { useDesktopMedia(); }

    // The pixel vector is gone when this returns while the draws come later, so the renderer
    // cannot go on pointing at it.
    TextureId texture(int w, int h, const rendertest::PixelFn& fn) {
        std::vector<uint8_t> rgba = rendertest::makePixels(w, h, fn);
        return renderer->createTexture(w, h, rgba.data());
    }
};

TEST_F(SoftwareRendererTest, SolidAndTintedTrianglesLandOnTheirPixels) {
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->frameWidth(), 32);
    EXPECT_EQ(renderer->frameHeight(), 16);
    TextureId white = texture(1, 1, [](int, int) { return kWhite; });
    // 0 doubles as the answer for a refused texture and as the id that draws plain vertex colour.
    // A failed creation that went unchecked would therefore still draw something.
    ASSERT_NE(white, 0u);

    TextureId halfBlue = texture(1, 1, [](int, int) { return Color4B(0, 0, 255, 128); });
    renderer->beginFrame(Color4B(10, 20, 30, 255));
    // (0, 0, 255) times the tint (255, 255, 128) gives blue 128 at alpha 128. Over the clear
    // colour that is 30 x 127/255 + 128 x 128/255, about 79, with red and green halved to 5 and
    // 10.
    drawQuad(*renderer, halfBlue, 24, 8, 32, 16, Color4B(255, 255, 128, 255));   // texel x tint
    drawQuad(*renderer, 0, 0, 0, 8, 8, kRed);                         // solid colour
    drawQuad(*renderer, white, 8, 0, 16, 8, Color4B(0, 255, 0, 255));  // white texel tinted green
    // White at 128/255 adds 128 to what is left of the clear colour, (5, 10, 15), which gives
    // (133, 138, 143).
    drawQuad(*renderer, white, 16, 0, 24, 8, Color4B(255, 255, 255, 128));  // half transparent
    renderer->endFrame();

    Frame f = readFrame(*renderer);
    ASSERT_EQ(f.width, 32);
    ASSERT_EQ(f.height, 16);
    EXPECT_COLOR_NEAR(f.at(0, 0), kRed);
    EXPECT_COLOR_NEAR(f.at(7, 7), kRed);
    EXPECT_COLOR_NEAR(f.at(12, 4), Color4B(0, 255, 0, 255));
    // White at alpha 128 over the clear colour.
    EXPECT_COLOR_NEAR(f.at(20, 4), Color4B(133, 138, 143, 255));
    EXPECT_COLOR_NEAR(f.at(4, 12), Color4B(10, 20, 30, 255));
    EXPECT_COLOR_NEAR(f.at(28, 12), Color4B(5, 10, 79, 255));   // (0,0,128) at half over the clear
    // Above the blue quad and right of the others, so the clear colour must still be there.
    EXPECT_COLOR_NEAR(f.at(28, 4), Color4B(10, 20, 30, 255));
}

TEST_F(SoftwareRendererTest, NearestAndLinearSamplingEachApplyToTheirOwnDraws) {
    TextureId redBlue = texture(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; });
    ASSERT_NE(redBlue, 0u);
    // True where red and blue are both present in part. A pure red or blue texel has one of them
    // at 0 and fails.
    auto blended = [](Color4B c) { return c.r > 20 && c.r < 235 && c.b > 20 && c.b < 235; };

    // One frame: linear on the top half, then nearest on the bottom half. The mode change must
    // not reach back to the draw already queued.
    renderer->beginFrame(kBlack);
    renderer->setTextureLinear(redBlue, true);
    drawQuad(*renderer, redBlue, 0, 0, 32, 8);
    renderer->setTextureLinear(redBlue, false);
    drawQuad(*renderer, redBlue, 0, 8, 32, 16);
    renderer->endFrame();
    Frame f = readFrame(*renderer);

    // The texel centres land at x = 8 and x = 24, and between them about 14 columns hold a clear
    // mixture. Asking for 8 columns over 8 rows leaves room for differences in rounding.
    EXPECT_GE(f.count(0, 0, 32, 8, blended), 8 * 8) << "linear shows a ramp between the texels";
    EXPECT_EQ(f.count(0, 8, 32, 16, blended), 0) << "nearest shows only the two texels";
    EXPECT_COLOR_NEAR(f.at(2, 12), kRed);
    EXPECT_COLOR_NEAR(f.at(29, 12), kBlue);
}

TEST_F(SoftwareRendererTest, DrawsKeepTheirOrderAcrossTextures) {
    TextureId red = texture(1, 1, [](int, int) { return kRed; });
    TextureId blue = texture(1, 1, [](int, int) { return kBlue; });
    renderer->beginFrame(kBlack);
    // Each quad overlaps the one before by 8 pixels, and the first and last share a texture.
    // Joining the two reds into one batch would go wrong either way: drawn before blue, (20, 4)
    // turns blue; drawn after it, (12, 4) turns red.
    drawQuad(*renderer, red, 0, 0, 16, 16);
    drawQuad(*renderer, blue, 8, 0, 24, 16);
    drawQuad(*renderer, red, 16, 0, 32, 16);
    renderer->endFrame();
    Frame f = readFrame(*renderer);

    EXPECT_COLOR_NEAR(f.at(4, 4), kRed);
    EXPECT_COLOR_NEAR(f.at(12, 4), kBlue);   // blue over the first red
    EXPECT_COLOR_NEAR(f.at(20, 4), kRed);    // the last red over blue
}

TEST_F(SoftwareRendererTest, ReadPixelsGivesTheLastFinishedFrame) {
    Frame before = readFrame(*renderer);   // nothing drawn yet: black
    EXPECT_EQ(before.count(0, 0, 32, 16, [](Color4B c) { return c == kBlack; }), 32 * 16);
    renderer->beginFrame(kBlack);
    drawQuad(*renderer, 0, 0, 0, 32, 16, kRed);
    renderer->endFrame();
    // This frame stays open during the next checks. The red frame is no longer on offer and the
    // blue one is not finished, so reading must fail instead of giving a mixture.
    renderer->beginFrame(kBlack);
    drawQuad(*renderer, 0, 0, 0, 32, 16, kBlue);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_FALSE(renderer->readPixels(rgba, w, h)) << "the frame being drawn is not shown";
    EXPECT_EQ(renderer->finishedFrame(), nullptr);
    renderer->endFrame();
    EXPECT_COLOR_NEAR(readFrame(*renderer).at(5, 5), kBlue);
    // The frame itself holds the bytes a copy gives, for screenshots and windows to use as is.
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    ASSERT_NE(renderer->finishedFrame(), nullptr);
    // Holds if the finished frame is one block of width x height x 4 bytes with no padding between
    // rows, in the same channel order as the copy.
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), renderer->finishedFrame()));
    // The frame is opaque whatever the clear colour says.
    renderer->beginFrame(Color4B(10, 20, 30, 0));
    renderer->endFrame();
    EXPECT_EQ(readFrame(*renderer).at(5, 5), Color4B(10, 20, 30, 255));
}

TEST_F(SoftwareRendererTest, BadDrawsAndTexturesAreRefusedWithoutHarm) {
    std::vector<uint8_t> pixel = {255, 255, 255, 255};
    // A size of zero and missing pixels are both answered with id 0, not with an id that fails
    // later.
    EXPECT_EQ(renderer->createTexture(0, 1, pixel.data()), 0u);
    EXPECT_EQ(renderer->createTexture(1, 1, nullptr), 0u);
    TextureId gone = texture(1, 1, [](int, int) { return kRed; });
    renderer->destroyTexture(gone);
    renderer->destroyTexture(gone);        // twice: no effect
    renderer->setTextureLinear(gone, true);

    // A solid red triangle over about half the frame. If one of the bad draws below got through,
    // its red would stand out against the black.
    Vertex v[3] = {{0, 0, 0, 0, 255, 0, 0, 255}, {32, 0, 1, 0, 255, 0, 0, 255}, {0, 16, 0, 1, 255, 0, 0, 255}};
    // With three vertices the last valid index is 2, so 3 is one past the end.
    const int outOfRange[3] = {0, 1, 3};
    const int fine[3] = {0, 1, 2};
    renderer->beginFrame(kBlack);
    drawQuad(*renderer, gone, 0, 0, 32, 16);            // destroyed texture
    drawQuad(*renderer, 12345, 0, 0, 32, 16);           // never made
    renderer->drawTriangles(0, v, 3, outOfRange, 3);   // index past the vertices
    renderer->drawTriangles(0, v, 3, fine, 2);         // not a whole triangle
    renderer->drawTriangles(0, nullptr, 3, fine, 3);
    // Positions and texture points that are not numbers, infinite or absurdly far.
    const float nan = std::nanf(""), inf = INFINITY;
    // Covers not-a-number, both infinities and finite values too large to be of use: 1e30 still
    // fits a float but is far beyond what an int can hold.
    for (float bad : {nan, inf, -inf, 1e7f, 1e30f}) {
        Vertex w[3] = {v[0], v[1], v[2]};
        w[1].x = bad;
        renderer->drawTriangles(0, w, 3, fine, 3);
        // Restores the position first, so the second draw has the texture point as its single
        // fault. It must be refused even though texture 0 has no texels to look up.
        w[1] = v[1];
        w[2].u = bad;
        renderer->drawTriangles(0, w, 3, fine, 3);
    }
    renderer->endFrame();
    Frame f = readFrame(*renderer);
    // Looks at the whole frame because a refused draw may not leave even part of a triangle
    // behind.
    EXPECT_EQ(f.count(0, 0, 32, 16, [](Color4B c) { return !rendertest::near(c, kBlack); }), 0);
}

// Red, green / blue, white: tells every turn and mirror apart.
rendertest::PixelFn kCorners = [](int x, int y) {
    return y == 0 ? (x == 0 ? kRed : Color4B(0, 255, 0, 255)) : (x == 0 ? kBlue : kWhite);
};

TEST_F(SoftwareRendererTest, RectanglesShowTheirTextureTurnedOrMirroredInAnyVertexOrder) {
    TextureId corners = texture(2, 2, kCorners);
    // With nearest sampling each of the four texels fills a block of 12 x 6 pixels in one colour,
    // so a probe near a corner reads that texel exactly.
    renderer->setTextureLinear(corners, false);
    const Color4B green(0, 255, 0, 255);
    // Texture points at the rectangle's top left, top right, bottom right and bottom left, and
    // the colours that must show there.
    struct Case {
        const char* name;
        float uv[4][2];
        // For "turned clockwise" the top left corner takes texture point (0, 1), the blue texel;
        // top right takes (0, 0), red; bottom right (1, 0), green; bottom left (1, 1), white.
        Color4B seen[4];
    } cases[] = {
        {"straight", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {kRed, green, kWhite, kBlue}},
        {"mirrored", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {green, kRed, kBlue, kWhite}},
        {"upside down", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {kBlue, kWhite, green, kRed}},
        {"turned clockwise", {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {kBlue, kRed, green, kWhite}},
        {"turned back", {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {green, kWhite, kBlue, kRed}},
        {"turned and mirrored", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {kRed, kBlue, kWhite, green}},
        {"turned, mirrored other way", {{1, 1}, {1, 0}, {0, 0}, {0, 1}}, {kWhite, green, kRed, kBlue}},
    };
    const float pos[4][2] = {{4, 2}, {28, 2}, {28, 14}, {4, 14}};   // 24 x 12: not square
    // Vertex orders a caller may use; the triangles always cover the rectangle.
    const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 2, 3, 0}};
    for (const Case& c : cases) {
        for (const auto& order : orders) {
            Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                // Position and texture point move together, so the picture stays the same whatever
                // the order. {3, 2, 1, 0} reverses the winding, and both it and {1, 2, 3, 0} put
                // the shared diagonal between the other two corners.
                int k = order[i];
                v[i] = {pos[k][0], pos[k][1], c.uv[k][0], c.uv[k][1], 255, 255, 255, 255};
            }
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            renderer->beginFrame(kBlack);
            renderer->drawTriangles(corners, v, 4, indices, 6);
            renderer->endFrame();
            Frame f = readFrame(*renderer);
            // The rectangle owns x 4 to 27 and y 2 to 13, so the four probes sit one pixel in from
            // its corners.
            EXPECT_COLOR_NEAR(f.at(5, 3), c.seen[0]) << c.name;
            EXPECT_COLOR_NEAR(f.at(27, 3), c.seen[1]) << c.name;
            EXPECT_COLOR_NEAR(f.at(27, 13), c.seen[2]) << c.name;
            EXPECT_COLOR_NEAR(f.at(5, 13), c.seen[3]) << c.name;
            // None of the four colours is black, so every covered pixel counts: 288 in all, with
            // nothing missing and nothing outside.
            EXPECT_EQ(f.count(0, 0, 32, 16, [](Color4B p) { return !rendertest::near(p, kBlack); }), 24 * 12)
                << c.name;
        }
    }
}

TEST_F(SoftwareRendererTest, ResizedFrameKeepsTexturesAndReadsAtTheNewSize) {
    TextureId red = texture(1, 1, [](int, int) { return kRed; });
    // The texture was made while the frame was 32 x 16 and has to go on working after the change.
    renderer->setFrameSize(8, 40);
    renderer->setFrameSize(0, 10);   // ignored
    // One past the largest side is ignored like zero is, which leaves the frame at 8 x 40.
    renderer->setFrameSize(engine::SoftwareRenderer::kMaxFrameSide + 1, 10);
    EXPECT_EQ(renderer->frameWidth(), 8);
    EXPECT_EQ(renderer->frameHeight(), 40);
    renderer->beginFrame(kBlack);
    // Fills the lower half, rows 20 to 39, all of them beyond the old height of 16. A buffer or
    // clip area still at the old size would lose the quad.
    drawQuad(*renderer, red, 0, 20, 8, 40);
    renderer->endFrame();
    Frame f = readFrame(*renderer);
    ASSERT_EQ(f.width, 8);
    ASSERT_EQ(f.height, 40);
    EXPECT_COLOR_NEAR(f.at(4, 10), kBlack);
    EXPECT_COLOR_NEAR(f.at(4, 39), kRed);
    // The sizes that setFrameSize ignores make creation fail with null, as there is no earlier
    // size to fall back on.
    EXPECT_EQ(engine::createSoftwareRenderer(0, 10), nullptr);
    EXPECT_EQ(engine::createSoftwareRenderer(10, engine::SoftwareRenderer::kMaxFrameSide + 1), nullptr);
}

TEST_F(SoftwareRendererTest, ScreenshotIsThePngOfTheLastFrame) {
    TempFolder dir;
    renderer->beginFrame(kBlack);
    // Different colours left and right, so a picture saved mirrored would not match.
    drawQuad(*renderer, 0, 0, 0, 16, 16, kRed);
    drawQuad(*renderer, 0, 16, 0, 32, 16, Color4B(0, 255, 0, 255));
    renderer->endFrame();
    Frame f = readFrame(*renderer);
    std::string path = dir.file("shot.png");
    ASSERT_TRUE(engine::saveScreenshot(*renderer, path));

    engine::Data png = engine::FileUtils::getInstance()->getDataFromFile(path);
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with an 8-byte signature whose first byte is not a letter, so the name is
    // read from the second byte on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.bytes()) + 1, 3), "PNG");
    engine::Texture2D* back = engine::Texture2D::createWithImageData(png.bytes(), png.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPixelsWide(), 32);
    EXPECT_EQ(back->getPixelsHigh(), 16);
    // PNG loses nothing, so the decoded pixels must equal the frame byte for byte, alpha included.
    EXPECT_EQ(back->getPixels(), f.rgba);
    // No main loop runs in this test to empty the pool, so the decoded texture is let go by hand.
    engine::AutoreleasePool::current().drain();

    // Missing folders are not made on the way: the save reports failure.
    EXPECT_FALSE(engine::saveScreenshot(*renderer, dir.file("no/such/folder/shot.png")));
}

// A shot whose write fails (here a file-size limit, as `ulimit -f` sets, with its signal
// ignored as the launcher does) leaves no partial file, and an older file of the name stays.
TEST(Screenshot, AFailedWriteLeavesNoPartialFile) {
    TempFolder dir;
    std::vector<uint8_t> noise(256 * 256 * 4);
    std::mt19937 random(7);
    for (uint8_t& byte : noise) byte = uint8_t(random());
    const std::string fresh = dir.file("fresh.png"), older = dir.file("older.png");
    std::ofstream(older) << "the shot before";

    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    limit.rlim_cur = 16384;   // far below the noise's PNG
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool freshWritten = engine::writePng(fresh, noise.data(), 256, 256);
    const bool olderWritten = engine::writePng(older, noise.data(), 256, 256);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    sigaction(SIGXFSZ, &before, nullptr);

    EXPECT_FALSE(freshWritten);
    EXPECT_FALSE(olderWritten);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"older.png"});
    std::ifstream kept(older);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the shot before");
}

// On a window (SDL's dummy video driver: no display, no accelerated driver) the launcher would
// draw with our rasteriser; the window renderer itself, on the renderer SDL does offer there,
// batches its draws, presents instead of keeping pixels unless asked to, and sizes the window.
TEST(WindowRenderer, DrawsIntoAWindowAndResizesIt) {
    // SDL picks its video driver when the video subsystem starts, so the hint has to come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        EXPECT_EQ(engine::SdlRenderer::createForWindow(window), nullptr);
        // Comes before SDL_CreateRenderer because SDL reads its batching setting while it creates
        // a renderer.
        engine::SdlRenderer::enableBatching();
        std::unique_ptr<engine::SdlRenderer> renderer =
            engine::SdlRenderer::create(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
        ASSERT_TRUE(renderer);
        EXPECT_EQ(renderer->frameWidth(), 64);
        EXPECT_EQ(renderer->frameHeight(), 32);
        std::vector<uint8_t> pixel = {255, 255, 255, 255};
        TextureId white = renderer->createTexture(1, 1, pixel.data());
        EXPECT_NE(white, 0u);
        std::vector<uint8_t> bluePixel = {0, 0, 255, 255};
        TextureId blue = renderer->createTexture(1, 1, bluePixel.data());
        // Draws with one texture in a row go to SDL as one call: white, blue, then white with
        // the ten small quads.
        renderer->beginFrame(kBlack);
        drawQuad(*renderer, white, 0, 0, 10, 10, kRed);
        drawQuad(*renderer, blue, 5, 0, 15, 10);
        drawQuad(*renderer, white, 10, 0, 20, 10);
        for (int i = 0; i < 10; ++i) drawQuad(*renderer, white, float(i), 15, float(i + 1), 16);
        renderer->endFrame();
        // Thirteen quads in three runs: one white, one blue, then eleven white. Joining all the
        // white ones would save a call but paint them in the wrong order around blue.
        EXPECT_EQ(renderer->geometryCalls(), 3);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // The frame has been presented and no one asked for its pixels, so there is nothing to
        // read.
        EXPECT_FALSE(renderer->readPixels(rgba, w, h));
        // Asked beforehand, it keeps the next frame's pixels for one read.
        renderer->keepNextFrame();
        renderer->beginFrame(kBlack);
        drawQuad(*renderer, white, 0, 0, 10, 10, kRed);
        renderer->endFrame();
        ASSERT_TRUE(renderer->readPixels(rgba, w, h));
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 32);
        ASSERT_EQ(rgba.size(), 64u * 32 * 4);
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
        // Byte offset of pixel (40, 20) at 64 pixels a row and 4 bytes each: 5280. It lies outside
        // the 10 x 10 red quad, so it must be opaque black.
        const size_t outside = (20 * 64 + 40) * 4;
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + outside, rgba.begin() + outside + 4),
                  (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_FALSE(renderer->readPixels(rgba, w, h));
        // On a window the frame size and the window size go together, so SDL itself must report
        // the new size.
        renderer->setFrameSize(80, 40);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        EXPECT_EQ(ww, 80);
        EXPECT_EQ(wh, 40);
    }
    // The block above has closed, so the SdlRenderer is destroyed before the window it draws into.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(NullRenderer, TakesEverythingAndKeepsNoPixels) {
    engine::NullRenderer null(100, 50);
    std::vector<uint8_t> pixel = {1, 2, 3, 4};
    TextureId a = null.createTexture(1, 1, pixel.data());
    TextureId b = null.createTexture(1, 1, pixel.data());
    EXPECT_NE(a, 0u);
    // Ids are non-zero and distinct even though no pixels are kept, so code that compares ids or
    // takes 0 for failure behaves as it does with a drawing renderer.
    EXPECT_NE(a, b);
    EXPECT_EQ(null.createTexture(0, 0, pixel.data()), 0u);
    null.beginFrame(kBlack);
    drawQuad(null, a, 0, 0, 10, 10);
    null.endFrame();
    null.setFrameSize(720, 1280);
    EXPECT_EQ(null.frameWidth(), 720);
    EXPECT_EQ(null.frameHeight(), 1280);
    TempFolder dir;
    // Without pixels a screenshot has to fail, and it may not leave an empty file behind.
    EXPECT_FALSE(engine::saveScreenshot(null, dir.file("shot.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
}

}  // namespace
