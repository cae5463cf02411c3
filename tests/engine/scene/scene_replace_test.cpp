// Scene replacement: hooks and release of the old scene, with and without a transition,
// transitions cut short, and pending scenes replaced before they ran.
#include <functional>
#include <memory>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Transition.h"
#include "tests/engine/core/EngineFixture.h"

using namespace engine;
using engine_test::EngineTest;
using engine_test::kStep;

namespace {

// Logs its hooks, its per-step updates (once) and its destruction.
class LoggedScene : public Scene {
public:
    static LoggedScene* create(const std::string& name, std::string* log) {
        auto* scene = createWithInit<LoggedScene>();
        scene->name_ = name;
        scene->log_ = log;
        return scene;
    }
    // The destructor writes to the log, so the string must outlive the scene. The last reference
    // may go as late as the engine's teardown, which is why the tests keep the log in the fixture.
    ~LoggedScene() override { *log_ += name_ + ".freed "; }
    void onEnter() override {
        Scene::onEnter();
        *log_ += name_ + ".enter ";
        // Each entry schedules the update, so the counter shows in how many steps the scene was
        // really running.
        scheduleUpdate();
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        *log_ += name_ + ".finish ";
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        *log_ += name_ + ".leaving ";
    }
    void onExit() override {
        *log_ += name_ + ".exit ";
        Scene::onExit();
    }
    void update(float) override { ++updates; }
    int updates = 0;

private:
    std::string name_;
    std::string* log_ = nullptr;
};

class SceneReplaceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        oldScene = LoggedScene::create("old", &log);
        runScene(oldScene);
        // Drops the old scene's own enter and finish, so the tests see just what the replacement
        // causes.
        log.clear();
    }
    std::string log;
    LoggedScene* oldScene = nullptr;
};

// The old scene exits before the new one enters, but its release waits until the new one has
// finished entering.
TEST_F(SceneReplaceTest, PlainReplacementExitsTheOldSceneAndFreesItAtTheEndOfTheFrame) {
    LoggedScene* next = LoggedScene::create("new", &log);
    director()->replaceScene(next);
    EXPECT_EQ(director()->getRunningScene(), oldScene);  // takes effect in the next frame
    frame(kStep);
    EXPECT_EQ(log, "old.exit new.enter new.finish old.freed ");
    EXPECT_EQ(director()->getRunningScene(), next);
}

struct TransitionCase {
    const char* name;
    // A factory rather than a finished transition, since each run has to wrap a scene created
    // inside that test.
    std::function<TransitionScene*(Scene*)> make;
};

// Makes googletest print the case by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const TransitionCase& c) { return out << c.name; }

class TransitionReplaceTest : public SceneReplaceTest, public ::testing::WithParamInterface<TransitionCase> {};

// One frame to switch, then 30 steps of 0.5 s. In between both scenes run, and the running scene
// is the transition itself, neither of the two.
TEST_P(TransitionReplaceTest, OldSceneRunsUntilTheEndThenExitsAndIsFreed) {
    LoggedScene* next = LoggedScene::create("new", &log);
    director()->replaceScene(GetParam().make(next));
    frame(kStep);
    EXPECT_EQ(log, "old.leaving new.enter ");
    EXPECT_NE(director()->getRunningScene(), oldScene);
    // Read after the switching frame, so that the 29 steps below are counted from there.
    int oldUpdates = oldScene->updates;
    steps(29);
    EXPECT_EQ(log, "old.leaving new.enter ");
    EXPECT_EQ(oldScene->updates, oldUpdates + 29);  // still running behind the transition
    EXPECT_EQ(next->updates, 29);                   // already running too
    // The end of the transition, the change to the new scene and the release of the old one all
    // fall within this one frame.
    steps(1);  // the 30th step: 0.5 s
    EXPECT_EQ(log, "old.leaving new.enter old.exit new.finish old.freed ");
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    // Further steps must not fire any hook a second time.
    steps(5);
    EXPECT_EQ(log, "old.leaving new.enter old.exit new.finish old.freed ");
}

