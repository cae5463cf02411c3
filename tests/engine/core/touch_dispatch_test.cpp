// Touch routing: front-most first, swallowing, claimed phases, listeners and nodes changed
// inside handlers, nodes outside the running scene, input blocked by transitions and pending
// scene changes, the bound on touches down, keyboard.
#include <map>
#include <string>
#include <vector>

#include "engine/base/Limits.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Transition.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;
using engine_test::kStep;

namespace {

// Sends touches and keys straight into the EventDispatcher and checks who hears them and in what
// order. SetUp makes a scene current, because nodes outside the running scene get nothing; addPad
// then places square nodes whose listeners add a word to log for every phase. Most tests compare
// the whole string, so a wrong order, an extra call and a lost one all show. A test that needs
// other behaviour replaces a pad's callbacks through the listeners map after the pad is
// registered. Positions are given in design units, except in the test that turns frame pixels into
// them itself.
class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        // Runs a frame too, so the scene is already current when a test sends its first touch.
        runScene(scene);
    }

    EventDispatcher* events() { return director()->getEventDispatcher(); }

    // A 20 x 20 node at (x, y) whose listener claims touches inside it and logs every phase.
    Node* addPad(Node* parent, const std::string& name, float x, float y, bool swallow, int z = 0) {
        Node* pad = Node::create();
        pad->setName(name);
        pad->setContentSize({20, 20});
        pad->setPosition(x, y);
        parent->addChild(pad, z);
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // name is captured by value because the callbacks run after the argument of addPad has
        // gone.
        listener->onTouchBegan = [this, pad, name](Touch* touch, Event*) {
            // In the pad's own space one rectangle serves for nested pads too: a child at (0, 0)
            // of a parent at (10, 10) covers 10 to 30 in the scene.
            Vec2 p = pad->convertTouchToNodeSpace(touch);
            bool inside = Rect(0, 0, 20, 20).containsPoint(p);
            // A miss is logged as well, so the log tells a listener that was asked and refused
            // from one that was never asked.
            log += name + (inside ? ":began " : ":miss ");
            return inside;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log += name + ":moved "; };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log += name + ":ended "; };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log += name + ":cancelled "; };
        // The listener takes its place from where the pad is drawn, not from the order of
        // registration.
        events()->addEventListenerWithSceneGraphPriority(listener, pad);
        // A second pad of the same name takes over the entry, so a test that uses the map needs
        // distinct names.
        listeners[name] = listener;
        return pad;
    }

    // The id says which finger a phase belongs to; phases sent with the same id make up one touch.
    void touch(EventTouch::EventCode code, float x, float y, int id = 0) {
        events()->dispatchTouch(code, id, {x, y});
    }
    void tap(float x, float y) {
        touch(EventTouch::EventCode::Began, x, y);
        touch(EventTouch::EventCode::Ended, x, y);
    }

    Scene* scene = nullptr;
    std::string log;
    std::map<std::string, EventListenerTouchOneByOne*> listeners;
};

TEST_F(TouchTest, SwallowingFrontNodeTakesTheTouchAlone) {
    addPad(scene, "back", 10, 10, true);
    addPad(scene, "front", 15, 15, true);  // added later: drawn in front
    // (20, 20) is inside both squares, 10 to 30 and 15 to 35, so back stays silent because of the
    // swallowing and not because of a miss.
    tap(20, 20);
    EXPECT_EQ(log, "front:began front:ended ");
}

TEST_F(TouchTest, NonSwallowingClaimersAllGetTheTouchFrontFirst) {
    addPad(scene, "back", 10, 10, false);
    addPad(scene, "front", 15, 15, false);
    tap(20, 20);
    // Claiming alone does not stop a touch. The claimers get Ended in the order in which they were
    // asked at Began.
    EXPECT_EQ(log, "front:began back:began front:ended back:ended ");
}

TEST_F(TouchTest, TouchOutsideTheFrontNodePassesToTheOneBehind) {
    addPad(scene, "back", 10, 10, true);
    addPad(scene, "front", 15, 15, true);
    // Inside back, which starts at 10, but outside front, which starts at 15. A swallowing
    // listener holds a touch back only when it claims it.
    tap(12, 12);
    EXPECT_EQ(log, "front:miss back:began back:ended ");
}

