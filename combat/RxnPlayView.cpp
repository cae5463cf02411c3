/*
 * Builds the nodes of the play scene and turns the rules' verdicts into pictures, bars, labels and
 * one sound. build runs first, on rules that have already started, because the lives label and the
 * two bars depend on their state; it loads the frames before any sprite uses them. After that the
 * layer calls the show methods with what the rules returned, and nothing here changes the rules.
 * Labels and bars may be null, by choice or because creation failed, so most updates test them
 * first. The flicker of the rage is driven by frameCount, which the layer advances on every
 * update.
 */
#include "combat/RxnPlayView.h"

#include <cstdio>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "combat/RxnChar.h"
#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "platform/SoundHelpers.h"
#include "ui/Flashing.h"
#include "ui/LayoutBuilders.h"
#include "ui/SimpleButton.h"

namespace {

using engine::Color3B;
using engine::Vec2;

const Color3B kAuraColours[4] = {{255, 255, 0}, {255, 255, 255}, {255, 128, 0}, {255, 128, 255}};
const Color3B kRageLabelColours[9] = {{0, 0, 255}, {255, 255, 0}, {0, 0, 0},     {0, 255, 0}, {255, 0, 255},
                                      {0, 0, 0},   {255, 0, 0},   {0, 255, 255}, {0, 0, 0}};
const Color3B kRageBarFlash[4] = {{255, 64, 64}, {64, 0, 0}, {255, 64, 64}, {255, 255, 255}};
const Color3B kRageBarResting(64, 255, 160);

// A sprite of `frame`; without the art an empty sprite still holds its place in the scene.
engine::Sprite* spriteOf(engine::SpriteFrame* frame) {
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : engine::Sprite::create();
}

// The position is in the parent's space. `node` is used unchecked, so callers test labels and
// timers, which can be null, before they come here.
void place(engine::Node* node, engine::Node* parent, const Vec2& anchor, float x, float y) {
    parent->addChild(node);
    node->setAnchorPoint(anchor);
    node->setPosition(x, y);
}

}  // namespace

void RxnPlayView::loadSpriteFrames() {
    RxnGame* game = sharedGame();
    // The letter picks the picture set: button 0 loads btn_p1.png and its pressed face
    // btn_p1a.png, or btn_x1.png and btn_x1a.png in mode 1.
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
        // The prompt icons stay distinct at every level, the top one included, so the prompt can
        // still be read there.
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

void RxnPlayView::build(engine::Layer* layer, const RxnPlayRules& rules, const Answer& answer,
                        const std::function<void()>& back) {
    // Both sheets are cached ahead of the first frame lookup below.
    cacheSpriteFrame(tpnameui);
    cacheSpriteFrame(tpnamechar);
    if (engine::SpriteFrame* frame = getSpriteFrame(charframess[0][0]))
        if (frame->getTexture()) frame->getTexture()->setAliasTexParameters();
    loadSpriteFrames();

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height, m = playfieldMargins().m;

    background = spriteOf(getSpriteFrame("bg_game.png"));
    place(background, layer, Vec2(0.5f, 0.5f), W / 2, H / 2 + 40);
    if (engine::Sprite* panel = createSharpBox(W, H - 96, 0, -m, 0, 0, 40, 40, 40, 255)) layer->addChild(panel);
    buildHud(layer, W, H, m, rules);
    buildButtons(layer, W, m, answer);
    // Needs `background`, made above, as the parent of the aura, the fighter and the rage label.
    buildBackdrop();

    // The layer has just removed all its children, so enemy pointers left from an earlier build
    // must not be used again. Ten places are enough: the queue is topped up only to the prompt's
    // length, nine at most.
    engaged = nullptr;
    enemyQueue.reset(10);

    SimpleButton* backButton = SimpleButton::create();
    engine::Sprite* backFace = spriteOf(getSpriteFrame("btn_back.png"));
    backButton->setContentSize(backFace->getContentSize());
    place(backFace, backButton, Vec2(0, 0), 0, 0);
    place(backButton, layer, Vec2(0.5f, 0.5f), W / 2 - 50, m + 82);
    backButton->setRole(ButtonRole::Back);
    // `back` is copied into the callback, which outlives this call and the argument it refers to.
    backButton->setCallback(XTouchUpInside, [back](engine::Ref*, XControlEvent) { back(); });

    if (engine::Label* ready = LO_createLabel("Ready", 100, 0.2f, Color3B(255, 255, 255), 255)) {
        place(ready, layer, Vec2(0.5f, 0.5f), W / 2, H - m - 50);
        engine::FiniteTimeAction* flash = engine::Sequence::create(engine::TintTo::create(0.05f, 0, 0, 0),
                                                                   engine::TintTo::create(0.05f, 255, 255, 255));
        // Reduced flashing: the word stands still for the two seconds it would flash.
        engine::FiniteTimeAction* show =
            isFlashingReduced() ? static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(20 * 0.1f))
                                : engine::Repeat::create(flash, 20);
        ready->runAction(engine::Sequence::create(show, SelfRemove::create()));
    }
    frameCount = 0;
}

