// The rules of a run: prompt lengths and times, key layout, the enemy queue, right and wrong
// keys, timeouts and rage.
#include "tests/combat/PlayScene.h"

namespace {

using PlayRules = PlayScene;

TEST_F(PlayRules, SixSingleKeysFirstAndNeverTheSameButtonTwiceInARow) {
    play(1);
    std::vector<int> lengths, keys;
    for (int p = 0; p < 40; ++p) {
        ASSERT_TRUE(layer->accepting) << "prompt " << p;
        lengths.push_back(layer->seqLen);
        for (int k = 0; k < layer->seqLen; ++k) keys.push_back(layer->seq[k]);
        answerPrompt();
    }
    EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.begin() + 6), std::vector<int>(6, 1));
    EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), 1);
    for (size_t i = 1; i < keys.size(); ++i) ASSERT_NE(keys[i], keys[i - 1]) << "key " << i;
    EXPECT_GE(layer->score, static_cast<int>(keys.size()));   // rage adds to some
    EXPECT_EQ(layer->lives, 1);
}

TEST_F(PlayRules, ASingleKeyPromptAfterTheRunDrawsTheNextRunOfSingles) {
    for (int product : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE("singles " + std::to_string(product));
        enter(1);
        step(kFirstPromptStep - 1);
        layer->singlesLeft = 0;
        // Length 1 of 1..3, then three draws whose product (of each % 3) is the run.
        seedDraws([=](const int* r) { return r[0] % 3 == 0 && (r[1] % 3) * (r[2] % 3) * (r[3] % 3) == product; });
        step(1);
        EXPECT_EQ(layer->seqLen, 1);
        EXPECT_EQ(layer->singlesLeft, product);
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
        layer->score = c.score;
        // The draw that would give one more than the longest gives the longest.
        nextPromptHas(c.longest, c.longest);
        step(1);
        EXPECT_EQ(layer->seqLen, c.longest);
        EXPECT_EQ(layer->enemyQueue.count(), c.longest);
        int keys = 0;
        for (engine::Sprite* key : layer->keySprite) keys += key != nullptr;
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
        EXPECT_EQ(layer->seqLen, c.keys);
        EXPECT_NEAR(layer->timeLimit, c.seconds, 1e-5);
        // The clock runs from the step the prompt appears in.
        EXPECT_NEAR(layer->timeLeft, c.seconds - 1 / 60.0f, 1e-5);
        step(29);
        EXPECT_NEAR(layer->timeLeft, c.seconds - 0.5f, 1e-4);
        EXPECT_NEAR(layer->promptBar->getPercentage(), (c.seconds - 0.5f) * 100 / c.seconds, 1e-3);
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
        layer->score = 49;
        nextPromptHas(c.keys, 9);
        step(1);
        ASSERT_EQ(layer->seqLen, c.keys);
        for (int k = 0; k < c.keys; ++k) {
            engine::Sprite* key = layer->keySprite[k];
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->getPosition(), engine::Vec2(63 + c.offsets[k], 224 - 17 - 30)) << "key " << k;
            EXPECT_EQ(key->getSpriteFrame(), layer->keyFrames[layer->seq[k]]);
            EXPECT_EQ(key->getParent(), layer);
        }
    }
}

TEST_F(PlayRules, EnemiesQueueInFromTheRightAndDashOneAPress) {
    enter(0);
    step(kFirstPromptStep - 1);
    nextPromptHas(3, 3);
    step(1);
    ASSERT_EQ(layer->enemyQueue.count(), 3);
    for (int i = 0; i < 3; ++i) {
        RxnChar* enemy = layer->enemyQueue.at(i);
        EXPECT_EQ(enemy->getPosition(), engine::Vec2(160 + 20.0f * i, 34));
        EXPECT_FLOAT_EQ(enemy->destX, 88 + 18.0f * i);
        EXPECT_FLOAT_EQ(enemy->speedX, -2);
        EXPECT_TRUE(enemy->isFlippedX());
        EXPECT_EQ(enemy->getParent(), layer->background);
    }
    RxnChar* front = layer->enemyQueue.at(0);
    RxnChar* second = layer->enemyQueue.at(1);
    step(10);
    pressRight();
    EXPECT_EQ(layer->engaged, front);
    EXPECT_EQ(front->hitMark, 1);
    EXPECT_FLOAT_EQ(front->destX, 45);
    EXPECT_FLOAT_EQ(front->speedX, -5);
    EXPECT_EQ(layer->enemyQueue.count(), 2);
    EXPECT_EQ(layer->enemyQueue.at(0), second);
    EXPECT_FLOAT_EQ(second->destX, 88);
    ASSERT_NE(layer->scoreLabel, nullptr);
    EXPECT_EQ(layer->scoreLabel->getString(), "1P - 000001");
    // The used key swells and fades away.
    EXPECT_EQ(layer->keySprite[0], nullptr);
    EXPECT_EQ(layer->seqIdx, 1);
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
        RxnChar* enemy = layer->engaged;
        ASSERT_NE(enemy, nullptr);
        enemy->retain();
        bool struck = false;
        int knockedOutAt = 0;
        for (int i = 1; i <= 30 && !knockedOutAt; ++i) {
            step(1);
            struck = struck || layer->player->act == 1;
            if (!layer->engaged) knockedOutAt = i;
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
        EXPECT_EQ(layer->lives, 1);
        EXPECT_FALSE(layer->missed);
    }
}

