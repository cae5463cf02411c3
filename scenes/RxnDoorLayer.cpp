/*
 * Plays the door scene as a chain of timed callbacks beside a per-frame update. onEnter builds the
 * picture and, if the coins suffice, already picks the prize; cb_startcount then hands the points
 * to update, which counts them down and calls chk_donecount at zero. From there control goes
 * straight to the exit buttons, or reaches them through cb_rndchar, cb_shakedoor, cb_breakdoor and
 * cb_walkin. doorCost is the shared goal: it is read on entry and again after a purchase, so the
 * exit steps compare the remaining coins with the next price.
 */
#include "scenes/RxnDoorLayer.h"

#include <cstdlib>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "app/SaturatingSum.h"
#include "combat/RxnChar.h"
#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

// --- a door half ----------------------------------------------------------------------------

void RxnDoor::update() {
    if (!sprite) return;
    if (speedX != 0) sprite->setPositionX(sprite->getPositionX() + speedX);
    // Gravity is added before the move: a half starting at speedY 9.0 with gravity -0.6 rises 8.4
    // on its first step and stops rising after about fifteen.
    if (gravity != 0) speedY += gravity;
    if (speedY != 0) sprite->setPositionY(sprite->getPositionY() + speedY);
    // The zero test comes first so that a counter at rest never goes negative. The pointer is
    // cleared at once because leaving the parent may free the sprite, and the shake below still
    // tests it.
    if (removeSteps != 0 && --removeSteps == 0) {
        sprite->removeFromParentAndCleanup(true);
        sprite = nullptr;
    }
    if (shakeSteps != 0 && sprite) {
        // A shake of n steps gives n - 1 jittered positions and then restores the rest position:
        // setshake(5) jitters four times. Each axis is set 1 above or below the rest position, not
        // the previous one, so the half cannot drift.
        if (--shakeSteps == 0) {
            sprite->setPosition(shakeX, shakeY);
        } else {
            float a = static_cast<float>(2 * (std::rand() % 2) - 1);
            float b = static_cast<float>(2 * (std::rand() % 2) - 1);
            sprite->setPosition(shakeX + a, shakeY + b);
        }
    }
}

void RxnDoor::setshake(int steps) {
    // In mid-shake the sprite stands one unit off on both axes; reading it then would make that
    // offset the new rest position.
    if (shakeSteps == 0 && sprite) {
        shakeX = sprite->getPositionX();
        shakeY = sprite->getPositionY();
    }
    shakeSteps = steps;
}

// --- the scene ------------------------------------------------------------------------------

namespace {

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

}  // namespace

RxnDoorLayer* RxnDoorLayer::create() { return engine::createWithInit<RxnDoorLayer>(); }

RxnDoorLayer::~RxnDoorLayer() = default;

// Returns at once, and separate calls do not wait for each other, so a callback that needs a
// successor starts it itself.
void RxnDoorLayer::runLater(float delay, void (RxnDoorLayer::*step)()) {
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       ActionCallBack::create(this, [this, step] { (this->*step)(); })));
}

