// Actions on the fixed step: when an action first advances, when a delay's callback fires,
// instant actions in sequences, repeats (a huge count included), and the end values.
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;
using engine_test::kStep;

namespace {

// Gives each test a running scene with one plain node in it. The scene has to be running, because
// actions of a node outside it do not advance, as a test further down checks.
class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        // The node is already a child here, so it enters the running scene together with it and
        // its actions can advance from the next step.
        runScene(scene);
    }

    // Runs `fn` inside the next step and returns that step's number.
    uint64_t duringNextStep(const std::function<void()>& fn) {
        // The address of this local is the scheduler's key for the callback, and 0 means it has
        // not run.
        uint64_t ranIn = 0;
        scheduler()->scheduleUpdate(&ranIn, 0, false, [&](float) {
            ranIn = stepCount();
            // Unscheduling makes the callback run once only. It also has to happen before this
            // function returns, since both the key and the captured references point into its
            // stack frame.
            scheduler()->unscheduleUpdate(&ranIn);
            fn();
        });
        frame(kStep);
        return ranIn;
    }

    // Steps until `done` holds, at most `limit`; returns the number of steps taken.
    int stepsUntil(const std::function<bool()>& done, int limit = 1000) {
        // The condition is checked before each step, so 0 comes back when it holds already.
        // Reaching the limit does not fail by itself; the caller notices through its own
        // expectation.
        int taken = 0;
        while (!done() && taken < limit) {
            steps(1);
            ++taken;
        }
        return taken;
    }

    // Not owned by the fixture: the scene keeps it alive as its child.
    Node* node = nullptr;
};

// --- when an action first advances, when a delayed callback fires ---

struct DelayCase {
    float delay;
    uint64_t stepsAfter;  // the callback fires in step N + stepsAfter when run during step N
};

// Lets GoogleTest print a failing case by its delay instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DelayCase& c) { return out << "delay " << c.delay; }

class DelayCallbackTest : public ActionTest, public ::testing::WithParamInterface<DelayCase> {};

// An action run during step N gets its first advance in step N + 1, which already counts towards
// the delay: 0.05 s is 3 steps, so the callback fires in N + 3. A zero delay still waits for N +
// 1, so the least result is 1 and not 0.
TEST_P(DelayCallbackTest, RunDuringStepNFiresInStepNPlusCeilOfDelayTimesSixty) {
    const DelayCase& c = GetParam();
    uint64_t firedIn = 0;
    uint64_t ranIn = duringNextStep([&] {
        node->runAction(Sequence::create(DelayTime::create(c.delay),
                                         CallFunc::create([&] { firedIn = stepCount(); }), nullptr));
    });
    // Step numbers recorded by the callback are above 0, so 0 can stand for "not fired yet".
    stepsUntil([&] { return firedIn != 0; });
    EXPECT_EQ(firedIn - ranIn, c.stepsAfter);
}

TEST_P(DelayCallbackTest, RunBetweenFramesCountsTheNextStepAsTheFirst) {
    const DelayCase& c = GetParam();
    uint64_t firedIn = 0;
    // The last finished step plays the part of step N, so the same table of cases holds: a delay
    // of 0.1 s fires in step last + 6.
    uint64_t last = stepCount();  // no step is running now
    node->runAction(Sequence::create(DelayTime::create(c.delay),
                                     CallFunc::create([&] { firedIn = stepCount(); })));
    stepsUntil([&] { return firedIn != 0; });
    EXPECT_EQ(firedIn - last, c.stepsAfter);
}

// 0.05f and 0.1f are stored slightly above their decimal values, so an exact ceiling of delay
// times 60 would give 4 and 7. The expected 3 and 6 demand that this rounding error costs no extra
// step.
INSTANTIATE_TEST_SUITE_P(Delays, DelayCallbackTest,
                         ::testing::Values(DelayCase{0.0f, 1}, DelayCase{1.0f / 60.0f, 1},
                                           DelayCase{0.05f, 3}, DelayCase{0.1f, 6},
                                           DelayCase{0.5f, 30}, DelayCase{1.0f, 60},
                                           DelayCase{3.0f, 180}));

