// The rules of a run: prompt lengths and times, key layout, the enemy queue, right and wrong
// keys, timeouts and rage.
#include "tests/combat/PlayScene.h"

namespace {

using PlayRules = PlayScene;

TEST_F(PlayRules, SixSingleKeysFirstAndNeverTheSameButtonTwiceInARow) {
    play(1);
    std::vector<int> lengths, keys;
    for (int p = 0; p < 40; ++p) {
        ASSERT_TRUE(rules().accepting) << "prompt " << p;
        lengths.push_back(rules().seqLen);
        for (int k = 0; k < rules().seqLen; ++k) keys.push_back(rules().seq[k]);
        answerPrompt();
    }
    EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.begin() + 6), std::vector<int>(6, 1));
    EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), 1);
    for (size_t i = 1; i < keys.size(); ++i) ASSERT_NE(keys[i], keys[i - 1]) << "key " << i;
    EXPECT_GE(rules().score, static_cast<int>(keys.size()));   // rage adds to some
    EXPECT_EQ(rules().lives, 1);
}

TEST_F(PlayRules, ASingleKeyPromptAfterTheRunDrawsTheNextRunOfSingles) {
    struct Case {
        std::vector<int> factors;
        int product;
    } cases[] = {{{0, 2, 2}, 0}, {{1, 1, 1}, 1}, {{1, 2, 1}, 2}, {{2, 1, 2}, 4}, {{2, 2, 2}, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE("singles " + std::to_string(c.product));
        enter(1);
        step(kFirstPromptStep - 1);
        rules().singlesLeft = 0;
        // Length 1 of 1..3, then three draws whose product (of each % 3) is the run.
        nextDraws({3, c.factors[0], c.factors[1], c.factors[2]});
        step(1);
        EXPECT_EQ(rules().seqLen, 1);
        EXPECT_EQ(rules().singlesLeft, c.product);
    }
}

TEST_F(PlayRules, PromptLengthsByLevelAndFromFortyNinePointsOn) {
    struct Case {
        int level, score, longest;
    } cases[] = {{0, 0, 3}, {1, 0, 3}, {2, 0, 5}, {3, 0, 9}, {4, 0, 9}, {0, 49, 9}, {2, 48, 5}, {2, 49, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " score " + std::to_string(c.score));
        enter(c.level);
        step(kFirstPromptStep - 1);
        rules().score = c.score;
        // The draw that would give one more than the longest gives the longest.
        nextPromptHas(c.longest, c.longest);
        step(1);
        EXPECT_EQ(rules().seqLen, c.longest);
        EXPECT_EQ(view().enemyQueue.count(), c.longest);
        int keys = 0;
        for (engine::Sprite* key : view().keySprite) keys += key != nullptr;
        EXPECT_EQ(keys, c.longest);
    }
}

TEST_F(PlayRules, PromptTimeGrowsWithItsKeys) {
    struct Case {
        int level, keys, longest;
        float seconds;
    } cases[] = {{1, 1, 3, 2.265f}, {4, 9, 9, 4.595f}, {2, 5, 5, 1.8f * 2.675f}, {3, 2, 9, 1.2f * 1.235f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.keys) + " keys");
        enter(c.level);
        step(kFirstPromptStep - 1);
        nextPromptHas(c.keys, c.longest);
        step(1);
        EXPECT_EQ(rules().seqLen, c.keys);
        EXPECT_NEAR(rules().timeLimit, c.seconds, 1e-5);
        // The clock runs from the step the prompt appears in.
        EXPECT_NEAR(rules().timeLeft, c.seconds - 1 / 60.0f, 1e-5);
        step(29);
        EXPECT_NEAR(rules().timeLeft, c.seconds - 0.5f, 1e-4);
        EXPECT_NEAR(view().promptBar->getPercentage(), (c.seconds - 0.5f) * 100 / c.seconds, 1e-3);
    }
}

TEST_F(PlayRules, KeysAreCentredInARowWhoseSpacingShrinksWithLength) {
    struct Case {
        int keys;
        std::vector<float> offsets;   // from the centre, truncated toward zero
    } cases[] = {
        {1, {0}},
        {2, {-8, 8}},
        {3, {-14, 0, 14}},
        {4, {-21, -7, 7, 21}},
        {6, {-32, -19, -6, 6, 19, 32}},
        {9, {-48, -36, -24, -12, 0, 12, 24, 36, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys) + " keys");
        enter(0);
        step(kFirstPromptStep - 1);
        rules().score = 49;
        nextPromptHas(c.keys, 9);
        step(1);
        ASSERT_EQ(rules().seqLen, c.keys);
        for (int k = 0; k < c.keys; ++k) {
            engine::Sprite* key = view().keySprite[k];
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->getPosition(), engine::Vec2(63 + c.offsets[k], 224 - 17 - 30)) << "key " << k;
            EXPECT_EQ(key->getSpriteFrame(), view().keyFrames[rules().seq[k]]);
            EXPECT_EQ(key->getParent(), layer);
        }
    }
}

