// Node: children order and removal, enter/exit, geometry and space conversion, displayed
// opacity and colour, user data.
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;

namespace {

class NodeTest : public EngineTest {};

// Joins the names of the direct children in the order getChildren() holds them, so with one-letter
// names a whole ordering can be compared as a single string.
std::string namesOf(const Node* parent) {
    std::string names;
    for (const Node* child : parent->getChildren()) names += child->getName();
    return names;
}

Node* named(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

// Adding gives a 0, b 2, c -1, d 0, e 2, which sorts to c, a, d, b, e: equal z keeps the order of
// adding. A real change of z counts as a new arrival among its equals, so a moves behind b and e.
// Setting the z a node already has must not count as one, or b would jump behind a.
TEST_F(NodeTest, ChildrenSortByZOrderThenOrderOfAdding) {
    Node* parent = Node::create();
    parent->addChild(named("a"));
    parent->addChild(named("b"), 2);
    parent->addChild(named("c"), -1);
    parent->addChild(named("d"));
    parent->addChild(named("e"), 2);
    EXPECT_EQ(namesOf(parent), "cadbe");
    parent->getChildByName("a")->setLocalZOrder(2);  // goes after the others of z 2
    EXPECT_EQ(namesOf(parent), "cdbea");
    parent->getChildByName("b")->setLocalZOrder(2);  // unchanged z: stays
    EXPECT_EQ(namesOf(parent), "cdbea");
}

TEST_F(NodeTest, LookUpAndRemoveByTagAndName) {
    Node* parent = Node::create();
    Node* a = named("a");
    parent->addChild(a, 0, 5);
    // The string overload names the child as it adds it, replacing the "b" it was created with.
    parent->addChild(named("b"), 0, "renamed");
    EXPECT_EQ(parent->getChildByTag(5), a);
    EXPECT_EQ(a->getTag(), 5);
    EXPECT_EQ(parent->getChildByName("renamed")->getName(), "renamed");
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    parent->removeChildByTag(5);
    parent->removeChildByName("renamed");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
}

// A refused add must leave both sides as they were, so the checks look at the parent pointer and
// at the child counts of the three nodes. A cycle let in here would make any walk down the tree
// endless.
TEST_F(NodeTest, BadAddsAreRefused) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    Node* other = Node::create();
    other->addChild(child);      // already has a parent
    child->addChild(parent);     // would make a cycle
    parent->addChild(parent);    // itself
    parent->addChild(nullptr);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

// Logs its enter/exit hooks.
class HookNode : public Node {
public:
    // The log is borrowed, not owned: the string has to outlive the last hook call on the node.
    static HookNode* create(std::string name, std::string* log) {
        auto* n = createWithInit<HookNode>();
        n->setName(std::move(name));
        n->log_ = log;
        return n;
    }
    // Logs before calling the base, because the base hook is what passes the event on to the
    // children. That puts a parent's entry ahead of its children's in the log; the other three
    // hooks do the same.
    void onEnter() override {
        *log_ += getName() + ".enter ";
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        *log_ += getName() + ".finish ";
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        *log_ += getName() + ".exit ";
        Node::onExit();
    }
    void cleanup() override {
        *log_ += getName() + ".cleanup ";
        Node::cleanup();
    }

private:
    std::string* log_ = nullptr;
};

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    std::string log;
    Scene* scene = Scene::create();
    HookNode* parent = HookNode::create("p", &log);
    parent->addChild(HookNode::create("c", &log));
    scene->addChild(parent);
    // Building the tree under a scene that is not running fires no hooks.
    EXPECT_EQ(log, "");
    runScene(scene);
    EXPECT_EQ(log, "p.enter c.enter p.finish c.finish ");
    EXPECT_TRUE(parent->isRunning());

    log.clear();
    // The parent is already running and past its transition, so a child added now gets both enter
    // and finish within addChild itself.
    parent->addChild(HookNode::create("late", &log));
    EXPECT_EQ(log, "late.enter late.finish ");

    log.clear();
    // Removal drops the tree's reference, so the test holds one of its own until the scene has
    // taken the node again.
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, "p.exit c.exit late.exit ");
    EXPECT_FALSE(parent->isRunning());
    log.clear();
    scene->addChild(parent);
    parent->release();
    // Without an argument removal also cleans up. The whole subtree exits before the first
    // cleanup, just as on entering all the enters came before the first finish.
    parent->removeFromParent();
    EXPECT_EQ(log, "p.enter c.enter late.enter p.finish c.finish late.finish "
                   "p.exit c.exit late.exit p.cleanup c.cleanup late.cleanup ");
}

TEST_F(NodeTest, ChildRemovingSiblingsFromItsEnterIsSafe) {
    // As the play layer does: entering clears and rebuilds the children.
    struct Rebuilder : Node {
        void onEnter() override {
            // The base call comes first, so the node is fully entered before it removes itself
            // along with its siblings.
            Node::onEnter();
            getParent()->removeAllChildren();
        }
    };
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    scene->addChild(holder);
    // new brings one reference and addChild takes another. Once the first is released the holder's
    // is the one left, so removeAllChildren() drops it while the node's own onEnter is still on
    // the stack.
    auto* rebuilder = new Rebuilder();
    holder->addChild(rebuilder);
    rebuilder->release();
    holder->addChild(Node::create());
    holder->addChild(Node::create());
    // The rebuilder is the first child, so the holder still has two siblings to visit when its
    // child list is emptied under the loop.
    runScene(scene);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndSchedules) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* kept = Node::create();
    Node* cleaned = Node::create();
    scene->addChild(kept);
    scene->addChild(cleaned);
    // Both nodes get the same three kinds of work: an endless action, the per-frame update and a
    // named timer. The extra reference keeps them readable after their removal.
    for (Node* n : {kept, cleaned}) {
        n->retain();
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        n->scheduleUpdate();
        n->schedule([](float) {}, 0.1f, "tick");
    }
    // Removal without cleanup leaves the action and the timer in place, which lets a node be moved
    // to another parent without losing them.
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParentAndCleanup(true);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(kept->isScheduled("tick"));
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    EXPECT_FALSE(scheduler()->isUpdateScheduled(cleaned));
    kept->release();
    cleaned->release();
    AutoreleasePool::current().drain();  // both freed: a freed node takes its actions with it
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

