/*
 * Turns real time into fixed game steps and draws the result. mainLoop() measures the time since
 * the last frame and adds it to an accumulator that runFixedSteps() spends; then a pending scene
 * comes in and the picture is drawn if it changed. Scene changes are only noted when asked for and
 * carried out between stepping and drawing, so no scene is exited in the middle of a step.
 * secondsUntilDue() reads the same accumulator to tell how long the next frame can wait.
 */
#include "engine/core/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/platform/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"

namespace engine {
namespace {

Director* instance = nullptr;

// Actions advance only through this scheduler entry, so it has to be made again after
// unscheduleAll(), as reset() does.
void registerActionPass(Scheduler* scheduler, ActionManager* actions) {
    scheduler->scheduleUpdate(actions, Scheduler::kPrioritySystem, false,
                              [actions](float dt) { actions->update(dt); });
}

}  // namespace

Director* Director::getInstance() {
    if (!instance) {
        if (!EngineContext::isOpen()) return outsideContext("Director");
        instance = new Director();
    }
    return instance;
}

Director* Director::getInstanceIfAlive() { return instance; }

void Director::destroyInstance() {
    if (!instance) return;
    // Runs while the instance is still set, so onExit() and cleanup() of the scenes can reach the
    // Director through getInstance().
    instance->reset();
    Director* dying = instance;
    instance = nullptr;  // nodes freed from here on need no services
    delete dying;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {
    registerActionPass(scheduler_, actionManager_);
}

// Scenes are not released here: destroyInstance() calls reset() first, which lets go of them. The
// services go in the reverse order of their making.
Director::~Director() {
    safeRelease(overlay_);
    safeRelease(view_);
    safeRelease(eventDispatcher_);
    safeRelease(actionManager_);
    safeRelease(scheduler_);
}

void Director::setView(View* view) {
    // Retain comes before release: setting the same view again could otherwise free it in between.
    safeRetain(view);
    safeRelease(view_);
    view_ = view;
}

void Director::setOverlay(Node* overlay) {
    if (overlay != overlay_) notePictureChanged();
    safeRetain(overlay);
    safeRelease(overlay_);
    overlay_ = overlay;
}

void Director::setClock(Clock* clock) {
    clock_ = clock ? clock : &steadyClock_;
    // Another clock may count from another start, so the difference to lastTime_ would mean
    // nothing.
    nextDeltaTimeZero_ = true;
}

Size Director::designSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

Vec2 Director::frameToDesign(const Vec2& framePixel) const {
    return view_ ? view_->frameToDesign(framePixel) : framePixel;
}

Vec2 Director::designToFrame(const Vec2& designPoint) const {
    return view_ ? view_->designToFrame(designPoint) : designPoint;
}

void Director::runWithScene(Scene* scene) {
    if (runningScene_ || nextScene_) log("Director::runWithScene: a scene is already set; replacing it");
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == nextScene_) return;
    if (scene == runningScene_) {
        log("Director::replaceScene: the scene is already running; ignored");
        return;
    }
    // Retained before the pending scene goes, since that one may hold the last other reference to
    // the new scene, as a transition does to its in scene.
    scene->retain();
    dropPendingScene();
    nextScene_ = scene;
}

bool Director::isChangingScene() const {
    return nextScene_ || dynamic_cast<TransitionScene*>(runningScene_);
}

// A pending scene that never ran may have started actions and updates while it was built; they
// would keep it, or what it holds, alive for good.
void Director::dropPendingScene() {
    if (!nextScene_) return;
    // A pending scene can already be running, as the in scene of the transition under way; its
    // actions and updates must then go on.
    if (!nextScene_->isRunning()) {
        if (auto* transition = dynamic_cast<TransitionScene*>(nextScene_))
            if (transition->getInScene() && !transition->getInScene()->isRunning()) transition->getInScene()->cleanup();
        nextScene_->cleanup();
    }
    safeRelease(nextScene_);
}

void Director::setAnimationInterval(float seconds) {
    // With an interval of 0 the step loop would never end and secondsUntilDue() would divide by
    // zero, so such values are ignored.
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::startAnimation() {
    animating_ = true;
    nextDeltaTimeZero_ = true;
}

void Director::resume() {
    // Without this return, a needless resume() would cost the next frame its real time.
    if (!paused_) return;
    paused_ = false;
    nextDeltaTimeZero_ = true;
}

double Director::readDeltaTime() {
    double now = clock_->now();
    double dt = 0;
    if (nextDeltaTimeZero_) {
        nextDeltaTimeZero_ = false;
    } else {
        dt = std::max(0.0, now - lastTime_);
    }
    // Stored even when dt is given as 0, so the next frame measures from here: a first frame at
    // 5.00 s gives 0, one at 5.02 s gives 0.02.
    lastTime_ = now;
    return dt;
}

void Director::mainLoop() {
    // Comes before the animating test, so queued functions run while the animation is stopped, and
    // one that starts it takes effect in this same frame.
    scheduler_->runFunctionsFromMainThread();
    if (!animating_) {
        AutoreleasePool::current()->drain();
        return;
    }
    ++totalFrames_;
    double dt = readDeltaTime();
    frameDelta_ = static_cast<float>(dt);
    runFixedSteps(dt);
    // After the steps, so the new scene is drawn in this frame but gets its first step in the
    // next.
    if (nextScene_) setNextScene();
    if (!drawOnlyChanges_ || pictureChanged_ || frameSizeChanged()) drawScene();
    AutoreleasePool::current()->drain();
}

void Director::runFixedSteps(double dt) {
    // Clears leftover time and debt alike. The loop below still makes one step, which leaves the
    // accumulator at minus one interval; a next frame of one interval brings it to 0 and again
    // makes one step.
    if (dt == 0) accumulator_ = 0;
    accumulator_ += dt;
    // Time added while paused is not caught up: resume() makes the next dt 0, which clears it.
    if (paused_) return;
    const double interval = animationInterval_;
    while (true) {
        NotificationCenter::getInstance()->postNotification(kEventBeforeUpdate);
        float step = animationInterval_;
        // At the default interval the limit is a third of a second: a backlog of 0.5 s becomes one
        // step of 0.5 s, one of 3 s a single step of 1 s.
        if (accumulator_ > kCatchUpLimit * interval) {
            // Work inside a step grows with its length (every round of a repeating action
            // runs): a pause longer than the longest step is not caught up beyond it.
            step = static_cast<float>(std::min(accumulator_, limits::kLongestStep));
            accumulator_ = 0;
        } else {
            accumulator_ -= interval;
        }
        lastStepDelta_ = step;
        ++totalSteps_;
        scheduler_->update(step);
        bool interrupted = nextScene_ != nullptr || paused_;
        // The backlog is dropped so that a new scene does not have to catch up time that passed
        // before it came in.
        if (interrupted) accumulator_ = 0;
        NotificationCenter::getInstance()->postNotification(kEventAfterUpdate);
        if (interrupted || paused_ || accumulator_ < interval - kTimeSlack) break;
    }
}

// Scene references: the Director holds one on the running and one on the pending scene; a scene
// it lets go of is autoreleased, so it dies at the end of this frame.
void Director::setNextScene() {
    Scene* next = nextScene_;
    // Emptied before any callback runs, so a replaceScene() made in onExit() or onEnter() stays
    // pending for the next frame.
    nextScene_ = nullptr;
    Scene* previous = runningScene_;
    runningScene_ = nullptr;

    if (auto* ending = dynamic_cast<TransitionScene*>(previous)) {
        // A transition ends (or is cut short): its out scene goes with it, its in scene is the
        // scene being left, unless it is the one coming in.
        Scene* inScene = ending->takeInScene();
        ending->onExit();
        ending->cleanup();
        ending->autorelease();
        previous = inScene;
        // The usual end of a transition: its in scene is also the pending one. Two references to
        // the same scene are held here, so one is released and the other becomes the running
        // scene's. The scene is on stage already and gets no second onEnter().
        if (previous == next) {
            notePictureChanged();
            previous->release();
            runningScene_ = next;
            next->onEnterTransitionDidFinish();
            return;
        }
    }
    auto* starting = dynamic_cast<TransitionScene*>(next);
    if (previous) {
        // The scene being left is neither exited nor cleaned up here, because the transition goes
        // on showing it.
        if (starting) {
            starting->setOutScene(previous);
        } else if (previous->isRunning()) {
            previous->onExit();
            previous->cleanup();
        }
        previous->autorelease();
    }
    runningScene_ = next;
    notePictureChanged();
    if (!next->isRunning()) next->onEnter();
    if (!starting) next->onEnterTransitionDidFinish();
}

double Director::secondsUntilDue() const {
    const double interval = animationInterval_;
    const double longest = kIdleStepLimit * interval - accumulator_;
    if (!animating_ || paused_) return longest;
    if (pictureChanged_ || frameSizeChanged() || scheduler_->hasFunctionsForMainThread()) return 0;
    // A timer fires, and a delay ends, in the first step that brings its time up to due.
    const double due = std::min(actionManager_->timeUntilBusy(), scheduler_->timeUntilDue(actionManager_));
    // Rounds up to whole steps, at least one. With a 1/60 s interval, a timer due in 0.05 s needs
    // 3 steps; if the accumulator stands at -1/60 s, the wait is 4/60 s, after which exactly those
    // 3 steps are made.
    const double steps = std::max(1.0, std::ceil((due - kTimeSlack) / interval));
    return std::max(0.0, std::min(steps * interval - accumulator_, longest));
}

bool Director::frameSizeChanged() const {
    if (!renderer_ || !view_) return false;
    Size frame = view_->getFrameSize();
    // The view's size is fractional and the renderer's whole. drawScene() rounds the same way when
    // it sets the size, or a fractional frame would count as changed every time.
    return renderer_->frameWidth() != static_cast<int>(std::lround(frame.width)) ||
           renderer_->frameHeight() != static_cast<int>(std::lround(frame.height));
}

void Director::drawScene() {
    // Returns before the changed flag is cleared, so the picture is still due once a renderer and
    // a view are there.
    if (!renderer_ || !view_) return;
    if (frameSizeChanged()) {
        Size frame = view_->getFrameSize();
        renderer_->setFrameSize(static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
    }
    // Cleared before the visit, so a change noted while drawing asks for another frame.
    pictureChanged_ = false;
    ++drawnFrames_;
    renderer_->beginFrame(clearColor_);
    DrawContext root;
    root.renderer = renderer_;
    root.transform = view_->getDesignToFrameTransform();
    if (runningScene_) runningScene_->visit(root);
    // Between the two visits, so the bars hide what the scene drew outside its area but not the
    // overlay.
    coverLetterbox();
    if (overlay_) overlay_->visit(root);
    renderer_->endFrame();
}

void Director::coverLetterbox() {
    // The bars beside the design area are the clear colour whatever a scene drew beyond its
    // edges: the game shows in its own rectangle at every frame shape.
    const Rect game = view_->getViewportRect();
    const float frameW = static_cast<float>(renderer_->frameWidth()), frameH = static_cast<float>(renderer_->frameHeight());
    // Clamped to the frame, so a game area reaching past it leaves no bar on that side. In a 1000
    // x 500 frame with the game 750 wide and centred, left is 125 and right 875: two bars 125
    // wide, while the top and bottom ones have no height and are skipped.
    const float left = std::max(0.0f, game.getMinX()), right = std::min(frameW, game.getMaxX());
    const float top = std::max(0.0f, game.getMinY()), bottom = std::min(frameH, game.getMaxY());
    const Rect bars[] = {
        {0, 0, left, frameH}, {right, 0, frameW - right, frameH},            // left, right
        {left, 0, right - left, top}, {left, bottom, right - left, frameH - bottom},   // top, bottom
    };
    // Two triangles that share the edge between corners 1 and 2 and turn the same way.
    static const int kQuad[] = {0, 1, 2, 2, 1, 3};
    for (const Rect& bar : bars) {
        if (bar.size.width <= 0 || bar.size.height <= 0) continue;
        const Color4B& c = clearColor_;
        const Vertex corners[] = {
            {bar.getMinX(), bar.getMinY(), 0, 0, c.r, c.g, c.b, 255}, {bar.getMaxX(), bar.getMinY(), 0, 0, c.r, c.g, c.b, 255},
            {bar.getMinX(), bar.getMaxY(), 0, 0, c.r, c.g, c.b, 255}, {bar.getMaxX(), bar.getMaxY(), 0, 0, c.r, c.g, c.b, 255},
        };
        renderer_->drawTriangles(0, corners, 4, kQuad, 6);
    }
}

void Director::reset() {
    Scene* running = runningScene_;
    runningScene_ = nullptr;
    if (running) {
        if (running->isRunning()) running->onExit();
        running->cleanup();
        running->release();
    }
    dropPendingScene();
    safeRelease(overlay_);
    // The services are emptied after the scenes have gone, so whatever onExit() and cleanup()
    // registered goes too.
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    registerActionPass(scheduler_, actionManager_);
    AutoreleasePool::current()->drain();

    // Settings come last, which also undoes changes made by the callbacks above.
    animationInterval_ = kDefaultAnimationInterval;
    accumulator_ = 0;
    nextDeltaTimeZero_ = true;
    animating_ = true;
    paused_ = false;
    pictureChanged_ = true;
    clearColor_ = Color4B(0, 0, 0, 255);
    totalFrames_ = totalSteps_ = drawnFrames_ = 0;
    frameDelta_ = lastStepDelta_ = 0;
}

}  // namespace engine
