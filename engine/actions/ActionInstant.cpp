/*
 * Wraps callbacks and node removal as actions that do their work in update(), which
 * ActionInstant::advance() calls once per start, handing all of dt on.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    return createWithInit<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so it is skipped and the action still finishes.
    if (function_) function_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createWithInit<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    function_ = std::move(function);
    return true;
}

void CallFuncN::update(float) {
    if (function_ && target_) function_(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createWithInit<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}

void RemoveSelf::update(float) {
    // Removal may stop this action and clear target_ during the call, so nothing may use target_
    // afterwards.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
