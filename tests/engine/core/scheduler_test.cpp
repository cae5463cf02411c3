// Scheduler: interval timers (delay, repeat, re-scheduling), per-step updates and their order,
// pausing, and changes made from inside callbacks.
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;
using engine_test::kStep;

namespace {

// The tests advance the engine by fixed steps and compare the step numbers at which callbacks ran,
// so timing is exact and not measured. A step is a sixtieth of a second, which makes 0.05 s three
// steps and 0.1 s six. Timers are found by key and target together, updates by target alone, and
// the addresses of plain variables serve as targets. Within one step actions run first, then
// updates by rising priority, then timers.
class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        settle();
    }
    int target = 0;  // any address serves as a target
    // Holds step numbers, not times; tests compare them with the stepCount taken before
    // scheduling.
    std::vector<uint64_t> fired;
    // The step is read when the callback runs, not when it is made. It keeps a pointer to the
    // fixture, so it must not outlive the test.
    SchedulerFunc record() {
        return [this](float) { fired.push_back(stepCount()); };
    }
};

TEST_F(SchedulerTest, IntervalOfThreeStepsFiresEveryThirdStep) {
    uint64_t start = stepCount();
    scheduler()->schedule(record(), &target, 0.05f, false, "check");
    steps(9);
    EXPECT_EQ(fired, (std::vector<uint64_t>{start + 3, start + 6, start + 9}));
}

// Two steps are counted before the interval grows to six, so the first fire comes four steps
// later, at start + 6. Twelve more steps bring start + 12 and start + 18, three fires in all.
TEST_F(SchedulerTest, ReschedulingAnExistingKeyOnlyChangesTheInterval) {
    uint64_t start = stepCount();
    scheduler()->schedule(record(), &target, 0.05f, false, "check");
    steps(2);
    bool replacementCalled = false;
    // Same key: the callback, repeat and delay given now are ignored; the time counted so far stays.
    scheduler()->schedule([&](float) { replacementCalled = true; }, &target, 0.1f, 0, 1.0f, false, "check");
    steps(4);  // 6 steps since scheduling = 0.1 s
    EXPECT_FALSE(replacementCalled);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], start + 6);
    steps(12);  // not limited by the repeat 0 of the second call
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_FALSE(replacementCalled);
}

// The delay stands in for the first interval: six steps, then two repeats three steps apart,
// giving 6, 9 and 12. A repeat of 2 thus means three calls, after which the timer removes itself.
TEST_F(SchedulerTest, DelayThenRepeatCountsFiresAfterTheFirst) {
    uint64_t start = stepCount();
    std::vector<float> elapsed;
    scheduler()->schedule(
        [&](float dt) {
            fired.push_back(stepCount());
            elapsed.push_back(dt);
        },
        &target, 0.05f, 2, 0.1f, false, "k");
    steps(30);
    EXPECT_EQ(fired, (std::vector<uint64_t>{start + 6, start + 9, start + 12}));
    EXPECT_FALSE(scheduler()->isScheduled("k", &target));
    ASSERT_EQ(elapsed.size(), 3u);
    // The callback receives the time since its last call, or since scheduling for the first one,
    // not the length of a step.
    EXPECT_NEAR(elapsed[0], 0.1f, 1e-6);
    EXPECT_NEAR(elapsed[1], 0.05f, 1e-6);
}