TEST_F(ActionTest, RunActionChangesNothingUntilTheNextStep) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(0, Vec2(5, 0)));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Start values are taken when it starts, so a move set up after runAction counts.
    node->setPosition(10, 0);
    steps(1);
    // 10 + 5: had the start been taken in runAction, the node would have ended at 5.
    EXPECT_EQ(node->getPosition(), Vec2(15, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionRunFromAnActionCallbackStartsInTheNextStep) {
    uint64_t firstIn = 0, secondIn = 0;
    node->runAction(CallFunc::create([&] {
        firstIn = stepCount();
        node->runAction(CallFunc::create([&] { secondIn = stepCount(); }));
    }));
    // Two steps are just enough: the outer callback runs in the first, and the action it adds
    // waits for the second instead of joining the pass in progress.
    steps(2);
    EXPECT_EQ(secondIn, firstIn + 1);
}

TEST_F(ActionTest, InstantActionsOfASequenceRunInOrderWithinOneStep) {
    std::vector<std::pair<char, uint64_t>> calls;
    // The name is captured by value because the parameter is gone when mark returns, long before
    // the callback runs; the list is captured by reference so that the calls land in it.
    auto mark = [&](char name) { return CallFunc::create([&, name] { calls.push_back({name, stepCount()}); }); };
    uint64_t ranIn = duringNextStep([&] {
        node->runAction(Sequence::create(mark('a'), mark('b'),
                                         CallFuncN::create([&](Node* n) {
                                             EXPECT_EQ(n, node);
                                             calls.push_back({'c', stepCount()});
                                         }),
                                         DelayTime::create(0.5f), mark('d'), mark('e'), nullptr));
    });
    steps(40);
    ASSERT_EQ(calls.size(), 5u);
    std::string order;
    for (auto& call : calls) order += call.first;
    EXPECT_EQ(order, "abcde");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[i].second, ranIn + 1);
    // The three instant actions use up no time, so the delay begins in step ranIn + 1 and its 30
    // steps end at ranIn + 30. One step per instant action would push this back to ranIn + 33.
    EXPECT_EQ(calls[3].second, ranIn + 30);
    EXPECT_EQ(calls[4].second, ranIn + 30);
}

TEST_F(ActionTest, TimeLeftOverByOneActionGoesToTheNextInTheSameStep) {
    std::vector<uint64_t> fired;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { fired.push_back(stepCount()); }),
                                     DelayTime::create(0.1f), CallFunc::create([&] { fired.push_back(stepCount()); })));
    // The first delay leaves 0.4 s of the step over and the second takes 0.1 s of that, so both
    // callbacks see the same step number. Were the rest dropped, only one would have fired.
    frame(0.5);  // collapses into one step of 0.5 s
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], fired[1]);

    // Moves in a row: the second starts where the first ended, at the same step.
    node->setPosition(0, 0);
    // Each move lasts 3 steps, so the checks below look at the hand-over after step 3 and at the
    // end after step 6.
    node->runAction(Sequence::create(MoveBy::create(0.05f, Vec2(30, 0)), MoveBy::create(0.05f, Vec2(0, 30))));
    steps(3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-4);  // the second move has its first sliver of time
    steps(3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_FLOAT_EQ(node->getPositionY(), 30);
}

// --- end values ---

struct EndValueCase {
    const char* name;
    // Sets the start state on the node before the action is run.
    std::function<void(Node*)> prepare;
    // A function and not a ready action, because the table is built before a fixture's SetUp has
    // run; the action is made inside the test that uses it.
    std::function<FiniteTimeAction*()> make;
    int steps;  // ceil(duration * 60), 1 for an instant change
    std::function<void(Node*)> check;
};

std::ostream& operator<<(std::ostream& out, const EndValueCase& c) { return out << c.name; }

class EndValueTest : public ActionTest, public ::testing::WithParamInterface<EndValueCase> {};