// --- geometry ---

void expectNear(const Vec2& actual, const Vec2& expected) {
    // The tolerance absorbs the float rounding of scaled and rotated transforms.
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

void expectRect(const Rect& actual, float x, float y, float w, float h) {
    EXPECT_NEAR(actual.origin.x, x, 1e-3);
    EXPECT_NEAR(actual.origin.y, y, 1e-3);
    EXPECT_NEAR(actual.size.width, w, 1e-3);
    EXPECT_NEAR(actual.size.height, h, 1e-3);
}

// The anchor point stays on the position and the box grows around it: 63 - 20 / 2 = 53 and 112 -
// 10 / 2 = 107. Scaled by 2 and 3 the size is 40 x 30, so the origin is 63 - 20 = 43 and 112 - 15
// = 97. Turned by 90 degrees at scale 1 the sides swap to 10 x 20, with the origin at 58, 102.
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    Node* node = Node::create();
    node->setContentSize({20, 10});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(63, 112);
    expectRect(node->getBoundingBox(), 53, 107, 20, 10);
    node->setScale(2, 3);
    expectRect(node->getBoundingBox(), 43, 97, 40, 30);
    node->setScale(1);
    node->setRotation(90);  // clockwise: the wide side stands up
    expectRect(node->getBoundingBox(), 58, 102, 10, 20);
    // Clockwise: the right end of the content goes down.
    expectNear(node->convertToWorldSpace({20, 5}), {63, 102});
}

TEST_F(NodeTest, LayersIgnoreTheAnchorForTheirPosition) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(126, 224));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The anchor is still reported as the centre but does not shift the layer. If it did, the box
    // would start at -63, -336 instead of on the position.
    layer->setPosition(0, -224);
    expectRect(layer->getBoundingBox(), 0, -224, 126, 224);
    layer->setScale(0.5f);  // the bottom left corner stays on the position
    expectRect(layer->getBoundingBox(), 0, -224, 63, 112);
}

// The middle node combines an offset, a scale and a rotation, and the leaf turns the other way
// about an off-centre anchor, so a step left out or inverted in the wrong order shows up in the
// round trip.
TEST_F(NodeTest, SpaceConversionsRoundTripThroughTheTree) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    mid->setPosition(10, 20);
    mid->setScale(2);
    mid->setRotation(30);
    leaf->setContentSize({8, 4});
    leaf->setAnchorPoint({1, 0});
    leaf->setPosition(5, 5);
    leaf->setRotation(-45);
    for (Vec2 p : {Vec2(0, 0), Vec2(8, 4), Vec2(-3, 7)}) {
        expectNear(leaf->convertToNodeSpace(leaf->convertToWorldSpace(p)), p);
    }
    // The anchor sits on the position in the parent's space.
    expectNear(mid->convertToNodeSpace(leaf->convertToWorldSpace({8, 0})), {5, 5});
    // The AR variants measure from the anchor instead of the bottom left corner. Anchor (1, 0) of
    // an 8 x 4 node is the content point (8, 0), so that point is their origin.
    expectNear(leaf->convertToWorldSpaceAR({0, 0}), leaf->convertToWorldSpace({8, 0}));
    expectNear(leaf->convertToNodeSpaceAR(leaf->convertToWorldSpace({8, 0})), {0, 0});
    Rect world = leaf->getWorldBoundingBox();
    Vec2 corner = leaf->convertToWorldSpace({8, 4});
    // A corner of the turned content lies right on the edge of its bounding box, so the box is
    // widened by 1e-3 on each side to keep rounding from pushing the corner out.
    EXPECT_TRUE(Rect(world.origin.x - 1e-3f, world.origin.y - 1e-3f, world.size.width + 2e-3f,
                     world.size.height + 2e-3f)
                    .containsPoint(corner));
}

// --- appearance ---

TEST_F(NodeTest, CascadingMultipliesOpacityAndColourDownTheTree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascading by default
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    // Switching cascading on refreshes the child at once, though no opacity or colour is set
    // again. 128 * 128 / 255 is about 64.3, shown as 64; the child's own white lets the parent's
    // colour through unchanged.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    // The child does not cascade: the grandchild keeps its own values.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    // The grandchild multiplies by the child's displayed 64, not by its own 128: 255 * 64 / 255 =
    // 64.
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, UserDataIsKept) {
    Node* node = Node::create();
    // A number is stored in place of an address, so the pointer must be kept as it is and not
    // followed.
    node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    EXPECT_EQ(reinterpret_cast<intptr_t>(node->getUserData()), -1);
}

// The scene is never run: the answer comes from the parent chain alone, and a node whose chain
// does not end in a scene gets null.
TEST_F(NodeTest, SceneOfANodeIsItsRootScene) {
    Scene* scene = Scene::create();
    Node* child = Node::create();
    Node* loose = Node::create();
    scene->addChild(child);
    EXPECT_EQ(child->getScene(), scene);
    EXPECT_EQ(scene->getScene(), scene);
    EXPECT_EQ(loose->getScene(), nullptr);
}

}  // namespace
