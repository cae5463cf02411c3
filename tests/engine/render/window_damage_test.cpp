// The window renderer draws only what changed since the last frame: after every frame of a
// sequence of changes its picture must be the one a whole redraw gives, byte for byte, while
// drawing no more than the change. On SDL's software renderer and on OpenGL through the
// offscreen video driver (the picture kept in a target texture), on the software renderer drawing
// straight into a surface that keeps its picture (as the page's canvas does), and, where an X
// display is given (DISPLAY), in X windows, where the picture stays in the back buffer and only
// the damage is shown.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlRenderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Mesa's OpenGL drivers keep memory they never free, inside a driver unloaded before the leak
// check can name it; what the test itself allocates on OpenGL is the software case's too.
void ignoreTheDriversLeaks(bool ignore) {
#if defined(__SANITIZE_ADDRESS__)
    ignore ? __lsan_disable() : __lsan_enable();
#else
    (void)ignore;
#endif
}

using engine::Color4B;
using engine::SdlRenderer;
using engine::TextureId;
using engine::Vertex;

constexpr int kWidth = 96, kHeight = 64;

// A quad of the scene; `turn` tilts its right edge down by that many pixels.
struct Quad {
    int texture;   // index into the scene's textures, -1 for a solid colour
    float x0, y0, x1, y1;
    Color4B tint;
    float turn = 0;
};

struct Scene {
    Color4B clear{20, 30, 40, 255};
    std::vector<Quad> quads;
};

void draw(SdlRenderer& renderer, const std::vector<TextureId>& textures, const Scene& scene) {
    renderer.beginFrame(scene.clear);
    for (const Quad& q : scene.quads) {
        const Color4B& c = q.tint;
        const Vertex v[4] = {{q.x0, q.y0, 0, 0, c.r, c.g, c.b, c.a},
                             {q.x1, q.y0 + q.turn, 1, 0, c.r, c.g, c.b, c.a},
                             {q.x0, q.y1, 0, 1, c.r, c.g, c.b, c.a},
                             {q.x1, q.y1 + q.turn, 1, 1, c.r, c.g, c.b, c.a}};
        static const int indices[6] = {0, 1, 2, 2, 1, 3};
        renderer.drawTriangles(q.texture < 0 ? 0 : textures[q.texture], v, 4, indices, 6);
    }
    renderer.endFrame();
}

std::vector<uint8_t> picture(SdlRenderer& renderer, const std::vector<TextureId>& textures, const Scene& scene) {
    renderer.keepNextFrame();
    draw(renderer, textures, scene);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer.readPixels(rgba, w, h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return rgba;
}

size_t differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t& first) {
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
            if (differing++ == 0) first = i / 4;
        }
    return differing;
}

// A checked 8x8 picture with see-through corners, and a soft gradient, both linear-filtered
// when stretched.
std::vector<TextureId> makeTextures(SdlRenderer& renderer) {
    std::vector<uint8_t> checks, gradient;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool corner = (x < 2 || x > 5) && (y < 2 || y > 5);
            const uint8_t on = ((x + y) % 2) ? 230 : 40;
            checks.insert(checks.end(), {on, uint8_t(255 - on), uint8_t(x * 30), uint8_t(corner ? 90 : 255)});
            gradient.insert(gradient.end(), {uint8_t(x * 36), uint8_t(y * 36), 200, uint8_t(128 + x * 16)});
        }
    return {renderer.createTexture(8, 8, checks.data()), renderer.createTexture(8, 8, gradient.data())};
}

// The scene every case starts from: a stretched background, overlapping see-through sprites, a
// tilted one, one reaching off the frame's edge.
Scene startingScene() {
    Scene scene;
    scene.quads = {
        {1, 0, 0, kWidth, kHeight, {255, 255, 255, 255}},
        {0, 10, 8, 34, 32, {255, 255, 255, 255}},
        {-1, 24, 20, 60, 44, {200, 40, 40, 160}},
        {0, 50, 10, 74, 30, {255, 200, 100, 200}, 7.5f},
        {1, 70, 40, 110, 70, {255, 255, 255, 220}},
        {0, 5.5f, 45.25f, 20.5f, 60.75f, {255, 255, 255, 255}},
    };
    return scene;
}

struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
    bool whole;   // true when it must draw the whole frame
};