TEST_P(EndValueTest, ReachesItsEndValueInItsLastStep) {
    const EndValueCase& c = GetParam();
    c.prepare(node);
    node->runAction(c.make());
    // For an instant change this is steps(0), and the action must still be listed as running,
    // since runAction itself performs nothing.
    steps(c.steps - 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "finished early";
    steps(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "not finished";
    c.check(node);
}

auto noPreparation = [](Node*) {};

// The step counts follow from the durations: 0.6 s is 36 steps and 0.8 s is 48. The rotations
// check that angles are not wrapped: 30 + 390 must read 420, not 60. The last argument names each
// test after its row, so row names must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Actions, EndValueTest,
    ::testing::Values(
        EndValueCase{"MoveTo", [](Node* n) { n->setPosition(-75, 34); },
                     [] { return MoveTo::create(0.5f, Vec2(32, 34)); }, 30,
                     [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(32, 34)); }},
        EndValueCase{"MoveBy", [](Node* n) { n->setPosition(1, 1); },
                     [] { return MoveBy::create(0.2f, Vec2(5, -5)); }, 12,
                     [](Node* n) {
                         EXPECT_FLOAT_EQ(n->getPositionX(), 6);
                         EXPECT_FLOAT_EQ(n->getPositionY(), -4);
                     }},
        EndValueCase{"ScaleTo", noPreparation, [] { return ScaleTo::create(0.05f, 1.1f); }, 3,
                     [](Node* n) {
                         // The single-value form must set both axes.
                         EXPECT_FLOAT_EQ(n->getScaleX(), 1.1f);
                         EXPECT_FLOAT_EQ(n->getScaleY(), 1.1f);
                     }},
        EndValueCase{"ScaleToXY", [](Node* n) { n->setScale(0.5f); },
                     [] { return ScaleTo::create(0.6f, 2.0f, 3.0f); }, 36,
                     [](Node* n) {
                         EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
                         EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f);
                     }},
        EndValueCase{"ScaleBy", [](Node* n) { n->setScale(1.5f); },
                     [] { return ScaleBy::create(0.2f, 2.0f); }, 12,
                     [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 3.0f); }},
        EndValueCase{"RotateBy", [](Node* n) { n->setRotation(30); },
                     [] { return RotateBy::create(1.0f, 390); }, 60,
                     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 420); }},
        EndValueCase{"RotateByNegative", noPreparation, [] { return RotateBy::create(0.8f, -420); }, 48,
                     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -420); }},
        EndValueCase{"RotateByInstant", noPreparation, [] { return RotateBy::create(0, 90); }, 1,
                     [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 90); }},
        EndValueCase{"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.5f); }, 30,
                     [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        EndValueCase{"FadeOut", noPreparation, [] { return FadeOut::create(0.1f); }, 6,
                     [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        EndValueCase{"FadeTo", [](Node* n) { n->setOpacity(10); }, [] { return FadeTo::create(0.2f, 128); }, 12,
                     [](Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
        EndValueCase{"TintToBlack", noPreparation, [] { return TintTo::create(0.05f, 0, 0, 0); }, 3,
                     [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(0, 0, 0)); }},
        EndValueCase{"TintToColour", [](Node* n) { n->setColor({0, 0, 0}); },
                     [] { return TintTo::create(0.5f, Color3B(64, 255, 160)); }, 30,
                     [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(64, 255, 160)); }}),
    [](const ::testing::TestParamInfo<EndValueCase>& info) { return std::string(info.param.name); });

TEST_F(ActionTest, IntervalActionsInterpolateLinearly) {
    node->setPosition(0, 0);
    node->setOpacity(0);
    node->runAction(MoveBy::create(0.5f, Vec2(60, 0)));
    node->runAction(FadeIn::create(0.5f));
    node->runAction(TintTo::create(0.5f, 0, 0, 0));
    // 15 of 30 steps, so each action is half way. Half of 255 is 127.5, and the tolerance of 1
    // accepts rounding either way. The three actions run side by side on one node.
    steps(15);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    EXPECT_NEAR(node->getColor().r, 128, 1);
}

// --- repeats ---

TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    std::vector<uint64_t> fired;
    uint64_t start = stepCount();
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f),
                                                    CallFunc::create([&] { fired.push_back(stepCount()); })),
                                   3));
    // Far more than the 18 steps needed, so a fourth round would show up. The rounds follow each
    // other without a gap: each one ends exactly 6 steps after the last.
    steps(100);
    EXPECT_EQ(fired, (std::vector<uint64_t>{start + 6, start + 12, start + 18}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatOfTheLargestSignedCountRunsWithoutOverflow) {
    // The title's text roll: fade in 0.1 s, hold 1.5 s, fade out 0.1 s, callback; 2^31 - 1 times.
    int rolls = 0;
    auto* cycle = Sequence::create(FadeIn::create(0.1f), DelayTime::create(1.5f), FadeOut::create(0.1f),
                                   CallFunc::create([&] { ++rolls; }), nullptr);
    auto* roll = Repeat::create(cycle, 2147483647u);
    ASSERT_NE(roll, nullptr);
    EXPECT_TRUE(std::isfinite(roll->getDuration()));
    // 2147483647 rounds of 1.7 s are about 3.65e9 s: more than a 32-bit integer holds as signed
    // seconds, but well within a float.
    EXPECT_GT(roll->getDuration(), 3.6e9f);
    node->runAction(roll);
    steps(102);  // 1.7 s
    EXPECT_EQ(rolls, 1);
    EXPECT_EQ(node->getOpacity(), 0);
    steps(6);  // the next fade-in
    EXPECT_EQ(node->getOpacity(), 255);
    // Steps so far: 102 + 6. These 606 bring the total to 714, which is 7 rounds of 102, so a
    // drift of even one step over the rounds could lose the seventh callback.
    steps(6 * 102 - 6);
    EXPECT_EQ(rolls, 7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(roll->isDone());
    EXPECT_EQ(roll->getTimesDone(), 7u);
}

TEST_F(ActionTest, RepeatOfTheLargestUnsignedCountKeepsCounting) {
    int ticks = 0;
    // One round lasts one step, so the ticks must equal the steps taken. The count would be -1 if
    // it were ever read as a signed int, and the repeat would then end early.
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(kStep), CallFunc::create([&] { ++ticks; })),
                                   4294967295u));
    steps(500);
    EXPECT_EQ(ticks, 500);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RepeatForeverTurnsAQuarterEveryHalfSecond) {
    // The waiting box's spinner.
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), RotateBy::create(0, 90))));
    steps(29);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
    steps(1);
    EXPECT_FLOAT_EQ(node->getRotation(), 90);
    // 120 steps in all make four quarter turns. The instant rotation adds no time to the 30-step
    // period, and the angle grows to 360 instead of returning to 0.
    steps(90);
    EXPECT_FLOAT_EQ(node->getRotation(), 360);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// An action without duration never uses up the time of a step, so repeating it until the time is
