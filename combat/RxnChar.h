// RxnChar: a fighter or an enemy. Three pictures (stand, strike, hurt), a walk toward a
// destination at a fixed speed per update step, and numbered acts: 1 strike, 2 attack pose,
// 3/4/5 knocked out of the screen (5 with the dying cry, flying left). Motion and pose timers
// count update steps, never seconds.
#pragma once

#include <cstdint>

#include "engine/scene/Sprite.h"

namespace engine {
class SpriteFrame;
}

class RxnChar : public engine::Sprite {
public:
    // `frames` points to three frames that must outlive the sprite; they are not retained.
    static RxnChar* createWithFrames(engine::SpriteFrame* const* frames);

    void doAct(int act);
    void setFrame(int index);
    // Walks toward `destX` (parent space) at `speed` units per step; a destination to the left
    // walks left.
    void setDestXandSpd(float destX, float speed);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    engine::SpriteFrame* const* frameSet = nullptr;
    int32_t act = 0;          // 0 idle, 1 strike, 2 attack pose, 3 flying off
    int32_t actTimer = 0;     // steps left in a timed pose
    float destX = 0;
    float stepsLeft = 0;      // 0: arrived; the play scene reads it
    float speedX = 0;
    float speedY = 0;
    int32_t hitMark = 0;      // set by the play scene on the enemy the fighter has just beaten

private:
    void flyOff(float spin, float grow, float growTime);
};
