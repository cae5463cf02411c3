// A still picture is drawn once: frames draw only when something visible changed, and the
// Director says how long an idle frame may wait without changing a single step of the game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/Transition.h"
#include "tests/support/EngineHarness.h"

namespace {

using namespace engine;

const double kStep = Director::kDefaultAnimationInterval;

// The 64 bytes are 4 by 4 pixels of four channels, and alpha gets the same value as the colours:
// plainTexture(200) is grey 200 at alpha 200, not opaque.
Texture2D* plainTexture(uint8_t grey) { return Texture2D::createWithPixels(4, 4, std::vector<uint8_t>(64, grey)); }

// What the scene shows: a sprite, a label, a bar and a hidden node under one parent.
struct Picture {
    Scene* scene = nullptr;
    Node* parent = nullptr;
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    ProgressTimer* bar = nullptr;
    Node* hidden = nullptr;
};

// The picture, drawn by the software renderer at the design's size, settled: its first frame
// drawn and three more run.
class StillFrames : public EngineHarness {
protected:
    // gtest runs the constructor before SetUp, so the size is in place when the harness sets
    // itself up. It matches the renderer's 126 by 224 below; change both together.
    StillFrames() { frameSize = {126, 224}; }
    void SetUp() override {
        EngineHarness::SetUp();
        useDesktopMedia(*engine_);
        // Lets the label below find DejaVuSans.ttf by its bare name. If the label can't be made,
        // the ASSERT ends the set-up and gtest skips the test's body, but TearDown still runs.
        FileUtils::getInstance()->setSearchPaths({"/usr/share/fonts/truetype/dejavu"});
        director()->setRenderer(renderer.get());
        p.scene = Scene::create();
        p.parent = Node::create();
        p.sprite = Sprite::createWithTexture(plainTexture(200));
        p.label = Label::createWithTTF("still", "DejaVuSans.ttf", 12);
        ASSERT_NE(p.label, nullptr);
        p.bar = ProgressTimer::create(Sprite::createWithTexture(plainTexture(90)));
        p.hidden = Node::create();
        p.hidden->setVisible(false);
        // The casts give the braced list one element type, Node*; the compiler can't deduce one
        // from a mix of Sprite*, Label* and Node*.
        for (Node* node : {static_cast<Node*>(p.sprite), static_cast<Node*>(p.label), static_cast<Node*>(p.bar), p.hidden})
            p.parent->addChild(node);
        p.scene->addChild(p.parent);
        director()->runWithScene(p.scene);
        // A frame of no time draws the new scene; the three steps after it must draw nothing,
        // which the first test checks as a total of 1.
        frame(0);
        step(3);
    }
    void TearDown() override {
        // The Director was given the renderer's bare pointer, so it is taken away while the
        // renderer still lives; the unique_ptr frees it later, when the fixture is destroyed. The
        // fonts are closed last, after the harness has come down.
        director()->setRenderer(nullptr);
        FileUtils::getInstance()->setSearchPaths({});
        EngineHarness::TearDown();
        text::closeFonts();
    }
    static uint64_t drawn() { return director()->getDrawnFrames(); }
    // Frames drawn by `frames` frames of one step each.
    uint64_t drawnIn(int frames) {
        const uint64_t before = drawn();
        step(frames);
        return drawn() - before;
    }

