// Drawing: visit order, the transform to frame pixels with the show-all letterbox, displayed
// colour and opacity in the draw context, colour layers, and the two transitions' alphas.
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Transition.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;
using engine_test::kStep;
using engine_test::RecordingRenderer;

namespace {

// The context is kept by value, so a test can still read the transform, colour and renderer of a
// draw after its frame has ended.
struct DrawRecord {
    std::string name;
    DrawContext context;
};

// Remembers the context of each of its draws.
class Probe : public Node {
public:
    // The log is set only after init, and the probe doesn't own it. It must outlive each frame
    // that can draw the probe; here it is a member of the fixture.
    static Probe* create(const std::string& name, std::vector<DrawRecord>* log) {
        auto* probe = createWithInit<Probe>();
        probe->setName(name);
        probe->log_ = log;
        return probe;
    }
    // Only records and submits nothing to the renderer, so whatever turns up in renderer.draws
    // comes from other nodes, such as a colour layer or a fade's overlay.
    void draw(const DrawContext& context) override { log_->push_back({getName(), context}); }

private:
    std::vector<DrawRecord>* log_ = nullptr;
};

class DrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 1536 x 2048 shows the 140 x 224 design at 2048 / 224, with 128-pixel strips at the sides.
        director()->getView()->setFrameSize(1536, 2048);
        director()->getView()->setDesignResolutionSize(140, 224, ResolutionPolicy::ShowAll);
        director()->setRenderer(&renderer);
    }
    void TearDown() override {
        director()->setRenderer(nullptr);
        EngineTest::TearDown();
    }
    std::string drawOrder() const {
        std::string order;
        for (const DrawRecord& record : log) order += record.name;
        return order;
    }

    // The last frame's draws but the black bars beside the design area, which come after the scene.
    std::vector<RecordingRenderer::Draw> gameDraws() const {
        std::vector<RecordingRenderer::Draw> kept;
        for (const auto& draw : renderer.draws)
            if (!isBar(draw)) kept.push_back(draw);
        return kept;
    }
    bool isBar(const RecordingRenderer::Draw& draw) const {
        if (draw.texture != 0 || draw.vertices.size() != 4) return false;
        bool leftSide = true, rightSide = true;
        for (const Vertex& v : draw.vertices) {
            if (v.r || v.g || v.b || v.a != 255) return false;
            leftSide = leftSide && v.x <= left + 0.5f;
            rightSide = rightSide && v.x >= 1536 - left - 0.5f;
        }
        return leftSide || rightSide;
    }

    RecordingRenderer renderer;
    std::vector<DrawRecord> log;
    const float scale = 2048.0f / 224.0f;
    // Width of one side strip: (1536 - 1280) / 2 = 128 pixels.
    const float left = (1536 - 140 * 2048.0f / 224.0f) / 2;
};

