#include "combat/RxnPlayLayer.h"

#include <algorithm>
#include <cstdlib>

#include "app/RxnGame.h"
#include "combat/RxnChar.h"
#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "app/Assets.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "settings/BridgeSettings.h"

namespace {

// Positions inside the background sprite, which is the parent of the fighter and the enemies, not
// screen positions.
constexpr float kGroundY = 34, kFighterX = 32, kStrikeX = 45, kQueueX = 88, kQueueGap = 18, kEnterX = 160;
constexpr char kCheckResult[] = "checkResult";

}  // namespace

RxnPlayLayer* RxnPlayLayer::create() { return engine::createWithInit<RxnPlayLayer>(); }

// The game's own rand(), so the run draws in the same order as the sounds and flights around it.
RxnPlayLayer::RxnPlayLayer() : rules_(*sharedGame()) {}

// The queue's array is ours; the enemies in it belong to the scene graph.
RxnPlayLayer::~RxnPlayLayer() = default;

// The delay is an action on the layer itself, so several calls can be pending at once, as at the
// end of a run.
void RxnPlayLayer::runAfter(float seconds, void (RxnPlayLayer::*call)()) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       ActionCallBack::create(this, [this, call] { (this->*call)(); })));
}

void RxnPlayLayer::onEnter() {
    Layer::onEnter();
    removeAllChildrenWithCleanup(true);
    SwitchBgm(music_play);

    // The build draws nothing, so the rules' first draw comes before it.
    rules_.start();
    view_.build(
        this, rules_,
        [this](int index, bool pressed) {
            if (pressed)
                onPressBtn(index);
            else
                view_.pressFace(index, false);
        },
        [this] { leave(); });

    runAfter(3.0f, &RxnPlayLayer::randQ);
    RxnGame* game = sharedGame();
    game->pendingScore = 0;
    game->lastScore = 0;

    scheduleUpdate();
    const float m = (engine::Director::getInstance()->getVisibleSize().height - 190) / 2;
    ObjCalls::AdsBannerVisibled(m > 10);
}

void RxnPlayLayer::onExit() {
    Layer::onExit();
    unscheduleUpdate();
}

void RxnPlayLayer::update(float dt) {
    Layer::update(dt);
    ++view_.frameCount;
    if (rules_.timed) updatetimebar(dt);
}

// --- keys ---------------------------------------------------------------------------------------

void RxnPlayLayer::onPressBtn(int index) {
    if (!rules_.accepting) return;
    if (index >= 0) view_.pressFace(index, true);

    if (rules_.keysLeft()) {
        const int key = rules_.seqIdx;
        switch (rules_.judge(index)) {
            case RxnKey::Right:
                dashFirstEnemy();
                if (view_.engaged) view_.engaged->hitMark = 1;
                if (rules_.rageOn) view_.showRageHits(sharedGame()->level, rules_.rageHits);
                break;
            case RxnKey::Wrong:
                view_.clearRageHits();
                dashFirstEnemy();
                break;
            case RxnKey::Spent:
                break;
        }
        view_.retireKey(key);
        view_.showScore(rules_.score);
        if (rules_.keysLeft()) return;
    }
    view_.showCharge(rules_, rules_.finishPrompt());
    runAfter(0.5f, &RxnPlayLayer::randQ);
}

void RxnPlayLayer::updatetimebar(float dt) {
    switch (rules_.runClock(dt)) {
        case RxnClock::Stopped:
            break;
        case RxnClock::Running:
            view_.showClock(rules_);
            break;
        case RxnClock::RanOut:
            onPressBtn(-1);
            view_.showClock(rules_);
            break;
    }
    view_.showRage(rules_, rules_.burnRage(dt));
}

// --- prompts and enemies ------------------------------------------------------------------------

void RxnPlayLayer::randQ() {
    if (!rules_.randQ()) return;
    view_.showPrompt(this, rules_);
    insertEnemy();
}

void RxnPlayLayer::insertEnemy() {
    MyList<RxnChar*>& queue = view_.enemyQueue;
    while (queue.count() < rules_.seqLen) {
        const int count = queue.count();
        const float x = count == 0 ? kEnterX : std::max(queue.at(count - 1)->getPositionX() + 20, kEnterX);
        queue.append(addEnemy(x));
    }
    moveEnemies();
}

RxnChar* RxnPlayLayer::addEnemy(float x) {
    RxnChar* enemy = RxnChar::createWithFrames(view_.enemyFrames);
    view_.background->addChild(enemy);
    enemy->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    enemy->setPosition(x, kGroundY);
    enemy->setFlippedX(true);   // facing the fighter
    return enemy;
}

void RxnPlayLayer::moveEnemies() {
    for (int i = 0; i < view_.enemyQueue.count(); ++i) view_.enemyQueue.at(i)->setDestXandSpd(kQueueX + kQueueGap * i, 2);
}

