// Menus in a running scene: which item a touch reaches, swallowing, disabling and callbacks
// that change the scene while they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/View.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Director;
using engine::EventTouch;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemLabel;
using engine::MenuItemSprite;
using engine::Ref;
using engine::Sprite;
using engine::Vec2;

// A layer under the menu that claims every touch that reaches it.
class Catcher : public engine::Layer {
public:
    static Catcher* create() { return engine::createWithInit<Catcher>(); }
    bool init() override {
        if (!Layer::init()) return false;
        // Without this the layer would not be offered touches, and the counter would stay at 0
        // whatever the menu let through.
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        // Counts only the start of a touch, so one tap adds one however it continues.
        ++touches;
        return true;
    }
    int touches = 0;
};

// A w x h picture to press.
Sprite* face(float w, float h) {
    // A single white texel is enough, since the tests look at position, visibility and colour
    // tint, not at the picture.
    engine::Texture2D* white = engine::Texture2D::createWithPixels(1, 1, {255, 255, 255, 255});
    Sprite* sprite = Sprite::createWithTexture(white);
    sprite->setScale(1);
    // Replaces the 1 x 1 size taken from the texture; the menu item made from this sprite gets its
    // touch area from it.
    sprite->setContentSize(engine::Size(w, h));
    return sprite;
}

class MenuTest : public ::testing::Test {
protected:
    engine::EngineContext engine;
    // Time moves only when steps() advances it, which keeps animations repeatable.
    engine::ManualClock clock;
    engine::Scene* scene = nullptr;
    Catcher* below = nullptr;
    std::vector<int> pressed;   // tags of the items whose callbacks ran

    // The view and clock go in before the scene runs, and one turn of the main loop follows so
    // that tests start with the scene already running. Frame and design are both 126 x 224, so the
    // scale is 1. The catcher is added first, which puts any menu added later in front of it.
    void SetUp() override {
        Director* director = Director::getInstance();
        engine::View* view = engine::View::createWithFrameSize("menu", {126, 224});
        view->setDesignResolutionSize(126, 224, engine::ResolutionPolicy::ShowAll);
        director->setView(view);
        director->setClock(&clock);
        scene = engine::Scene::create();
        below = Catcher::create();
        scene->addChild(below);
        director->runWithScene(scene);
        director->mainLoop();
    }
    // Nodes first, while the dispatcher still holds their listeners; the engine ends after.
    void TearDown() override { engine::AutoreleasePool::current().drain(); }

    // Makes a 20 x 10 item centred on `at` whose callback records its tag. The downcast holds
    // because the sender is the menu item that was pressed.
    MenuItemLabel* item(int tag, const Vec2& at) {
        MenuItemLabel* it = MenuItemLabel::create(face(20, 10), [this](Ref* sender) {
            pressed.push_back(static_cast<MenuItem*>(sender)->getTag());
        });
        it->setTag(tag);
        it->setPosition(at);
        return it;
    }
    // The touch id is always 1, so successive calls act as phases of one finger; a Began should be
    // closed by an Ended or Cancelled before the next Began.
    void touch(EventTouch::EventCode code, float x, float y) {
        Director::getInstance()->getEventDispatcher()->dispatchTouch(code, 1, Vec2(x, y));
    }
    void tap(float x, float y) {
        touch(EventTouch::EventCode::Began, x, y);
        touch(EventTouch::EventCode::Ended, x, y);
    }
    // The clock advances before each turn of the loop, so every frame sees exactly one default
    // interval of elapsed time.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(Director::kDefaultAnimationInterval);
            Director::getInstance()->mainLoop();
        }
    }
};

TEST_F(MenuTest, TapOnAnItemCallsItsCallbackAndSwallowsTheTouch) {
    Menu* menu = Menu::create(item(0, Vec2(93, 50)), item(1, Vec2(33, 50)));
    ASSERT_NE(menu, nullptr);
    menu->setPosition(0, 0);
    scene->addChild(menu);

    tap(95, 52);   // on OK, at (83..103, 45..55)
    tap(30, 47);   // on Cancel
    EXPECT_EQ(pressed, (std::vector<int>{0, 1}));
    EXPECT_EQ(below->touches, 0) << "the menu swallowed both";
    // The items cover x 23 to 43 and 83 to 103, so 63 is 20 units clear of both.
    tap(63, 50);   // between the items
    EXPECT_EQ(pressed.size(), 2u);
    EXPECT_EQ(below->touches, 1) << "a touch on no item goes on";
}

TEST_F(MenuTest, CreatedMenuSitsInTheMiddleAndFrontItemsWin) {
    MenuItemLabel* back = item(1, Vec2(0, 0));
    MenuItemLabel* front = item(2, Vec2(5, 0));
    // No position is set here, so the menu stays at its default centre (63, 112). The back item
    // then spans x 53 to 73 and the front one 58 to 78: x 64 hits both, and the later child wins,
    // while x 55 hits only the back one.
    scene->addChild(Menu::create(back, front));
    tap(63 + 1, 112);   // both items cover the middle of the 126 x 224 design
    EXPECT_EQ(pressed, (std::vector<int>{2}));
    tap(63 - 8, 112);   // only the back one here
    EXPECT_EQ(pressed, (std::vector<int>{2, 1}));
}

