// The rules of a run on their own: a game record and a table of draws, no scene.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/RxnGame.h"
#include "combat/RxnPlayRules.h"

namespace {

// The rules of a run of `level` for fighter 0 with `lives`, drawing from a table that each
// case fills; a draw past its end is a fault of the case.
class Rules : public ::testing::Test {
protected:
    RxnPlayRules& start(int level, int lives = 1, std::vector<int> firstDraws = {0}) {
        game = RxnGame{};
        game.level = level;
        game.mode = 1;
        game.unlock[0] = lives;
        draws = std::move(firstDraws);
        used = 0;
        rules.start();
        return rules;
    }
    // The next prompt draws exactly `table`.
    void prompt(std::vector<int> table) {
        draws.insert(draws.end(), table.begin(), table.end());
        ASSERT_TRUE(rules.randQ());
        EXPECT_EQ(used, draws.size()) << "draws left over";
    }
    // Every key of the prompt right, with `left` seconds on the clock at its end.
    RxnCharge answer(float left) {
        while (rules.keysLeft()) EXPECT_EQ(rules.judge(rules.seq[rules.seqIdx]), RxnKey::Right);
        rules.timeLeft = left;
        return rules.finishPrompt();
    }
    int wrongKey() const { return (rules.seq[rules.seqIdx] + 1) % 4; }