void RxnPlayLayer::dashFirstEnemy() {
    if (view_.engaged) killLastEnemy();
    if (!view_.enemyQueue.empty()) {
        view_.engaged = view_.enemyQueue.at(0);
        view_.enemyQueue.removeFirst();
        view_.engaged->setDestXandSpd(kStrikeX, 5);
        moveEnemies();
    }
    schedule([this](float) { checkResult(); }, 0.05f, kCheckResult);
}

void RxnPlayLayer::killLastEnemy() {
    if (RxnChar* engaged = view_.engaged) {
        PlaySfx(sfx_hit[std::rand() % 2]);
        // A copy flies off; the enemy itself leaves the queue's world at once.
        addEnemy(engaged->getPositionX())->doAct(rules_.rageOn ? 4 : 3);
        engaged->removeFromParentAndCleanup(true);
        view_.engaged = nullptr;
    }
    rules_.resumePrompt();
}

void RxnPlayLayer::checkResult() {
    RxnChar* engaged = view_.engaged;
    if (!engaged) {
        unschedule(kCheckResult);
        return;
    }
    if (engaged->stepsLeft != 0) {
        // Nearly there: the fighter swings at the enemy he has beaten.
        if (engaged->stepsLeft < 5 && engaged->hitMark) {
            view_.player->doAct(1);
            engaged->hitMark = 0;
        }
        return;
    }
    if (!rules_.missed) {
        killLastEnemy();
        unschedule(kCheckResult);
        return;
    }

    // The enemy lands its blow: a hurt copy of the fighter is pushed back and dies.
    PlaySfx(sfx_hit[std::rand() % 2]);
    engaged->doAct(2);
    RxnChar* player = view_.player;
    player->setVisible(false);
    RxnChar* hurt = RxnChar::createWithFrames(view_.playerFrames);
    view_.background->addChild(hurt);
    hurt->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    hurt->setPosition(player->getPositionX(), kGroundY);
    hurt->setDestXandSpd(player->getPositionX() - 4, 0.5f);
    hurt->setFrame(2);
    const bool lastLife = checkGameOver();
    hurt->runAction(engine::Sequence::create(engine::DelayTime::create(lastLife ? 0.8f : 0.4f),
                                             ActionCallBack::create(hurt, [hurt] { hurt->doAct(5); })));
    unschedule(kCheckResult);
}

// --- lives and the end of the run ---------------------------------------------------------------

bool RxnPlayLayer::checkGameOver() {
    const bool over = rules_.checkGameOver();
    if (!over) {
        view_.player->setVisible(true);
        view_.player->setPosition(-75, kGroundY);
        view_.player->setDestXandSpd(kFighterX, 2);
        // Back on his feet: the attacker stands, the fighter swings, the attacker flies.
        runAction(engine::Sequence::create(
            engine::DelayTime::create(0.25f), engine::CallFunc::create([this] {
                if (view_.engaged) view_.engaged->doAct(0);
            }),
            engine::DelayTime::create(0.45f), engine::CallFunc::create([this] { view_.player->doAct(1); }),
            engine::DelayTime::create(0.2f), engine::CallFunc::create([this] {
                // A new miss during the comeback has already sent off the attacker; the enemy
                // now dashing carries that miss and must be left to land it.
                if (!rules_.missed) killLastEnemy();
            })));
        if (rules_.promptOwed) randQ();
    } else {
        view_.rageAura->setVisible(false);
        last_bgm.clear();
        engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
        runAfter(2.0f, &RxnPlayLayer::cb_enemygohome);
        runAfter(3.2f, &RxnPlayLayer::leave);
    }
    view_.showLives(rules_.lives);
    return over;
}

void RxnPlayLayer::cb_enemygohome() {
    if (RxnChar* engaged = view_.engaged) {
        engaged->setDestXandSpd(engaged->destX + 100, 0.45f);
        engaged->setFlippedX(false);
    }
    for (int i = 0; i < view_.enemyQueue.count(); ++i) {
        RxnChar* enemy = view_.enemyQueue.at(i);
        enemy->setDestXandSpd(enemy->destX + 100, 0.3f);
        enemy->setFlippedX(false);
    }
}

void RxnPlayLayer::savescore() {
    RxnGame* game = sharedGame();
    const int32_t score = rules_.score;
    const RxnSaved saved = rules_.savescore();
    if (saved == RxnSaved::NewBest) ObjCalls::ReportScore(score, bridge_settings::kLeaderboardIds[game->level]);
    if (saved != RxnSaved::Nothing) game->save();
}

// The back button and the pending exit after the last life may both come; only the first
// closes the run and changes the scene.
void RxnPlayLayer::leave() {
    if (leaving_) return;
    leaving_ = true;
    savescore();
    RxnGame* game = sharedGame();
    if (game->lastScore >= 1)
        game->goDoor();
    else
        game->goTitle();
}