// Art wider than the design area is drawn, then covered by the bars: the game shows in its own
// rectangle only.
TEST_F(DrawTest, TheBarsBesideTheDesignAreaCoverWhatTheSceneDrawsBeyondIt) {
    Scene* scene = Scene::create();
    LayerColor* wide = LayerColor::create(Color4B(255, 255, 255, 255), 200, 224);
    wide->setAnchorPoint({0, 0});
    wide->setPosition(-30, 0);
    scene->addChild(wide);
    runScene(scene);
    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_FALSE(isBar(renderer.draws[0]));
    for (int side = 1; side <= 2; ++side) {
        ASSERT_TRUE(isBar(renderer.draws[side])) << side;
        float minX = 1e9f, maxX = -1e9f;
        for (const Vertex& v : renderer.draws[side].vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
        EXPECT_NEAR(maxX - minX, left, 0.5f) << side;   // the whole strip, from the frame's edge
    }
}

// Children with negative z are drawn before their parent, the others after it, and this holds at
// each level. "b" (-1) precedes the whole subtree of "a"; within it "d" (-1) comes first, then
// "a", then "e" (0) before "c" (1), although "c" was added earlier. Hiding "h" also drops its
// visible child "x".
TEST_F(DrawTest, ChildrenBehindThenSelfThenChildrenInFront) {
    Scene* scene = Scene::create();
    Probe* a = Probe::create("a", &log);
    scene->addChild(a);
    scene->addChild(Probe::create("b", &log), -1);
    a->addChild(Probe::create("c", &log), 1);
    a->addChild(Probe::create("d", &log), -1);
    a->addChild(Probe::create("e", &log), 0);
    Probe* hidden = Probe::create("h", &log);
    hidden->addChild(Probe::create("x", &log));
    hidden->setVisible(false);
    scene->addChild(hidden);
    runScene(scene);
    EXPECT_EQ(drawOrder(), "bdaec");
    EXPECT_EQ(renderer.frames, 1);
}

TEST_F(DrawTest, TransformMapsDesignUnitsToLetterboxedFramePixels) {
    Scene* scene = Scene::create();
    Probe* probe = Probe::create("p", &log);
    probe->setContentSize({10, 10});
    probe->setAnchorPoint({0.5f, 0.5f});
    probe->setPosition(5, 5);  // its content covers design (0, 0) .. (10, 10)
    scene->addChild(probe);
    runScene(scene);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(renderer.frameWidth(), 1536);
    EXPECT_EQ(renderer.frameHeight(), 2048);
    Vec2 bottomLeft = log[0].context.toFrame({0, 0});
    Vec2 topRight = log[0].context.toFrame({10, 10});
    EXPECT_NEAR(bottomLeft.x, left, 1e-2);
    EXPECT_NEAR(bottomLeft.y, 2048, 1e-2);
    EXPECT_NEAR(topRight.x, left + 10 * scale, 1e-2);
    EXPECT_NEAR(topRight.y, 2048 - 10 * scale, 1e-2);
    // The design's top right corner is the viewport's.
    Vec2 corner = director()->designToFrame({140, 224});
    EXPECT_NEAR(corner.x, 1536 - left, 1e-2);
    EXPECT_NEAR(corner.y, 0, 1e-2);
}

TEST_F(DrawTest, ContextCarriesDisplayedColourAndOpacity) {
    Scene* scene = Scene::create();
    Node* group = Node::create();
    group->setCascadeOpacityEnabled(true);
    group->setOpacity(128);
    Probe* probe = Probe::create("p", &log);
    probe->setColor({255, 0, 64});
    probe->setOpacity(128);
    group->addChild(probe);
    scene->addChild(group);
    runScene(scene);
    ASSERT_EQ(log.size(), 1u);
    // Alpha is the product down the tree, 128 * 128 / 255 = 64. The colour is the probe's own and
    // isn't multiplied by alpha: blue was 64 before.
    EXPECT_EQ(log[0].context.color, Color4B(255, 0, 64, 64));
    EXPECT_EQ(log[0].context.renderer, &renderer);
}

TEST_F(DrawTest, ColourLayerFillsItsRectangle) {
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 140, 224);
    layer->setAnchorPoint({0, 0});
    layer->setPosition(0, 0);
    scene->addChild(layer);
    runScene(scene);
    const auto draws = gameDraws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& quad = draws[0];
    EXPECT_EQ(quad.texture, 0u);
    ASSERT_EQ(quad.vertices.size(), 4u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex& v : quad.vertices) {
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.a, 255);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR(minX, left, 1e-2);
    EXPECT_NEAR(maxX, 1536 - left, 1e-2);
    EXPECT_NEAR(minY, 0, 1e-2);
    EXPECT_NEAR(maxY, 2048, 1e-2);
}

TEST_F(DrawTest, NoRendererMeansNoDrawing) {
    director()->setRenderer(nullptr);
    Scene* scene = Scene::create();
    scene->addChild(Probe::create("p", &log));
    runScene(scene);
    EXPECT_TRUE(log.empty());
}

