#include "combat/RxnPlayLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "combat/RxnChar.h"
#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "settings/BridgeSettings.h"
#include "ui/LayoutBuilders.h"

namespace {

using engine::Color3B;
using engine::Vec2;

// Per level 0..4.
constexpr float kLevelTime[5] = {5.0f, 3.0f, 1.8f, 1.2f, 1.0f};
constexpr float kRageRate[5] = {0.1f, 0.1f, 0.3f, 1.2f, 1.8f};

const Color3B kAuraColours[4] = {{255, 255, 0}, {255, 255, 255}, {255, 128, 0}, {255, 128, 255}};
const Color3B kRageLabelColours[9] = {{0, 0, 255}, {255, 255, 0}, {0, 0, 0},     {0, 255, 0}, {255, 0, 255},
                                      {0, 0, 0},   {255, 0, 0},   {0, 255, 255}, {0, 0, 0}};
const Color3B kRageBarFlash[4] = {{255, 64, 64}, {64, 0, 0}, {255, 64, 64}, {255, 255, 255}};
const Color3B kRageBarResting(64, 255, 160);

constexpr float kGroundY = 34, kFighterX = 32, kStrikeX = 45, kQueueX = 88, kQueueGap = 18, kEnterX = 160;
constexpr char kCheckResult[] = "checkResult";

// A sprite of `frame`; without the art an empty sprite still holds its place in the scene.
engine::Sprite* spriteOf(engine::SpriteFrame* frame) {
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : engine::Sprite::create();
}

void place(engine::Node* node, engine::Node* parent, const Vec2& anchor, float x, float y) {
    parent->addChild(node);
    node->setAnchorPoint(anchor);
    node->setPosition(x, y);
}

float promptTime(float levelTime, int keys) { return static_cast<float>(levelTime * (keys * 0.48 + 0.275)); }

}  // namespace

RxnPlayLayer* RxnPlayLayer::create() { return engine::createWithInit<RxnPlayLayer>(); }

// The queue's array is ours; the enemies in it belong to the scene graph.
RxnPlayLayer::~RxnPlayLayer() = default;

SimpleButton::Callback RxnPlayLayer::bind(Handler handler) {
    return [this, handler](engine::Ref* sender, XControlEvent kind) { (this->*handler)(sender, kind); };
}

void RxnPlayLayer::runAfter(float seconds, void (RxnPlayLayer::*call)()) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       ActionCallBack::create(this, [this, call] { (this->*call)(); })));
}

void RxnPlayLayer::loadSpriteFrames() {
    RxnGame* game = sharedGame();
    const char set = game->mode == 1 ? 'x' : 'p';
    char name[32];
    for (int i = 0; i < 4; ++i) {
        if (game->level > 3) {
            // At the top level the faces no longer tell the buttons apart.
            btnFrames[i][0] = getSpriteFrame("btn_z1.png");
            btnFrames[i][1] = getSpriteFrame("btn_z1a.png");
        } else {
            std::snprintf(name, sizeof name, "btn_%c%d.png", set, i + 1);
            btnFrames[i][0] = getSpriteFrame(name);
            std::snprintf(name, sizeof name, "btn_%c%da.png", set, i + 1);
            btnFrames[i][1] = getSpriteFrame(name);
        }
        std::snprintf(name, sizeof name, "key_%c%d.png", set, i + 1);
        keyFrames[i] = getSpriteFrame(name);
    }
    for (int k = 0; k < 3; ++k) {
        auraFrames[k] = getSpriteFrame(rageframes[k]);
        playerFrames[k] = getSpriteFrame(charframess[game->character][k]);
        std::snprintf(name, sizeof name, "e_1_%d.png", k + 1);
        enemyFrames[k] = getSpriteFrame(name);
    }
}

