/*
 * Keeps the state of one run and decides what each key, clock step and hit does to it. After
 * start, randQ opens a prompt, judge uses up its keys one at a time, and finishPrompt shuts the
 * input until the next prompt. The `missed` flag ties the parts together: it stops the clock, ends
 * the rage and holds back new prompts until checkGameOver takes a life and, if one is left, clears
 * it.
 */
#include "combat/RxnPlayRules.h"

#include <algorithm>

#include "app/RxnGame.h"
#include "app/SaturatingSum.h"

namespace {

// Per level 0..4.
constexpr float kLevelTime[5] = {5.0f, 3.0f, 1.8f, 1.2f, 1.0f};
constexpr float kRageRate[5] = {0.1f, 0.1f, 0.3f, 1.2f, 1.8f};

// Seconds allowed for a prompt: at level 1, three keys get 3.0 * (1.44 + 0.275) = 5.145.
float promptTime(float levelTime, int keys) { return static_cast<float>(levelTime * (keys * 0.48 + 0.275)); }

}  // namespace

RxnPlayRules::RxnPlayRules(RxnGame& game, RxnDraw source) : draw(std::move(source)), game_(game) {}

void RxnPlayRules::start() {
    timed = game_.level > 0;
    lives = std::min(game_.unlock[game_.character], 9);
    accepting = false;
    rageOn = false;
    rageMax = 5.0f;
    rageValue = 0;
    rageReady = timed;
    rageHits = 0;
    lastBtn = roll(4);
    levelTime = kLevelTime[game_.level];
    singlesLeft = 5;
}

bool RxnPlayRules::randQ() {
    if (missed) {
        promptOwed = true;
        return false;
    }
    promptOwed = false;
    accepting = true;
    seqIdx = 0;

    // Past 49 points every level draws prompts of up to nine keys.
    const int level = game_.level;
    const int longest = singlesLeft > 0 ? 1 : score >= 49 ? 9 : level <= 1 ? 3 : level == 2 ? 5 : 9;
    const int n = longest == 1 ? 1 : roll(longest) + 1;
    seqLen = n;

    if (singlesLeft > 0) {
        --singlesLeft;
    } else if (n == 1) {
        const int a = roll(3);
        const int b = roll(3);
        const int c = roll(3);
        // Each factor is 0 to 2, so 19 of the 27 combinations give no further singles and the
        // longest streak is 8.
        singlesLeft = a * b * c;
    }
    if (timed) timeLimit = timeLeft = promptTime(levelTime, n);
    // Never the same button twice in a row, not even across prompts.
    for (int k = 0; k < n; ++k) seq[k] = lastBtn = (lastBtn + roll(3) + 1) % 4;
    return true;
}

// A timeout's -1 matches no button, so it can never score. The key is used up whatever the
// verdict.
RxnKey RxnPlayRules::judge(int index) {
    RxnKey key = RxnKey::Spent;
    if (seq[seqIdx] == index) {
        setwin();
        key = RxnKey::Right;
    } else if (!missed) {
        setlose();
        key = RxnKey::Wrong;
    }
    ++seqIdx;
    return key;
}

void RxnPlayRules::setwin() {
    score = saturatingAdd(score, 1);
    if (rageOn) {
        ++rageHits;
        score = saturatingAdd(score, game_.level);
    }
}

void RxnPlayRules::setlose() { missed = true; }

RxnCharge RxnPlayRules::finishPrompt() {
    RxnCharge charge = RxnCharge::None;
    if (rageReady) {
        charge = RxnCharge::Charged;
        // At level 2, 1.5 seconds left add 1.5 * 0.3 = 0.45 towards the 5.0 of a full bar.
        rageValue += timeLeft * kRageRate[game_.level];
        if (rageValue >= rageMax) {
            rageValue = rageMax;
            rageReady = false;
            rageOn = true;
            charge = RxnCharge::Full;
        }
    }
    accepting = false;
    return charge;
}

void RxnPlayRules::resumePrompt() {
    // After a finished prompt seqIdx equals seqLen, so only an interrupted prompt is reopened
    // here.
    if (!accepting && !missed && seqIdx < seqLen) accepting = true;
}

RxnClock RxnPlayRules::runClock(float dt) {
    if (!accepting || missed) return RxnClock::Stopped;
    timeLeft -= dt;
    if (timeLeft > 0) return RxnClock::Running;
    // Too late counts as a wrong key; no time is left to charge the rage with.
    timeLeft = 0;
    return RxnClock::RanOut;
}

RxnRage RxnPlayRules::burnRage(float dt) {
    if (!rageOn) return RxnRage::Off;
    if (missed) {
        endRage();
        return RxnRage::Missed;
    }
    rageValue -= dt;
    if (rageValue > 0) return RxnRage::Burning;
    endRage();
    return RxnRage::BurnedOut;
}

void RxnPlayRules::endRage() {
    rageReady = true;
    rageOn = false;
    rageValue = 0;
    rageHits = 0;
}

bool RxnPlayRules::checkGameOver() {
    --lives;
    accepting = false;
    // A fighter who came in with no life at all (a locked one) loses the run on the first hit.
    if (lives > 0) {
        // The whole prompt's time is given back, even if some of its keys are already used up.
        timeLeft = promptTime(levelTime, seqLen);
        missed = false;
    }
    return lives < 1;
}

RxnSaved RxnPlayRules::savescore() {
    if (score < 0) return RxnSaved::Nothing;
    RxnSaved saved = RxnSaved::Recorded;
    int32_t* best = game_.mode == 0 ? game_.hichr : game_.hisym;
    if (best[game_.level] < score) {
        best[game_.level] = score;
        saved = RxnSaved::NewBest;
    }
    game_.pendingScore = score;
    game_.lastScore = score;
    game_.coin = saturatingAdd(game_.coin, score);
    // Cleared once banked, so a second call cannot add the same coins again.
    score = 0;
    return saved;
}
