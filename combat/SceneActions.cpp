#include "combat/SceneActions.h"

#include <memory>

#include "engine/services/AudioEngine.h"
#include "engine/scene/Node.h"

engine::CallFunc* ActionCallBack::create(engine::Ref* holder, std::function<void()> onStart) {
    // The call owns a reference to the holder, dropped when the action (and with it the call)
    // is destroyed.
    engine::safeRetain(holder);
    std::shared_ptr<engine::Ref> kept(holder, [](engine::Ref* ref) { engine::safeRelease(ref); });
    return engine::CallFunc::create([kept, onStart = std::move(onStart)] {
        // Every caller passes a callable; an empty one is skipped rather than thrown at the game.
        if (onStart) onStart();
    });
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
