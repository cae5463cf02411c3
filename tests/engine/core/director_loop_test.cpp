// The fixed-step main loop: accumulator, catch-up, collapse of a long stall, dt 0 after a
// restart, pause, and the before/after-update events around every step.
#include <atomic>
#include <cctype>
#include <ostream>
#include <thread>

#include "engine/actions/Actions.h"
#include "engine/base/Limits.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/NotificationCenter.h"
#include "engine/scene/Layer.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;
using engine_test::kStep;

namespace {

// Records the game time of every step.
class LoopTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scheduler()->scheduleUpdate(this, 0, false, [this](float dt) { stepSizes.push_back(dt); });
    }
    // Steps made by one frame of `seconds`, with their sizes.
    std::vector<float> frameSteps(double seconds) {
        stepSizes.clear();
        frame(seconds);
        return stepSizes;
    }
    std::vector<float> stepSizes;
};

const float kInterval = Director::kDefaultAnimationInterval;

struct FrameCase {
    const char* name;
    double frameSeconds;
    size_t expectedSteps;
    float expectedStepSize;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c) { return out << c.name; }

class FrameCaseTest : public LoopTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameCaseTest, StepsOfOneLateFrameAfterSteadyFrames) {
    const FrameCase& c = GetParam();
    settle();
    steps(10);  // steady, nothing owed
    std::vector<float> sizes = frameSteps(c.frameSeconds);
    ASSERT_EQ(sizes.size(), c.expectedSteps) << c.name;
    for (float size : sizes) EXPECT_FLOAT_EQ(size, c.expectedStepSize) << c.name;
    // The next on-time frame is a single ordinary step: nothing was left over.
    std::vector<float> next = frameSteps(kStep);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_FLOAT_EQ(next[0], kInterval);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, FrameCaseTest,
    ::testing::Values(FrameCase{"on time", kStep, 1, kInterval},
                      FrameCase{"early frame still steps once", 0.004, 1, kInterval},
                      FrameCase{"0.1 s stall: six steps", 0.1, 6, kInterval},
                      FrameCase{"18 intervals catch up one by one", 0.3, 18, kInterval},
                      FrameCase{"0.5 s stall: one step of 0.5 s", 0.5, 1, 0.5f},
                      FrameCase{"just over 20 intervals collapses", 0.34, 1, 0.34f},
                      FrameCase{"1 s stall: one step of 1 s", 1.0, 1, 1.0f},
                      FrameCase{"a longer pause stops at the longest step", 1.5, 1, 1.0f},
                      FrameCase{"a suspended day is one longest step", 86400, 1, 1.0f}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(LoopTest, FirstFrameHasZeroDeltaAndMakesOneStep) {
    clock.advance(100);  // time before the loop started is never caught up
    std::vector<float> sizes = frameSteps(0);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_FLOAT_EQ(sizes[0], kInterval);
    EXPECT_EQ(director()->getDeltaTime(), 0.0f);
}

TEST_F(LoopTest, StartUpStateIsOneStepAheadSoAStallMakesOneStepFewer) {
    frame(0);
    steps(10);
    // The start-up frame already stepped for the time until the next frame.
    EXPECT_EQ(frameSteps(0.1).size(), 5u);
    // Nothing is owed now: the next stall makes all six.
    EXPECT_EQ(frameSteps(0.1).size(), 6u);
}

TEST_F(LoopTest, LeftoverTimeCarriesToTheNextFrame) {
    settle();
    // 1.5 intervals: one step, half an interval left; the next 1.5 intervals make two steps.
    EXPECT_EQ(frameSteps(1.5 * kStep).size(), 1u);
    EXPECT_EQ(frameSteps(1.5 * kStep).size(), 2u);
}

TEST_F(LoopTest, ZeroDeltaResetsTheAccumulator) {
    settle();
    EXPECT_EQ(frameSteps(1.8 * kStep).size(), 1u);  // 0.8 interval left over
    EXPECT_EQ(frameSteps(0).size(), 1u);            // dropped: now one interval below zero
    // 3.2 intervals - 1 = 2.2: two steps. Had the 0.8 survived it would have been three.
    EXPECT_EQ(frameSteps(3.2 * kStep).size(), 2u);
}

TEST_F(LoopTest, BackgroundStopsFramesAndForegroundResumesWithoutCatchUp) {
    frame(0);
    Node* node = Node::create();
    Scene* scene = Scene::create();
    scene->addChild(node);
    runScene(scene);
    uint64_t fired = 0;
    node->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { fired = stepCount(); })));
    steps(30);  // half of the delay

    director()->stopAnimation();  // background
    uint64_t stepsBefore = stepCount();
    uint64_t framesBefore = director()->getTotalFrames();
    for (int i = 0; i < 10; ++i) frame(1.0);
    EXPECT_EQ(stepCount(), stepsBefore);
    EXPECT_EQ(director()->getTotalFrames(), framesBefore);
    EXPECT_EQ(fired, 0u);

    director()->startAnimation();  // foreground, 10 s later
    std::vector<float> sizes = frameSteps(10.0);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_FLOAT_EQ(sizes[0], kInterval);
    // The delay resumes where it stopped: 30 steps done before, 1 now, 29 to go.
    steps(28);
    EXPECT_EQ(fired, 0u);
    steps(1);
    EXPECT_EQ(fired, stepCount());
}

