/*
 * Each action does its work in startWithTarget, after the ActionInstant base has been started, so
 * the effect comes when the sequence reaches it. ActionCallBack alone owns a reference: the holder
 * retained in init and released in its destructor.
 */
#include "combat/SceneActions.h"

#include "engine/services/AudioEngine.h"
#include "engine/scene/Node.h"

SelfRemove* SelfRemove::create() { return engine::createWithInit<SelfRemove>(); }

void SelfRemove::startWithTarget(engine::Node* target) {
    ActionInstant::startWithTarget(target);
    // The removal comes last: with cleanup it stops the target's actions, this one among them, so
    // nothing after it should rely on either.
    if (target) target->removeFromParentAndCleanup(true);
}

ActionCallBack* ActionCallBack::create(engine::Ref* holder, std::function<void()> onStart) {
    return engine::createWithInit<ActionCallBack>(holder, std::move(onStart));
}

bool ActionCallBack::init(engine::Ref* holder, std::function<void()> onStart) {
    onStart_ = std::move(onStart);
    holder_ = holder;
    engine::safeRetain(holder_);
    return true;
}

ActionCallBack::~ActionCallBack() { engine::safeRelease(holder_); }

void ActionCallBack::startWithTarget(engine::Node* target) {
    ActionInstant::startWithTarget(target);
    // Every caller passes a callable; an empty one is skipped rather than thrown at the game.
    if (onStart_) onStart_();
}

ActionSfx* ActionSfx::create(const char* sfxPath) { return engine::createWithInit<ActionSfx>(sfxPath); }

bool ActionSfx::init(const char* sfxPath) {
    sfxPath_ = sfxPath;
    // A null path fails the init; startWithTarget makes no check of its own.
    return sfxPath_ != nullptr;
}

void ActionSfx::startWithTarget(engine::Node* target) {
    ActionInstant::startWithTarget(target);
    engine::AudioEngine::getInstance()->playEffect(sfxPath_, false, 1.0f, 0.0f, 1.0f);
}