    std::unique_ptr<SoftwareRenderer> renderer = createSoftwareRenderer(126, 224);
    Picture p;
};

TEST_F(StillFrames, ASceneThatChangesNothingIsDrawnOnceThenNotAgain) {
    EXPECT_EQ(drawn(), 1u) << "the first frame draws the scene, the three after it nothing";
    EXPECT_EQ(drawnIn(60), 0u);
    // Setting what already is changes nothing either.
    p.sprite->setPosition(p.sprite->getPosition());
    // Each setter must compare before it reports: one that marked the picture changed on every
    // call would turn the 0 below into 1.
    p.label->setString("still");
    p.hidden->setVisible(false);
    p.bar->setPercentage(p.bar->getPercentage());
    p.parent->setLocalZOrder(p.parent->getLocalZOrder());
    EXPECT_EQ(drawnIn(10), 0u);
}

TEST_F(StillFrames, WithTheSavingOffEveryFrameIsDrawn) {
    director()->setDrawOnlyChanges(false);
    EXPECT_EQ(drawnIn(10), 10u);
    // Going back to saving is not itself a change: the picture last drawn still stands, so the ten
    // frames after it draw nothing.
    director()->setDrawOnlyChanges(true);
    EXPECT_EQ(drawnIn(10), 0u);
}

struct Change {
    const char* name;
    std::function<void(Picture&)> make;
};

std::ostream& operator<<(std::ostream& out, const Change& c) { return out << c.name; }

class EachChange : public StillFrames, public ::testing::WithParamInterface<Change> {};

// The change falls between two frames, so of the five that follow the first draws it and four stay
// idle. A count of 0 means the change went unnoticed and the screen is stale; 5 means the picture
// never settles.
TEST_P(EachChange, MakesExactlyOneMoreDrawnFrame) {
    GetParam().make(p);
    EXPECT_EQ(drawnIn(5), 1u) << GetParam().name;
}

// Cases that ignore the Picture go through the Director, whose own state is part of what is shown.
// A bare node with nothing to draw still counts as a change when added. The action lasts a single
// step, so it moves the sprite once and must then leave the picture at rest.
const Change kChanges[] = {
    {"a node added", [](Picture& p) { p.parent->addChild(Node::create()); }},
    {"a node removed", [](Picture& p) { p.hidden->removeFromParent(); }},
    {"all children removed", [](Picture& p) { p.parent->removeAllChildren(); }},
    {"moved", [](Picture& p) { p.sprite->setPosition(10, 20); }},
    {"anchored elsewhere", [](Picture& p) { p.sprite->setAnchorPoint(Vec2(0, 0)); }},
    {"resized", [](Picture& p) { p.sprite->setContentSize(Size(8, 8)); }},
    {"scaled", [](Picture& p) { p.sprite->setScale(2); }},
    {"scaled along y", [](Picture& p) { p.sprite->setScaleY(0.5f); }},
    {"turned", [](Picture& p) { p.sprite->setRotation(30); }},
    {"recoloured", [](Picture& p) { p.sprite->setColor(Color3B(255, 0, 0)); }},
    {"faded", [](Picture& p) { p.sprite->setOpacity(100); }},
    {"hidden", [](Picture& p) { p.sprite->setVisible(false); }},
    {"shown", [](Picture& p) { p.hidden->setVisible(true); }},
    {"put in front", [](Picture& p) { p.sprite->setLocalZOrder(5); }},
    {"flipped", [](Picture& p) { p.sprite->setFlippedX(true); }},
    {"a new sprite frame", [](Picture& p) { p.sprite->setTexture(plainTexture(10)); }},
    {"new label text", [](Picture& p) { p.label->setString("moved"); }},
    {"the bar grown", [](Picture& p) { p.bar->setPercentage(40); }},
    {"an overlay", [](Picture&) { Director::getInstance()->setOverlay(Node::create()); }},
    {"a new clear colour", [](Picture&) { Director::getInstance()->setClearColor(Color4B(9, 9, 9, 255)); }},
    {"the frame resized", [](Picture&) { Director::getInstance()->getView()->setFrameSize(252, 448); }},
    {"an expose", [](Picture&) { Director::notePictureChanged(); }},
    {"a new scene", [](Picture&) { Director::getInstance()->replaceScene(Scene::create()); }},
    {"an action's one step", [](Picture& p) { p.sprite->runAction(MoveBy::create(float(kStep), Vec2(5, 0))); }},
};

// gtest accepts only letters, digits and underscores in a parameter's name, and the names must
// differ. "an action's one step" becomes anactionsonestep, so two rows that differ just in spaces
// or punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Kinds, EachChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(StillFrames, AMovingActionDrawsEveryStepAndStopsWithIt) {
    // Ten steps for 30 units is 3 a step, so each of the ten frames shows a new position; the next
    // ten find the action finished.
    p.sprite->runAction(MoveBy::create(float(10 * kStep), Vec2(30, 0)));
    EXPECT_EQ(drawnIn(10), 10u);
    EXPECT_EQ(drawnIn(10), 0u);
    // A delay changes nothing: only the call that hides the sprite at its end draws.
    p.sprite->runAction(
        Sequence::create(DelayTime::create(float(5 * kStep)), CallFuncN::create([](Node* n) { n->setVisible(false); }), nullptr));
    // Six frames cover the delay's five steps and the call after them. Six draws would mean that a
    // running action counts as a change by itself, none that hiding from a callback is missed.
    EXPECT_EQ(drawnIn(6), 1u);
    EXPECT_FALSE(p.sprite->isVisible());
    EXPECT_EQ(drawnIn(5), 0u);
}

TEST_F(StillFrames, ATransitionDrawsEveryStepUntilTheNewSceneStands) {
    Scene* next = Scene::create();
    director()->replaceScene(TransitionFade::create(float(10 * kStep), next));
    const uint64_t before = drawn();
    int frames = 0;
    // The limit of 20, twice the fade's ten steps, ends the loop if the new scene never takes
    // over.
    while (director()->getRunningScene() != next && frames < 20) {
        step(1);
        ++frames;
    }
    EXPECT_GE(frames, 10);
    EXPECT_EQ(drawn() - before, uint64_t(frames)) << "every frame of the fade, and the one the new scene came in";
    EXPECT_EQ(drawnIn(10), 0u);
}

