// NotificationCenter: delivery by name and sender, duplicates, removal during a post.
#include <string>

#include "engine/core/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;

namespace {

// Every observer appends a word to log, so one string shows who was called, how often and in which
// order. The tests register on the shared center, post by name and compare that string. A
// registration is identified by its target and name together, and a null sender accepts every post
// of that name.
class NotificationTest : public EngineTest {
protected:
    NotificationCenter* center() { return NotificationCenter::getInstance(); }
    std::string log;
};

TEST_F(NotificationTest, DeliversByNameWithTheObjectAndHonoursTheSenderFilter) {
    Node* listenerA = Node::create();
    Node* listenerB = Node::create();
    Node* source = Node::create();
    Node* stranger = Node::create();
    Ref* received = nullptr;
    center()->addObserver(listenerA, [&](Ref* object) { received = object; log += "a "; }, "EVENT", nullptr);
    // Only posts sent by source reach this one. The three EVENT posts therefore give "a b", then
    // "a" for the stranger, then "a" for no sender.
    center()->addObserver(listenerB, [&](Ref*) { log += "b "; }, "EVENT", source);
    center()->addObserver(listenerB, [&](Ref*) { log += "other "; }, "OTHER", nullptr);
    center()->postNotification("EVENT", source);
    EXPECT_EQ(received, source);
    center()->postNotification("EVENT", stranger);
    // With no object the listener is handed null, which is why received ends as null.
    center()->postNotification("EVENT");
    center()->postNotification("UNHEARD", source);
    EXPECT_EQ(log, "a b a a ");
    EXPECT_EQ(received, nullptr);
}

TEST_F(NotificationTest, SecondRegistrationOfTheSameTargetAndNameIsIgnored) {
    Node* target = Node::create();
    center()->addObserver(target, [&](Ref*) { log += "first "; }, "EVENT", nullptr);
    center()->addObserver(target, [&](Ref*) { log += "second "; }, "EVENT", nullptr);
    center()->postNotification("EVENT");
    EXPECT_EQ(log, "first ");
    EXPECT_EQ(center()->getObserverCount(), 1u);
}

TEST_F(NotificationTest, ObserversRemovedDuringAPostAreNotCalled) {
    Node* first = Node::create();
    Node* second = Node::create();
    center()->addObserver(first, [&](Ref*) {
        log += "first ";
        center()->removeObserver(second, "EVENT");
        center()->removeObserver(first, "EVENT");
        // Removing and adding again inside the post makes a new registration, which waits for the
        // next post. If it joined the current one, "readded" would already be in the log after the
        // first post.
        center()->addObserver(first, [&](Ref*) { log += "readded "; }, "EVENT", nullptr);
    }, "EVENT", nullptr);
    center()->addObserver(second, [&](Ref*) { log += "second "; }, "EVENT", nullptr);
    center()->postNotification("EVENT");
    EXPECT_EQ(log, "first ");
    center()->postNotification("EVENT");
    EXPECT_EQ(log, "first readded ");
}

TEST_F(NotificationTest, RemoveAllObserversOfATargetCountsThem) {
    Node* target = Node::create();
    Node* other = Node::create();
    center()->addObserver(target, [&](Ref*) { log += "x "; }, "A", nullptr);
    // The same target under another name is a registration of its own, so removing them all
    // reports 2 and a second try 0.
    center()->addObserver(target, [&](Ref*) { log += "x "; }, "B", nullptr);
    center()->addObserver(other, [&](Ref*) { log += "other "; }, "A", nullptr);
    EXPECT_EQ(center()->removeAllObservers(target), 2);
    EXPECT_EQ(center()->removeAllObservers(target), 0);
    center()->postNotification("A");
    center()->postNotification("B");
    EXPECT_EQ(log, "other ");
}

}  // namespace