TEST_F(TouchTest, PriorityFollowsDrawingOrder) {
    // z-order beats order of adding; a child draws over its parent unless its z is negative.
    addPad(scene, "high", 10, 10, false, 1);
    addPad(scene, "low", 10, 10, false, 0);
    // At z -1 the parent goes behind low and takes its children along: child is asked after low
    // although both have z 0, since z orders only siblings. Around the parent itself, child comes
    // before it and under, at z -1, after it.
    Node* parent = addPad(scene, "parent", 10, 10, false, -1);
    addPad(parent, "child", 0, 0, false, 0);
    addPad(parent, "under", 0, 0, false, -1);
    touch(EventTouch::EventCode::Began, 15, 15);
    EXPECT_EQ(log, "high:began low:began child:began parent:began under:began ");
}

TEST_F(TouchTest, ReorderingPutsANodeInFrontOfItsEqualSiblings) {
    Node* first = addPad(scene, "first", 10, 10, true);
    addPad(scene, "second", 10, 10, true);
    // Both start at z 0 with second in front, as it was added later; this lifts first above it.
    first->setLocalZOrder(1);
    tap(15, 15);
    EXPECT_EQ(log, "first:began first:ended ");
    log.clear();
    first->setLocalZOrder(0);  // back to 0: now the latest of the z-0 siblings, still in front
    tap(15, 15);
    EXPECT_EQ(log, "first:began first:ended ");
}

TEST_F(TouchTest, OnlyTheClaimerGetsTheLaterPhases) {
    addPad(scene, "back", 10, 10, false);
    addPad(scene, "front", 40, 40, false);
    touch(EventTouch::EventCode::Began, 15, 15);
    touch(EventTouch::EventCode::Moved, 45, 45);  // now over the other pad: still not its touch
    touch(EventTouch::EventCode::Ended, 45, 45);
    // Moved and Ended lie inside front's square, 40 to 60, but front missed at Began and is not
    // asked again.
    EXPECT_EQ(log, "front:miss back:began back:moved back:ended ");
}

TEST_F(TouchTest, InvisibleAncestorIsLeftToTheListenerToCheck) {
    // The dispatcher routes by drawing order only; a listener that walks its ancestors (as the
    // game's touch nodes do) lets the touch pass to the node behind.
    addPad(scene, "behind", 10, 10, true);
    Node* group = Node::create();
    scene->addChild(group);
    Node* button = Node::create();
    button->setContentSize({20, 20});
    button->setPosition(10, 10);
    group->addChild(button);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [&](Touch*, Event*) {
        // Starts at the button itself and climbs to the node without a parent, so one hidden node
        // on the way is enough to refuse.
        for (Node* n = button; n; n = n->getParent()) {
            if (!n->isVisible()) {
                log += "button:hidden ";
                return false;
            }
        }
        log += "button:began ";
        return true;
    };
    events()->addEventListenerWithSceneGraphPriority(listener, button);

    // Only the group is hidden. The button refuses when its walk gets there, and the touch goes on
    // to behind although the button's listener swallows.
    group->setVisible(false);
    tap(15, 15);
    EXPECT_EQ(log, "button:hidden behind:began behind:ended ");
    log.clear();
    group->setVisible(true);
    touch(EventTouch::EventCode::Began, 15, 15);
    // This time the button claims and swallows the touch, so behind is not even asked.
    EXPECT_EQ(log, "button:began ");
}

TEST_F(TouchTest, ListenerRemovedInsideItsOwnHandlerHearsNothingMore) {
    addPad(scene, "back", 10, 10, false);
    addPad(scene, "front", 10, 10, false);
    EventListenerTouchOneByOne* front = listeners["front"];
    // Replaces only the Began callback; the Ended one from addPad is still set and would log
    // front:ended if the removed listener were called again.
    front->onTouchBegan = [&](Touch*, Event*) {
        log += "front:began-and-leaves ";
        events()->removeEventListener(listeners["front"]);
        return true;
    };
    tap(15, 15);
    // back still hears both phases: a removal in the middle of a dispatch does not cut it short
    // for the others.
    EXPECT_EQ(log, "front:began-and-leaves back:began back:ended ");
    EXPECT_FALSE(front->isRegistered());
}