// --- how long an idle frame may wait ---

TEST_F(StillFrames, NothingDueWaitsTheLongestIdleAndAStepFromItKeepsFixedSteps) {
    const double wait = director()->secondsUntilDue();
    EXPECT_NEAR(wait, Director::kIdleStepLimit * kStep, kStep) << "the settled accumulator is within one step";
    const uint64_t steps = director()->getTotalSteps();
    frame(wait);
    // The step count comes from the wait itself rather than from kIdleStepLimit, since the wait
    // may be off by up to a step. The last delta must be one interval: a single long step would
    // give the whole wait.
    EXPECT_EQ(director()->getTotalSteps() - steps, uint64_t(std::lround(wait / kStep)))
        << "the wait's steps are made one interval each, not collapsed into one";
    EXPECT_FLOAT_EQ(director()->getLastStepDelta(), float(kStep));
}

TEST_F(StillFrames, ATimerInTheFutureIsDueAtItsStepNotBefore) {
    int fired = 0;
    scheduler()->schedule([&](float) { ++fired; }, this, 0, 0, 0.1f, false, "later");
    const double wait = director()->secondsUntilDue();
    ASSERT_GT(wait, 0.05);
    ASSERT_LT(wait, 0.1 + kStep);
    // The wait is walked in two parts: all but one step, which must not fire the timer, then
    // whatever secondsUntilDue now gives, which must. Asking again matters, as the first frame has
    // used up most of the old wait.
    frame(wait - kStep);
    EXPECT_EQ(fired, 0) << "one step short of its time";
    frame(director()->secondsUntilDue());
    EXPECT_EQ(fired, 1) << "a frame after the wait fires it";
}

// The title's credits line: a fade, a long delay, a fade back, again and again. Its delay is
// slept through, and the frame after the wait makes the delay's last step, not one more.
TEST_F(StillFrames, ADelayUnderWayIsDueAtTheStepThatEndsIt) {
    // One round fades to 100 in 3 steps, holds for 0.1 seconds and fades back to 255 in 3. The
    // test follows it by opacity: exactly 100 during the hold, above 100 once the way back has
    // begun.
    const float fade = float(3 * kStep);
    p.label->runAction(Repeat::create(Sequence::create(FadeTo::create(fade, 100), DelayTime::create(0.1f),
                                                       FadeTo::create(fade, 255), nullptr),
                                      3));
    p.sprite->scheduleUnseenUpdate();   // moves nothing on screen: no reason to wake
    EXPECT_NEAR(director()->secondsUntilDue(), 0, kStep) << "the fade is not started yet";
    EXPECT_EQ(drawnIn(3), 3u);
    ASSERT_EQ(p.label->getOpacity(), 100);
    const double wait = director()->secondsUntilDue();
    EXPECT_NEAR(wait, 0.1, kStep) << "the delay's time";
    const uint64_t before = drawn();
    // One frame runs all the delay's steps. Opacity still at 100 rules out overshooting, and the
    // draw on the very next step rules out stopping short, so together they pin the wait to the
    // exact step.
    frame(wait);
    EXPECT_EQ(p.label->getOpacity(), 100) << "a step too many: the fade back has moved already";
    EXPECT_EQ(drawn(), before);
    EXPECT_EQ(drawnIn(1), 1u);
    EXPECT_GT(p.label->getOpacity(), 100) << "a step too few: the delay was still under way";
}

struct DueCase {
    const char* name;
    std::function<void(Picture&, void* target)> make;
    // The expected wait in units of kStep. 0 is compared with no tolerance, so secondsUntilDue
    // must return exactly zero; other values may be off by one step.
    double steps;   // 0: at once
};

std::ostream& operator<<(std::ostream& out, const DueCase& c) { return out << c.name; }

class DueAfter : public StillFrames, public ::testing::WithParamInterface<DueCase> {};

TEST_P(DueAfter, WaitsTheStepsUntilSomethingRuns) {
    director()->setDrawOnlyChanges(true);
    GetParam().make(p, this);
    // The accumulator is within a step of nothing owed: the wait is the steps, give or take one.
    EXPECT_NEAR(director()->secondsUntilDue(), GetParam().steps * kStep, GetParam().steps ? kStep : 0)
        << GetParam().name;
}

