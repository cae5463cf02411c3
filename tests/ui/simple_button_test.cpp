/*
 * Drives SimpleButton with simulated touches and compares the exact order of the callbacks it
 * fires. The fixture shows a fresh layer before each test, and makeButton adds a button whose
 * callbacks append to the test's own log. The tests that send touches call step(1) after building
 * their nodes and before the first touch. The last test leaves buttons aside and checks how
 * TouchNode filters small moves.
 */
#include "ui/SimpleButton.h"

#include <string>
#include <vector>

#include "tests/support/GameHarness.h"

namespace {

// A button of 24 x 24 at (50, 50) (bottom left corner) that logs the kinds it fires.
class Buttons : public GameHarness {
protected:
    // The callbacks hold `log` by reference, so the vector must outlive any touch that can still
    // reach the button.
    SimpleButton* makeButton(engine::Node* parent, float x, float y, std::vector<int>& log) {
        SimpleButton* button = SimpleButton::create();
        button->setContentSize(engine::Size(24, 24));
        button->setPosition(x, y);
        // Relies on the event kinds being consecutive values. As the kinds in between are logged
        // too, an unexpected event breaks the exact comparisons in the tests.
        for (int kind = XTouchDown; kind <= XTouchCancel; ++kind)
            button->setCallback(static_cast<XControlEvent>(kind),
                                [&log](engine::Ref*, XControlEvent k) { log.push_back(k); });
        parent->addChild(button);
        return button;
    }

    void SetUp() override {
        GameHarness::SetUp();
        layer = engine::Layer::create();
        show(layer);
    }

    engine::Layer* layer = nullptr;
};

// Both bounds are inclusive on both axes: 0 and 24 count as inside, -0.01 and 24.01 do not.
TEST_F(Buttons, EdgesAreInside) {
    SimpleButton* button = SimpleButton::create();
    button->setContentSize(engine::Size(24, 24));
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {24, 24, true}, {24, 0, true}, {12, 12, true},
                 {-0.01f, 5, false}, {5, -0.01f, false}, {24.01f, 5, false}, {5, 24.01f, false}};
    for (const Case& c : cases) EXPECT_EQ(button->isPointInside(engine::Vec2(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST_F(Buttons, TapOnTheTopRightEdgeFiresDownThenUpInside) {
    std::vector<int> log;
    makeButton(layer, 50, 50, log);
    step(1);
    // The button spans 50 to 74 on both axes, so this is its outermost corner.
    tap(74, 74);
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchUpInside}));
}

TEST_F(Buttons, ASecondFingerOnAHeldButtonIsNoSecondPress) {
    std::vector<int> log;
    SimpleButton* button = makeButton(layer, 50, 50, log);
    step(1);
    // The last argument tells the fingers apart: finger 1 holds the button while finger 2 comes
    // and goes.
    touch(engine::EventTouch::EventCode::Began, 60, 60, 1);
    touch(engine::EventTouch::EventCode::Began, 62, 62, 2);
    touch(engine::EventTouch::EventCode::Ended, 62, 62, 2);
    // Still highlighted, so the end of finger 2 was not taken for the release of finger 1.
    EXPECT_TRUE(button->isHighlighted());
    touch(engine::EventTouch::EventCode::Ended, 60, 60, 1);
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchUpInside}));
    log.clear();
    tap(60, 60);   // free again
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchUpInside}));
}

TEST_F(Buttons, AButtonLeftWhileHeldIsFreeWhenItComesBack) {
    std::vector<int> log;
    SimpleButton* button = makeButton(layer, 50, 50, log);
    step(1);
    down(60, 60);
    // The layer's reference may be the last one, so the button needs another to survive between
    // removal and re-adding.
    button->retain();
    button->removeFromParent();
    layer->addChild(button);
    button->release();
    up(60, 60);   // its listener went with it: nobody hears this
    // Drops what the broken-off press logged, so the check below sees the new tap alone.
    log.clear();
    tap(60, 60);
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchUpInside}));
}

TEST_F(Buttons, SlidingOutAndBackIn) {
    std::vector<int> log;
    SimpleButton* button = makeButton(layer, 50, 50, log);
    step(1);
    down(60, 60);
    EXPECT_TRUE(button->isHighlighted());
    // 90 is 40 units from the button's left edge, beyond its width of 24.
    move(90, 60);
    EXPECT_FALSE(button->isHighlighted());
    up(90, 60);
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchUpOutside}));

    log.clear();
    down(60, 60);
    move(90, 60);
    // Leaving does not end the press: coming back restores the highlight, and neither crossing
    // adds a log entry.
    move(61, 61);
    EXPECT_TRUE(button->isHighlighted());
    up(61, 61);
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchUpInside}));
}

