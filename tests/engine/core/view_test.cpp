// View with the show-all policy, and the application object.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/core/View.h"

using namespace engine;

namespace {

// Checks how a View fits a design area into a window of another shape, and when an Application
// counts as the current instance. The parameterised cases each give a frame, a design and the
// expected scale and viewport, and the test body compares a fresh View against them and maps
// points both ways. Engine objects are made while an EngineContext is alive, and the view tests
// drain its autorelease pool before the context ends. The application tests turn on whether the
// context or the application was made first.
struct ShowAllCase {
    Size frame;
    Size design;
    float scale;
    Rect viewport;  // frame pixels, top left origin
};

// gtest prints a failing parameter through this operator, so a failure reads like "1536x2048
// showing 140x224" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ShowAllCase& c) {
    return out << c.frame.width << "x" << c.frame.height << " showing " << c.design.width << "x"
               << c.design.height;
}

class ShowAllTest : public ::testing::TestWithParam<ShowAllCase> {
protected:
    EngineContext engine_;   // its pool holds the views
    // Runs before engine_ is destroyed, so the views are released while their context still
    // exists.
    void TearDown() override { AutoreleasePool::current()->drain(); }
};

TEST_P(ShowAllTest, ScalesUniformlyAndCentresTheDesign) {
    const ShowAllCase& c = GetParam();
    View* view = View::createWithFrameSize("v", c.frame);
    view->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::ShowAll);
    // Show-all keeps the whole design visible, so the visible area equals the design whatever the
    // frame's shape.
    EXPECT_EQ(view->getVisibleSize(), c.design);
    EXPECT_EQ(view->getVisibleOrigin(), Vec2(0, 0));
    EXPECT_NEAR(view->getScaleX(), c.scale, 1e-4);
    EXPECT_NEAR(view->getScaleY(), c.scale, 1e-4);
    Rect viewport = view->getViewportRect();
    EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, 1e-2);
    EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, 1e-2);
    EXPECT_NEAR(viewport.size.width, c.viewport.size.width, 1e-2);
    EXPECT_NEAR(viewport.size.height, c.viewport.size.height, 1e-2);
    // The viewport's top left pixel is the design's top left corner, and back.
    Vec2 topLeft = view->frameToDesign(viewport.origin);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    // Frame y runs down and design y runs up, so the top of the viewport maps to the full design
    // height and not to 0.
    EXPECT_NEAR(topLeft.y, c.design.height, 1e-3);
    Vec2 centre = view->designToFrame({c.design.width / 2, c.design.height / 2});
    EXPECT_NEAR(centre.x, c.frame.width / 2, 1e-2);
    EXPECT_NEAR(centre.y, c.frame.height / 2, 1e-2);
}

// The scale is the smaller of the two frame-to-design ratios, and the leftover is split evenly.
// For 1536x2048 showing 140x224 the ratios are about 10.97 and 9.14; 9.14 wins, the width becomes
// 1280, and (1536 - 1280) / 2 leaves 128 on each side.
INSTANTIATE_TEST_SUITE_P(
    Frames, ShowAllTest,
    ::testing::Values(
        // A phone of the design's shape fills the frame.
        ShowAllCase{{720, 1280}, {126, 224}, 720.0f / 126, {0, 0, 720, 1280}},
        // A tablet: strips left and right.
        ShowAllCase{{1536, 2048}, {140, 224}, 2048.0f / 224, {128, 0, 1280, 2048}},
        // A tall phone: strips above and below.
        ShowAllCase{{1080, 2340}, {120, 224}, 9, {0, 162, 1080, 2016}},
        // A landscape window: wide strips at the sides.
        ShowAllCase{{1280, 720}, {140, 224}, 720.0f / 224, {415, 0, 450, 720}}));

TEST(ViewTest, DesignDefaultsToTheFrameAndBadSizesAreRefused) {
    EngineContext engine;
    View* view = View::create("v");
    EXPECT_EQ(view->getFrameSize(), Size(View::kDefaultFrameWidth, View::kDefaultFrameHeight));
    EXPECT_EQ(view->getDesignResolutionSize(), view->getFrameSize());
    EXPECT_FLOAT_EQ(view->getScaleX(), 1);
    // A zero width would give no usable scale, so the call must leave the earlier design
    // untouched.
    view->setDesignResolutionSize(0, 224, ResolutionPolicy::ShowAll);
    EXPECT_EQ(view->getDesignResolutionSize(), view->getFrameSize());
    view->setDesignResolutionSize(126, 224, ResolutionPolicy::ShowAll);
    view->setFrameSize(360, 640);  // a resize keeps the design
    EXPECT_EQ(view->getVisibleSize(), Size(126, 224));
    // 360/126 and 640/224 are both about 2.857, so the resized frame has the design's shape and
    // the scale is recomputed from the kept design.
    EXPECT_NEAR(view->getScaleX(), 360.0f / 126, 1e-4);
    AutoreleasePool::current()->drain();
}

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

TEST(ApplicationTest, TheInstanceIsTheLiveApplication) {
    EngineContext engine;
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // The inner scope ends the application before the context, which shows that its
        // destruction clears the instance.
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_TRUE(Application::getInstance()->applicationDidFinishLaunching());
        Application::getInstance()->applicationDidEnterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        Application::getInstance()->applicationWillEnterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimating());
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// Registration happens at construction only: a context that starts later does not pick up an
// application that already exists.
TEST(ApplicationTest, OneMadeWithoutAContextIsNoContextsInstance) {
    TestApp app;
    EXPECT_EQ(Application::getInstance(), nullptr);
    EngineContext engine;
    EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