TEST_F(PlayRules, EnemiesQueueInFromTheRightAndDashOneAPress) {
    enter(0);
    step(kFirstPromptStep - 1);
    nextPromptHas(3, 3);
    step(1);
    ASSERT_EQ(view().enemyQueue.count(), 3);
    for (int i = 0; i < 3; ++i) {
        RxnChar* enemy = view().enemyQueue.at(i);
        EXPECT_EQ(enemy->getPosition(), engine::Vec2(160 + 20.0f * i, 34));
        EXPECT_FLOAT_EQ(enemy->destX, 88 + 18.0f * i);
        EXPECT_FLOAT_EQ(enemy->speedX, -2);
        EXPECT_TRUE(enemy->isFlippedX());
        EXPECT_EQ(enemy->getParent(), view().background);
    }
    RxnChar* front = view().enemyQueue.at(0);
    RxnChar* second = view().enemyQueue.at(1);
    step(10);
    pressRight();
    EXPECT_EQ(view().engaged, front);
    EXPECT_EQ(front->hitMark, 1);
    EXPECT_FLOAT_EQ(front->destX, 45);
    EXPECT_FLOAT_EQ(front->speedX, -5);
    EXPECT_EQ(view().enemyQueue.count(), 2);
    EXPECT_EQ(view().enemyQueue.at(0), second);
    EXPECT_FLOAT_EQ(second->destX, 88);
    ASSERT_NE(view().scoreLabel, nullptr);
    EXPECT_EQ(view().scoreLabel->getString(), "1P - 000001");
    // The used key swells and fades away.
    EXPECT_EQ(view().keySprite[0], nullptr);
    EXPECT_EQ(rules().seqIdx, 1);
}

// The dashing enemy is looked at every 0.05 s (3 steps) from the press on.
TEST_F(PlayRules, ARightKeyKnocksTheEnemyOutAtTheFirstLookAfterItArrives) {
    struct Case {
        int waited;        // steps from the prompt to the press
        int knockedOutAt;  // steps after the press
    } cases[] = {
        {40, 9},    // from its place at 88: 43 units at 5 a step, there in 9
        {0, 24},    // from 160, where it came in: there in 23, seen at 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pressed " + std::to_string(c.waited) + " steps after the prompt");
        play(0);
        step(c.waited);
        audio->take();
        pressRight();
        RxnChar* enemy = view().engaged;
        ASSERT_NE(enemy, nullptr);
        enemy->retain();
        bool struck = false;
        int knockedOutAt = 0;
        for (int i = 1; i <= 30 && !knockedOutAt; ++i) {
            step(1);
            struck = struck || view().player->act == 1;
            if (!view().engaged) knockedOutAt = i;
        }
        EXPECT_EQ(knockedOutAt, c.knockedOutAt);
        EXPECT_TRUE(struck);
        EXPECT_EQ(enemy->getParent(), nullptr);
        enemy->release();
        std::vector<RxnChar*> flying = fliers();
        ASSERT_EQ(flying.size(), 1u);
        EXPECT_EQ(flying[0]->getPosition(), engine::Vec2(45, 34));   // where the enemy was
        std::vector<engine::AudioRecord> heard = audio->take();
        EXPECT_EQ(effectsOf(heard, sfx_hit[0]) + effectsOf(heard, sfx_hit[1]), 1);
        EXPECT_EQ(rules().lives, 1);
        EXPECT_FALSE(rules().missed);
    }
}

// A prompt draws its length, then (for a single key after a run of singles) three draws for the
// next run, then one draw per key; the next prompt comes half a second after the last key.
TEST_F(PlayRules, APromptDrawsItsLengthThenItsKeysAndTheNextFollowsHalfASecondLater) {
    enter(2);
    step(kFirstPromptStep - 1);
    rules().singlesLeft = 0;
    std::srand(4242);
    int r[16];
    for (int& v : r) v = std::rand();
    std::srand(4242);
    const int before = rules().lastBtn;
    step(1);
    const int n = r[0] % 5 + 1;
    ASSERT_EQ(rules().seqLen, n);
    int next = n == 1 ? 4 : 1, last = before;
    for (int k = 0; k < n; ++k) {
        last = (last + r[next++] % 3 + 1) % 4;
        EXPECT_EQ(rules().seq[k], last) << "key " << k;
    }
    EXPECT_EQ(rules().lastBtn, last);

    while (rules().seqIdx < rules().seqLen) pressRight();
    EXPECT_FALSE(rules().accepting);
    step(29);
    EXPECT_FALSE(rules().accepting);
    EXPECT_EQ(rules().seqIdx, n);
    step(1);
    EXPECT_TRUE(rules().accepting);
    EXPECT_EQ(rules().seqIdx, 0);
}