void RxnPlayView::buildHud(engine::Layer* layer, float W, float H, float m, const RxnPlayRules& rules) {
    scoreLabel = LO_createLabel("1P - 000000", 50, 0.2f, Color3B(0, 255, 255), 255);
    if (scoreLabel) place(scoreLabel, layer, Vec2(0.5f, 1), W / 2, H - m / 2 - 2);

    livesLabel = nullptr;
    // A fighter who starts with fewer than two lives gets no counter; the pointer stays null and
    // showLives then does nothing.
    if (rules.lives >= 2) {
        livesLabel = LO_createLabel(int2str(rules.lives, "x%d"), 40, 0.2f, Color3B(255, 255, 255), 255);
        if (livesLabel) {
            livesLabel->enableOutline(engine::Color4B(0, 0, 0, 255), 4);
            place(livesLabel, layer, Vec2(0, 0), 3, H / 2 + 67);
        }
    }

    // Cleared before the early return, so on an untimed level the show methods find null and skip
    // the bars.
    promptBar = rageBar = nullptr;
    if (!rules.timed) return;
    // Rage below, prompt time two units above; both fill from the left.
    auto bar = [&](float y, const Color3B& backTint, const Color3B& tint, float percent) {
        engine::Sprite* backing = spriteOf(getSpriteFrame("bar2_bg.png"));
        backing->setColor(backTint);
        place(backing, layer, Vec2(0.5f, 0.5f), W / 2, y);
        engine::ProgressTimer* timer = engine::ProgressTimer::create(spriteOf(getSpriteFrame("bar2.png")));
        // The backing is already in the scene by now; without a timer only the moving part is
        // absent.
        if (!timer) return timer;
        timer->setType(engine::ProgressTimer::Type::Bar);
        // A midpoint at x = 0 pins the left edge, and the change rate (1, 0) lets only the width
        // follow the percentage.
        timer->setMidpoint(Vec2(0, 0.5f));
        timer->setBarChangeRate(Vec2(1, 0));
        timer->setColor(tint);
        timer->setPercentage(percent);
        place(timer, layer, Vec2(0.5f, 0.5f), W / 2, y);
        return timer;
    };
    rageBar = bar(H - m - 20, Color3B(32, 32, 32), kRageBarResting, 0);
    promptBar = bar(H - m - 18, Color3B(96, 96, 96), Color3B(255, 255, 32), 100);
}

void RxnPlayView::buildButtons(engine::Layer* layer, float W, float m, const Answer& answer) {
    engine::Sprite* panel = spriteOf(getSpriteFrame("bg_btn.png"));
    place(panel, layer, Vec2(0.5f, 0), W / 2, m + 2);
    struct Place {
        float x, y;
        ButtonRole role;
    } const places[4] = {{43, 22, ButtonRole::AnswerA},
                         {67, 45, ButtonRole::AnswerB},
                         {19, 45, ButtonRole::AnswerX},
                         {43, 68, ButtonRole::AnswerY}};
    for (int i = 0; i < 4; ++i) {
        SimpleButton* button = SimpleButton::create();
        button->setContentSize(engine::Size(24, 24));
        place(button, panel, Vec2(0.5f, 0.5f), places[i].x, places[i].y);
        button->setRole(places[i].role);
        // Judged on touch-down; every way a touch can finish lets the button up again.
        SimpleButton::Callback call = [answer, i](engine::Ref*, XControlEvent kind) { answer(i, kind == XTouchDown); };
        for (XControlEvent kind : {XTouchDown, XTouchUpInside, XTouchUpOutside, XTouchCancel})
            button->setCallback(kind, call);
    }
    for (int i = 0; i < 4; ++i) {
        // The face is a sibling of the touch button, not its child, so pressFace can change the
        // picture without touching the button.
        btnFace[i] = spriteOf(btnFrames[i][0]);
        place(btnFace[i], panel, Vec2(0.5f, 0.5f), places[i].x, places[i].y);
    }
}

void RxnPlayView::buildBackdrop() {
    rageAura = spriteOf(auraFrames[0]);
    place(rageAura, background, Vec2(0.5f, 0.5f), 32, 38);
    // The aura is hidden through its opacity, which showCharge and showRage raise; the layer uses
    // visibility separately, when the run is over.
    rageAura->setOpacity(0);

    player = RxnChar::createWithFrames(playerFrames);
    // Starts left of the backdrop and walks in: 107 units at 2 per step, about 54 steps. The 32
    // and 34 here repeat the layer's kFighterX and kGroundY and must change with them.
    place(player, background, Vec2(0.5f, 0.5f), -75, 34);
    player->setDestXandSpd(32, 2);

    rageLabel = LO_createLabel("", 40, 0.2f, Color3B(255, 255, 255), 255);
    if (rageLabel) place(rageLabel, background, Vec2(0.5f, 0.5f), 32, 54);
}