void RxnPlayLayer::onEnter() {
    Layer::onEnter();
    removeAllChildrenWithCleanup(true);
    SwitchBgm(music_play);

    RxnGame* game = sharedGame();
    timed = game->level > 0;
    lives = std::min(game->unlock[game->character], 9);

    cacheSpriteFrame(tpnameui);
    cacheSpriteFrame(tpnamechar);
    if (engine::SpriteFrame* frame = getSpriteFrame(charframess[0][0]))
        if (frame->getTexture()) frame->getTexture()->setAliasTexParameters();
    loadSpriteFrames();

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height, m = (H - 190) / 2;

    background = spriteOf(getSpriteFrame("bg_game.png"));
    place(background, this, Vec2(0.5f, 0.5f), W / 2, H / 2 + 40);
    if (engine::Sprite* panel = createSharpBox(W, H - 96, 0, -m, 0, 0, 40, 40, 40, 255)) addChild(panel);
    buildHud(W, H, m);
    buildButtons(W, m);
    buildBackdrop();

    engaged = nullptr;
    enemyQueue.reset(10);

    SimpleButton* back = SimpleButton::create();
    engine::Sprite* backFace = spriteOf(getSpriteFrame("btn_back.png"));
    back->setContentSize(backFace->getContentSize());
    place(backFace, back, Vec2(0, 0), 0, 0);
    place(back, this, Vec2(0.5f, 0.5f), W / 2 - 50, m + 82);
    back->setRole(ButtonRole::Back);
    back->setCallback(XTouchUpInside, bind(&RxnPlayLayer::oncb_exit));

    if (engine::Label* ready = LO_createLabel("Ready", 100, 0.2f, Color3B(255, 255, 255), 255)) {
        place(ready, this, Vec2(0.5f, 0.5f), W / 2, H - m - 50);
        engine::FiniteTimeAction* flash = engine::Sequence::create(engine::TintTo::create(0.05f, 0, 0, 0),
                                                                   engine::TintTo::create(0.05f, 255, 255, 255));
        ready->runAction(engine::Sequence::create(engine::Repeat::create(flash, 20), SelfRemove::create()));
    }

    accepting = false;
    runAfter(3.0f, &RxnPlayLayer::randQ);
    game->pendingScore = 0;
    game->lastScore = 0;

    rageOn = false;
    rageMax = 5.0f;
    rageValue = 0;
    rageReady = timed;
    rageHits = 0;
    frameCount = 0;
    lastBtn = std::rand() % 4;
    levelTime = kLevelTime[game->level];
    singlesLeft = 5;

    scheduleUpdate();
    ObjCalls::AdsBannerVisibled(m > 10);
}

void RxnPlayLayer::buildHud(float W, float H, float m) {
    scoreLabel = LO_createLabel("1P - 000000", 50, 0.2f, Color3B(0, 255, 255), 255);
    if (scoreLabel) place(scoreLabel, this, Vec2(0.5f, 1), W / 2, H - m / 2 - 2);

    livesLabel = nullptr;
    if (lives >= 2) {
        livesLabel = LO_createLabel(int2str(lives, "x%d"), 40, 0.2f, Color3B(255, 255, 255), 255);
        if (livesLabel) {
            livesLabel->enableOutline(engine::Color4B(0, 0, 0, 255), 4);
            place(livesLabel, this, Vec2(0, 0), 3, H / 2 + 67);
        }
    }

    promptBar = rageBar = nullptr;
    if (!timed) return;
    // Rage below, prompt time two units above; both fill from the left.
    auto bar = [&](float y, const Color3B& backTint, const Color3B& tint, float percent) {
        engine::Sprite* back = spriteOf(getSpriteFrame("bar2_bg.png"));
        back->setColor(backTint);
        place(back, this, Vec2(0.5f, 0.5f), W / 2, y);
        engine::ProgressTimer* timer = engine::ProgressTimer::create(spriteOf(getSpriteFrame("bar2.png")));
        if (!timer) return timer;
        timer->setType(engine::ProgressTimer::Type::Bar);
        timer->setMidpoint(Vec2(0, 0.5f));
        timer->setBarChangeRate(Vec2(1, 0));
        timer->setColor(tint);
        timer->setPercentage(percent);
        place(timer, this, Vec2(0.5f, 0.5f), W / 2, y);
        return timer;
    };
    rageBar = bar(H - m - 20, Color3B(32, 32, 32), kRageBarResting, 0);
    promptBar = bar(H - m - 18, Color3B(96, 96, 96), Color3B(255, 255, 32), 100);
}

void RxnPlayLayer::buildButtons(float W, float m) {
    engine::Sprite* panel = spriteOf(getSpriteFrame("bg_btn.png"));
    place(panel, this, Vec2(0.5f, 0), W / 2, m + 2);
    struct Answer {
        float x, y;
        ButtonRole role;
        Handler press, release;
    } const answers[4] = {
        {43, 22, ButtonRole::AnswerA, &RxnPlayLayer::onPressBtnA, &RxnPlayLayer::onUpBtnA},
        {67, 45, ButtonRole::AnswerB, &RxnPlayLayer::onPressBtnB, &RxnPlayLayer::onUpBtnB},
        {19, 45, ButtonRole::AnswerX, &RxnPlayLayer::onPressBtnX, &RxnPlayLayer::onUpBtnX},
        {43, 68, ButtonRole::AnswerY, &RxnPlayLayer::onPressBtnY, &RxnPlayLayer::onUpBtnY},
    };
    for (const Answer& a : answers) {
        SimpleButton* button = SimpleButton::create();
        button->setContentSize(engine::Size(24, 24));
        place(button, panel, Vec2(0.5f, 0.5f), a.x, a.y);
        button->setRole(a.role);
        // Every way a touch can finish lets the button up again.
        button->setCallback(XTouchDown, bind(a.press));
        for (XControlEvent kind : {XTouchUpInside, XTouchUpOutside, XTouchCancel})
            button->setCallback(kind, bind(a.release));
    }
    for (int i = 0; i < 4; ++i) {
        btnFace[i] = spriteOf(btnFrames[i][0]);
        place(btnFace[i], panel, Vec2(0.5f, 0.5f), answers[i].x, answers[i].y);
    }
}