TEST_F(PlayRules, ARightKeyWhileTheLastEnemyDashesKnocksItOutAtOnce) {
    enter(0);
    step(kFirstPromptStep - 1);
    nextPromptHas(2, 3);
    step(41);
    pressRight();
    RxnChar* first = view().engaged;
    step(2);
    pressRight();
    EXPECT_NE(view().engaged, first);
    EXPECT_EQ(fliers().size(), 1u);
    EXPECT_EQ(rules().score, 2);
}

TEST_F(PlayRules, AWrongKeyLetsTheEnemyHitTheFighter) {
    play(0, 1, 3);
    step(40);
    audio->take();
    pressWrong();
    EXPECT_TRUE(rules().missed);
    EXPECT_EQ(rules().score, 0);
    RxnChar* attacker = view().engaged;
    ASSERT_NE(attacker, nullptr);
    EXPECT_EQ(stepsUntilHit(), 9);
    EXPECT_EQ(attacker->act, 2);
    EXPECT_EQ(rules().lives, 2);
    // A hurt copy of the fighter takes his place and is pushed back.
    std::vector<RxnChar*> standing;
    for (RxnChar* c : nodesOf<RxnChar>(view().background))
        if (c != view().player && c->frameSet == view().playerFrames) standing.push_back(c);
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0]->getSpriteFrame(), view().playerFrames[2]);
    EXPECT_FLOAT_EQ(standing[0]->destX, 28);
    EXPECT_FLOAT_EQ(standing[0]->speedX, -0.5f);
    std::vector<engine::AudioRecord> heard = audio->take();
    EXPECT_EQ(effectsOf(heard, sfx_hit[0]) + effectsOf(heard, sfx_hit[1]), 1);
}

TEST_F(PlayRules, ATimeoutUsesUpOneKeyOfALongPromptAndStopsTheClock) {
    enter(1, 1, 2);
    step(kFirstPromptStep - 1);
    nextPromptHas(3, 3);
    step(1);
    const float limit = 3.0f * (3 * 0.48f + 0.275f);
    ASSERT_NEAR(rules().timeLimit, limit, 1e-5);
    engine::Sprite* firstKey = view().keySprite[0];
    firstKey->retain();
    // Counted from the step the prompt appeared in.
    const int steps = static_cast<int>(std::ceil(limit * 60 - 1e-3));
    step(steps - 2);
    EXPECT_EQ(rules().seqIdx, 0);
    step(1);
    EXPECT_EQ(rules().seqIdx, 1);
    EXPECT_TRUE(rules().missed);
    EXPECT_EQ(firstKey->getOpacity(), 128);
    EXPECT_FLOAT_EQ(firstKey->getScale(), 1.2f);
    firstKey->release();
    ASSERT_NE(view().engaged, nullptr);
    EXPECT_EQ(view().enemyQueue.count(), 2);
    EXPECT_EQ(rules().timeLeft, 0);
    EXPECT_EQ(view().promptBar->getPercentage(), 0);
    step(5);   // the clock stays stopped while the fighter is about to be hit
    EXPECT_EQ(rules().timeLeft, 0);
    EXPECT_EQ(rules().seqIdx, 1);
    EXPECT_EQ(rules().score, 0);
}

TEST_F(PlayRules, LevelZeroNeverTimesOutNorCharges) {
    play(0);
    seconds(20);
    EXPECT_EQ(rules().seqIdx, 0);
    EXPECT_FALSE(rules().missed);
    EXPECT_TRUE(rules().accepting);
    for (int p = 0; p < 5; ++p) answerPrompt();
    EXPECT_EQ(rules().rageValue, 0);
    EXPECT_FALSE(rules().rageOn);
}

