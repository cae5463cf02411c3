// Director: owns the frame loop, the running scene and the engine's shared services.
//
// One frame (mainLoop):
//   1. run the functions queued for the main thread;
//   2. if the animation is stopped: drain the autorelease pool and return;
//   3. dt = real time since the last frame, read from the Clock; 0 for the first frame after
//      startAnimation() or resume();
//   4. fixed steps: if dt is 0 the accumulator is reset to 0; dt is added to it. Unless paused,
//      repeat: before-update event; if the accumulator exceeds 20 animation intervals, one step
//      of the whole accumulator (but no longer than limits::kLongestStep, 1 s: the rest of a
//      longer pause is never caught up) and the accumulator becomes 0, otherwise one step of
//      exactly the interval, subtracted from the accumulator (it may go negative); if a scene
//      change is pending or the Director became paused, the accumulator becomes 0 and the loop
//      ends after the after-update event; after-update event; stop when the accumulator is
//      below one interval or the Director is paused. The comparison with one interval allows 1
//      microsecond of slack, since 1/60 s is not exact in binary: six intervals of real time
//      make six steps. Every frame that is not paused makes at least one step.
//   5. a pending scene change takes effect;
//   6. draw the running scene and the overlay over it (when there is a renderer and a view), only
//      when the picture changed since the last drawn frame unless every frame is to be drawn;
//   7. drain the autorelease pool.
// The picture changes when a node is added, removed, moved, scaled, turned, recoloured, faded,
// shown or hidden (by the game or by an action), a sprite gets a new frame or a label new text,
// a transition runs, the overlay or the frame size changes: whatever sets one calls
// notePictureChanged().
// Drawing is never part of a step, so the game runs the same whether a frame is drawn or not.
// A step is Scheduler::update(dt): actions, then per-step updates, then timers.
//
// Scenes: the Director retains the running scene and a pending one. A replaced scene gets onExit
// and cleanup and is released at the end of that frame (autoreleased). A TransitionScene as the
// next scene keeps the old one running (and drawn) until it ends; touch and key input is
// blocked meanwhile, and from the moment a scene change is asked for: the scene being left
// takes no more input.
#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/core/Clock.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class View;
class Node;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    // Posted through the NotificationCenter before and after every fixed step.
    static constexpr const char* kEventBeforeUpdate = "director_before_update";
    static constexpr const char* kEventAfterUpdate = "director_after_update";
    static constexpr float kDefaultAnimationInterval = 1.0f / 60.0f;
    static constexpr int kCatchUpLimit = 20;  // intervals of backlog before one large step

    static Director* getInstance();
    // The instance if one exists, without creating it (for destructors running late).
    static Director* getInstanceIfAlive();
    static void destroyInstance();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    // The view is retained. The renderer is not owned: the launcher keeps it alive while it is
    // set and may set null (no drawing). The Director keeps the renderer's frame size equal to
    // the view's.
    View* getView() const { return view_; }
    void setView(View* view);
    Renderer* getRenderer() const { return renderer_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    // Not owned; null restores the steady clock. The next frame has dt 0.
    void setClock(Clock* clock);
    Clock* getClock() const { return clock_; }

    // Design size (the view's design resolution), visible size and origin in design units.
    Size designSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Frame pixels -> design units (y up) and back, through the view.
    Vec2 frameToDesign(const Vec2& framePixel) const;
    Vec2 designToFrame(const Vec2& designPoint) const;

    // The first scene; takes effect in the next frame, like replaceScene.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    bool isSceneChangePending() const { return nextScene_ != nullptr; }
    // A change asked for and not over yet: pending, or its transition still running.
    bool isChangingScene() const;

    // One frame, as described above.
    void mainLoop();
    // Something visible changed: the next frame is drawn (a window's expose asks it too).
    static void notePictureChanged() { pictureChanged_ = true; }
    bool isPictureChanged() const { return pictureChanged_; }
    // Off: every frame is drawn, changed or not (to compare and measure against).
    void setDrawOnlyChanges(bool only) { drawOnlyChanges_ = only; }
    bool isDrawOnlyChanges() const { return drawOnlyChanges_; }
    // Real seconds from the last frame until a frame has something to do: 0 when the picture
    // changed or a function waits for the main thread, one step when an update (not an unseen
    // one) or an action acts every step, else until the step that fires the next timer or ends
    // the delay under way. Never more than
    // kIdleStepLimit steps, so the steps owed after the wait stay fixed steps, far from the
    // catch-up limit: a frame run after this wait makes the same steps as frames every interval.
    double secondsUntilDue() const;
    static constexpr int kIdleStepLimit = kCatchUpLimit / 2;
    // Draws the running scene (and the overlay) once, without a frame: nothing updates, no scene
    // change takes effect. For a window that must show its picture again while stopped.
    void drawScene();
    // A node drawn over every scene, outside the scene graph: it gets no touches and no updates
    // and shows in no scene's children. Retained; null for none.
    void setOverlay(Node* overlay);
    Node* getOverlay() const { return overlay_; }

    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    // Stopped: frames neither update nor draw (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // Paused: frames draw but do not update.
    void pause() { paused_ = true; }
    void resume();
    bool isPaused() const { return paused_; }

    void setClearColor(const Color4B& color) {
        if (!(color == clearColor_)) notePictureChanged();
        clearColor_ = color;
    }

    // Frames run (animating), fixed steps made, the real dt of the last frame and the game time
    // of the last step.
    uint64_t getTotalFrames() const { return totalFrames_; }
    uint64_t getTotalSteps() const { return totalSteps_; }
    uint64_t getDrawnFrames() const { return drawnFrames_; }
    float getDeltaTime() const { return frameDelta_; }
    float getLastStepDelta() const { return lastStepDelta_; }

    // A fresh start: every scene gets onExit and cleanup and is released, every schedule, action
    // and listener goes, the overlay too, the pool is drained; settings return to their defaults
    // (the view, the renderer, the clock and whether only changes are drawn stay).
    void reset();

private:
    void coverLetterbox();
    Director();
    ~Director();

    double readDeltaTime();
    void runFixedSteps(double dt);
    void setNextScene();
    void dropPendingScene();
    bool frameSizeChanged() const;

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    View* view_ = nullptr;
    Renderer* renderer_ = nullptr;
    SteadyClock steadyClock_;
    Clock* clock_ = &steadyClock_;

    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    Node* overlay_ = nullptr;

    float animationInterval_ = kDefaultAnimationInterval;
    double accumulator_ = 0;
    double lastTime_ = 0;
    bool nextDeltaTimeZero_ = true;
    bool animating_ = true;
    bool paused_ = false;
    bool drawOnlyChanges_ = true;
    static inline bool pictureChanged_ = true;
    Color4B clearColor_{0, 0, 0, 255};
    uint64_t totalFrames_ = 0;
    uint64_t totalSteps_ = 0;
    uint64_t drawnFrames_ = 0;
    float frameDelta_ = 0;
    float lastStepDelta_ = 0;
};

}  // namespace engine