void RxnPlayLayer::buildBackdrop() {
    rageAura = spriteOf(auraFrames[0]);
    place(rageAura, background, Vec2(0.5f, 0.5f), 32, 38);
    rageAura->setOpacity(0);

    player = RxnChar::createWithFrames(playerFrames);
    place(player, background, Vec2(0.5f, 0.5f), -75, kGroundY);
    player->setDestXandSpd(kFighterX, 2);

    rageLabel = LO_createLabel("", 40, 0.2f, Color3B(255, 255, 255), 255);
    if (rageLabel) place(rageLabel, background, Vec2(0.5f, 0.5f), 32, 54);
}

void RxnPlayLayer::onExit() {
    Layer::onExit();
    unscheduleUpdate();
}

void RxnPlayLayer::update(float dt) {
    Layer::update(dt);
    ++frameCount;
    if (timed) updatetimebar(dt);
}

// --- input ------------------------------------------------------------------------------------

void RxnPlayLayer::onPressBtnA(engine::Ref*, XControlEvent) { onPressBtn(0); }
void RxnPlayLayer::onPressBtnB(engine::Ref*, XControlEvent) { onPressBtn(1); }
void RxnPlayLayer::onPressBtnX(engine::Ref*, XControlEvent) { onPressBtn(2); }
void RxnPlayLayer::onPressBtnY(engine::Ref*, XControlEvent) { onPressBtn(3); }
void RxnPlayLayer::onUpBtnA(engine::Ref*, XControlEvent) { onUpBtn(0); }
void RxnPlayLayer::onUpBtnB(engine::Ref*, XControlEvent) { onUpBtn(1); }
void RxnPlayLayer::onUpBtnX(engine::Ref*, XControlEvent) { onUpBtn(2); }
void RxnPlayLayer::onUpBtnY(engine::Ref*, XControlEvent) { onUpBtn(3); }

void RxnPlayLayer::onUpBtn(int index) {
    btnFace[index]->setSpriteFrame(btnFrames[index][0]);
}

void RxnPlayLayer::onPressBtn(int index) {
    if (!accepting) return;
    if (index >= 0) btnFace[index]->setSpriteFrame(btnFrames[index][1]);

    if (seqIdx < seqLen) {
        if (seq[seqIdx] == index)
            setwin();
        else if (!missed)
            setlose();
        // The key is used up, right or wrong: it swells and fades away.
        engine::Sprite* key = keySprite[seqIdx];
        key->setOpacity(128);
        key->runAction(engine::FadeTo::create(0.8f, 0));
        key->setScale(1.2f);
        key->runAction(engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.5f), SelfRemove::create()));
        keySprite[seqIdx] = nullptr;
        ++seqIdx;
        labelsetint(scoreLabel, "1P - %06d", score);
        if (seqIdx < seqLen) return;
    }

    // The prompt is done: the time left charges the rage.
    if (rageReady) {
        rageValue += timeLeft * kRageRate[sharedGame()->level];
        if (rageValue >= rageMax) {
            rageValue = rageMax;
            rageReady = false;
            rageOn = true;
            rageAura->setOpacity(255);
            PlaySfx(sfx_rage);
        }
        if (rageBar) rageBar->setPercentage(rageValue * 100 / rageMax);
    }
    accepting = false;
    runAfter(0.5f, &RxnPlayLayer::randQ);
}

// --- prompts and enemies ------------------------------------------------------------------------

