/*
 * Turns elapsed game time into progress: step() hands dt to advance(), which calls update() and
 * returns whatever time the action did not need. startWithTarget() rewinds an action, so the same
 * object can run again.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

// --- Action ---

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

// --- FiniteTimeAction ---

void FiniteTimeAction::step(float dt) { advance(dt); }

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(0.0f, duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

double ActionInterval::advance(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // Zero duration ends here too, so the division below never sees 0. With duration 0.02 and dt
    // 1/60, the second step reaches 0.0333 and returns about 0.0133.
    if (elapsed_ + kTimeSlack >= duration_) {
        done_ = true;
        update(1.0f);
        return std::max(0.0, elapsed_ - duration_);
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

// --- ActionInstant ---

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

double ActionInstant::advance(double dt) {
    if (!done_) {
        done_ = true;
        update(1.0f);
    }
    return dt;
}

}  // namespace engine
