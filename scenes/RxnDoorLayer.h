// RxnDoorLayer: where a run's coins buy fighters. The run's points count up into the coins on a
// bar whose goal is the next door's price. Reached: the locked double door is knocked three
// times and bursts open on a random fighter, who is unlocked (or gains a life), paid for and
// saved. Not reached: OK and replay, and a full-screen ad is asked for. Everything runs on
// timers until the exit buttons appear.
#pragma once

#include <cstdint>

#include "engine/scene/Layer.h"
#include "ui/SimpleButton.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
class SpriteFrame;
}
class RxnChar;

// One door half: it shakes when knocked, and flies off under gravity when the door breaks.
struct RxnDoor {
    engine::Sprite* sprite = nullptr;   // owned by its parent; null once removed
    float speedX = 0;                   // per update step
    float speedY = 0;
    float gravity = 0;                  // added to speedY every step
    int32_t removeSteps = 0;            // steps until the sprite goes; 0: not going
    int32_t shakeSteps = 0;             // steps of shaking left
    float shakeX = 0, shakeY = 0;       // the rest position, written when a shake starts

    void update();
    // A shake already running keeps its rest position and only gets the new length.
    void setshake(int steps);
};

class RxnDoorLayer : public engine::Layer {
public:
    static RxnDoorLayer* create();
    ~RxnDoorLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void setProgress(int value, int total);
    void chk_donecount();

    void cb_startcount();
    void cb_rndchar();
    void cb_shakedoor();
    void cb_breakdoor();
    void cb_walkin();
    void cb_showexit();

    void onPressOK(engine::Ref* sender, XControlEvent kind);
    void onPressReplay(engine::Ref* sender, XControlEvent kind);

    int getPrizeIndex() const { return prizeIndex; }
    int getDoorCost() const { return doorCost; }
    RxnChar* getPrizeFighter() const { return prizeFighter; }
    const RxnDoor& getDoor(int index) const { return index == 0 ? door1 : door2; }

private:
    using Handler = void (RxnDoorLayer::*)(engine::Ref*, XControlEvent);
    void addExitButton(const char* key, float x, Handler handler, ButtonRole role);
    void choosePrize();
    void runLater(float delay, void (RxnDoorLayer::*step)());

    engine::Label* scoreLabel = nullptr;
    engine::Label* countLabel = nullptr;
    engine::Label* progressLabel = nullptr;
    engine::ProgressTimer* progressBar = nullptr;
    engine::SpriteFrame* prizeFrames[3] = {nullptr, nullptr, nullptr};
    int32_t prizeIndex = 0;
    RxnChar* prizeFighter = nullptr;
    RxnDoor door1, door2;
    int32_t pointsLeft = 0;
    int32_t progress = 0;
    int32_t doorCost = 0;
};