TEST_F(DrawTest, TheOverlayIsDrawnOverTheSceneAndDrawSceneNeitherStepsNorChangesScenes) {
    Scene* scene = Scene::create();
    scene->addChild(Probe::create("s", &log));
    runScene(scene);
    Node* overlay = Probe::create("o", &log);
    director()->setOverlay(overlay);
    // Drops the "s" that runScene already drew, leaving just the frame with the overlay.
    log.clear();
    frame(kStep);
    EXPECT_EQ(drawOrder(), "so");
    EXPECT_EQ(overlay->getParent(), nullptr);   // not part of the scene graph

    // Stopped, a frame draws nothing; drawScene draws the same picture without a step, and a
    // scene change asked for meanwhile waits for the next real frame.
    director()->stopAnimation();
    Scene* next = Scene::create();
    next->addChild(Probe::create("n", &log));
    // The change stays pending through the stopped frame and both drawScene calls, so "n" must not
    // show up until the animation starts again.
    director()->replaceScene(next);
    const uint64_t stepsBefore = stepCount();
    log.clear();
    frame(kStep);
    EXPECT_EQ(drawOrder(), "");
    director()->drawScene();
    director()->drawScene();
    EXPECT_EQ(drawOrder(), "soso");
    EXPECT_EQ(stepCount(), stepsBefore);
    EXPECT_EQ(director()->getRunningScene(), scene);

    director()->startAnimation();
    director()->setOverlay(nullptr);
    log.clear();
    // This frame steps again and carries out the waiting change before it draws, so the new scene
    // appears at once, and without the overlay.
    frame(kStep);
    EXPECT_EQ(drawOrder(), "n");
}

class TransitionDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        oldScene = Scene::create();
        oldScene->addChild(Probe::create("old", &log));
        runScene(oldScene);
        newScene = Scene::create();
        newScene->addChild(Probe::create("new", &log));
    }
    // Draws of the last frame as name@alpha.
    std::string lastFrame() {
        std::string out;
        for (const DrawRecord& r : log) out += r.name + "@" + std::to_string(r.context.color.a) + " ";
        return out;
    }
    // Clearing before each frame leaves the draws of the last one only.
    void stepAndRecord(int n) {
        for (int i = 0; i < n; ++i) {
            log.clear();
            frame(kStep);
        }
    }
    Scene* oldScene = nullptr;
    Scene* newScene = nullptr;
};

// 0.5 s is 30 steps. The first frame only switches to the transition, so after n frames n - 1
// steps of it have run.
TEST_F(TransitionDrawTest, CrossFadeDrawsTheNewSceneOverTheOldWithRisingAlpha) {
    director()->replaceScene(TransitionCrossFade::create(0.5f, newScene));
    stepAndRecord(1);  // switches to the transition: nothing of it has run yet
    EXPECT_EQ(lastFrame(), "old@255 new@0 ");
    // 15 of 30 steps: 255 * 0.5 = 127.5, rounded to 128. The old scene stays opaque underneath.
    stepAndRecord(15);
    EXPECT_EQ(lastFrame(), "old@255 new@128 ");
    // Step 30 ends the transition, and the same frame already draws the new scene alone.
    stepAndRecord(15);
    EXPECT_EQ(lastFrame(), "new@255 ");
}

TEST_F(TransitionDrawTest, FadeGoesThroughTheColourAtHalfTime) {
    director()->replaceScene(TransitionFade::create(0.5f, newScene));
    stepAndRecord(11);  // 10 of 30 steps: the old scene under two thirds of black
    EXPECT_EQ(lastFrame(), "old@255 ");
    ASSERT_EQ(gameDraws().size(), 1u);  // the probe draws nothing; the overlay does
    EXPECT_EQ(gameDraws()[0].vertices[0].a, 170);
    EXPECT_EQ(gameDraws()[0].vertices[0].r, 0);
    stepAndRecord(15);  // 25 of 30: the new scene under a third of black
    EXPECT_EQ(lastFrame(), "new@255 ");
    EXPECT_EQ(gameDraws()[0].vertices[0].a, 85);
    stepAndRecord(5);
    EXPECT_EQ(lastFrame(), "new@255 ");
    EXPECT_TRUE(gameDraws().empty());
}

}  // namespace