TEST_F(SchedulerTest, TimerFiresOncePerStepEvenWhenAStepIsLong) {
    scheduler()->schedule(record(), &target, 0.05f, false, "k");
    // Half a second holds ten intervals of 0.05 s, yet the missed ones are not made up by extra
    // calls.
    frame(0.5);  // one collapsed step
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(SchedulerTest, UnschedulingItselfInsideItsCallbackIsSafe) {
    int calls = 0;
    scheduler()->schedule(
        [&](float) {
            ++calls;
            scheduler()->unschedule("self", &target);
            // The key is free at once, even though the callback is still running.
            EXPECT_FALSE(scheduler()->isScheduled("self", &target));
        },
        &target, 0, false, "self");
    steps(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, ScheduledDuringAStepStartsCountingInTheNextStep) {
    uint64_t scheduledIn = 0;
    // The variable is both the target's address and the place where the step number is kept.
    scheduler()->scheduleUpdate(&scheduledIn, 0, false, [&](float) {
        scheduledIn = stepCount();
        scheduler()->unscheduleUpdate(&scheduledIn);
        scheduler()->schedule(record(), &target, 0, false, "every step");
        // The 1000 marks calls from the update, so the list shows that it runs before the timer in
        // each step. Neither runs in the step that scheduled them, so three steps leave two pairs.
        scheduler()->scheduleUpdate(&fired, 5, false, [&](float) { fired.push_back(1000 + stepCount()); });
    });
    steps(3);
    EXPECT_EQ(fired, (std::vector<uint64_t>{1000 + scheduledIn + 1, scheduledIn + 1,
                                             1000 + scheduledIn + 2, scheduledIn + 2}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityAfterTheActions) {
    std::string order;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    runScene(scene);
    int a = 0, b = 0, c = 0;
    scheduler()->scheduleUpdate(&a, 1, false, [&](float) { order += "+1 "; });
    scheduler()->scheduleUpdate(&b, -1, false, [&](float) { order += "-1 "; });
    scheduler()->scheduleUpdate(&c, 0, false, [&](float) { order += "0 "; });
    // Shares its target with the priority 1 update and still runs after every update, because
    // timers form a later pass of their own.
    scheduler()->schedule([&](float) { order += "timer "; }, &a, 0, false, "t");
    node->runAction(CallFunc::create([&] { order += "action "; }));
    steps(1);
    EXPECT_EQ(order, "action -1 0 +1 timer ");
}

TEST_F(SchedulerTest, PausedTargetSkipsUpdatesAndTimersWithoutCountingTime) {
    int updates = 0;
    uint64_t start = stepCount();
    scheduler()->scheduleUpdate(&target, 0, false, [&](float) { ++updates; });
    scheduler()->schedule(record(), &target, 0.05f, false, "k");
    steps(2);
    scheduler()->pauseTarget(&target);
    steps(10);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(fired.empty());
    scheduler()->resumeTarget(&target);
    steps(1);
    // Two steps count before the pause, ten pass uncounted, and the next one completes the three:
    // 2 + 10 + 1 = 13.
    EXPECT_EQ(fired, (std::vector<uint64_t>{start + 13}));
    EXPECT_EQ(updates, 3);
}

TEST_F(SchedulerTest, FirstScheduleOfAPausedTargetWaits) {
    int updates = 0;
    scheduler()->scheduleUpdate(&target, 0, true, [&](float) { ++updates; });
    steps(3);
    EXPECT_EQ(updates, 0);
    scheduler()->resumeTarget(&target);
    steps(1);
    EXPECT_EQ(updates, 1);
}

TEST_F(SchedulerTest, NodeSchedulesFollowItsSceneMembership) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* node = Node::create();
    node->retain();  // across frames
    int ticks = 0;
    // Scheduled while the node is outside the scene: the timer exists but stays paused until the
    // node enters.
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    steps(3);
    EXPECT_EQ(ticks, 0);  // not running yet
    scene->addChild(node);
    steps(3);
    EXPECT_EQ(ticks, 3);
    node->removeFromParentAndCleanup(false);  // exit pauses, no cleanup
    steps(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(node->isScheduled("tick"));
    scene->addChild(node);
    steps(1);
    EXPECT_EQ(ticks, 4);
    node->removeFromParent();  // with cleanup: gone
    EXPECT_FALSE(scheduler()->isScheduled("tick", node));
    node->release();
}

TEST_F(SchedulerTest, DestroyedTargetInsideAPassIsNotCalled) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    int secondCalls = 0;
    first->scheduleUpdate();
    // This timer was scheduled first, so it runs first and frees the other node while that node's
    // timer is due in the same pass. The pointer is cleared so that the second step does not touch
    // the freed node.
    first->schedule([&](float) {
        if (!second) return;
        second->removeFromParent();  // freed here: only the scene held it
        second = nullptr;
    }, 0, "kill");
    second->schedule([&](float) { ++secondCalls; }, 0, "tick");
    steps(2);
    EXPECT_EQ(secondCalls, 0);
}

}  // namespace
