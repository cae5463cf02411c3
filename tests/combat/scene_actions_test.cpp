// The game's instant actions in the engine's sequences: the call back keeps its holder alive
// exactly as long as the action, and the removal takes its node out at its place in the line.
#include "combat/SceneActions.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "tests/support/GameHarness.h"

namespace {

class SceneActions : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        layer = engine::Layer::create();
        show(layer);
    }
    engine::Layer* layer = nullptr;
};

TEST_F(SceneActions, ACallBackKeepsItsHolderUntilTheActionIsGone) {
    engine::Node* holder = engine::Node::create();
    holder->retain();
    step(1);   // the frame's pool lets go of the new node: only our hold is left
    const unsigned owned = holder->getReferenceCount();
    int calls = 0;
    engine::Node* runner = engine::Node::create();
    layer->addChild(runner);
    runner->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                               ActionCallBack::create(holder, [&] { ++calls; })));
    EXPECT_EQ(holder->getReferenceCount(), owned + 1);   // held while the call is pending
    step(20);
    EXPECT_EQ(calls, 0);
    step(20);
    EXPECT_EQ(calls, 1);
    runner->removeFromParentAndCleanup(true);
    step(1);
    EXPECT_EQ(holder->getReferenceCount(), owned);   // the action is gone, and its hold with it
    holder->release();
}

TEST_F(SceneActions, ACallBackWithoutAHolderOrACallableIsHarmless) {
    engine::Node* runner = engine::Node::create();
    runner->retain();
    layer->addChild(runner);
    runner->runAction(engine::Sequence::create(ActionCallBack::create(nullptr, {}), SelfRemove::create()));
    step(2);
    EXPECT_EQ(runner->getParent(), nullptr);
    runner->release();
}

TEST_F(SceneActions, SelfRemoveTakesItsNodeOutWhenItsTurnComes) {
    engine::Node* node = engine::Node::create();
    node->retain();
    layer->addChild(node);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), SelfRemove::create()));
    step(20);
    EXPECT_EQ(node->getParent(), layer);
    step(20);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

}  // namespace