TEST_F(PlayRules, ARightKeyWhileTheFighterIsAboutToBeHitStillScores) {
    enter(0, 1, 3);
    step(kFirstPromptStep - 1);
    nextPromptHas(3, 3);
    step(41);
    pressWrong();
    RxnChar* first = view().engaged;
    step(2);
    pressRight();
    EXPECT_EQ(rules().score, 1);
    EXPECT_EQ(fliers().size(), 1u);   // the first enemy, knocked out before it struck
    EXPECT_NE(view().engaged, first);
    EXPECT_TRUE(rules().missed);
    // The next enemy is the one that lands the blow.
    RxnChar* second = view().engaged;
    stepsUntilHit();
    EXPECT_EQ(view().engaged, second);
    EXPECT_EQ(second->act, 2);
    EXPECT_EQ(rules().lives, 2);
}

TEST_F(PlayRules, TwoQuickSingleKeysFillTheRageOnTheTopLevel) {
    play(4);
    audio->take();
    rules().timeLeft = 2.0f;
    pressRight();
    EXPECT_NEAR(rules().rageValue, 3.6f, 1e-5);
    EXPECT_NEAR(view().rageBar->getPercentage(), 72, 1e-3);
    EXPECT_FALSE(rules().rageOn);
    seconds(0.5f);
    rules().timeLeft = 2.0f;
    pressRight();
    EXPECT_TRUE(rules().rageOn);
    EXPECT_FALSE(rules().rageReady);
    EXPECT_FLOAT_EQ(rules().rageValue, 5.0f);
    EXPECT_EQ(view().rageBar->getPercentage(), 100);
    EXPECT_EQ(view().rageAura->getOpacity(), 255);
    EXPECT_EQ(effectsOf(audio->take(), sfx_rage), 1);
}

TEST_F(PlayRules, RageMakesEachRightKeyWorthLevelPlusOne) {
    play(2);
    rules().rageValue = rules().rageMax - 0.01f;
    pressRight();
    ASSERT_TRUE(rules().rageOn);
    EXPECT_EQ(rules().score, 1);   // the key that filled the bar scored before the rage
    seconds(0.5f);
    std::vector<std::string> labels;
    for (int p = 0; p < 3; ++p) {
        pressRight();
        ASSERT_NE(view().rageLabel, nullptr);
        labels.push_back(view().rageLabel->getString());
        step(1);
        // The aura blinks every step, the label cycles its colours.
        EXPECT_EQ(view().rageAura->getOpacity(), (view().frameCount % 2) * 255);
        seconds(0.5f);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"3x1", "3x2", "3x3"}));
    EXPECT_EQ(rules().score, 1 + 3 * 3);
}

TEST_F(PlayRules, AMissEndsTheRageOnTheNextStep) {
    play(3, 1, 2);
    rules().rageValue = rules().rageMax - 0.01f;
    pressRight();
    seconds(0.5f);
    pressRight();
    ASSERT_TRUE(rules().rageOn);
    seconds(0.5f);
    pressWrong();
    EXPECT_TRUE(rules().rageOn);
    EXPECT_EQ(view().rageLabel->getString(), "");
    step(1);
    EXPECT_FALSE(rules().rageOn);
    EXPECT_TRUE(rules().rageReady);
    EXPECT_EQ(rules().rageValue, 0);
    EXPECT_EQ(rules().rageHits, 0);
    EXPECT_EQ(view().rageBar->getPercentage(), 0);
    EXPECT_EQ(view().rageBar->getColor(), engine::Color3B(64, 255, 160));
    EXPECT_EQ(view().rageAura->getOpacity(), 0);
}

TEST_F(PlayRules, RageLastsFiveSecondsOfGameTime) {
    play(1);
    rules().rageValue = rules().rageMax - 0.01f;
    pressRight();
    ASSERT_TRUE(rules().rageOn);
    // Answered as they come, so no prompt runs out and ends the rage early.
    for (int i = 0; i < 299; ++i) {
        step(1);
        while (rules().accepting && rules().seqIdx < rules().seqLen) pressRight();
    }
    EXPECT_TRUE(rules().rageOn);
    EXPECT_GT(view().rageBar->getPercentage(), 0);
    step(2);
    EXPECT_FALSE(rules().rageOn);
    EXPECT_EQ(view().rageBar->getPercentage(), 0);
}

// A key that runs out of time leaves no time to charge with: the rage never drops below empty.
TEST_F(PlayRules, ATimedOutLastKeyChargesNothing) {
    play(4, 1, 2);
    ASSERT_EQ(rules().seqLen, 1);
    for (int i = 0; i < 60 && rules().seqIdx == 0; ++i) step(1);
    EXPECT_TRUE(rules().missed);
    EXPECT_EQ(rules().seqIdx, 1);
    EXPECT_EQ(rules().rageValue, 0);
    EXPECT_EQ(view().rageBar->getPercentage(), 0);
}

}  // namespace