// Switches off the item, the menu and the parent node in turn, with one tap each, then follows
// touches that leave the item. All three taps must reach the catcher, which gives its count of 3.
TEST_F(MenuTest, DisabledHiddenOrAbandonedTouchesDoNothing) {
    MenuItemLabel* ok = item(0, Vec2(20, 20));
    engine::Node* holder = engine::Node::create();
    Menu* menu = Menu::create(ok);
    menu->setPosition(0, 0);
    holder->addChild(menu);
    scene->addChild(holder);

    ok->setEnabled(false);
    EXPECT_EQ(ok->getColor(), engine::Color3B(126, 126, 126));
    tap(20, 20);
    ok->setEnabled(true);
    EXPECT_EQ(ok->getColor(), engine::Color3B::WHITE);
    menu->setEnabled(false);
    tap(20, 20);
    menu->setEnabled(true);
    // Hides the parent and not the menu itself, so the menu has to take its ancestors' visibility
    // into account.
    holder->setVisible(false);
    tap(20, 20);
    holder->setVisible(true);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(below->touches, 3) << "touches the menu does not take go on";

    // Pressed, dragged off and released elsewhere: no call. Dragged back on: it counts.
    touch(EventTouch::EventCode::Began, 20, 20);
    EXPECT_TRUE(ok->isSelected());
    touch(EventTouch::EventCode::Moved, 60, 60);
    EXPECT_FALSE(ok->isSelected());
    touch(EventTouch::EventCode::Ended, 60, 60);
    EXPECT_TRUE(pressed.empty());
    touch(EventTouch::EventCode::Began, 20, 20);
    touch(EventTouch::EventCode::Moved, 60, 60);
    touch(EventTouch::EventCode::Moved, 21, 21);
    touch(EventTouch::EventCode::Ended, 21, 21);
    EXPECT_EQ(pressed, (std::vector<int>{0}));
    touch(EventTouch::EventCode::Began, 20, 20);
    // A cancel over the item still ends the press without a callback, so the count stays at the 1
    // left by the drag that came back.
    touch(EventTouch::EventCode::Cancelled, 20, 20);
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MenuTest, LabelItemZoomsWhilePressedAndSpriteItemShowsItsSelectedImage) {
    MenuItemLabel* label = item(0, Vec2(30, 30));
    Sprite* normal = face(16, 16);
    Sprite* down = face(16, 16);
    MenuItemSprite* sprite = MenuItemSprite::create(normal, down, [this](Ref*) { pressed.push_back(9); });
    sprite->setPosition(90, 30);
    Menu* menu = Menu::create(label, sprite);
    menu->setPosition(0, 0);
    scene->addChild(menu);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(down->isVisible());

    touch(EventTouch::EventCode::Began, 30, 30);
    // The zoom is animated, so it needs frames to run; eight intervals are enough to reach its
    // final scale.
    steps(8);
    EXPECT_NEAR(label->getScale(), MenuItemLabel::kZoom, 1e-4);
    touch(EventTouch::EventCode::Ended, 30, 30);
    // No steps() call comes between the release and this check, so the scale must be reset at once
    // and not animated back.
    EXPECT_FLOAT_EQ(label->getScale(), 1) << "back to size when it fires";

    // Unlike the zoom, the image swap takes effect within the touch event itself, so no frames are
    // run before the checks.
    touch(EventTouch::EventCode::Began, 90, 30);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(down->isVisible());
    touch(EventTouch::EventCode::Ended, 90, 30);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(pressed, (std::vector<int>{0, 9}));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenuItRunsIn) {
    // Declared before the item because the callback captures it by reference, and it is assigned
    // only once the menu exists, well before any tap.
    Menu* menu = nullptr;
    MenuItemLabel* close = MenuItemLabel::create(face(20, 10), [&](Ref*) {
        menu->removeFromParent();   // the scene held the last reference
        // Runs after the menu has been removed and still uses the callback's captures, so the item
        // has to stay alive until its callback returns.
        pressed.push_back(1);
    });
    close->setPosition(20, 20);
    menu = Menu::create(close);
    menu->setPosition(0, 0);
    scene->addChild(menu);
    // Gives up the pool's references, leaving the scene as the menu's only owner; otherwise the
    // removal would not put its lifetime to the test.
    engine::AutoreleasePool::current().drain();
    tap(20, 20);
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    steps(2);
    // The menu is gone, so this tap falls through to the catcher. The first one was swallowed,
    // which is why the catcher counts exactly 1.
    tap(20, 20);
    EXPECT_EQ(pressed.size(), 1u);
    EXPECT_EQ(below->touches, 1);
}

}  // namespace