    RxnGame game{};
    std::vector<int> draws;
    size_t used = 0;
    RxnPlayRules rules{game, [this] {
                           if (used < draws.size()) return draws[used++];
                           ADD_FAILURE() << "a draw more than the case gives";
                           return 0;
                       }};
};

TEST_F(Rules, ARunStartsWithItsLivesTheLevelsTimeAndOneDraw) {
    struct Case {
        int level, unlock, lives;
        float levelTime;
    } cases[] = {{0, 1, 1, 5.0f}, {1, 0, 0, 3.0f}, {2, 3, 3, 1.8f}, {3, 9, 9, 1.2f}, {4, 12, 9, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        start(c.level, c.unlock, {7});
        EXPECT_EQ(used, 1u);
        EXPECT_EQ(rules.lastBtn, 3);   // 7 % 4
        EXPECT_EQ(rules.lives, c.lives);
        EXPECT_FLOAT_EQ(rules.levelTime, c.levelTime);
        EXPECT_EQ(rules.timed, c.level > 0);
        EXPECT_EQ(rules.rageReady, c.level > 0);   // level 0 never charges
        EXPECT_EQ(rules.singlesLeft, 5);
        EXPECT_FALSE(rules.accepting);
    }
}

// A prompt draws its length (none while singles are owed), then for a single key after a run of
// singles three draws for the next run, then one draw per key.
TEST_F(Rules, PromptLengthsAndTheirDraws) {
    struct Case {
        const char* what;
        int level, score, singlesBefore;
        std::vector<int> draws;
        int keys, singlesAfter;
    } cases[] = {
        {"a single owed: no length drawn", 1, 0, 5, {0}, 1, 4},
        {"level 0 from 1..3", 0, 0, 0, {5, 0, 0, 0}, 3, 0},
        {"level 1 from 1..3", 1, 0, 0, {4, 1, 1}, 2, 0},
        {"level 2 from 1..5 below 49 points", 2, 48, 0, {14, 0, 0, 0, 0, 0}, 5, 0},
        {"level 3 from 1..9", 3, 0, 0, {17, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 0},
        {"49 points: level 0 from 1..9", 0, 49, 0, {8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 0},
        {"49 points: level 2 from 1..9", 2, 49, 0, {7, 0, 0, 0, 0, 0, 0, 0, 0}, 8, 0},
        {"a single key draws the next run of singles: 8", 2, 0, 0, {0, 2, 2, 2, 0}, 1, 8},
        {"a run of 0", 4, 0, 0, {9, 0, 2, 2, 0}, 1, 0},
        {"a run of 1", 4, 0, 0, {9, 1, 1, 1, 0}, 1, 1},
        {"a run of 2", 4, 0, 0, {9, 1, 2, 1, 0}, 1, 2},
        {"a run of 4", 4, 0, 0, {9, 2, 1, 2, 0}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.level);
        rules.score = c.score;
        rules.singlesLeft = c.singlesBefore;
        prompt(c.draws);
        EXPECT_EQ(rules.seqLen, c.keys);
        EXPECT_EQ(rules.singlesLeft, c.singlesAfter);
        EXPECT_EQ(rules.seqIdx, 0);
        EXPECT_TRUE(rules.accepting);
    }
}

TEST_F(Rules, KeysStepOneToThreeButtonsOnSoNoneRepeatsNotEvenAcrossPrompts) {
    start(3, 1, {2});   // the first key follows button 2
    rules.singlesLeft = 0;
    prompt({3, 0, 1, 2, 2});   // four keys: +1, +2, +3, +3
    EXPECT_EQ(std::vector<int>(rules.seq, rules.seq + 4), (std::vector<int>{3, 1, 0, 3}));
    EXPECT_EQ(rules.lastBtn, 3);
    answer(0);
    prompt({1, 0, 0});   // two keys, from the last one
    EXPECT_EQ(std::vector<int>(rules.seq, rules.seq + 2), (std::vector<int>{0, 1}));
}

TEST_F(Rules, PromptTimeGrowsWithItsKeysOnTimedLevelsOnly) {
    struct Case {
        int level, keys;
        std::vector<int> draws;
        float seconds;
    } cases[] = {
        {1, 1, {0, 0, 0, 0, 0}, 3.0f * 0.755f},
        {4, 9, {8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1.0f * 4.595f},
        {2, 5, {4, 0, 0, 0, 0, 0}, 1.8f * 2.675f},
        {0, 3, {2, 0, 0, 0}, 0},   // no clock on level 0: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        start(c.level);
        rules.singlesLeft = 0;
        rules.timeLimit = rules.timeLeft = 0;
        prompt(c.draws);
        ASSERT_EQ(rules.seqLen, c.keys);
        EXPECT_NEAR(rules.timeLimit, c.seconds, 1e-5);
        EXPECT_NEAR(rules.timeLeft, c.seconds, 1e-5);
    }
}

// Every key is used up, right or wrong; only right keys score, and only the first wrong key of a
// prompt sends an enemy to hit the fighter.
TEST_F(Rules, JudgingAPrompt) {
    start(0, 3);
    rules.singlesLeft = 0;
    prompt({2, 0, 1, 2});
    ASSERT_EQ(rules.seqLen, 3);
    EXPECT_EQ(rules.judge(rules.seq[0]), RxnKey::Right);
    EXPECT_EQ(rules.score, 1);
    EXPECT_EQ(rules.judge(wrongKey()), RxnKey::Wrong);
    EXPECT_TRUE(rules.missed);
    EXPECT_EQ(rules.judge(wrongKey()), RxnKey::Spent);
    EXPECT_EQ(rules.score, 1);
    EXPECT_FALSE(rules.keysLeft());
    EXPECT_EQ(rules.finishPrompt(), RxnCharge::None);   // level 0 never charges
    EXPECT_FALSE(rules.accepting);
    // The next prompt comes due while the fighter is being hit: it is owed until he is back.
    EXPECT_FALSE(rules.randQ());
    EXPECT_TRUE(rules.promptOwed);
    EXPECT_EQ(used, draws.size());
    EXPECT_FALSE(rules.checkGameOver());
    EXPECT_FALSE(rules.missed);
    prompt({0, 0, 0, 0, 0});
    EXPECT_FALSE(rules.promptOwed);
}

// A right key while the fighter is about to be hit still scores; the miss stays.
TEST_F(Rules, ARightKeyAfterAMissStillScores) {
    start(0, 3);
    rules.singlesLeft = 0;
    prompt({2, 0, 0, 0});
    rules.judge(wrongKey());
    EXPECT_EQ(rules.judge(rules.seq[1]), RxnKey::Right);
    EXPECT_EQ(rules.score, 1);
    EXPECT_TRUE(rules.missed);
}

TEST_F(Rules, TheClockRunsOnlyWhileKeysAreTakenAndRunsOutIntoAWrongKey) {
    start(1, 2);
    rules.singlesLeft = 0;
    prompt({2, 0, 0, 0});
    const float limit = 3.0f * (3 * 0.48f + 0.275f);
    EXPECT_EQ(rules.runClock(1.0f), RxnClock::Running);
    EXPECT_NEAR(rules.timeLeft, limit - 1.0f, 1e-5);
    EXPECT_EQ(rules.runClock(limit), RxnClock::RanOut);
    EXPECT_EQ(rules.timeLeft, 0);
    EXPECT_EQ(rules.judge(-1), RxnKey::Wrong);
    EXPECT_EQ(rules.seqIdx, 1);
    // Stopped while the fighter is about to be hit.
    EXPECT_EQ(rules.runClock(1.0f), RxnClock::Stopped);
    EXPECT_EQ(rules.timeLeft, 0);
    // Back on his feet: a fresh time for the whole prompt, and the keys wait until the attacker
    // is knocked out.
    EXPECT_FALSE(rules.checkGameOver());
    EXPECT_NEAR(rules.timeLeft, limit, 1e-5);
    EXPECT_EQ(rules.runClock(1.0f), RxnClock::Stopped);
    rules.resumePrompt();
    EXPECT_TRUE(rules.accepting);
    EXPECT_EQ(rules.runClock(1.0f), RxnClock::Running);
}

TEST_F(Rules, EachHitTakesALifeUntilNoneIsLeft) {
    struct Case {
        int lives;
        std::vector<bool> over;   // after each hit
    } cases[] = {{3, {false, false, true}}, {1, {true}}, {0, {true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + " lives");
        start(2, c.lives);
        for (bool over : c.over) {
            rules.missed = true;
            EXPECT_EQ(rules.checkGameOver(), over);
            EXPECT_FALSE(rules.accepting);
            EXPECT_EQ(rules.missed, over);   // the last hit leaves the miss: no prompt comes again
        }
        EXPECT_FALSE(rules.randQ());
    }
}

TEST_F(Rules, APromptResumesOnlyWithKeysLeftAndNoMiss) {
    struct Case {
        bool accepting, missed;
        int seqIdx;
        bool after;
    } cases[] = {{false, false, 1, true}, {false, true, 1, false}, {false, false, 3, false}, {true, false, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "accepting " << c.accepting << ", missed " << c.missed << ", key "
                                        << c.seqIdx);
        start(0);
        rules.seqLen = 3;
        rules.accepting = c.accepting;
        rules.missed = c.missed;
        rules.seqIdx = c.seqIdx;
        rules.resumePrompt();
        EXPECT_EQ(rules.accepting, c.after);
    }
}

// On level 4 a single key answered with 2.0 s left charges 3.6: the second fills the bar.
TEST_F(Rules, QuickAnswersFillTheRageAndRageKeysAreWorthLevelPlusOne) {
    start(4);
    prompt({0});
    EXPECT_EQ(answer(2.0f), RxnCharge::Charged);
    EXPECT_NEAR(rules.rageValue, 3.6f, 1e-5);
    prompt({0});
    EXPECT_EQ(answer(2.0f), RxnCharge::Full);
    EXPECT_TRUE(rules.rageOn);
    EXPECT_FALSE(rules.rageReady);
    EXPECT_FLOAT_EQ(rules.rageValue, 5.0f);
    EXPECT_EQ(rules.score, 2);   // the key that filled the bar scored before the rage
    prompt({0});
    EXPECT_EQ(answer(1.0f), RxnCharge::None);   // no charging while it burns
    EXPECT_EQ(rules.score, 2 + 5);
    EXPECT_EQ(rules.rageHits, 1);
    EXPECT_FLOAT_EQ(rules.rageValue, 5.0f);
}

TEST_F(Rules, RageBurnsFiveSecondsOrEndsOnAMiss) {
    for (bool miss : {false, true}) {
        SCOPED_TRACE(miss ? "a miss" : "burnt out");
        start(1, 2);
        rules.rageValue = rules.rageMax;
        rules.rageReady = false;
        rules.rageOn = true;
        rules.rageHits = 4;
        rules.missed = miss;
        int steps = 0;
        RxnRage rage = RxnRage::Burning;
        while (rage == RxnRage::Burning && steps < 400) {
            rage = rules.burnRage(1 / 60.0f);
            ++steps;
        }
        EXPECT_EQ(rage, miss ? RxnRage::Missed : RxnRage::BurnedOut);
        EXPECT_NEAR(steps, miss ? 1 : 300, 1);
        EXPECT_FALSE(rules.rageOn);
        EXPECT_TRUE(rules.rageReady);
        EXPECT_EQ(rules.rageValue, 0);
        EXPECT_EQ(rules.rageHits, 0);
        EXPECT_EQ(rules.burnRage(1 / 60.0f), RxnRage::Off);
    }
}

TEST_F(Rules, ClosingTheRunRecordsItsResult) {
    struct Case {
        const char* what;
        int mode, level, best, coins, score;
        RxnSaved saved;
        int bestAfter, coinsAfter;
    } cases[] = {
        {"new best, X set", 1, 2, 0, 30, 12, RxnSaved::NewBest, 12, 42},
        {"equal to the best", 1, 2, 12, 30, 12, RxnSaved::Recorded, 12, 42},
        {"new best, P set", 0, 3, 5, 0, 7, RxnSaved::NewBest, 7, 7},
        {"no points", 1, 0, 3, 30, 0, RxnSaved::Recorded, 3, 30},
        {"a negative score records nothing", 1, 0, 3, 30, -4, RxnSaved::Nothing, 3, 30},
        {"coins at the top stop there", 1, 1, 0, INT_MAX - 2, 5, RxnSaved::NewBest, 5, INT_MAX},
        {"the top score on the top coins", 0, 4, 9, INT_MAX, INT_MAX, RxnSaved::NewBest, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.level);
        game.mode = c.mode;
        int32_t* best = c.mode == 0 ? game.hichr : game.hisym;
        int32_t* other = c.mode == 0 ? game.hisym : game.hichr;
        best[c.level] = c.best;
        other[c.level] = 77;
        game.coin = c.coins;
        game.pendingScore = game.lastScore = 99;
        rules.score = c.score;
        EXPECT_EQ(rules.savescore(), c.saved);
        EXPECT_EQ(best[c.level], c.bestAfter);
        EXPECT_EQ(other[c.level], 77);
        EXPECT_EQ(game.coin, c.coinsAfter);
        const bool recorded = c.saved != RxnSaved::Nothing;
        EXPECT_EQ(game.pendingScore, recorded ? c.score : 99);
        EXPECT_EQ(game.lastScore, recorded ? c.score : 99);
        EXPECT_EQ(rules.score, recorded ? 0 : c.score);
    }
}

TEST_F(Rules, TheScoreStopsAtTheTop) {
    start(3);
    rules.rageOn = true;
    rules.singlesLeft = 0;
    prompt({1, 0, 0});
    rules.score = INT_MAX - 2;
    rules.judge(rules.seq[0]);   // worth 4 in rage
    EXPECT_EQ(rules.score, INT_MAX);
    rules.judge(rules.seq[1]);
    EXPECT_EQ(rules.score, INT_MAX);
}

}  // namespace
