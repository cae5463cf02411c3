#include "app/RxnGame.h"

#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Transition.h"
#include "platform/SoundHelpers.h"
#include "scenes/RxnTitleLayer.h"
#include "tests/support/GameContextHarness.h"
#include "ui/SimpleButton.h"

namespace {

// A layer that counts how many of its kind are alive, to see the old scene go.
class CountedLayer : public engine::Layer {
public:
    static CountedLayer* create() { return engine::createWithInit<CountedLayer>(); }
    CountedLayer() { ++alive; }
    ~CountedLayer() override { --alive; }
    static int alive;
};
int CountedLayer::alive = 0;

// A layer that, like the title, starts an action calling back into itself as it is built.
class SelfHoldingLayer : public CountedLayer {
public:
    static SelfHoldingLayer* create() { return engine::createWithInit<SelfHoldingLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(1), ActionCallBack::create(this, [] {}))));
        return true;
    }
};

using Navigation = GameContextHarness;

TEST_F(Navigation, SceneChangeFadesThroughBlackForHalfASecondAndReleasesTheOldScene) {
    show(CountedLayer::create());
    ASSERT_EQ(CountedLayer::alive, 1);

    CountedLayer* next = CountedLayer::create();
    engine::Scene* scene = RxnGame::goSceneWithLayer(next);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(next->getParent(), scene);
    step(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(CountedLayer::alive, 2);   // the old scene still shows while it fades out

    step(31);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(CountedLayer::alive, 1);
}

TEST_F(Navigation, ALayerThatCannotBeBuiltLeavesThePlayerWhereTheyAre) {
    engine::Scene* current = show(CountedLayer::create());
    EXPECT_EQ(RxnGame::goSceneWithLayer(nullptr), nullptr);
    EXPECT_EQ(RxnGame::sceneWithLayer(nullptr), nullptr);
    step(40);
    EXPECT_EQ(director()->getRunningScene(), current);
    EXPECT_EQ(CountedLayer::alive, 1);
}

// A burst of taps on a button in one frame (a double tap, a stuck finger, a flood of events)
// leaves the scene once, and builds one scene.
TEST_F(Navigation, ABurstOfTapsInOneFrameChangesTheSceneOnce) {
    engine::Layer* layer = engine::Layer::create();
    show(layer);
    SimpleButton* button = SimpleButton::create();
    button->setContentSize(engine::Size(30, 30));
    int pressed = 0;
    button->setCallback(XTouchUpInside, [&](engine::Ref*, XControlEvent) {
        ++pressed;
        RxnGame::goSceneWithLayer(CountedLayer::create());
    });
    layer->addChild(button);
    step(1);
    for (int i = 0; i < 5000; ++i) tap(10, 10);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(CountedLayer::alive, 1);
    step(40);
    EXPECT_EQ(CountedLayer::alive, 1);
    EXPECT_NE(dynamic_cast<CountedLayer*>(director()->getRunningScene()->getChildren()[0]), nullptr);
}

TEST_F(Navigation, ASecondChangeWhileOneIsUnderwayIsIgnored) {
    show(CountedLayer::create());
    engine::Scene* first = RxnGame::goSceneWithLayer(CountedLayer::create());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RxnGame::goSceneWithLayer(CountedLayer::create()), nullptr);   // the same frame
    step(10);
    ASSERT_NE(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
    EXPECT_EQ(RxnGame::goSceneWithLayer(CountedLayer::create()), nullptr);   // during the fade
    // A refused change builds nothing: the title's set-up would switch the music.
    last_bgm = "";
    sharedGame()->goTitle();
    EXPECT_EQ(last_bgm, "");
    step(30);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(CountedLayer::alive, 1);
    // Once it is over, the next change goes ahead.
    EXPECT_NE(RxnGame::goSceneWithLayer(CountedLayer::create()), nullptr);
}

// A refused change must not leave the layer it was handed alive through its own actions.
TEST_F(Navigation, ALayerRefusedDuringAChangeIsReleased) {
    show(CountedLayer::create());
    ASSERT_NE(RxnGame::goSceneWithLayer(CountedLayer::create()), nullptr);
    EXPECT_EQ(RxnGame::goSceneWithLayer(SelfHoldingLayer::create()), nullptr);
    step(40);
    EXPECT_EQ(CountedLayer::alive, 1);
}

TEST_F(Navigation, GoTitleBuildsTheTitle) {
    show(CountedLayer::create());
    sharedGame()->goTitle();
    step(40);
    engine::Scene* scene = director()->getRunningScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<RxnTitleLayer*>(scene->getChildren()[0]), nullptr);
    EXPECT_EQ(CountedLayer::alive, 0);
}

}  // namespace