TEST_F(Buttons, PressGrowsTheButtonAndReleaseShrinksIt) {
    std::vector<int> log;
    SimpleButton* button = makeButton(layer, 50, 50, log);
    step(1);
    down(60, 60);
    step(5);
    // The comparison allows rounding error only, so the growth must be complete after five steps,
    // not merely under way.
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    up(60, 60);
    step(5);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(Buttons, InvisibleParentIgnoresTouchesAndLetsThemThrough) {
    std::vector<int> behindLog, hiddenLog;
    makeButton(layer, 50, 50, behindLog);
    engine::Node* group = engine::Node::create();
    layer->addChild(group);
    makeButton(group, 50, 50, hiddenLog);   // in front, but its parent is hidden
    // Hides the parent and not the button, so the button has to take its ancestors' visibility
    // into account.
    group->setVisible(false);
    step(1);
    tap(60, 60);
    EXPECT_TRUE(hiddenLog.empty());
    EXPECT_EQ(behindLog, (std::vector<int>{XTouchDown, XTouchUpInside}));
}

TEST_F(Buttons, OnlyTheFrontButtonOfTwoOverlappingGetsTheTouch) {
    std::vector<int> backLog, frontLog;
    makeButton(layer, 50, 50, backLog);
    // Covers 55 to 79, so (60, 60) lies in both buttons; the sibling added later is in front.
    makeButton(layer, 55, 55, frontLog);
    step(1);
    tap(60, 60);
    EXPECT_TRUE(backLog.empty());
    EXPECT_EQ(frontLog, (std::vector<int>{XTouchDown, XTouchUpInside}));
}

TEST_F(Buttons, DisabledButtons) {
    std::vector<int> behindLog, log;
    makeButton(layer, 50, 50, behindLog);
    SimpleButton* button = makeButton(layer, 50, 50, log);
    button->setEnabled(false);
    step(1);
    tap(60, 60);   // not claimed: the button behind gets it
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(behindLog.size(), 2u);

    // Disabled while held: no release callback, but a cancel still reports.
    button->setEnabled(true);
    down(60, 60);
    button->setEnabled(false);
    up(60, 60);
    EXPECT_EQ(log, (std::vector<int>{XTouchDown}));
    button->setEnabled(true);
    // This press is logged again, which shows that the silent release above still freed the
    // button.
    down(60, 60);
    button->setEnabled(false);
    cancel(60, 60);
    // The log was not cleared in between: the first XTouchDown belongs to the earlier press.
    EXPECT_EQ(log, (std::vector<int>{XTouchDown, XTouchDown, XTouchCancel}));
}

TEST_F(Buttons, ReleaseHandlerMayRemoveTheButtonAndReplaceTheScene) {
    SimpleButton* button = SimpleButton::create();
    button->setContentSize(engine::Size(24, 24));
    button->setPosition(50, 50);
    bool fired = false;
    button->setCallback(XTouchUpInside, [&](engine::Ref* sender, XControlEvent) {
        fired = true;
        static_cast<SimpleButton*>(sender)->removeFromParent();
        director()->replaceScene(engine::Scene::create());
        // Draining inside the handler frees autoreleased objects at once, while the button is
        // still delivering its release, instead of after the touch is over.
        engine::AutoreleasePool::current()->drain();
    });
    layer->addChild(button);
    step(1);
    tap(60, 60);
    step(2);
    EXPECT_TRUE(fired);
    EXPECT_NE(director()->getRunningScene()->getChildrenCount(), 1u);
}

// Moves of less than one design unit are not passed on.
class MoveCounter : public TouchNode {
public:
    static MoveCounter* create() { return engine::createWithInit<MoveCounter>(); }
    // Claims the touch, so that the moves that follow are delivered to this node.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onTouchMoved(engine::Touch*, engine::Event*) override { ++moves; }
    int moves = 0;
};

// Distance counts from the last accepted point, not the last reported one. The step from 10.9 to
// 11 is just 0.1, yet it passes because 11 is a full unit from 10.
TEST_F(Buttons, MovesShorterThanOneUnitAreIgnored) {
    MoveCounter* node = MoveCounter::create();
    layer->addChild(node);
    step(1);
    down(10, 10);
    move(10.9f, 10);
    EXPECT_EQ(node->moves, 0);
    move(11, 10);   // 1.0 from the touch-down point
    EXPECT_EQ(node->moves, 1);
    move(11.5f, 10);   // 0.5 from the last accepted move
    EXPECT_EQ(node->moves, 1);
    up(11.5f, 10);
}

}  // namespace
