/*
 * Moves a fighter character through idling, walking, striking, posing and being knocked out, and
 * compares its picture, position and public fields with worked-out values. The fixture puts
 * characters on a running layer, so a test gives an order with doAct or setDestXandSpd and then
 * lets updates happen with step. Knock-outs are checked against the same random draws made
 * beforehand, and sound through a recording backend. The list test at the end needs no scene.
 */
#include "combat/RxnChar.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Assets.h"
#include "combat/MyList.h"
#include "engine/backend/headless/RecordingAudio.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "tests/support/GameHarness.h"

namespace {

// A running layer to put characters on, three pictures of a small sheet, and recorded sound.
class Fighter : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        engine::Texture2D* sheet = engine::Texture2D::createWithPixels(24, 8, std::vector<uint8_t>(24 * 8 * 4, 255));
        for (int k = 0; k < 3; ++k) {
            frames[k] = engine::SpriteFrame::createWithTexture(sheet, engine::Rect(8.0f * k, 0, 8, 8));
            frames[k]->retain();
        }
        auto backend = std::make_unique<engine::RecordingAudio>();
        // The bare pointer is taken before the move, as the unique_ptr is empty afterwards and the
        // audio engine holds the backend.
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        audio->take();
        layer = engine::Layer::create();
        show(layer);
    }
    void TearDown() override {
        GameHarness::TearDown();
        for (engine::SpriteFrame*& frame : frames) engine::safeRelease(frame);
    }

    // A character on the layer at (x, 34), updated from the next step on.
    RxnChar* add(float x) {
        RxnChar* c = RxnChar::createWithFrames(frames);
        layer->addChild(c);
        c->setPosition(x, 34);
        return c;
    }
    // Compares by pointer: 0 is the stand, 1 the strike and attack pose, 2 the knock-out, and -1
    // means a picture that is none of the three.
    int shown(const RxnChar* c) const {
        for (int k = 0; k < 3; ++k)
            if (c->getSpriteFrame() == frames[k]) return k;
        return -1;
    }

    engine::SpriteFrame* frames[3] = {};
    engine::RecordingAudio* audio = nullptr;
    engine::Layer* layer = nullptr;
};

TEST_F(Fighter, StartsIdleOnTheStandPicture) {
    RxnChar* c = add(0);
    EXPECT_EQ(shown(c), 0);
    // An equal address means the character uses the fixture's own array and not a copy, so the
    // array has to outlive it.
    EXPECT_EQ(c->frameSet, frames);
    EXPECT_EQ(c->act, 0);
    EXPECT_EQ(c->actTimer, 0);
    EXPECT_EQ(c->stepsLeft, 0);
    EXPECT_EQ(c->speedX, 0);
    EXPECT_EQ(c->speedY, 0);
    EXPECT_EQ(c->hitMark, 0);
}

