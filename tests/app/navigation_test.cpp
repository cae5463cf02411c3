#include "app/RxnGame.h"

#include "engine/scene/Transition.h"
#include "scenes/RxnTitleLayer.h"
#include "tests/support/GameHarness.h"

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

using Navigation = GameHarness;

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