// A prompt draws its length, then (for a single key after a run of singles) three draws for the
// next run, then one draw per key; the next prompt comes half a second after the last key.
TEST_F(PlayRules, APromptDrawsItsLengthThenItsKeysAndTheNextFollowsHalfASecondLater) {
    enter(2);
    step(kFirstPromptStep - 1);
    layer->singlesLeft = 0;
    std::srand(4242);
    int r[16];
    for (int& v : r) v = std::rand();
    std::srand(4242);
    const int before = layer->lastBtn;
    step(1);
    const int n = r[0] % 5 + 1;
    ASSERT_EQ(layer->seqLen, n);
    int next = n == 1 ? 4 : 1, last = before;
    for (int k = 0; k < n; ++k) {
        last = (last + r[next++] % 3 + 1) % 4;
        EXPECT_EQ(layer->seq[k], last) << "key " << k;
    }
    EXPECT_EQ(layer->lastBtn, last);

    while (layer->seqIdx < layer->seqLen) pressRight();
    EXPECT_FALSE(layer->accepting);
    step(29);
    EXPECT_FALSE(layer->accepting);
    EXPECT_EQ(layer->seqIdx, n);
    step(1);
    EXPECT_TRUE(layer->accepting);
    EXPECT_EQ(layer->seqIdx, 0);
}

TEST_F(PlayRules, ARightKeyWhileTheLastEnemyDashesKnocksItOutAtOnce) {
    enter(0);
    step(kFirstPromptStep - 1);
    nextPromptHas(2, 3);
    step(41);
    pressRight();
    RxnChar* first = layer->engaged;
    step(2);
    pressRight();
    EXPECT_NE(layer->engaged, first);
    EXPECT_EQ(fliers().size(), 1u);
    EXPECT_EQ(layer->score, 2);
}

TEST_F(PlayRules, AWrongKeyLetsTheEnemyHitTheFighter) {
    play(0, 1, 3);
    step(40);
    audio->take();
    pressWrong();
    EXPECT_TRUE(layer->missed);
    EXPECT_EQ(layer->score, 0);
    RxnChar* attacker = layer->engaged;
    ASSERT_NE(attacker, nullptr);
    EXPECT_EQ(stepsUntilHit(), 9);
    EXPECT_EQ(attacker->act, 2);
    EXPECT_EQ(layer->lives, 2);
    // A hurt copy of the fighter takes his place and is pushed back.
    std::vector<RxnChar*> standing;
    for (RxnChar* c : nodesOf<RxnChar>(layer->background))
        if (c != layer->player && c->frameSet == layer->playerFrames) standing.push_back(c);
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0]->getSpriteFrame(), layer->playerFrames[2]);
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
    ASSERT_NEAR(layer->timeLimit, limit, 1e-5);
    engine::Sprite* firstKey = layer->keySprite[0];
    firstKey->retain();
    // Counted from the step the prompt appeared in.
    const int steps = static_cast<int>(std::ceil(limit * 60 - 1e-3));
    step(steps - 2);
    EXPECT_EQ(layer->seqIdx, 0);
    step(1);
    EXPECT_EQ(layer->seqIdx, 1);
    EXPECT_TRUE(layer->missed);
    EXPECT_EQ(firstKey->getOpacity(), 128);
    EXPECT_FLOAT_EQ(firstKey->getScale(), 1.2f);
    firstKey->release();
    ASSERT_NE(layer->engaged, nullptr);
    EXPECT_EQ(layer->enemyQueue.count(), 2);
    EXPECT_EQ(layer->timeLeft, 0);
    EXPECT_EQ(layer->promptBar->getPercentage(), 0);
    step(5);   // the clock stays stopped while the fighter is about to be hit
    EXPECT_EQ(layer->timeLeft, 0);
    EXPECT_EQ(layer->seqIdx, 1);
    EXPECT_EQ(layer->score, 0);
}

TEST_F(PlayRules, LevelZeroNeverTimesOutNorCharges) {
    play(0);
    seconds(20);
    EXPECT_EQ(layer->seqIdx, 0);
    EXPECT_FALSE(layer->missed);
    EXPECT_TRUE(layer->accepting);
    for (int p = 0; p < 5; ++p) answerPrompt();
    EXPECT_EQ(layer->rageValue, 0);
    EXPECT_FALSE(layer->rageOn);
}