TEST_F(LoopTest, PausedFramesMakeNoStepsAndResumeStartsAtZero) {
    frame(0);
    director()->pause();
    EXPECT_TRUE(frameSteps(kStep).empty());
    EXPECT_TRUE(frameSteps(0.2).empty());
    director()->resume();
    std::vector<float> sizes = frameSteps(5.0);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_FLOAT_EQ(sizes[0], kInterval);
}

TEST_F(LoopTest, PausingInsideAStepEndsTheFrame) {
    frame(0);
    int calls = 0;
    scheduler()->scheduleUpdate(&calls, 1, false, [&](float) {
        if (++calls == 2) director()->pause();
    });
    EXPECT_EQ(frameSteps(0.1).size(), 2u);
    director()->resume();
    EXPECT_EQ(frameSteps(kStep).size(), 1u);
}

// A frame after a long pause must not do the pause's worth of work: a repeating action runs
// the rounds of one longest step, not of the whole pause.
TEST_F(LoopTest, WorkAfterALongPauseIsThatOfTheLongestStep) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.01f), CallFunc::create([&] { ++rounds; }))));
    frame(kStep);
    rounds = 0;
    frame(86400);
    EXPECT_NEAR(rounds, limits::kLongestStep / 0.01, 1);
}

TEST_F(LoopTest, SceneChangeEndsTheCatchUpAndDropsTheBacklog) {
    runScene(Scene::create());
    int calls = 0;
    scheduler()->scheduleUpdate(&calls, 1, false, [&](float) {
        if (++calls == 3) director()->replaceScene(Scene::create());
    });
    EXPECT_EQ(frameSteps(0.1).size(), 3u);
    EXPECT_FALSE(director()->isSceneChangePending());
    // The three intervals still owed were dropped.
    EXPECT_EQ(frameSteps(kStep).size(), 1u);
}

TEST_F(LoopTest, BeforeAndAfterUpdateEventsFrameEveryStep) {
    settle();
    std::string trace;
    struct Hearer : Ref {} hearer;
    NotificationCenter* center = NotificationCenter::getInstance();
    center->addObserver(&hearer, [&](Ref*) { trace += '<'; }, Director::kEventBeforeUpdate, nullptr);
    center->addObserver(&hearer, [&](Ref*) { trace += '>'; }, Director::kEventAfterUpdate, nullptr);
    scheduler()->scheduleUpdate(&trace, 1, false, [&](float) { trace += 's'; });
    frame(3 * kStep);
    center->removeAllObservers(&hearer);
    EXPECT_EQ(trace, "<s><s><s>");
}

TEST_F(LoopTest, AnimationIntervalSetsTheStep) {
    director()->setAnimationInterval(1.0f / 30.0f);
    frame(0);
    frame(2.0 / 30.0);
    std::vector<float> sizes = frameSteps(0.1);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_FLOAT_EQ(sizes[0], 1.0f / 30.0f);
    director()->setAnimationInterval(-1);  // refused
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 30.0f);
}

TEST_F(LoopTest, MainThreadQueueRunsAtTheStartOfTheNextFrame) {
    frame(0);
    std::vector<int> order;
    std::vector<uint64_t> stepsSeen;
    std::atomic<bool> posted{false};
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            scheduler()->performFunctionInMainThread([&, i] {
                order.push_back(i);
                stepsSeen.push_back(stepCount());
                threads.push_back(std::this_thread::get_id());
            });
        }
        posted = true;
    });
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_TRUE(order.empty());
    uint64_t before = stepCount();
    frame(kStep);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(stepsSeen[i], before);  // before this frame's step
        EXPECT_EQ(threads[i], mainThread);
    }
}

TEST_F(LoopTest, FunctionQueuedFromTheQueueWaitsForTheFrameAfter) {
    frame(0);
    int runs = 0;
    scheduler()->performFunctionInMainThread([&] {
        ++runs;
        scheduler()->performFunctionInMainThread([&] { ++runs; });
    });
    frame(kStep);
    EXPECT_EQ(runs, 1);
    frame(kStep);
    EXPECT_EQ(runs, 2);
}

TEST_F(LoopTest, QueueRunsEvenWhileTheAnimationIsStopped) {
    // A thread waiting on the main thread must not hang while the app is in the background.
    frame(0);
    director()->stopAnimation();
    bool ran = false;
    scheduler()->performFunctionInMainThread([&] { ran = true; });
    frame(kStep);
    EXPECT_TRUE(ran);
}

}  // namespace
