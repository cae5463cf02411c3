// RxnPlayLayer: the play scene, one run of a level. Prompts of one to nine key icons at the
// top, a queue of enemies beside the fighter (one per key), the four answer buttons A, B, X, Y
// below. Every press sends the front enemy dashing: a right key knocks it out and scores, a
// wrong or late key lets it hit the fighter, who loses a life. Timed levels (1 to 4) have a
// prompt time bar and a rage bar; a full rage bar makes right keys worth level + 1 for a few
// seconds. The run closes after the last life or through the back button: the score goes into
// the high scores, the leaderboard and the coins, and the door scene (or the title) follows.
//
// All positions are design units; characters live in the backdrop's space (ground at y = 34,
// fighter at x = 32). Motion and flashing count update steps; timed rules are action sequences
// on the fixed step.
#pragma once

#include <cstdint>

#include "combat/MyList.h"
#include "engine/scene/Layer.h"
#include "ui/SimpleButton.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
class SpriteFrame;
}
class RxnChar;

class RxnPlayLayer : public engine::Layer {
public:
    static RxnPlayLayer* create();
    ~RxnPlayLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void loadSpriteFrames();

    // Answer buttons: A, B, X, Y are 0..3; presses are judged on touch-down.
    void onPressBtnA(engine::Ref* sender, XControlEvent kind);
    void onPressBtnB(engine::Ref* sender, XControlEvent kind);
    void onPressBtnX(engine::Ref* sender, XControlEvent kind);
    void onPressBtnY(engine::Ref* sender, XControlEvent kind);
    void onUpBtnA(engine::Ref* sender, XControlEvent kind);
    void onUpBtnB(engine::Ref* sender, XControlEvent kind);
    void onUpBtnX(engine::Ref* sender, XControlEvent kind);
    void onUpBtnY(engine::Ref* sender, XControlEvent kind);
    void onUpBtn(int index);
    // 0..3 a button, -1 a prompt whose time ran out.
    void onPressBtn(int index);
    // The back button: closes the run at once.
    void oncb_exit(engine::Ref* sender, XControlEvent kind);

    // Prompts and enemies.
    void randQ();
    void insertEnemy();
    RxnChar* addEnemy(float x);
    void moveEnemies();
    void setwin();
    void setlose();
    void dashFirstEnemy();
    void killLastEnemy();
    void checkResult(float dt);
    void updatetimebar(float dt);

    // Lives and the end of the run.
    bool checkGameOver();
    void cb_enemygohome();
    void cb_exit();
    void savescore();

    // Display nodes, owned by the scene graph.
    engine::Label* scoreLabel = nullptr;
    engine::Label* rageLabel = nullptr;
    engine::Sprite* btnFace[4] = {};
    engine::Sprite* keySprite[9] = {};
    engine::Sprite* background = nullptr;
    engine::Sprite* rageAura = nullptr;
    engine::ProgressTimer* promptBar = nullptr;
    engine::ProgressTimer* rageBar = nullptr;
    engine::Label* livesLabel = nullptr;

    // Frames, looked up once per entry.
    engine::SpriteFrame* btnFrames[4][2] = {};   // per button: normal, pressed
    engine::SpriteFrame* keyFrames[4] = {};
    engine::SpriteFrame* playerFrames[3] = {};
    engine::SpriteFrame* enemyFrames[3] = {};
    engine::SpriteFrame* auraFrames[3] = {};

    RxnChar* player = nullptr;
    RxnChar* engaged = nullptr;   // the enemy dashing at the fighter, or standing over him
    MyList<RxnChar*> enemyQueue;  // waiting enemies, front first

    bool accepting = false;   // presses are judged
    bool timed = false;       // level 1 and up
    bool rageReady = false;   // rage may charge
    bool missed = false;      // the fighter is about to be hit
    bool rageOn = false;

    int32_t rageHits = 0;
    int32_t seqIdx = -1;      // next key of the prompt
    int32_t seqLen = 0;
    int32_t seq[9] = {};      // button of each key
    int32_t lastBtn = 0;
    int32_t singlesLeft = 0;  // single-key prompts still to come
    float timeLeft = 1.0f;
    float timeLimit = 1.0f;
    float levelTime = 0;
    float rageMax = 0;
    float rageValue = 0;
    int32_t score = 0;
    int32_t frameCount = 0;
    int32_t lives = 0;

    // A prompt that came due while the fighter was being hit; made once he is back.
    bool promptOwed = false;
    // The run has been closed and the scene is on its way out.
    bool leaving = false;

private:
    using Handler = void (RxnPlayLayer::*)(engine::Ref*, XControlEvent);
    SimpleButton::Callback bind(Handler handler);
    void buildHud(float W, float H, float m);
    void buildButtons(float W, float m);
    void buildBackdrop();
    void runAfter(float seconds, void (RxnPlayLayer::*call)());
    void endRage();
    void leave();
};