// `index` must be 0 to 3; the layer filters out the -1 of a timeout first. `pressed` picks column
// 0 or 1.
void RxnPlayView::pressFace(int index, bool pressed) { btnFace[index]->setSpriteFrame(btnFrames[index][pressed]); }

void RxnPlayView::showPrompt(engine::Layer* layer, const RxnPlayRules& rules) {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height, m = playfieldMargins().m;
    const int n = rules.seqLen;
    // Integer division narrows the spacing as prompts grow: 20 for one key, 16 for two, 14 for
    // three, 12 for nine.
    const int d = 12 + 8 / n;
    for (int k = 0; k < n; ++k) {
        keySprite[k] = spriteOf(keyFrames[rules.seq[k]]);
        // Centres the row: three keys sit at -14, 0 and 14. The cast drops halves towards zero, so
        // six keys run evenly from -32 to 32.
        const int offset = static_cast<int>(d * (k - (n - 1) / 2.0f));
        place(keySprite[k], layer, Vec2(0.5f, 0.5f), W / 2 + offset, H - m - 30);
    }
}

// Works once per key, while its sprite is still shown. The layer therefore notes the index before
// judging, which moves seqIdx on.
void RxnPlayView::retireKey(int index) {
    engine::Sprite* key = keySprite[index];
    key->setOpacity(128);
    key->runAction(engine::FadeTo::create(0.8f, 0));
    key->setScale(1.2f);
    // Runs beside the fade and removes the sprite after 0.25 seconds, when the opacity has fallen
    // from 128 to about 88.
    key->runAction(engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.5f), SelfRemove::create()));
    // The sprite removes itself, so the pointer is dropped now rather than left to dangle.
    keySprite[index] = nullptr;
}

void RxnPlayView::showScore(int32_t score) { labelsetint(scoreLabel, "1P - %06d", score); }

void RxnPlayView::showRageHits(int level, int hits) {
    if (!rageLabel) return;
    char text[32];
    // Shows points per key times hits: the fifth right key of a rage at level 2 reads "3x5".
    std::snprintf(text, sizeof text, "%dx%d", level + 1, hits);
    rageLabel->setString(text);
}

void RxnPlayView::clearRageHits() {
    if (rageLabel) rageLabel->setString("");
}

void RxnPlayView::showCharge(const RxnPlayRules& rules, RxnCharge charge) {
    if (charge == RxnCharge::None) return;
    if (charge == RxnCharge::Full) {
        rageAura->setOpacity(255);
        PlaySfx(sfx_rage);
    }
    // A rageValue of 0.45 out of 5.0 shows as 9 percent; a full charge shows 100.
    if (rageBar) rageBar->setPercentage(rules.rageValue * 100 / rules.rageMax);
}

void RxnPlayView::showClock(const RxnPlayRules& rules) {
    // A lost life restores timeLeft to the same value as timeLimit, so the bar jumps back to full.
    if (promptBar) promptBar->setPercentage(rules.timeLeft * 100 / rules.timeLimit);
}

void RxnPlayView::showRage(const RxnPlayRules& rules, RxnRage rage) {
    if (rage == RxnRage::Off) return;
    if (rage != RxnRage::Missed && isFlashingReduced()) {
        rageAura->setOpacity(255);   // a steady aura instead of one flickering every frame
    } else if (rage != RxnRage::Missed) {
        // At frameCount 9 the aura is opaque, in colour 0 and picture 1. Opacity flips every
        // frame, colour and picture every second one, and the whole pattern repeats after 24.
        rageAura->setOpacity(static_cast<uint8_t>((frameCount % 2) * 255));
        rageAura->setColor(kAuraColours[(frameCount / 2) % 4]);
        rageAura->setSpriteFrame(auraFrames[(frameCount / 2) % 3]);
    }
    if (rage == RxnRage::Burning) {
        if (rageLabel) rageLabel->setColor(kRageLabelColours[frameCount % 9]);
        if (rageBar) {
            rageBar->setColor(kRageBarFlash[frameCount % 4]);
            rageBar->setPercentage(rules.rageValue * 100 / rules.rageMax);
        }
        return;
    }
    // Reached when the rage burned out or was cut short by a miss. The opacity set at the end
    // overrides the flicker above, so the aura cannot stay lit.
    clearRageHits();
    if (rageBar) {
        rageBar->setColor(kRageBarResting);
        rageBar->setPercentage(0);
    }
    rageAura->setOpacity(0);
}

void RxnPlayView::showLives(int lives) {
    if (!livesLabel) return;
    livesLabel->setString(int2str(lives, "x%d"));
    // At zero the counter is hidden rather than showing "x0".
    livesLabel->setVisible(lives > 0);
}