// spent would not end for RepeatForever. One round per step is the rule, and Repeat keeps to it
// too: its 5 rounds take 5 steps.
TEST_F(ActionTest, RepeatedInstantActionsRunOncePerStepInsteadOfSpinning) {
    int repeated = 0, forever = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++repeated; }), 5));
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++forever; })));
    steps(3);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(forever, 3);
    steps(10);
    EXPECT_EQ(repeated, 5);
    EXPECT_EQ(forever, 13);
}

TEST_F(ActionTest, RepeatZeroTimesFinishesAtOnce) {
    int calls = 0;
    // Adding 100 tells the cases apart: 1 means the empty repeat was skipped and the sequence went
    // on in the same step, 101 would mean that its action ran once.
    node->runAction(Sequence::create(Repeat::create(CallFunc::create([&] { calls += 100; }), 0),
                                     CallFunc::create([&] { ++calls; })));
    steps(1);
    EXPECT_EQ(calls, 1);
}

// --- lifetime and control ---

TEST_F(ActionTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    Node* loose = Node::create();
    // The node has no parent yet, so this reference keeps it alive through the steps below. It is
    // given back once the parent holds the node.
    loose->retain();
    bool fired = false;
    loose->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { fired = true; })));
    steps(20);
    EXPECT_FALSE(fired);
    node->addChild(loose);
    loose->release();
    // The 20 steps spent outside the scene count for nothing: the 0.1 s delay needs its full 6
    // steps after entering, so 5 are not enough.
    steps(5);
    EXPECT_FALSE(fired);
    steps(1);
    EXPECT_TRUE(fired);
}