void RxnPlayLayer::randQ() {
    if (missed) {
        // The fighter is being hit; the prompt comes when he is back on his feet.
        promptOwed = true;
        return;
    }
    RxnGame* game = sharedGame();
    accepting = true;
    seqIdx = 0;

    // Past 49 points every level draws prompts of up to nine keys.
    const int longest = singlesLeft > 0 ? 1 : score >= 49 ? 9 : game->level <= 1 ? 3 : game->level == 2 ? 5 : 9;
    const int n = longest == 1 ? 1 : std::rand() % longest + 1;
    seqLen = n;

    if (singlesLeft > 0) {
        --singlesLeft;
    } else if (n == 1) {
        int a = std::rand() % 3;
        int b = std::rand() % 3;
        int c = std::rand() % 3;
        singlesLeft = a * b * c;
    }
    if (timed) timeLimit = timeLeft = promptTime(levelTime, n);

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height, m = (H - 190) / 2;
    const int d = 12 + 8 / n;
    for (int k = 0; k < n; ++k) {
        // Never the same button twice in a row, not even across prompts.
        lastBtn = (lastBtn + std::rand() % 3 + 1) % 4;
        seq[k] = lastBtn;
        keySprite[k] = spriteOf(keyFrames[lastBtn]);
        const int offset = static_cast<int>(d * (k - (n - 1) / 2.0f));
        place(keySprite[k], this, Vec2(0.5f, 0.5f), W / 2 + offset, H - m - 30);
    }
    insertEnemy();
}

void RxnPlayLayer::insertEnemy() {
    while (enemyQueue.count() < seqLen) {
        const int count = enemyQueue.count();
        const float x = count == 0 ? kEnterX : std::max(enemyQueue.at(count - 1)->getPositionX() + 20, kEnterX);
        enemyQueue.append(addEnemy(x));
    }
    moveEnemies();
}

RxnChar* RxnPlayLayer::addEnemy(float x) {
    RxnChar* enemy = RxnChar::createWithFrames(enemyFrames);
    place(enemy, background, Vec2(0.5f, 0.5f), x, kGroundY);
    enemy->setFlippedX(true);   // facing the fighter
    return enemy;
}

void RxnPlayLayer::moveEnemies() {
    for (int i = 0; i < enemyQueue.count(); ++i) enemyQueue.at(i)->setDestXandSpd(kQueueX + kQueueGap * i, 2);
}

void RxnPlayLayer::setwin() {
    dashFirstEnemy();
    if (engaged) engaged->hitMark = 1;
    score += 1;
    if (rageOn) {
        const int level = sharedGame()->level;
        ++rageHits;
        if (rageLabel) {
            char text[32];
            std::snprintf(text, sizeof text, "%dx%d", level + 1, rageHits);
            rageLabel->setString(text);
        }
        score += level;
    }
}

void RxnPlayLayer::setlose() {
    missed = true;
    if (rageLabel) rageLabel->setString("");
    dashFirstEnemy();
}

void RxnPlayLayer::dashFirstEnemy() {
    if (engaged) killLastEnemy();
    if (!enemyQueue.empty()) {
        engaged = enemyQueue.at(0);
        enemyQueue.removeFirst();
        engaged->setDestXandSpd(kStrikeX, 5);
        moveEnemies();
    }
    schedule([this](float dt) { checkResult(dt); }, 0.05f, kCheckResult);
}

void RxnPlayLayer::killLastEnemy() {
    if (engaged) {
        PlaySfx(sfx_hit[std::rand() % 2]);
        // A copy flies off; the enemy itself leaves the queue's world at once.
        addEnemy(engaged->getPositionX())->doAct(rageOn ? 4 : 3);
        engaged->removeFromParentAndCleanup(true);
        engaged = nullptr;
    }
    if (!accepting && !missed && seqIdx < seqLen) accepting = true;
}

void RxnPlayLayer::checkResult(float) {
    if (!engaged) {
        unschedule(kCheckResult);
        return;
    }
    if (engaged->stepsLeft != 0) {
        // Nearly there: the fighter swings at the enemy he has beaten.
        if (engaged->stepsLeft < 5 && engaged->hitMark) {
            player->doAct(1);
            engaged->hitMark = 0;
        }
        return;
    }
    if (!missed) {
        killLastEnemy();
        unschedule(kCheckResult);
        return;
    }

    // The enemy lands its blow: a hurt copy of the fighter is pushed back and dies.
    PlaySfx(sfx_hit[std::rand() % 2]);
    engaged->doAct(2);
    player->setVisible(false);
    RxnChar* hurt = RxnChar::createWithFrames(playerFrames);
    place(hurt, background, Vec2(0.5f, 0.5f), player->getPositionX(), kGroundY);
    hurt->setDestXandSpd(player->getPositionX() - 4, 0.5f);
    hurt->setFrame(2);
    const bool lastLife = checkGameOver();
    hurt->runAction(engine::Sequence::create(engine::DelayTime::create(lastLife ? 0.8f : 0.4f),
                                                 ActionCallBack::create(hurt, [hurt] { hurt->doAct(5); })));
    unschedule(kCheckResult);
}