TEST_F(Fighter, WalksBySpeedEachStepAndSnapsOntoTheDestination) {
    // stepsLeft is the distance over the speed. 42.8 / 2 = 21.4, so 21 whole moves reach 42 and
    // the next update sets 42.8 itself. From 50 to 10 is exactly 20 steps: 19 moves reach 12 and
    // the twentieth update is the snap. With no distance to go the speed still comes out positive.
    struct Case {
        const char* what;
        float from, to, speed;
        float stepsLeft, speedX;
        int moves;   // whole moves of speedX before the snap
    } cases[] = {
        {"21.4 steps", 0, 42.8f, 2, 21.4f, 2, 21},
        {"to the left", 50, 10, 2, 20, -2, 19},
        {"already there", 30, 30, 2, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RxnChar* walker = add(c.from);
        walker->setDestXandSpd(c.to, c.speed);
        EXPECT_FLOAT_EQ(walker->destX, c.to);
        EXPECT_NEAR(walker->stepsLeft, c.stepsLeft, 1e-5);
        EXPECT_FLOAT_EQ(walker->speedX, c.speedX);
        for (int i = 1; i <= c.moves; ++i) {
            step(1);
            ASSERT_NEAR(walker->getPositionX(), c.from + c.speedX * i, 1e-4) << "move " << i;
        }
        step(1);
        EXPECT_EQ(walker->getPositionX(), c.to);
        EXPECT_EQ(walker->stepsLeft, 0);
        step(3);
        EXPECT_EQ(walker->getPositionX(), c.to);
        walker->removeFromParent();
    }
}

TEST_F(Fighter, StrikeShowsTheStandPictureAtTheCallThenStrikesForNineUpdates) {
    RxnChar* c = add(0);
    c->doAct(1);
    EXPECT_EQ(shown(c), 0);
    EXPECT_EQ(c->actTimer, 10);
    step(4);
    EXPECT_EQ(shown(c), 1);

    // Again during the strike: the timer starts over and the call's own frame is the stand.
    c->doAct(1);
    EXPECT_EQ(shown(c), 0);
    EXPECT_EQ(c->actTimer, 10);
    for (int i = 1; i <= 9; ++i) {
        step(1);
        ASSERT_EQ(shown(c), 1) << "update " << i;
        ASSERT_EQ(c->act, 1);
    }
    step(1);
    EXPECT_EQ(shown(c), 0);
    EXPECT_EQ(c->act, 0);
    EXPECT_EQ(c->actTimer, 0);
}

TEST_F(Fighter, AttackPoseHoldsSixtyUpdatesUnlessIdleCutsItShort) {
    RxnChar* held = add(0);
    held->doAct(2);
    EXPECT_EQ(shown(held), 1);
    step(59);
    EXPECT_EQ(shown(held), 1);
    EXPECT_EQ(held->act, 2);
    step(1);
    EXPECT_EQ(shown(held), 0);
    EXPECT_EQ(held->act, 0);

    RxnChar* cut = add(0);
    cut->doAct(2);
    step(10);
    cut->doAct(0);
    EXPECT_EQ(shown(cut), 0);
    EXPECT_EQ(cut->act, 0);
    EXPECT_EQ(cut->actTimer, 0);
    // The cut pose would have ended by itself after 50 more updates, so 60 go past that point and
    // would show a timer left running.
    step(60);
    EXPECT_EQ(shown(cut), 0);
}

// Each knock-out draws, in order: up speed, side speed, spin, growth.
TEST_F(Fighter, KnockOutsDrawTheirMotionInOrder) {
    // A speed is (draw % mod + base) * 0.1 times its sign, so code 3 rises at 4.0 to 5.9 and goes
    // sideways at 1.2 to 4.3. The spin is (mul * (draw % mod) + base) times its sign, and the
    // growth 0.1 * (draw % mod) + base. Code 5 alone flies to the left and spins the other way.
    struct Case {
        int code;
        int upMod, upBase, sideMod, sideBase, sideSign;
        int spinMod, spinMul, spinBase, spinSign;
        int growMod;
        float growBase, growTime;
    } cases[] = {
        {3, 20, 40, 32, 12, 1, 360, 1, 30, 1, 20, 1.2f, 0.6f},
        {4, 80, 75, 40, 75, 1, 360, 3, 720, 1, 50, 1.25f, 0.6f},
        {5, 30, 80, 10, 3, -1, 360, 1, 60, -1, 25, 1.25f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("act " + std::to_string(c.code));
        // Seeding twice with one value makes the four numbers read here the same ones doAct draws,
        // provided nothing else calls rand after the second seeding.
        std::srand(1234u + c.code);
        int r[4];
        for (int& v : r) v = std::rand();
        std::srand(1234u + c.code);

        RxnChar* flier = add(40);
        // The character leaves the layer by itself at the end of its flight; this reference keeps
        // it readable until the release below.
        flier->retain();
        flier->doAct(c.code);
        EXPECT_EQ(flier->act, 3);
        EXPECT_EQ(shown(flier), 2);
        const float up = (r[0] % c.upMod + c.upBase) * 0.1f;
        const float side = c.sideSign * (r[1] % c.sideMod + c.sideBase) * 0.1f;
        const float spin = c.spinSign * (c.spinMul * (r[2] % c.spinMod) + c.spinBase);
        const float grow = (r[3] % c.growMod) * 0.1f + c.growBase;
        EXPECT_FLOAT_EQ(flier->speedY, up);
        EXPECT_FLOAT_EQ(flier->speedX, side);

        // Flying: gravity takes 0.8 a step.
        step(1);
        EXPECT_NEAR(flier->getPositionX(), 40 + side, 1e-4);
        // Gravity comes off before the move: with up = 5.0 the first step rises 4.2.
        EXPECT_NEAR(flier->getPositionY(), 34 + up - 0.8f, 1e-4);
        EXPECT_FLOAT_EQ(flier->speedY, up - 0.8f);

        // A walking order is noted but not walked: no step of it is counted down.
        flier->setDestXandSpd(-100, 2);
        EXPECT_FLOAT_EQ(flier->destX, -100);
        const float stepsLeft = flier->stepsLeft;
        EXPECT_GT(stepsLeft, 0);
        step(1);
        EXPECT_EQ(flier->stepsLeft, stepsLeft);
        EXPECT_EQ(flier->act, 3);

        // The growth runs from 0.1 s for its duration; the spin from 0.1 s over a whole second.
        const int grown = static_cast<int>(std::lround((0.1f + c.growTime) * 60));
        // Two steps have already run, hence the - 2. For a growth time of 0.6 s, grown is 0.7 * 60
        // = 42: 40 steps reach it, 59 - 42 = 17 more reach step 59, and the single step after that
        // makes 60.
        step(grown - 2);
        EXPECT_NEAR(flier->getScale(), grow, 1e-4);
        step(59 - grown);
        EXPECT_NE(flier->getParent(), nullptr);
        step(1);   // one second after the act: gone, with its spin 0.9 s along
        EXPECT_EQ(flier->getParent(), nullptr);
        EXPECT_NEAR(flier->getRotation(), spin * 0.9f, 1e-2);

        // Off the scene its update no longer runs.
        const engine::Vec2 at = flier->getPosition();
        step(10);
        EXPECT_EQ(flier->getPosition(), at);
        flier->release();
    }
}

TEST_F(Fighter, DyingCriesOnceAtTheCall) {
    RxnChar* c = add(40);
    c->doAct(5);
    std::vector<engine::AudioRecord> heard = audio->take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].op, "playEffect");
    EXPECT_EQ(heard[0].path, std::string(sfx_die));
    EXPECT_EQ(heard[0].loop, false);
    EXPECT_EQ(heard[0].pitch, 1.0f);
    EXPECT_EQ(heard[0].pan, 0.0f);
    EXPECT_EQ(heard[0].gain, 1.0f);
    // Seventy steps go past the removal at one second, so the silence covers the whole flight.
    step(70);
    EXPECT_TRUE(audio->take().empty());
}

TEST(EnemyQueue, HoldsTenAtMostAndShiftsFromTheFront) {
    MyList<int> list;
    EXPECT_EQ(list.elems, nullptr);
    EXPECT_FALSE(list.append(1));   // no array before the first reset

    list.reset();
    EXPECT_EQ(list.elemCap, 10);
    EXPECT_EQ(list.count(), 0);
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(list.append(i * 10));
    EXPECT_FALSE(list.append(110));   // it never grows
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(list.elemCap, 10);

    list.removeFirst();
    EXPECT_EQ(list.count(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(list.at(i), (i + 2) * 10);
    // Outside the count the answer is 0, even for index 9, which still lies within the array of
    // ten.
    EXPECT_EQ(list.at(9), 0);
    EXPECT_EQ(list.at(-1), 0);

    int* old = list.elems;
    list.reset();
    EXPECT_NE(list.elems, nullptr);
    EXPECT_TRUE(list.empty());
    (void)old;   // freed by the reset; the sanitizer build would catch a leak or a reuse
    list.removeFirst();   // nothing to remove
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