void RxnDoorLayer::onEnter() {
    SwitchBgm(music_door);
    Layer::onEnter();
    removeAllChildren();

    RxnGame* game = sharedGame();
    const engine::Size visible = visibleSize();
    const float W = visible.width, H = visible.height;
    const auto [m, q] = playfieldMargins();

    // Zero keeps update from counting until cb_startcount fills in the points.
    pointsLeft = 0;
    doorCost = getunlockscore();
    // The run's score is in the coins already: count up from what there was before it.
    progress = game->coin - game->pendingScore;

    cacheSpriteFrame(tpnameui);
    cacheSpriteFrame(tpnameui2);
    cacheSpriteFrame(tpnamechar);
    if (engine::SpriteFrame* frame = getSpriteFrame(charframess[0][0]))
        if (frame->getTexture()) frame->getTexture()->setAliasTexParameters();

    scoreLabel = LO_createLabel("1P - 000000", 50, 0.2f, engine::Color3B(0, 255, 255), 255);
    if (scoreLabel) {
        addChild(scoreLabel);
        scoreLabel->setPosition(0.5f * W, H - 2 - q);
        scoreLabel->setAnchorPoint(engine::Vec2(0.5f, 1));
        labelsetint(scoreLabel, "1P - %06d", game->lastScore);
    }

    engine::Sprite* backdrop = CreateSpriteA("bg_door.png");
    if (backdrop) {
        addChild(backdrop);
        backdrop->setScale(1.0f, 1.0f);
        backdrop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        backdrop->setPosition(0.5f * W, 0.5f * H + 40);
    }

    prizeFighter = nullptr;
    // The prize is drawn before the count because the fighter must already stand behind the closed
    // door. chk_donecount later makes the same test against the same doorCost, so with the coins
    // unchanged the door breaks only when a prize was chosen.
    if (game->coin >= doorCost) {
        choosePrize();
        for (int k = 0; k < 3; ++k) prizeFrames[k] = getSpriteFrame(charframess[prizeIndex][k]);
        prizeFighter = RxnChar::createWithFrames(prizeFrames);
        if (prizeFighter && backdrop) {
            backdrop->addChild(prizeFighter);
            prizeFighter->setScale(1.0f, 1.0f);
            prizeFighter->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            prizeFighter->setPosition(69, 44);
            prizeFighter->doAct(0);
        } else {
            // A fighter that was not added to the scene must not be used by the later steps, which
            // all test this pointer.
            prizeFighter = nullptr;
        }
    }

    // The two halves, added after the fighter so that they hide him.
    struct Half {
        RxnDoor& door;
        const char* frame;
        float x;
    } halves[] = {{door1, "door1.png", 58}, {door2, "door2.png", 79}};
    for (Half& half : halves) {
        // Also replaces the pointer from an earlier entry, whose sprite went with the cleared
        // children. A null sprite makes RxnDoor::update do nothing.
        half.door.sprite = backdrop ? CreateSpriteA(half.frame) : nullptr;
        if (!half.door.sprite) continue;
        backdrop->addChild(half.door.sprite);
        half.door.sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        half.door.sprite->setPosition(half.x, 45);
    }

    if (engine::Sprite* panel = createSharpBox(W, H - 96, 0, -m, 0, 0, 36, 36, 36, 255)) addChild(panel);

    const engine::Vec2 barAt(0.5f * W, H - 106 - m);
    if (engine::Sprite* track = CreateSpriteA("barx_bg.png")) {
        addChild(track);
        track->setPosition(barAt);
        track->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        track->setColor(engine::Color3B(128, 128, 128));
    }
    progressBar = engine::ProgressTimer::create(CreateSpriteA("barx.png"));
    if (progressBar) {
        progressBar->setType(engine::ProgressTimer::Type::Bar);
        // A midpoint at the left edge and a change rate along x only make the bar grow from left
        // to right.
        progressBar->setMidpoint(engine::Vec2(0, 0.5f));
        progressBar->setBarChangeRate(engine::Vec2(1, 0));
        progressBar->setColor(engine::Color3B(32, 255, 160));
        addChild(progressBar);
        progressBar->setPosition(barAt);
        progressBar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }

    // The two numbers pop in one after the other.
    struct PopIn {
        // A reference to the member pointer, so the loop below fills in progressLabel and
        // countLabel themselves.
        engine::Label*& label;
        const char* text;
        int fontSize;
        float y, delay;
    } numbers[] = {{progressLabel, "", 50, H - 122 - m, 0.3f}, {countLabel, "0", 70, H - 138 - m, 0.5f}};
    for (PopIn& n : numbers) {
        n.label = LO_createLabel(n.text, n.fontSize, 0, engine::Color3B(255, 255, 255), 255);
        if (!n.label) continue;
        addChild(n.label);
        n.label->setPosition(0.5f * W, n.y);
        n.label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        n.label->runAction(engine::Sequence::create(engine::DelayTime::create(n.delay),
                                                    engine::ScaleTo::create(0.1f, 0.2f)));
    }
    // With 1200 coins, 300 of them from this run, the bar starts at 900 and the count label shows
    // 300.
    setProgress(progress, doorCost);
    if (countLabel) countLabel->setString(int2str(game->pendingScore, "%d"));

    game->ui_logo(this, 0.25f, 0.25f, W - 2, m + 2, 1, 0, true);

    scheduleUpdate();
    // Two seconds leave time for both numbers to pop in; the later one is done after about 0.6.
    runLater(2.0f, &RxnDoorLayer::cb_startcount);
    ObjCalls::AdsBannerVisibled(true);
}

void RxnDoorLayer::onExit() {
    Layer::onExit();
    unscheduleUpdate();
}

void RxnDoorLayer::choosePrize() {
    RxnGame* game = sharedGame();
    const int32_t* unlock = game->unlock;
    if (game->getUnlockCharCount() < 3 || game->isCharUnlock2()) {
        // A locked fighter on the first draw wins at once; else the second draw wins unless it
        // hits a fighter won twice or more.
        prizeIndex = std::rand() % 16;
        // A fighter won once can thus be drawn again and gain a second win. The third draw is not
        // checked, so even one won many times can come up.
        if (unlock[prizeIndex] >= 1) {
            prizeIndex = std::rand() % 16;
            if (unlock[prizeIndex] >= 2) prizeIndex = std::rand() % 16;
        }
    } else {
        // With a few fighters and no second win yet, an owned fighter comes first: the ninth
        // draw stands whatever it is.
        for (int draw = 0; draw < 9; ++draw) {
            prizeIndex = std::rand() % 16;
            // With three of the sixteen owned, all nine even draws miss with a chance of
            // (13/16)^9, about 15 per cent; only then does a locked fighter come out of this
            // branch.
            if (unlock[prizeIndex] > 0) break;
        }
    }
}

