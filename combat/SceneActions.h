// Instant actions the scenes put into their action sequences: remove the node, call back into
// a layer (keeping it alive while the call is pending), play one sound effect.
#pragma once

#include <functional>

#include "engine/actions/Action.h"

// Removes its target from its parent, with cleanup (its actions and schedules stop).
class SelfRemove : public engine::ActionInstant {
public:
    static SelfRemove* create();
    bool init() { return true; }
    void startWithTarget(engine::Node* target) override;
};

// Calls `onStart` when reached. `holder` (usually the layer whose member is called) is retained
// from creation until the action is destroyed, so the layer outlives the pending call.
class ActionCallBack : public engine::ActionInstant {
public:
    static ActionCallBack* create(engine::Ref* holder, std::function<void()> onStart);
    bool init(engine::Ref* holder, std::function<void()> onStart);
    ~ActionCallBack() override;
    void startWithTarget(engine::Node* target) override;

private:
    std::function<void()> onStart_;
    engine::Ref* holder_ = nullptr;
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