const std::vector<Change>& changes() {
    static const std::vector<Change> list = {
        {"nothing", [](Scene&) {}, false},
        {"a sprite fades", [](Scene& s) { s.quads[1].tint.a = 100; }, false},
        {"a sprite moves by a fraction of a pixel", [](Scene& s) { s.quads[5].x0 += 0.4f, s.quads[5].x1 += 0.4f; }, false},
        {"a sprite moves under others", [](Scene& s) { s.quads[1].y0 += 9, s.quads[1].y1 += 9; }, false},
        {"a sprite is added between others", [](Scene& s) { s.quads.insert(s.quads.begin() + 2, {-1, 40, 5, 52, 15, {0, 0, 255, 128}}); }, false},
        {"a sprite is removed", [](Scene& s) { s.quads.erase(s.quads.begin() + 3); }, false},
        {"two sprites change in turn", [](Scene& s) { s.quads[2].tint.r = 0, s.quads[5].tint.g = 10; }, false},
        {"a sprite turns", [](Scene& s) { s.quads[3].turn = -4; }, false},
        {"the order of two sprites swaps", [](Scene& s) { std::swap(s.quads[1], s.quads[2]); }, false},
        {"the clear colour", [](Scene& s) { s.clear = {90, 0, 0, 255}; }, true},
    };
    return list;
}

// Two renderers of the same kind, one drawing only the damage, one drawing every frame whole.
class WindowDamage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string kind = GetParam();
        if (kind != "software") {
            ignoreTheDriversLeaks(true);
            leaksIgnored_ = true;
        }
        if (kind == "x11") {
            if (!SDL_getenv("DISPLAY")) GTEST_SKIP() << "no X display";
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no X video: " << SDL_GetError();
            videoStarted_ = true;
            for (SDL_Window*& window : windows_) {
                window = SDL_CreateWindow("damage", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
                ASSERT_NE(window, nullptr) << SDL_GetError();
            }
            partial_ = SdlRenderer::createForWindow(windows_[0]);
            whole_ = SdlRenderer::createForWindow(windows_[1]);
            ASSERT_TRUE(partial_ && whole_) << SDL_GetError();
            EXPECT_TRUE(partial_->showsParts()) << "Mesa's GLX copies parts of a window";
        } else if (kind == "opengl") {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
            videoStarted_ = true;
            for (SDL_Window*& window : windows_) {
                window = SDL_CreateWindow("damage", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
                if (!window) GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
            }
            partial_ = SdlRenderer::create(SDL_CreateRenderer(windows_[0], -1, SDL_RENDERER_ACCELERATED));
            whole_ = SdlRenderer::create(SDL_CreateRenderer(windows_[1], -1, SDL_RENDERER_ACCELERATED));
            if (!partial_ || !whole_) GTEST_SKIP() << "no OpenGL renderer: " << SDL_GetError();
        } else {
            for (SDL_Surface*& surface : surfaces_) {
                surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
                ASSERT_NE(surface, nullptr) << SDL_GetError();
            }
            partial_ = SdlRenderer::create(SDL_CreateSoftwareRenderer(surfaces_[0]));
            whole_ = SdlRenderer::create(SDL_CreateSoftwareRenderer(surfaces_[1]));
            ASSERT_TRUE(partial_ && whole_) << SDL_GetError();
            // A surface keeps its picture from present to present, as the page's canvas does.
            if (kind == "kept") partial_->setWindowKeepsPicture(true);
        }
        whole_->setDrawOnlyDamage(false);
        EXPECT_FALSE(whole_->showsParts()) << "drawn whole, every frame is presented";
        partialTextures_ = makeTextures(*partial_);
        wholeTextures_ = makeTextures(*whole_);
    }

    void TearDown() override {
        partial_.reset();
        whole_.reset();
        for (SDL_Window* window : windows_)
            if (window) SDL_DestroyWindow(window);
        for (SDL_Surface* surface : surfaces_)
            if (surface) SDL_FreeSurface(surface);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (leaksIgnored_) ignoreTheDriversLeaks(false);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    // Draws the scene with both and compares their pictures.
    void expectSamePicture(const Scene& scene, const std::string& what) {
        const std::vector<uint8_t> partial = picture(*partial_, partialTextures_, scene);
        const std::vector<uint8_t> whole = picture(*whole_, wholeTextures_, scene);
        ASSERT_EQ(partial.size(), whole.size());
        size_t first = 0;
        EXPECT_EQ(differingPixels(partial, whole, first), 0u)
            << what << ": first at (" << first % kWidth << ", " << first / kWidth << ")";
    }

    std::unique_ptr<SdlRenderer> partial_, whole_;
    std::vector<TextureId> partialTextures_, wholeTextures_;
    SDL_Window* windows_[2] = {nullptr, nullptr};
    SDL_Surface* surfaces_[2] = {nullptr, nullptr};
    bool videoStarted_ = false;
    bool leaksIgnored_ = false;
};

TEST_P(WindowDamage, EachChangeDrawsOnlyItsPlaceAndGivesTheWholeRedrawsPicture) {
    Scene scene = startingScene();
    expectSamePicture(scene, "the first frame");
    SDL_Rect damage = partial_->lastDamage();
    EXPECT_EQ(damage.w * damage.h, kWidth * kHeight) << "the first frame is drawn whole";
    // A window shown a part at a time presents its first frame and draws the next whole.
    expectSamePicture(scene, "the second frame");
    // Each change on top of the ones before, then undone, so both ways are drawn.
    for (const Change& change : changes()) {
        const Scene before = scene;
        change.apply(scene);
        expectSamePicture(scene, change.name);
        damage = partial_->lastDamage();
        if (change.whole) {
            EXPECT_EQ(damage.w * damage.h, kWidth * kHeight) << change.name;
        } else {
            EXPECT_LT(damage.w * damage.h, kWidth * kHeight / 2) << change.name << " draws no more than it";
        }
        scene = before;
        expectSamePicture(scene, std::string(change.name) + ", undone");
    }
    // Nothing changed: nothing drawn, the picture stays.
    expectSamePicture(scene, "a frame like the last");
    EXPECT_EQ(partial_->lastDamage().w * partial_->lastDamage().h, 0);
}

TEST_P(WindowDamage, TextureSamplingAndTexturesGoneDuringAFrameAreDamage) {
    Scene scene = startingScene();
    expectSamePicture(scene, "the first frame");
    // Sampling switched between frames redraws what the texture shows, stretched.
    partial_->setTextureLinear(partialTextures_[0], false);
    whole_->setTextureLinear(wholeTextures_[0], false);
    expectSamePicture(scene, "nearest sampling");
    EXPECT_GT(partial_->lastDamage().w, 0);
    // A texture drawn and then destroyed in the same frame still shows in it.
    std::vector<uint8_t> red = {255, 0, 0, 255};
    for (auto [renderer, textures] : {std::pair{partial_.get(), &partialTextures_}, std::pair{whole_.get(), &wholeTextures_}}) {
        textures->push_back(renderer->createTexture(1, 1, red.data()));
        renderer->keepNextFrame();
        renderer->beginFrame(scene.clear);
        const Vertex v[3] = {{0, 0, 0, 0, 255, 255, 255, 255}, {30, 0, 1, 0, 255, 255, 255, 255}, {0, 30, 0, 1, 255, 255, 255, 255}};
        const int indices[3] = {0, 1, 2};
        renderer->drawTriangles(textures->back(), v, 3, indices, 3);
        renderer->destroyTexture(textures->back());
        renderer->endFrame();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(rgba, w, h));
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + (5 * kWidth + 5) * 4, rgba.begin() + (5 * kWidth + 5) * 4 + 3),
                  (std::vector<uint8_t>{255, 0, 0}));
    }
    // And the frame after, without it, is the scene again.
    expectSamePicture(scene, "after the texture went");
    // A picture forgotten (its targets reset) is drawn whole.
    partial_->forgetPicture();
    expectSamePicture(scene, "after the picture was forgotten");
    EXPECT_EQ(partial_->lastDamage().w * partial_->lastDamage().h, kWidth * kHeight);
}