void RxnPlayLayer::updatetimebar(float dt) {
    if (accepting && !missed) {
        timeLeft -= dt;
        if (timeLeft > 0) {
            if (promptBar) promptBar->setPercentage(timeLeft * 100 / timeLimit);
        } else {
            // Too late counts as a wrong key; no time is left to charge the rage with.
            timeLeft = 0;
            onPressBtn(-1);
            timeLeft = 0;
            if (promptBar) promptBar->setPercentage(0);
        }
    }
    if (!rageOn) return;
    if (missed) {
        endRage();
        return;
    }
    rageValue -= dt;
    rageAura->setOpacity(static_cast<uint8_t>((frameCount % 2) * 255));
    rageAura->setColor(kAuraColours[(frameCount / 2) % 4]);
    rageAura->setSpriteFrame(auraFrames[(frameCount / 2) % 3]);
    if (rageValue > 0) {
        if (rageLabel) rageLabel->setColor(kRageLabelColours[frameCount % 9]);
        if (rageBar) {
            rageBar->setColor(kRageBarFlash[frameCount % 4]);
            rageBar->setPercentage(rageValue * 100 / rageMax);
        }
    } else {
        endRage();
    }
}

void RxnPlayLayer::endRage() {
    rageReady = true;
    rageOn = false;
    rageValue = 0;
    rageHits = 0;
    if (rageLabel) rageLabel->setString("");
    if (rageBar) {
        rageBar->setColor(kRageBarResting);
        rageBar->setPercentage(0);
    }
    rageAura->setOpacity(0);
}

// --- lives and the end of the run ---------------------------------------------------------------

bool RxnPlayLayer::checkGameOver() {
    --lives;
    // A fighter who came in with no life at all (a locked one) loses the run on the first hit.
    if (lives > 0) {
        player->setVisible(true);
        player->setPosition(-75, kGroundY);
        player->setDestXandSpd(kFighterX, 2);
        timeLeft = promptTime(levelTime, seqLen);
        missed = false;
        accepting = false;
        // Back on his feet: the attacker stands, the fighter swings, the attacker flies.
        runAction(engine::Sequence::create(
            engine::DelayTime::create(0.25f), engine::CallFunc::create([this] {
                if (engaged) engaged->doAct(0);
            }),
            engine::DelayTime::create(0.45f), engine::CallFunc::create([this] { player->doAct(1); }),
            engine::DelayTime::create(0.2f), engine::CallFunc::create([this] {
                // A new miss during the comeback has already sent off the attacker; the enemy
                // now dashing carries that miss and must be left to land it.
                if (!missed) killLastEnemy();
            })));
        if (promptOwed) {
            promptOwed = false;
            randQ();
        }
    } else {
        rageAura->setVisible(false);
        accepting = false;
        last_bgm.clear();
        engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
        runAfter(2.0f, &RxnPlayLayer::cb_enemygohome);
        runAfter(3.2f, &RxnPlayLayer::cb_exit);
    }
    if (livesLabel) {
        livesLabel->setString(int2str(lives, "x%d"));
        livesLabel->setVisible(lives > 0);
    }
    return lives < 1;
}

void RxnPlayLayer::cb_enemygohome() {
    if (engaged) {
        engaged->setDestXandSpd(engaged->destX + 100, 0.45f);
        engaged->setFlippedX(false);
    }
    for (int i = 0; i < enemyQueue.count(); ++i) {
        RxnChar* enemy = enemyQueue.at(i);
        enemy->setDestXandSpd(enemy->destX + 100, 0.3f);
        enemy->setFlippedX(false);
    }
}

void RxnPlayLayer::savescore() {
    if (score < 0) return;
    RxnGame* game = sharedGame();
    int32_t* best = game->mode == 0 ? game->hichr : game->hisym;
    if (best[game->level] < score) {
        best[game->level] = score;
        ObjCalls::ReportScore(score, bridge_settings::kLeaderboardIds[game->level]);
    }
    game->pendingScore = score;
    game->lastScore = score;
    game->coin += score;
    game->save();
    score = 0;
}

// The back button and the pending exit after the last life may both come; only the first
// closes the run and changes the scene.
void RxnPlayLayer::leave() {
    if (leaving) return;
    leaving = true;
    savescore();
    RxnGame* game = sharedGame();
    if (game->lastScore >= 1)
        game->goDoor();
    else
        game->goTitle();
}

void RxnPlayLayer::cb_exit() { leave(); }

void RxnPlayLayer::oncb_exit(engine::Ref*, XControlEvent) { leave(); }
