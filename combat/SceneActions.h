// The instant actions the game puts into its action sequences, by the game's names: remove the
// node, call back into a layer (keeping it alive while the call is pending), play one effect.
// The first two are the engine's own actions.
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/actions/ActionInstant.h"

// Removes its target from its parent, with cleanup (its actions and schedules stop).
using SelfRemove = engine::RemoveSelf;

// Calls `onStart` when reached. `holder` (usually the layer whose member is called) is retained
// from creation until the action is destroyed, so the layer outlives the pending call.
struct ActionCallBack {
    static engine::CallFunc* create(engine::Ref* holder, std::function<void()> onStart);
};

// Plays one effect when reached: loop off, pitch 1, pan 0, gain 1. Only the pointer is kept:
// pass the static paths of the asset tables.
class ActionSfx : public engine::ActionInstant {
public:
    static ActionSfx* create(const char* sfxPath);
    bool init(const char* sfxPath);
    void startWithTarget(engine::Node* target) override;

private:
    const char* sfxPath_ = nullptr;
};