// The last lambda turns the case name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Transitions, TransitionReplaceTest,
    ::testing::Values(TransitionCase{"fade", [](Scene* s) { return TransitionFade::create(0.5f, s); }},
                      TransitionCase{"crossfade", [](Scene* s) { return TransitionCrossFade::create(0.5f, s); }}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

TEST_F(SceneReplaceTest, TransitionCutShortFinishesAtOnce) {
    LoggedScene* middle = LoggedScene::create("mid", &log);
    director()->replaceScene(TransitionFade::create(0.5f, middle));
    // The first of these frames makes the switch, so the fade is 9 steps in, well short of its 30.
    steps(10);
    log.clear();
    LoggedScene* last = LoggedScene::create("last", &log);
    director()->replaceScene(last);
    frame(kStep);
    // Both scenes of the fade exit before the next one enters. "mid" gets no finish, since its
    // entry was never completed.
    EXPECT_EQ(log, "old.exit mid.exit last.enter last.finish old.freed mid.freed ");
    EXPECT_EQ(director()->getRunningScene(), last);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

// Of the fade's two scenes only the incoming one moves on: "old" exits and is freed at once, while
// "mid" becomes the outgoing scene of the second transition and so logs leaving instead of exit.
TEST_F(SceneReplaceTest, TransitionFollowedByATransitionHandsTheInSceneOn) {
    LoggedScene* middle = LoggedScene::create("mid", &log);
    director()->replaceScene(TransitionFade::create(0.5f, middle));
    steps(10);
    log.clear();
    LoggedScene* last = LoggedScene::create("last", &log);
    director()->replaceScene(TransitionCrossFade::create(0.5f, last));
    frame(kStep);
    EXPECT_EQ(log, "old.exit mid.leaving last.enter old.freed ");
    // "mid" runs on until the cross-fade's 30 steps are over and only then exits.
    steps(30);
    EXPECT_EQ(log, "old.exit mid.leaving last.enter old.freed mid.exit last.finish mid.freed ");
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

// The dropped scene gets no hooks at all, just its release, and that comes at the end of the frame
// rather than inside the second replaceScene.
TEST_F(SceneReplaceTest, PendingSceneReplacedBeforeItRanIsFreedUnentered) {
    director()->replaceScene(LoggedScene::create("first", &log));
    director()->replaceScene(LoggedScene::create("second", &log));
    frame(kStep);
    EXPECT_EQ(log, "old.exit second.enter second.finish first.freed old.freed ");
}

// A scene may start actions while it is built, before it runs (a title starts its rolling
// text in its init); one of them may keep the scene alive, as a callback action keeps its
// layer. Dropped before it ran, such a scene must still be freed, with or without a fade.
TEST_F(SceneReplaceTest, PendingSceneThatStartedActionsIsFreedWhenDropped) {
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "in a fade" : "plain");
        log.clear();
        LoggedScene* first = LoggedScene::create("first", &log);
        first->retain();
        // The shared pointer owns the reference taken above and gives it back through its deleter.
        std::shared_ptr<Scene> held(first, [](Scene* scene) { scene->release(); });
        // The callback's copy makes a cycle: the scene's action holds the scene, so the count
        // can't reach zero until that action is removed.
        first->runAction(RepeatForever::create(Sequence::create(DelayTime::create(1), CallFunc::create([held] {}))));
        first->scheduleUpdate();
        // From here on the copy inside the action is the only holder of that extra reference.
        held.reset();
        // The cast gives both branches of the conditional the common type Scene*.
        director()->replaceScene(fade ? static_cast<Scene*>(TransitionFade::create(0.5f, first)) : first);
        Scene* second = LoggedScene::create("second", &log);
        director()->replaceScene(fade ? static_cast<Scene*>(TransitionFade::create(0.5f, second)) : second);
        // Enough for the switching frame and all 30 steps of the fade.
        steps(40);
        // Searched for rather than compared whole, because the plain and the fade runs log
        // different sequences around it.
        EXPECT_NE(log.find("first.freed"), std::string::npos) << log;
        EXPECT_EQ(log.find("first.enter"), std::string::npos) << log;
    }
}

// Neither a pending change nor any hook may result; a real replacement would exit and free the
// very scene that is to run.
TEST_F(SceneReplaceTest, ReplacingWithTheRunningSceneIsIgnored) {
    director()->replaceScene(oldScene);
    EXPECT_FALSE(director()->isSceneChangePending());
    frame(kStep);
    EXPECT_EQ(log, "");
}

// Reset doesn't wait for a frame: both scenes have exited and been freed by the time it returns,
// so the fixture's pointer to the old scene is dead from then on.
TEST_F(SceneReplaceTest, ResetDuringATransitionFreesBothScenes) {
    director()->replaceScene(TransitionFade::create(0.5f, LoggedScene::create("new", &log)));
    steps(5);
    log.clear();
    director()->reset();
    EXPECT_EQ(log, "old.exit new.exit new.freed old.freed ");
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

// A logo sequence: fade in 0.5 s, hold 1 s, cross-fade 0.5 s to the next scene; all of it in
// steps counted from the frame that made the logo current, a background pause included.
class LogoScene : public Scene {
public:
    static LogoScene* create(std::string* log, Scene* next) {
        auto* scene = createWithInit<LogoScene>();
        scene->log_ = log;
        scene->next_ = next;
        // The next scene is needed only once the logo is over, many frames later, so it must be
        // held until then; the destructor gives it back.
        next->retain();
        return scene;
    }
    ~LogoScene() override {
        *log_ += "logo.freed ";
        safeRelease(next_);
    }
    void onEnter() override {
        Scene::onEnter();
        Node* logo = Node::create();
        logo->setOpacity(0);
        addChild(logo);
        logo->runAction(Sequence::create(FadeIn::create(0.5f), DelayTime::create(1.0f), CallFuncN::create([this](Node*) {
            *log_ += "next ";
            // Called from within a step, so the change takes effect later in the same frame. That
            // is why "next" and "title.enter" appear after one and the same step.
            Director::getInstance()->replaceScene(TransitionCrossFade::create(0.5f, next_));
        }), nullptr));
    }

private:
    std::string* log_ = nullptr;
    Scene* next_ = nullptr;
};

TEST_F(SceneReplaceTest, LogoSequenceRunsOnGameTimeOnly) {
    LoggedScene* title = LoggedScene::create("title", &log);
    director()->replaceScene(LogoScene::create(&log, title));
    frame(kStep);  // the logo becomes current after this frame's step
    uint64_t start = stepCount();
    // 30 steps of fading in and 15 of the 60 steps of holding.
    steps(45);
    director()->stopAnimation();  // background in the middle of the hold
    // Ten seconds of frames while stopped, far longer than the rest of the sequence. None of it
    // may count.
    for (int i = 0; i < 20; ++i) frame(0.5);
    director()->startAnimation();
    steps(44);
    // 45 + 44 = 89, one short of the callback, so the pause has added no steps.
    EXPECT_EQ(stepCount(), start + 89);
    EXPECT_EQ(log, "old.exit old.freed ");
    steps(1);  // 0.5 s + 1 s = 90 steps
    EXPECT_EQ(log, "old.exit old.freed next title.enter ");
    // 29 of the cross-fade's 30 steps: the title has entered, but the transition is still the
    // running scene.
    steps(29);
    EXPECT_NE(director()->getRunningScene(), title);
    steps(1);
    EXPECT_EQ(director()->getRunningScene(), title);
    // The logo is freed only after the title has finished entering, and gives back its reference
    // to the title, which the director now keeps running.
    EXPECT_EQ(log, "old.exit old.freed next title.enter title.finish logo.freed ");
}

TEST_F(SceneReplaceTest, TransitionWithoutAnInSceneIsRefused) {
    // The factory itself returns null, so a caller has to check the result before using it.
    EXPECT_EQ(TransitionFade::create(0.5f, nullptr), nullptr);
    EXPECT_EQ(TransitionCrossFade::create(0.5f, nullptr), nullptr);
}

}  // namespace