// A window that keeps its picture is drawn into where the frame changed, and nowhere else: no
// picture kept aside is copied over it whole.
TEST(WindowKeepingItsPicture, OnlyTheChangeIsDrawnIntoIt) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    {
        std::unique_ptr<SdlRenderer> renderer = SdlRenderer::create(SDL_CreateSoftwareRenderer(surface));
        ASSERT_TRUE(renderer) << SDL_GetError();
        renderer->setWindowKeepsPicture(true);
        const std::vector<TextureId> textures = makeTextures(*renderer);
        Scene scene = startingScene();
        draw(*renderer, textures, scene);
        draw(*renderer, textures, scene);
        // A mark in a corner no change below reaches.
        auto pixel = [surface](int x, int y) -> Uint32& {
            return static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
        };
        constexpr Uint32 kMark = 0xff00ff00;
        pixel(kWidth - 4, 2) = kMark;
        scene.quads[1].tint.a = 100;
        draw(*renderer, textures, scene);
        const SDL_Rect damage = renderer->lastDamage();
        EXPECT_GT(damage.w * damage.h, 0) << "the fading sprite is drawn";
        EXPECT_EQ(pixel(kWidth - 4, 2), kMark) << "nothing outside the change was drawn";
    }
    SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowDamage, ::testing::Values("software", "kept", "opengl", "x11"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