void RxnDoorLayer::update(float dt) {
    Layer::update(dt);
    door1.update();
    door2.update();
    // The doors are moved before this test because they shake and fly after the count has ended.
    // It also keeps chk_donecount from being called again on every later frame.
    if (pointsLeft < 1) return;
    // Big runs count in big steps; the last fifty always tick one by one.
    const int step = pointsLeft > 1500 ? 39
                     : pointsLeft > 800 ? 17
                     : pointsLeft > 300 ? 9
                     : pointsLeft > 100 ? 7
                     : pointsLeft > 50  ? 3
                                        : 1;
    // Each step is smaller than the limit that selects it, so the count cannot jump past zero: 52
    // goes to 49 and then down by ones. The bar therefore gains exactly the pending points.
    pointsLeft -= step;
    progress = saturatingAdd(progress, step);
    PlaySfx(sfx_click);
    setProgress(progress, doorCost);
    if (countLabel) countLabel->setString(int2str(pointsLeft, "%d"));
    if (pointsLeft <= 0) chk_donecount();
}

void RxnDoorLayer::setProgress(int value, int total) {
    if (progressLabel) progressLabel->setString(std::to_string(value) + "/" + std::to_string(total));
    // The value becomes a float before the multiplication, which as an int would overflow above
    // about 21 million. 900 of 1200 gives 75; total must not be zero.
    if (progressBar) progressBar->setPercentage(static_cast<float>(value) * 100.0f / static_cast<float>(total));
}

void RxnDoorLayer::chk_donecount() {
    if (pointsLeft > 0) return;
    // Decides by the real coins, not by the progress shown on the bar.
    if (sharedGame()->coin < doorCost) {
        cb_showexit();
        ObjCalls::ADS_ShowInterstitial(120);
    } else {
        cb_rndchar();
    }
}

void RxnDoorLayer::cb_startcount() {
    pointsLeft = sharedGame()->pendingScore;
    // With nothing to count, update would return early and never reach chk_donecount, so the chain
    // is continued from here.
    if (pointsLeft <= 0) chk_donecount();
}

void RxnDoorLayer::cb_rndchar() {
    // Builds a new action on each call, so the three places in the sequence do not share one
    // object. By the delays the knocks fall at 0.8, 1.3 and 1.6 seconds and the break at 3.1.
    auto knock = [this] { return ActionCallBack::create(this, [this] { cb_shakedoor(); }); };
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.8f), ActionSfx::create(sfx_doorhit), knock(), engine::DelayTime::create(0.5f),
        ActionSfx::create(sfx_doorhit), knock(), engine::DelayTime::create(0.3f), ActionSfx::create(sfx_doorhit),
        knock(), engine::DelayTime::create(1.5f), ActionSfx::create(sfx_doorbreak),
        ActionCallBack::create(this, [this] { cb_breakdoor(); })));
}

void RxnDoorLayer::cb_shakedoor() {
    for (RxnDoor* door : {&door1, &door2}) {
        int r = std::rand();
        // Each half draws its own length, from 5 to 8 steps, so the two need not come to rest
        // together.
        door->setshake(r % 4 + 5);
    }
}

void RxnDoorLayer::cb_breakdoor() {
    RxnGame* game = sharedGame();
    game->character = prizeIndex;
    // The count stops at 9, but the door is paid for all the same.
    if (game->unlock[prizeIndex] <= 8) ++game->unlock[prizeIndex];
    game->coin -= doorCost;
    // Saved before the animation starts, so leaving during it loses neither the prize nor the
    // payment.
    game->save();
    // Read again after the unlock and the payment: the bar now shows the coins left against the
    // next price, and cb_showexit and onPressOK test against it too.
    doorCost = getunlockscore();
    setProgress(game->coin, doorCost);

    // Both halves burst outwards, spinning and growing, then fall away; the draws go left half
    // first: spin, sideways, upwards.
    struct Burst {
        RxnDoor& door;
        float side;
    } bursts[] = {{door1, -1}, {door2, 1}};
    for (Burst& burst : bursts) {
        // Drawn before the sprite is tested, so a missing half uses up as many random numbers as a
        // present one.
        const int spin = std::rand(), sideways = std::rand(), upwards = std::rand();
        RxnDoor& door = burst.door;
        if (!door.sprite) continue;
        door.sprite->setScale(1.2f);
        door.sprite->runAction(engine::ScaleBy::create(1.0f, 1.8f));
        // Between 540 and 1617 degrees in one second, with opposite signs for the two halves.
        door.sprite->runAction(engine::RotateBy::create(1.0f, burst.side * static_cast<float>(3 * (spin % 360) + 540)));
        door.speedX = static_cast<float>(sideways % 6 + 8) * 0.1f * burst.side;
        // Sideways speed is 0.8 to 1.3 a step and upward speed 9.0 to 16.9. Even the fastest half
        // is falling again after 29 steps, long before its removal at step 180.
        door.speedY = static_cast<float>(upwards % 80 + 90) * 0.1f;
        door.gravity = -0.6f;
        door.removeSteps = 180;
    }

    if (prizeFighter) prizeFighter->doAct(2);
    runLater(1.8f, &RxnDoorLayer::cb_walkin);
}

