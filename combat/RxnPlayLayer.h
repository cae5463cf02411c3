// RxnPlayLayer: the play scene, one run of a level. Prompts of one to nine key icons at the
// top, a queue of enemies beside the fighter (one per key), the four answer buttons A, B, X, Y
// below. Every press sends the front enemy dashing: a right key knocks it out and scores, a
// wrong or late key lets it hit the fighter, who loses a life. Timed levels (1 to 4) have a
// prompt time bar and a rage bar; a full rage bar makes right keys worth level + 1 for a few
// seconds. The run closes after the last life or through the back button: the score goes into
// the high scores, the leaderboard and the coins, and the door scene (or the title) follows.
//
// RxnPlayRules decide, RxnPlayView shows; this layer is the glue: it feeds the rules the
// buttons, the fixed step and its own timed steps, and moves the enemies and the fighter.
// Characters live in the backdrop's space (ground at y = 34, fighter at x = 32); motion counts
// update steps, timed steps are action sequences on the fixed step.
#pragma once

#include "combat/RxnPlayRules.h"
#include "combat/RxnPlayView.h"
#include "engine/scene/Layer.h"

class RxnPlayLayer : public engine::Layer {
public:
    static RxnPlayLayer* create();
    RxnPlayLayer();
    ~RxnPlayLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // A key: 0..3 for the buttons A, B, X, Y, -1 for a prompt whose time ran out. Judged only
    // while the rules take keys.
    void onPressBtn(int index);

    const RxnPlayRules& rules() const { return rules_; }
    const RxnPlayView& view() const { return view_; }

private:
    friend class PlayScene;   // the scene tests set up moments of a run
    friend class PlayStage;   // the benchmark holds the busiest moment

    void runAfter(float seconds, void (RxnPlayLayer::*call)());
    void randQ();
    void insertEnemy();
    RxnChar* addEnemy(float x);
    void moveEnemies();
    void dashFirstEnemy();
    void killLastEnemy();
    void checkResult();
    void updatetimebar(float dt);
    bool checkGameOver();
    void cb_enemygohome();
    void savescore();
    void leave();

    RxnPlayRules rules_;
    RxnPlayView view_;
    bool leaving_ = false;   // the run has been closed and the scene is on its way out
};
