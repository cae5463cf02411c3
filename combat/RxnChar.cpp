/*
 * Moves and poses one character sprite, a step at a time. doAct picks the picture, the pose timer
 * and, for a knock-out, random speeds; setDestXandSpd turns a target into a step count. update
 * then spends these values, and a flight takes precedence over a walk. Both use speedX, so
 * starting one overwrites the speed of the other.
 */
#include "combat/RxnChar.h"

#include <cstdlib>
#include <new>

#include "app/Assets.h"
#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/SpriteFrame.h"

RxnChar* RxnChar::createWithFrames(engine::SpriteFrame* const* frames) {
    auto* sprite = new (std::nothrow) RxnChar();
    if (!sprite || !sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->frameSet = frames;
    sprite->setFrame(0);
    sprite->autorelease();
    return sprite;
}

void RxnChar::setFrame(int index) {
    if (frameSet && index >= 0 && index < 3 && frameSet[index]) setSpriteFrame(frameSet[index]);
}

void RxnChar::doAct(int code) {
    act = code;
    // Drops a pose that is still counting; its end would set act to 0 and stop a flight halfway.
    actTimer = 0;
    // Every r is a fresh draw, in the order: up speed, side speed, spin, growth.
    switch (code) {
        case 1:
            // The strike opens on the standing picture; update shows the strike picture for the
            // next nine steps, and the tenth ends the act.
            setFrame(0);
            actTimer = 10;
            break;
        case 2:
            setFrame(1);
            actTimer = 60;
            break;
        case 3: {
            setFrame(2);
            speedY = (std::rand() % 20 + 40) * 0.1f;
            speedX = (std::rand() % 32 + 12) * 0.1f;
            float spin = static_cast<float>(std::rand() % 360 + 30);
            float grow = (std::rand() % 20) * 0.1f + 1.2f;
            flyOff(spin, grow, 0.6f);
            break;
        }
        case 4: {
            setFrame(2);
            // update flies only act 3, so this harder knock-out is stored as 3 too.
            act = 3;
            speedY = (std::rand() % 80 + 75) * 0.1f;
            speedX = (std::rand() % 40 + 75) * 0.1f;
            float spin = static_cast<float>(3 * (std::rand() % 360) + 720);
            float grow = (std::rand() % 50) * 0.1f + 1.25f;
            flyOff(spin, grow, 0.6f);
            break;
        }
        case 5: {
            engine::AudioEngine::getInstance()->playEffect(sfx_die, false, 1.0f, 0.0f, 1.0f);
            setFrame(2);
            act = 3;
            speedY = (std::rand() % 30 + 80) * 0.1f;
            speedX = -(std::rand() % 10 + 3) * 0.1f;
            float spin = static_cast<float>(-(std::rand() % 360) - 60);
            float grow = (std::rand() % 25) * 0.1f + 1.25f;
            flyOff(spin, grow, 0.8f);
            break;
        }
        default:
            setFrame(0);
            break;
    }
}

// The knocked-out sprite spins and grows while it flies, and is gone one second later.
void RxnChar::flyOff(float spin, float grow, float growTime) {
    // Three sequences run side by side, so the removal at 1.0 s cuts off the turn, which would end
    // at 1.1 s.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::RotateBy::create(1.0f, spin)));
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), SelfRemove::create()));
    runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::ScaleTo::create(growTime, grow)));
}

void RxnChar::setDestXandSpd(float x, float speed) {
    destX = x;
    speedX = speed;
    // speed must be positive, since it divides. From 160 to 88 at 2 this gives -36, which becomes
    // 36 steps at -2.
    stepsLeft = (destX - getPositionX()) / speed;
    if (stepsLeft < 0) {
        stepsLeft = -stepsLeft;
        speedX = -speedX;
    }
}

void RxnChar::onEnter() {
    Sprite::onEnter();
    scheduleUpdate();
}

void RxnChar::onExit() {
    Sprite::onExit();
    unscheduleUpdate();
}

void RxnChar::update(float dt) {
    Sprite::update(dt);
    if (act == 3) {
        speedY -= 0.8f;
        setPosition(getPositionX() + speedX, getPositionY() + speedY);
    } else if (stepsLeft > 1) {
        setPositionX(getPositionX() + speedX);
        stepsLeft -= 1;
    } else if (stepsLeft > 0) {
        // The last part of a step lands exactly on destX: 2.5 steps are two moves and then a jump
        // to the target.
        setPositionX(destX);
        stepsLeft = 0;
    }
    if (actTimer > 0) {
        if (--actTimer == 0) {
            act = 0;
            setFrame(0);
        } else if (act == 1) {
            setFrame(1);
        }
    }
}