TEST_F(ActionTest, PausedNodeKeepsItsActionsWaiting) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    steps(3);
    node->pause();
    steps(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    node->resume();
    // The paused 30 steps are not caught up: the move goes on from 30 and needs its remaining 3
    // steps.
    steps(3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

TEST_F(ActionTest, StoppingAllActionsFromInsideACallbackEndsTheSequence) {
    int after = 0;
    bool otherRan = false;
    // The second callback would run in this same step, so the sequence has to notice the stop
    // between two of its actions, not just at the next step.
    node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++after; }), DelayTime::create(0.1f),
                                     CallFunc::create([&] { ++after; }), nullptr));
    node->runAction(CallFunc::create([&] { otherRan = true; }));  // stopped before it ran
    steps(20);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(otherRan);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StopByTagAndLookUpByTag) {
    Action* move = MoveBy::create(1.0f, Vec2(60, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(FadeOut::create(1.0f));
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    steps(6);
    node->stopActionByTag(7);
    // The untagged fade goes on, which the falling opacity at the end confirms.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    float x = node->getPositionX();
    steps(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), x);
    EXPECT_LT(node->getOpacity(), 255);
}

// Counts its destructions.
class CountedNode : public Node {
public:
    static CountedNode* create(int* destroyed) {
        auto* n = createWithInit<CountedNode>();
        if (n) n->destroyed_ = destroyed;
        return n;
    }
    // Writes through the pointer given to create, so that counter must outlive the node.
    ~CountedNode() override { ++*destroyed_; }

private:
    int* destroyed_ = nullptr;
};

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutAndItIsFreed) {
    int destroyed = 0;
    CountedNode* doomed = CountedNode::create(&destroyed);
    node->addChild(doomed);
    // An endless action on the same node: it must go away with the node, or the manager's count at
    // the end would not be 0.
    doomed->runAction(RepeatForever::create(RotateBy::create(0.2f, 90)));
    doomed->runAction(Sequence::create(DelayTime::create(1.0f), RemoveSelf::create()));
    steps(59);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    steps(1);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

// An instant action of the game's kind: acts in startWithTarget and keeps a holder alive.
class HolderCallback : public ActionInstant {
public:
    static HolderCallback* create(Ref* holder, std::function<void()> onStart) {
        auto* action = new (std::nothrow) HolderCallback();
        action->holder_ = holder;
        // Paired with the release in the destructor, so the holder lives at least as long as the
        // action.
        holder->retain();
        action->onStart_ = std::move(onStart);
        action->autorelease();
        return action;
    }
    ~HolderCallback() override { holder_->release(); }
    void startWithTarget(Node* target) override {
        // The base class comes first, so the action is set up with its target before the callback
        // runs.
        ActionInstant::startWithTarget(target);
        onStart_();
    }

private:
    Ref* holder_ = nullptr;
    std::function<void()> onStart_;
};

TEST_F(ActionTest, SubclassedInstantActionActsWhenReachedAndReleasesItsHolder) {
    int destroyed = 0;
    CountedNode* holder = CountedNode::create(&destroyed);
    uint64_t startedIn = 0;
    int starts = 0;
    uint64_t ranIn = duringNextStep([&] {
        node->runAction(Sequence::create(DelayTime::create(0.5f), HolderCallback::create(holder, [&] {
                                             ++starts;
                                             startedIn = stepCount();
                                         })));
    });
    // The step inside duringNextStep ended the creation reference, and the holder was never given
    // a parent.
    EXPECT_EQ(destroyed, 0);  // the pool has drained: only the action keeps the holder now
    steps(40);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedIn, ranIn + 30);
    EXPECT_EQ(destroyed, 1);  // the finished action let go of it
}

TEST_F(ActionTest, CallbackThatRemovesItsOwnNodeFinishesSafely) {
    int destroyed = 0;
    CountedNode* doomed = CountedNode::create(&destroyed);
    node->addChild(doomed);
    int after = 0;
    // The node loses its parent while its own action is still executing, so whatever runs the
    // action must keep both usable until the callback returns. The node is still freed within the
    // steps below, exactly once.
    doomed->runAction(Sequence::create(CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                       CallFunc::create([&] { ++after; })));
    steps(3);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(after, 0);  // cleanup stopped the rest of the sequence
}

}  // namespace
