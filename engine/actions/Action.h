// Actions: changes of a node over game time (move, fade, ...) or at one moment (call a function).
//
// Timing on the fixed step (the rule every scene relies on):
// - runAction() only queues the action; nothing about the node changes at the call. The action
//   is started (startWithTarget, which takes its start values) and first advanced, by that
//   step's whole dt, in the first action pass that begins after the call. The action pass opens
//   every step, before node updates and timers. So an action run during step N (from an update,
//   a timer or an action callback) first advances in step N+1, and one run between steps (touch
//   and key handlers, the onEnter of a scene that becomes current after a frame's steps) in the
//   next step. A node that is not running holds its actions back until it enters.
// - Each later step adds its dt. An action of duration d finishes in the step in which the time
//   it has received reaches d (1 microsecond of slack absorbs float rounding): it ends in its
//   ceil(d / dt)-th step. Duration 0 finishes in its first step.
// - In a Sequence, the time left over when one action finishes goes on to the next in the same
//   step, and instant actions run the moment they are reached, in order, in the same step.
// So Sequence(DelayTime(d), CallFunc) run during step N calls back in step N + ceil(d * 60) on
// the 1/60 s step: DelayTime(3) in step N+180, DelayTime(0.5) in step N+30; Sequence(CallFunc,
// CallFunc) run during step N calls both, in order, in step N+1.
// - Repeat and RepeatForever restart their action in the same step with the time left over; a
//   repeated action of zero duration runs once per step.
//
// Subclassing: an instant action overrides startWithTarget (call the base first) or update; an
// interval action overrides startWithTarget to take its start values and update(t) for t in 0..1.
#pragma once

#include "engine/base/Ref.h"
#include "engine/core/Clock.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its node and resets it to its beginning.
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is removed; the action lets go of its node.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds of game time.
    virtual void step(float dt);
    // Applies progress t (0..1). The base does nothing.
    virtual void update(float t);
    // Game seconds from now that this started action surely spends changing nothing and
    // calling nothing (a delay waiting out its time): a window may sleep through them. 0 when
    // it may act in the next step.
    virtual double quietFor() const { return 0; }

    Node* getTarget() const { return target_; }
    // The node it was run on (kept after stop, for the action manager).
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;

private:
    friend class ActionManager;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    bool managed_ = false;  // held by the action manager
    bool started_ = false;  // startWithTarget ran in the action manager
};

// An action with an end.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    void step(float dt) override;
    // Advances by dt and returns the part of dt left over once the action has finished (0 while
    // it runs). Composite actions pass the rest on to the next action within the same step.
    virtual double advance(double dt) = 0;

protected:
    FiniteTimeAction() = default;

    float duration_ = 0;
};

// An action that lasts `duration` seconds; update(t) follows elapsed / duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    double advance(double dt) override;
    double getElapsed() const { return elapsed_; }

protected:
    ActionInterval() = default;

    double elapsed_ = 0;
    bool done_ = false;
};

// An action of no duration: update(1) when reached, done at once.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    double advance(double dt) override;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

}  // namespace engine