TEST_F(TouchTest, ListenerRemovedByAnEarlierHandlerIsSkipped) {
    addPad(scene, "back", 10, 10, false);
    addPad(scene, "front", 10, 10, false);
    // Both pads have claimed the touch, so back is due its Ended too. front is called first and
    // removes it, and the dispatch under way has to leave it out.
    listeners["front"]->onTouchEnded = [&](Touch*, Event*) {
        log += "front:ended ";
        events()->removeEventListener(listeners["back"]);
    };
    tap(15, 15);
    EXPECT_EQ(log, "front:began back:began front:ended ");
}

// Counts its destructions.
class CountedNode : public Node {
public:
    // The counter belongs to the caller and must outlive the node; with a null pointer nothing is
    // counted.
    explicit CountedNode(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~CountedNode() override {
        if (destroyed_) ++*destroyed_;
    }

private:
    int* destroyed_;
};

TEST_F(TouchTest, NodeRemovedAndFreedInsideAHandlerGetsNothing) {
    int destroyed = 0;
    auto* back = new CountedNode(&destroyed);  // owned by the scene only
    back->setContentSize({20, 20});
    back->setPosition(10, 10);
    scene->addChild(back);
    // Gives up the reference that came from new. It has to follow addChild: before it, this would
    // have been the last reference and the node would be gone.
    back->release();
    auto* backListener = EventListenerTouchOneByOne::create();
    backListener->onTouchBegan = [&](Touch*, Event*) {
        log += "back:began ";
        return true;
    };
    events()->addEventListenerWithSceneGraphPriority(backListener, back);
    addPad(scene, "front", 10, 10, false);
    listeners["front"]->onTouchBegan = [&](Touch*, Event*) {
        log += "front:removes-back ";
        back->removeFromParent();  // the last reference: freed right here
        return true;
    };
    tap(15, 15);
    // Proves that the node was really freed during the dispatch; the log would look the same for a
    // node that was merely removed.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(log, "front:removes-back front:ended ");
}

TEST_F(TouchTest, HandlerThatRemovesItsOwnNodeStopsItsTouch) {
    Node* pad = addPad(scene, "pad", 10, 10, true);
    listeners["pad"]->onTouchBegan = [&, pad](Touch*, Event*) {
        log += "pad:began ";
        // The handler goes on to claim the touch after its node has left the scene. The claim
        // still swallows the touch, but the pad hears no Ended.
        pad->removeFromParent();
        return true;
    };
    // Added later, so it is in front and asked first; its square, 50 to 70, does not contain (15,
    // 15).
    addPad(scene, "other", 50, 50, true);
    tap(15, 15);
    EXPECT_EQ(log, "other:miss pad:began ");  // nothing after the swallowing claimer, no ended
    // Ended was sent as well, so the touch is forgotten even though its claimer had gone.
    EXPECT_EQ(events()->getActiveTouchCount(), 0u);
}

TEST_F(TouchTest, ListenerAddedDuringADispatchHearsFromTheNextTouch) {
    addPad(scene, "pad", 10, 10, false);
    listeners["pad"]->onTouchBegan = [&](Touch*, Event*) {
        log += "pad:began ";
        // addPad enters "late" in the map, so the second tap does not add another one.
        if (!listeners.count("late")) addPad(scene, "late", 10, 10, false);
        return true;
    };
    tap(15, 15);
    // late lies in front of pad and covers the point, yet it hears neither the Began during which
    // it was added nor the Ended of that touch.
    EXPECT_EQ(log, "pad:began pad:ended ");
    log.clear();
    tap(15, 15);
    EXPECT_EQ(log, "late:began pad:began late:ended pad:ended ");
}

// Tries three ways to be off stage: under a scene that is not running, under a node without a
// parent, and taken out of the running scene after registering.
TEST_F(TouchTest, NodesOutsideTheRunningSceneGetNothing) {
    Scene* other = Scene::create();
    // No parent or director holds this scene, so the test keeps it alive itself; each retain here
    // has its release at the end.
    other->retain();
    addPad(other, "elsewhere", 10, 10, false);
    Node* loose = Node::create();
    loose->retain();
    addPad(loose, "loose", 10, 10, false);
    Node* removed = addPad(scene, "removed", 10, 10, false);
    removed->retain();
    removed->removeFromParent();
    tap(15, 15);
    // A pad that was asked would at least have logged a miss, so an empty log means that none was
    // asked.
    EXPECT_EQ(log, "");
    other->release();
    loose->release();
    removed->release();
}

TEST_F(TouchTest, NewTouchWithTheIdOfOneStillDownCancelsTheOldOne) {
    addPad(scene, "pad", 10, 10, false);
    touch(EventTouch::EventCode::Began, 15, 15, 3);
    // Finger 3 never went up, so its first touch is closed with a cancel before the new one is
    // offered. The claimer thus sees an end to every touch it took.
    touch(EventTouch::EventCode::Began, 15, 15, 3);
    touch(EventTouch::EventCode::Ended, 15, 15, 3);
    touch(EventTouch::EventCode::Ended, 15, 15, 3);  // nothing down any more: ignored
    EXPECT_EQ(log, "pad:began pad:cancelled pad:began pad:ended ");
}

TEST_F(TouchTest, TwoFingersAreRoutedSeparately) {
    addPad(scene, "left", 10, 10, true);
    addPad(scene, "right", 60, 10, true);
    touch(EventTouch::EventCode::Began, 15, 15, 1);
    touch(EventTouch::EventCode::Began, 65, 15, 2);
    // The fingers go up in the opposite order to how they came down, so each Ended must find its
    // pad by id. right is in front, which is why the first finger logs a miss there and the second
    // never reaches left.
    touch(EventTouch::EventCode::Ended, 65, 15, 2);
    touch(EventTouch::EventCode::Ended, 15, 15, 1);
    EXPECT_EQ(log, "right:miss left:began right:began right:ended left:ended ");
}

TEST_F(TouchTest, TransitionBlocksInputUntilItEnds) {
    Scene* next = Scene::create();
    // Each scene has a swallowing pad at the tapped place, so a tap that got through to either of
    // them would show in the log.
    addPad(next, "next", 10, 10, true);
    addPad(scene, "old", 10, 10, true);
    // 0.5 s is 30 steps of 1/60 s. The frame that starts the transition is not one of them: after
    // 29 more steps input is still blocked, and the next one ends it.
    director()->replaceScene(TransitionFade::create(0.5f, next));
    frame(kStep);  // the transition starts
    tap(15, 15);
    steps(29);
    tap(15, 15);
    EXPECT_EQ(log, "");
    steps(1);  // the 30th step ends it
    EXPECT_EQ(director()->getRunningScene(), next);
    tap(15, 15);
    EXPECT_EQ(log, "next:began next:ended ");
}

// The tap that asks for a scene change is the scene's last input: more taps in that frame, a
// burst of them, would each start a change of their own.
TEST_F(TouchTest, InputStopsOnceASceneChangeIsAskedFor) {
    addPad(scene, "old", 10, 10, true);
    int changes = 0;
    listeners["old"]->onTouchEnded = [&](Touch*, Event*) {
        ++changes;
        director()->replaceScene(Scene::create());
    };
    // No frame runs between the taps, so the change asked for by the first one is still pending
    // during the other 999.
    for (int i = 0; i < 1000; ++i) tap(15, 15);
    events()->dispatchKeyboardEvent(EventKeyboard::KeyCode::A, true);
    EXPECT_EQ(changes, 1);
    // The tap that asked for the change still had its touch closed, and the later ones were not
    // taken in.
    EXPECT_EQ(events()->getActiveTouchCount(), 0u);
}

TEST_F(TouchTest, NoMoreTouchesAreDownThanFingersOnAScreen) {
    addPad(scene, "pad", 10, 10, false);
    // None of these fingers goes up, so the places fill from id 0 upwards and the later ids are
    // turned away.
    for (int id = 0; id < 5000; ++id) touch(EventTouch::EventCode::Began, 15, 15, id);
    EXPECT_EQ(events()->getActiveTouchCount(), limits::kTouchesDown);
    // A touch that was never taken in has no later phases either.
    touch(EventTouch::EventCode::Ended, 15, 15, 4999);
    EXPECT_EQ(events()->getActiveTouchCount(), limits::kTouchesDown);
    // Finger 0 was among the first taken in, so lifting it frees one place; finger 7000 takes it
    // and the count is back at the limit.
    touch(EventTouch::EventCode::Ended, 15, 15, 0);
    touch(EventTouch::EventCode::Began, 15, 15, 7000);
    EXPECT_EQ(events()->getActiveTouchCount(), limits::kTouchesDown);
    size_t began = 0;
    // Searching on from at + 1 finds each entry once.
    for (size_t at = log.find("pad:began"); at != std::string::npos; at = log.find("pad:began", at + 1)) ++began;
    // The limit was filled once and finger 7000 came in after it; the fingers turned away never
    // reached the pad.
    EXPECT_EQ(began, limits::kTouchesDown + 1);
}

TEST_F(TouchTest, TouchLocationsAreDesignUnitsFromFramePixels) {
    // 1536 x 2048 shows the 140 x 224 design scaled by 2048 / 224, with strips left and right.
    director()->getView()->setFrameSize(1536, 2048);
    director()->getView()->setDesignResolutionSize(140, 224, ResolutionPolicy::ShowAll);
    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        return true;
    };
    listener->onTouchEnded = [&](Touch* t, Event*) {
        seen.push_back(t->getLocation());
        // Has to be read inside the handler, as it belongs to this phase of the touch.
        seen.push_back(t->getDelta());
        seen.push_back(t->getStartLocation());
    };
    events()->addEventListenerWithFixedPriority(listener, -1);
    float scale = 2048.0f / 224.0f;
    // 140 units at a scale of 2048 / 224 are 1280 pixels wide, which leaves (1536 - 1280) / 2 =
    // 128 pixels on each side.
    float left = (1536 - 140 * scale) / 2;
    // As the window hands on a finger: frame pixels, turned into design units by the view.
    auto touchAt = [&](EventTouch::EventCode code, Vec2 pixel) {
        events()->dispatchTouch(code, 0, director()->getView()->frameToDesign(pixel));
    };
    touchAt(EventTouch::EventCode::Began, Vec2(left, 2048));               // bottom left
    // Pixel (128 + 640, 1024) becomes (70, 112), half of 140 x 224. Pixel y counts downwards and
    // design y upwards, so the Began at y 2048 above is design y 0.
    touchAt(EventTouch::EventCode::Ended, Vec2(left + 70 * scale, 1024));  // centre
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0].x, 0, 1e-3);
    EXPECT_NEAR(seen[0].y, 0, 1e-3);
    EXPECT_NEAR(seen[1].x, 70, 1e-3);
    EXPECT_NEAR(seen[1].y, 112, 1e-3);
    // The delta equals the location here because the touch came from the origin.
    EXPECT_NEAR(seen[2].x, 70, 1e-3);
    EXPECT_NEAR(seen[2].y, 112, 1e-3);
    EXPECT_EQ(seen[3], seen[0]);
}

TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraph) {
    addPad(scene, "pad", 10, 10, false);
    auto fixed = [&](int priority, const std::string& name) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            log += name + " ";
            // Refusing lets the touch go on, so every listener in the row gets to log its place.
            return false;
        };
        events()->addEventListenerWithFixedPriority(listener, priority);
    };
    // Registered in the order 5, -5, -1 but asked by priority: negative ones before the scene
    // graph, lowest first, and positive ones after it.
    fixed(5, "after");
    fixed(-5, "first");
    fixed(-1, "second");
    touch(EventTouch::EventCode::Began, 15, 15);
    EXPECT_EQ(log, "first second pad:began after ");
}

// --- layers and keys ---

class KeyLayer : public Layer {
public:
    static KeyLayer* create() { return createWithInit<KeyLayer>(); }
    std::string heard;
    // Claims a touch wherever it lands, so the Ended follows to the same layer.
    bool onTouchBegan(Touch*, Event*) override {
        heard += "touch ";
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { heard += "up "; }
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override {
        heard += EventKeyboard::nameOfKeyCode(key) + "-down ";
    }
    void onKeyReleased(EventKeyboard::KeyCode key, Event*) override {
        heard += EventKeyboard::nameOfKeyCode(key) + "-up ";
    }
};

TEST_F(TouchTest, LayerHandlersHearTouchesAndKeysOnceEnabled) {
    KeyLayer* layer = KeyLayer::create();
    scene->addChild(layer);
    tap(5, 5);
    events()->dispatchKeyboardEvent(EventKeyboard::KeyCode::A, true);
    // Being in the running scene is not enough: until touches and keys are enabled the layer hears
    // neither.
    EXPECT_EQ(layer->heard, "");
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    tap(5, 5);
    events()->dispatchKeyboardEvent(EventKeyboard::KeyCode::A, true);
    // The last argument tells a press from a release. The release is heard although no press of
    // Back came before it.
    events()->dispatchKeyboardEvent(EventKeyboard::KeyCode::Back, false);
    EXPECT_EQ(layer->heard, "touch up A-down back-up ");
    layer->setKeyboardEnabled(false);
    events()->dispatchKeyboardEvent(EventKeyboard::KeyCode::A, true);
    EXPECT_EQ(layer->heard, "touch up A-down back-up ");
}

TEST_F(TouchTest, LayerDestroyedWithItsListenersRegisteredLeavesNothingBehind) {
    KeyLayer* layer = KeyLayer::create();
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    // Counted before addChild: the listeners are registered when they are enabled, not when the
    // layer enters the scene.
    size_t before = events()->getListenerCount();
    EXPECT_EQ(before, 2u);
    scene->addChild(layer);
    layer->removeFromParent();
    AutoreleasePool::current().drain();  // freed: nothing holds it now
    EXPECT_EQ(events()->getListenerCount(), before - 2);
    // A listener left behind would now call into the freed layer, so a touch and a key are sent
    // through once more.
    tap(5, 5);
    events()->dispatchKeyboardEvent(EventKeyboard::KeyCode::X, true);
}

TEST_F(TouchTest, LayerOutlivingAResetLetsGoOfItsListenersSafely) {
    KeyLayer* layer = KeyLayer::create();
    // Keeps the layer alive through the reset, which lets go of the scene that holds it.
    layer->retain();
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    director()->reset();  // drops every listener while the layer lives on
    EXPECT_EQ(events()->getListenerCount(), 0u);
    // Comes after the reset, so the layer's own clean-up meets a dispatcher that has already
    // dropped its listener.
    layer->release();
}

TEST(KeyNames, NamesAndCodesRoundTrip) {
    using K = EventKeyboard::KeyCode;
    struct Case {
        const char* name;
        K key;
    } cases[] = {{"A", K::A},     {"b", K::B},         {"X", K::X},          {"Y", K::Y},
                 {"z", K::Z},     {"0", K::Digit0},         {"9", K::Digit9},          {"back", K::Back},
                 {"Escape", K::Escape}, {"enter", K::Enter}, {"space", K::Space},
                 {"left", K::LeftArrow}, {"RIGHT", K::RightArrow}, {"up", K::UpArrow},
                 {"down", K::DownArrow}};
    for (const Case& c : cases) {
        // Upper and lower case both turn up in the list: "b" and "X", "RIGHT" and "left".
        EXPECT_EQ(EventKeyboard::keyCodeFromName(c.name), c.key) << c.name;
        // Compares codes and not spellings, so a key's name may differ in case from the one in the
        // list.
        EXPECT_EQ(EventKeyboard::keyCodeFromName(EventKeyboard::nameOfKeyCode(c.key)), c.key) << c.name;
    }
    EXPECT_EQ(EventKeyboard::keyCodeFromName(""), K::None);
    // Two letters are not cut down to the first one: "AB" is no key, rather than A.
    EXPECT_EQ(EventKeyboard::keyCodeFromName("AB"), K::None);
    EXPECT_EQ(EventKeyboard::keyCodeFromName("#"), K::None);
}

}  // namespace