TEST_F(PlayRules, ARightKeyWhileTheFighterIsAboutToBeHitStillScores) {
    enter(0, 1, 3);
    step(kFirstPromptStep - 1);
    nextPromptHas(3, 3);
    step(41);
    pressWrong();
    RxnChar* first = layer->engaged;
    step(2);
    pressRight();
    EXPECT_EQ(layer->score, 1);
    EXPECT_EQ(fliers().size(), 1u);   // the first enemy, knocked out before it struck
    EXPECT_NE(layer->engaged, first);
    EXPECT_TRUE(layer->missed);
    // The next enemy is the one that lands the blow.
    RxnChar* second = layer->engaged;
    stepsUntilHit();
    EXPECT_EQ(layer->engaged, second);
    EXPECT_EQ(second->act, 2);
    EXPECT_EQ(layer->lives, 2);
}

TEST_F(PlayRules, TwoQuickSingleKeysFillTheRageOnTheTopLevel) {
    play(4);
    audio->take();
    layer->timeLeft = 2.0f;
    pressRight();
    EXPECT_NEAR(layer->rageValue, 3.6f, 1e-5);
    EXPECT_NEAR(layer->rageBar->getPercentage(), 72, 1e-3);
    EXPECT_FALSE(layer->rageOn);
    seconds(0.5f);
    layer->timeLeft = 2.0f;
    pressRight();
    EXPECT_TRUE(layer->rageOn);
    EXPECT_FALSE(layer->rageReady);
    EXPECT_FLOAT_EQ(layer->rageValue, 5.0f);
    EXPECT_EQ(layer->rageBar->getPercentage(), 100);
    EXPECT_EQ(layer->rageAura->getOpacity(), 255);
    EXPECT_EQ(effectsOf(audio->take(), sfx_rage), 1);
}

TEST_F(PlayRules, RageMakesEachRightKeyWorthLevelPlusOne) {
    play(2);
    layer->rageValue = layer->rageMax - 0.01f;
    pressRight();
    ASSERT_TRUE(layer->rageOn);
    EXPECT_EQ(layer->score, 1);   // the key that filled the bar scored before the rage
    seconds(0.5f);
    std::vector<std::string> labels;
    for (int p = 0; p < 3; ++p) {
        pressRight();
        ASSERT_NE(layer->rageLabel, nullptr);
        labels.push_back(layer->rageLabel->getString());
        step(1);
        // The aura blinks every step, the label cycles its colours.
        EXPECT_EQ(layer->rageAura->getOpacity(), (layer->frameCount % 2) * 255);
        seconds(0.5f);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"3x1", "3x2", "3x3"}));
    EXPECT_EQ(layer->score, 1 + 3 * 3);
}

TEST_F(PlayRules, AMissEndsTheRageOnTheNextStep) {
    play(3, 1, 2);
    layer->rageValue = layer->rageMax - 0.01f;
    pressRight();
    seconds(0.5f);
    pressRight();
    ASSERT_TRUE(layer->rageOn);
    seconds(0.5f);
    pressWrong();
    EXPECT_TRUE(layer->rageOn);
    EXPECT_EQ(layer->rageLabel->getString(), "");
    step(1);
    EXPECT_FALSE(layer->rageOn);
    EXPECT_TRUE(layer->rageReady);
    EXPECT_EQ(layer->rageValue, 0);
    EXPECT_EQ(layer->rageHits, 0);
    EXPECT_EQ(layer->rageBar->getPercentage(), 0);
    EXPECT_EQ(layer->rageBar->getColor(), engine::Color3B(64, 255, 160));
    EXPECT_EQ(layer->rageAura->getOpacity(), 0);
}

TEST_F(PlayRules, RageLastsFiveSecondsOfGameTime) {
    play(1);
    layer->rageValue = layer->rageMax - 0.01f;
    pressRight();
    ASSERT_TRUE(layer->rageOn);
    // Answered as they come, so no prompt runs out and ends the rage early.
    for (int i = 0; i < 299; ++i) {
        step(1);
        while (layer->accepting && layer->seqIdx < layer->seqLen) pressRight();
    }
    EXPECT_TRUE(layer->rageOn);
    EXPECT_GT(layer->rageBar->getPercentage(), 0);
    step(2);
    EXPECT_FALSE(layer->rageOn);
    EXPECT_EQ(layer->rageBar->getPercentage(), 0);
}

// A key that runs out of time leaves no time to charge with: the rage never drops below empty.
TEST_F(PlayRules, ATimedOutLastKeyChargesNothing) {
    play(4, 1, 2);
    ASSERT_EQ(layer->seqLen, 1);
    for (int i = 0; i < 60 && layer->seqIdx == 0; ++i) step(1);
    EXPECT_TRUE(layer->missed);
    EXPECT_EQ(layer->seqIdx, 1);
    EXPECT_EQ(layer->rageValue, 0);
    EXPECT_EQ(layer->rageBar->getPercentage(), 0);
}

}  // namespace
