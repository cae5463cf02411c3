/*
 * Changes node properties over time and chains actions together. The simple actions store an end
 * value or a change in init, read the node's current value in startWithTarget, and set a value for
 * the fraction t in update, so a start must come before any update. The composites work in seconds
 * instead: advance takes the time of a step, hands it to the inner action and returns what was not
 * used, which lets the next action begin within the same step. They retain their inner actions,
 * start each one only when it is reached, and release them in their destructors.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {

float lerp(float from, float to, float t) { return from + (to - from) * t; }

// Rounds to the nearest value, halves away from zero: 0 to 255 at t 0.5 is 127.5 and gives 128.
// Expects t in 0..1, since a result outside 0..255 would wrap in the cast.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(std::lround(lerp(from, to, t)));
}

}  // namespace

// --- MoveTo / MoveBy ---

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createWithInit<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

// The start is read here and not in init, so a move inside a sequence begins where the previous
// action left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    // The last update sets end_ itself, because start_ + delta_ can miss it by a float rounding
    // error.
    if (target_) target_->setPosition(t >= 1.0f ? end_ : start_ + delta_ * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createWithInit<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // The position is computed from start_ each time, not added to the current one, so rounding
    // does not build up, but position changes made elsewhere during the move are overwritten.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createWithInit<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createWithInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScale(endX_, endY_);
    } else {
        target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
    }
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    // The inherited init puts the factors into endX_ and endY_, where they are only placeholders
    // until startWithTarget replaces them with real end scales.
    ScaleBy* action = createWithInit<ScaleBy>(duration, factorX, factorY);
    if (action) {
        action->factorX_ = factorX;
        action->factorY_ = factorY;
    }
    return action;
}

// The base call must come first, as it reads the start scale: from 1.5 with factor 2 the end is 3.
// The factors are kept apart from the ends, so a repeated action compounds: 1 to 2, then 2 to 4.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// --- RotateBy ---

RotateBy* RotateBy::create(float duration, float degrees) {
    return createWithInit<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees) {
    angle_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + angle_ * t);
}

// --- FadeTo / FadeIn / FadeOut ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createWithInit<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // No special case is needed at t 1, since whole numbers this small interpolate exactly to
    // end_.
    if (target_) target_->setOpacity(lerpByte(start_, end_, t));
}

FadeIn* FadeIn::create(float duration) {
    return createWithInit<FadeIn>(duration, static_cast<uint8_t>(255));
}

FadeOut* FadeOut::create(float duration) {
    return createWithInit<FadeOut>(duration, static_cast<uint8_t>(0));
}

// --- TintTo ---

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createWithInit<TintTo>(duration, color);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& color) {
    end_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t),
                       lerpByte(start_.b, end_.b, t)});
}

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) { return createWithInit<DelayTime>(duration); }

// The time still to wait: a delay of 2 with 0.5 elapsed gives 1.5. A finished delay gives 0, as
// does one run past its end.
double DelayTime::quietFor() const { return done_ ? 0 : std::max(0.0, duration_ - elapsed_); }

// --- Sequence ---

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    // Checked here because createWithArray would take a null second action as the end of the list
    // and build a sequence of one.
    if (!first || !second) return nullptr;
    return createWithArray({first, second});
}

Sequence* Sequence::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> list;
    for (FiniteTimeAction* action : actions) {
        // Whatever follows the first null is dropped: {a, null, b} runs only a.
        if (!action) break;
        list.push_back(action);
    }
    if (list.empty()) return nullptr;
    return createWithInit<Sequence>(list);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) return false;
        action->retain();
        // Each action is stored as soon as it is retained, so the destructor releases the earlier
        // ones even when a later null makes init fail.
        actions_.push_back(action);
        total += action->getDuration();
    }
    return initWithDuration(total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions_) action->release();
}

// Only rewinds to the first action, which lets a repeat run the sequence again. The actions
// themselves are started in advance.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the action under way needs stopping, as advance has already stopped those before it.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Spends dt across as many actions as it covers. With delays of 0.3 and 0.5 and a step of 0.4, the
// first uses 0.3 and the second starts at once with the remaining 0.1. Returns 0 while unfinished,
// and the unused time once the last action is done.
double Sequence::advance(double dt) {
    if (done_) return dt;
    double left = dt;
    while (current_ < actions_.size()) {
        if (!target_) return 0;  // stopped by one of its own actions
        FiniteTimeAction* action = actions_[current_];
        if (!currentStarted_) {
            // Set before the start, so a stop() made from inside it also reaches this action.
            currentStarted_ = true;
            action->startWithTarget(target_);
        }
        left = action->advance(left);
        // If the action stopped this sequence, stop() has already dealt with it, and going on
        // would stop it a second time.
        if (!target_) return 0;
        if (!action->isDone()) return 0;
        // Cleared before the call below, so a stop() coming back from it does not stop the same
        // action twice.
        currentStarted_ = false;
        action->stop();
        ++current_;
    }
    done_ = true;
    return left;
}

// Only the action under way is asked: the next one may act the moment it is reached.
double Sequence::quietFor() const {
    return done_ || !currentStarted_ || current_ >= actions_.size() ? 0 : actions_[current_]->quietFor();
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    return createWithInit<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    times_ = times;
    // Informational only: the repeat runs on elapsed time, never on this product.
    return initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
}

Repeat::~Repeat() { safeRelease(inner_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timesDone_ = 0;
    innerStarted_ = false;
    // With 0 times, advance hands back the whole step and never starts the inner action.
    done_ = times_ == 0;
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

double Repeat::advance(double dt) {
    if (done_) return dt;
    double left = dt;
    while (true) {
        if (!target_) return 0;
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target_);
        }
        // Kept to measure what the round used. If that is practically nothing, the loop ends, the
        // rest of the step is dropped and the next round waits for the next step.
        double before = left;
        left = inner_->advance(left);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        innerStarted_ = false;
        inner_->stop();
        // Counted only after a finished round and compared at once, so even the largest times_ is
        // reached before the counter could wrap.
        if (++timesDone_ >= times_) {
            done_ = true;
            return left;
        }
        // A round that took no time would spin within the step: one round per step then.
        if (before - left < kTimeSlack) return 0;
    }
}

double Repeat::quietFor() const { return done_ || !innerStarted_ ? 0 : inner_->quietFor(); }

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    return createWithInit<RepeatForever>(action);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    // No duration is set: this is a plain Action driven through step, so it cannot be placed in a
    // Sequence or Repeat, which take a FiniteTimeAction.
    return true;
}

RepeatForever::~RepeatForever() { safeRelease(inner_); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    innerStarted_ = false;
}

void RepeatForever::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    Action::stop();
}

// Time left by one round goes into the next, so the loop does not drift. A delay of 0.5 with steps
// of 0.2 ends its round 0.1 into the third step, and the next round gets the other 0.1.
void RepeatForever::step(float dt) {
    double left = dt;
    while (true) {
        if (!target_) return;
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target_);
        }
        double before = left;
        left = inner_->advance(left);
        // Returns either when the inner action stopped this one or when its round needs more
        // steps.
        if (!target_ || !inner_->isDone()) return;
        innerStarted_ = false;
        inner_->stop();
        if (before - left < kTimeSlack) return;
    }
}

double RepeatForever::quietFor() const { return innerStarted_ ? inner_->quietFor() : 0; }

}  // namespace engine
