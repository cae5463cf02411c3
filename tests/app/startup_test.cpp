/*
 * Checks the launch path on a headless engine, from choosing a design size to handing over to the
 * title. The design-size cases call the sizing function directly. The other tests share a fixture
 * that builds a temporary resource folder, launches the app on a given frame and then advances
 * fixed 1/60 s steps, reading progress from whichever scene is running.
 */
#include "app/GameApp.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/InitWorld.h"
#include "engine/backend/headless/Screenshot.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "scenes/RxnTitleLayer.h"
#include "tests/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;

// Width follows the frame at height 224, capped at 140: 1536 x 2048 would give 168, so 140. Below
// 120 wide, width stays 120 and height grows: 1080 x 2340 gives 120 * 2340 / 1080 = 260.
TEST(DesignSize, FollowsTheFrameShape) {
    struct Case {
        float frameW, frameH, designW, designH;
    } cases[] = {
        {1080, 1920, 126, 224}, {720, 1280, 126, 224}, {1080, 2340, 120, 260},
        {1536, 2048, 140, 224}, {1000, 1000, 140, 224},
        {600, 1120, 120, 224},   // exactly 120 x 224 in shape: the test is strictly below 224
    };
    for (const Case& c : cases) {
        engine::Size design = designSizeForFrame(engine::Size(c.frameW, c.frameH));
        EXPECT_FLOAT_EQ(design.width, c.designW) << c.frameW << "x" << c.frameH;
        EXPECT_FLOAT_EQ(design.height, c.designH) << c.frameW << "x" << c.frameH;
    }
}

// The launch handler on a resource folder holding only a 100 x 40 logo.
class Startup : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        app.emplace();   // the engine context's application
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("tavomi-startup-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Data");
        fs::create_directories(dir / "user");
        std::vector<uint8_t> logo(100 * 40 * 4, 200);
        ASSERT_TRUE(engine::writePng((dir / "Data" / "Pellaro_logo.png").string(), logo.data(), 100, 40));
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(dir.string());
        engine::FileUtils::getInstance()->setWritablePath((dir / "user").string() + "/");
    }
    // The app goes before the harness it was created on, the reverse of SetUp.
    void TearDown() override {
        app.reset();
        GameHarness::TearDown();
        fs::remove_all(dir);
    }

    // The frame size must be set before launching, since the handler derives the design size from
    // it.
    void launch(float frameW, float frameH) {
        director()->getView()->setFrameSize(frameW, frameH);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        step(1);
    }
    // Null once the running scene is no longer the logo's own, so it also tells whether the
    // cross-fade has begun.
    engine::Sprite* logo() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        auto* world = dynamic_cast<InitWorld*>(scene->getChildren()[0]);
        return world ? dynamic_cast<engine::Sprite*>(world->getChildByTag(InitWorld::kLogoTag)) : nullptr;
    }

    std::optional<GameApp> app;
    fs::path dir;
};

TEST_F(Startup, LaunchSetsTheDesignSizeAndTheFixedStep) {
    launch(1536, 2048);
    engine::View* view = director()->getView();
    EXPECT_EQ(director()->getVisibleSize(), engine::Size(140, 224));
    // Letterboxed: scaled by the height, empty strips left and right.
    engine::Rect viewport = view->getViewportRect();
    EXPECT_NEAR(viewport.size.height, 2048, 0.01);
    // The scale is 2048 / 224, so 140 units cover 1280 pixels and each strip is (1536 - 1280) / 2
    // = 128.
    EXPECT_NEAR(viewport.origin.x, (1536 - 140 * 2048 / 224.0) / 2, 0.01);
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60);
    const std::string root = engine::FileUtils::getInstance()->getDefaultResourceRootPath();
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(),
              (std::vector<std::string>{root + "Data/", root + "Data/TavomiData/", root + "Data/fonts/", root}));
}

TEST_F(Startup, LogoIsScaledFadedInHeldThenCrossFadedAway) {
    launch(720, 1280);
    engine::Sprite* sprite = logo();
    ASSERT_NE(sprite, nullptr);
    // 126 / 300 = 0.42 makes the logo 42 wide, a third of the design width.
    EXPECT_NEAR(sprite->getScale(), 126.0 / 300, 1e-6);   // 100 wide on a 126 design
    EXPECT_EQ(sprite->getPosition(), engine::Vec2(63, 112));
    EXPECT_LT(sprite->getOpacity(), 20);

    step(30);   // the 0.5 s fade-in is over
    EXPECT_EQ(sprite->getOpacity(), 255);
    // Launch already ran one step: 1 + 30 + 55 = 86 steps, or 1.43 s.
    step(55);   // still holding, 1.43 s in
    EXPECT_NE(logo(), nullptr);
    step(10);   // past 1.5 s: the cross-fade runs
    EXPECT_NE(dynamic_cast<engine::TransitionCrossFade*>(director()->getRunningScene()), nullptr);
    step(35);
    engine::Scene* scene = director()->getRunningScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<RxnTitleLayer*>(scene->getChildren()[0]), nullptr);
}

TEST_F(Startup, BackgroundFreezesTheLogoSequence) {
    launch(720, 1280);
    step(15);
    uint8_t before = logo()->getOpacity();
    EXPECT_GT(before, 0);
    EXPECT_LT(before, 255);
    app->applicationDidEnterBackground();
    clock.advance(30);
    // Unfrozen, 100 steps would outlast the whole 1.5 s sequence.
    step(100);
    EXPECT_EQ(logo()->getOpacity(), before);
    app->applicationWillEnterForeground();
    step(1);   // no catch-up: one step on
    EXPECT_GT(logo()->getOpacity(), before);
    EXPECT_LT(logo()->getOpacity(), 255);
}

}  // namespace
