// RxnPlayView: what the play scene shows of a run. Built on the layer at every entry, then
// told what the rules decided; it decides nothing itself. Nodes belong to the scene graph.
#pragma once

#include <cstdint>
#include <functional>

#include "combat/MyList.h"
#include "combat/RxnPlayRules.h"

namespace engine {
class Label;
class Layer;
class ProgressTimer;
class Sprite;
class SpriteFrame;
}
class RxnChar;

struct RxnPlayView {
    // An answer button's one callable: pressed (true) or let up (false).
    using Answer = std::function<void(int index, bool pressed)>;

    // Builds the whole scene on `layer`, in drawing order: backdrop, panel, HUD, buttons, the
    // fighter walking in, the back button and a flashing "Ready".
    void build(engine::Layer* layer, const RxnPlayRules& rules, const Answer& answer, const std::function<void()>& back);

    void pressFace(int index, bool pressed);
    void showPrompt(engine::Layer* layer, const RxnPlayRules& rules);
    // The key is used up, right or wrong: it swells and fades away.
    void retireKey(int index);
    void showScore(int32_t score);
    void showRageHits(int level, int hits);
    void clearRageHits();
    void showCharge(const RxnPlayRules& rules, RxnCharge charge);
    void showClock(const RxnPlayRules& rules);
    void showRage(const RxnPlayRules& rules, RxnRage rage);
    void showLives(int lives);

    engine::Label* scoreLabel = nullptr;
    engine::Label* rageLabel = nullptr;   // a child of the backdrop
    engine::Label* livesLabel = nullptr;  // with two lives or more
    engine::Sprite* btnFace[4] = {};
    engine::Sprite* keySprite[9] = {};
    engine::Sprite* background = nullptr;
    engine::Sprite* rageAura = nullptr;
    engine::ProgressTimer* promptBar = nullptr;   // timed levels only
    engine::ProgressTimer* rageBar = nullptr;     // timed levels only

    // Frames, looked up once per entry.
    engine::SpriteFrame* btnFrames[4][2] = {};   // per button: normal, pressed
    engine::SpriteFrame* keyFrames[4] = {};
    engine::SpriteFrame* playerFrames[3] = {};
    engine::SpriteFrame* enemyFrames[3] = {};
    engine::SpriteFrame* auraFrames[3] = {};

    RxnChar* player = nullptr;
    RxnChar* engaged = nullptr;   // the enemy dashing at the fighter, or standing over him
    MyList<RxnChar*> enemyQueue;  // waiting enemies, front first
    int32_t frameCount = 0;       // update steps since entering; drives the flashing

private:
    void loadSpriteFrames();
    void buildHud(engine::Layer* layer, float W, float H, float m, const RxnPlayRules& rules);
    void buildButtons(engine::Layer* layer, float W, float m, const Answer& answer);
    void buildBackdrop();
};