// The DelayTime case expects one step because its action has not been stepped yet;
// ADelayUnderWayIsDueAtTheStepThatEndsIt covers one already running, which is slept through. The
// timer of 3 seconds shows the cap: its wait is cut to kIdleStepLimit steps.
const DueCase kDue[] = {
    {"a change to draw", [](Picture& p, void*) { p.sprite->setScale(3); }, 0},
    {"a function for the main thread",
     [](Picture&, void*) { Director::getInstance()->getScheduler()->performFunctionInMainThread([] {}); }, 0},
    {"a per-step update", [](Picture& p, void*) { p.sprite->scheduleUpdate(); }, 1},
    {"an unseen per-step update", [](Picture& p, void*) { p.sprite->scheduleUnseenUpdate(); }, Director::kIdleStepLimit},
    {"a running action", [](Picture& p, void*) { p.sprite->runAction(DelayTime::create(1)); }, 1},
    {"a timer every step",
     [](Picture&, void* t) { Director::getInstance()->getScheduler()->schedule([](float) {}, t, 0, false, "each"); }, 1},
    {"a timer in 5 steps",
     [](Picture&, void* t) {
         Director::getInstance()->getScheduler()->schedule([](float) {}, t, float(5 * kStep), false, "five");
     },
     5},
    {"a timer beyond the idle limit",
     [](Picture&, void* t) { Director::getInstance()->getScheduler()->schedule([](float) {}, t, 3, false, "far"); },
     Director::kIdleStepLimit},
    {"only a paused target's timer",
     [](Picture&, void* t) {
         Scheduler* s = Director::getInstance()->getScheduler();
         s->schedule([](float) {}, t, 0, false, "each");
         s->pauseTarget(t);
     },
     Director::kIdleStepLimit},
    {"a paused game",
     [](Picture& p, void*) {
         // On its own this update is due after one step, as an earlier row shows; with the game
         // paused it must not shorten the wait.
         p.sprite->scheduleUpdate();
         Director::getInstance()->pause();
     },
     Director::kIdleStepLimit},
};

INSTANTIATE_TEST_SUITE_P(Kinds, DueAfter, ::testing::ValuesIn(kDue), [](const ::testing::TestParamInfo<DueCase>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// The game is the same whether frames draw or not: a scene that draws from rand() every step,
// fires timers and runs actions leaves the same trace over the same frames, saving on or off.
std::vector<std::string> playedTrace(bool drawOnlyChanges, ManualClock& clock, std::vector<uint64_t>& drawnFrames) {
    Director* director = Director::getInstance();
    director->setDrawOnlyChanges(drawOnlyChanges);
    const uint64_t drawnBefore = director->getDrawnFrames(), stepsBefore = director->getTotalSteps();
    // The same seed gives both runs the same numbers, as long as they call rand() equally often.
    // One extra call, or a timer fired at another step, shifts the later numbers, so the trace
    // shows it.
    std::srand(7);
    std::vector<std::string> trace;
    Scene* scene = Scene::create();
    Sprite* mover = Sprite::createWithTexture(plainTexture(50));
    scene->addChild(mover);
    // The timer holds trace by reference, so this scene must not step again once the function has
    // returned.
    scene->schedule([&, mover](float) {
        trace.push_back("timer " + std::to_string(std::rand() % 1000));
        mover->runAction(MoveBy::create(float(3 * kStep), Vec2(1, 0)));
    }, 0.25f, "move");
    director->replaceScene(scene);
    // Frames of uneven lengths, as a window makes when it sleeps.
    const double lengths[] = {kStep, kStep, 5 * kStep, kStep, 10 * kStep, 2 * kStep, kStep, 10 * kStep};
    // One round is 8 frames and 31 steps of time (1 + 1 + 5 + 1 + 10 + 2 + 1 + 10), so six make 48
    // frames and 186 steps.
    for (int round = 0; round < 6; ++round)
        for (double seconds : lengths) {
            clock.advance(seconds);
            director->mainLoop();
            trace.push_back("x " + std::to_string(mover->getPositionX()) + " rand " + std::to_string(std::rand() % 1000) +
                            " steps " + std::to_string(director->getTotalSteps() - stepsBefore));
        }
    // Kept out of the trace, because this is the number that should differ between the two runs.
    drawnFrames.push_back(director->getDrawnFrames() - drawnBefore);
    return trace;
}

TEST_F(StillFrames, TheGameRunsTheSameWithTheSavingOnAndOff) {
    std::vector<uint64_t> drawnFrames;
    const std::vector<std::string> saving = playedTrace(true, clock, drawnFrames);
    // The second run starts from a reset Director and hands it the manual clock again, since
    // playedTrace moves time by that clock alone.
    director()->reset();
    director()->setClock(&clock);
    const std::vector<std::string> everyFrame = playedTrace(false, clock, drawnFrames);
    EXPECT_EQ(saving, everyFrame);
    EXPECT_LT(drawnFrames[0], drawnFrames[1]) << "the saving drew fewer frames";
    EXPECT_EQ(drawnFrames[1], 48u);
}

}  // namespace