void RxnDoorLayer::cb_walkin() {
    if (prizeFighter) prizeFighter->runAction(engine::MoveBy::create(0.4f, engine::Vec2(0, -10)));
    // Started before the early return below, so the exit buttons come with or without a badge. The
    // 0.5 seconds let the 0.4 second walk finish first.
    runLater(0.5f, &RxnDoorLayer::cb_showexit);

    const int count = sharedGame()->unlock[prizeIndex];
    // A first win leaves the count at 1 and shows no badge; the second shows "x2".
    if (count < 2 || !prizeFighter) return;
    engine::Label* badge = LO_createLabel(int2str(count, "x%d"), 40, 0.2f, engine::Color3B(255, 255, 255), 255);
    if (!badge) return;
    badge->enableOutline(engine::Color4B(0, 0, 0, 255), 4);
    prizeFighter->addChild(badge);
    badge->setPosition(0.5f * prizeFighter->getContentSize().width, 0);
    badge->setAnchorPoint(engine::Vec2(0.5f, 0));
    // Starts invisible and fades in after half a second, when the walk is over. As a child of the
    // fighter the badge moves along with him.
    badge->setOpacity(0);
    badge->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), ActionSfx::create(sfx_rage), engine::FadeIn::create(0.3f),
        engine::ScaleTo::create(0.1f, 0.24f), engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, 0.2f),
        engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, 0.22f), engine::DelayTime::create(0.1f),
        engine::ScaleTo::create(0.1f, 0.2f)));
}

void RxnDoorLayer::addExitButton(const char* key, float x, Handler handler, ButtonRole role) {
    const std::string text = LocalizedString::Share()->GetString(key, -1);
    SimpleButton* button = LO_createBtn(60, 24, 255, 255, 255, text.c_str(), 60, 0.2f, 0.2f, 255, 255, 255);
    if (!button) return;
    addChild(button);
    // Starts with no width and opens sideways to full size in a tenth of a second.
    button->setScale(0, 1);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(x, playfieldMargins().m + 30);
    button->runAction(engine::ScaleTo::create(0.1f, 1, 1));
    button->setCallback(XTouchUpInside,
                        [this, handler](engine::Ref* sender, XControlEvent kind) { (this->*handler)(sender, kind); });
    button->setRole(role);
}

void RxnDoorLayer::cb_showexit() {
    const float W = visibleSize().width;
    // After a purchase this tests the next price. If the coins cover that as well, there is only
    // OK, which leads to another door; replay is offered once they fall short.
    if (sharedGame()->coin < doorCost) {
        addExitButton("txtOk", 0.25f * W, &RxnDoorLayer::onPressOK, ButtonRole::Back);
        addExitButton("txtReplay", 0.75f * W, &RxnDoorLayer::onPressReplay, ButtonRole::None);
    } else {
        addExitButton("txtOk", 0.5f * W, &RxnDoorLayer::onPressOK, ButtonRole::Back);
    }
}

void RxnDoorLayer::onPressOK(engine::Ref*, XControlEvent) {
    RxnGame* game = sharedGame();
    // The points are already in the coins. Left standing, they would be taken off the starting
    // progress and counted up a second time at the next door.
    game->pendingScore = 0;
    if (game->coin >= doorCost) {
        game->goDoor();
    } else {
        // Cleared only on the way to the title, since the next door still shows the run's score at
        // the top.
        game->lastScore = 0;
        game->goTitle();
    }
}

void RxnDoorLayer::onPressReplay(engine::Ref*, XControlEvent) {
    RxnGame* game = sharedGame();
    // Both scores belong to the finished run and are cleared before the new one starts; the coins
    // stay.
    game->pendingScore = 0;
    game->lastScore = 0;
    game->goPlay();
}
