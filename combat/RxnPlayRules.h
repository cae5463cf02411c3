// RxnPlayRules: the rules of one run of the play scene, apart from what shows them. Prompts of
// one to nine keys, the prompt time, judging a key, rage, lives, the score and closing the run.
// The play layer calls them and shows what they decided; nothing here knows a node.
//
// Every random number of the rules comes from `draw`, reduced with %. The game leaves it at C's
// rand(), so a run draws in the same order as the view's own draws (hit sounds, flying
// enemies) around it; a test hands the rules the draws it wants.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>

class RxnGame;

using RxnDraw = std::function<int()>;

// What a judged key did.
enum class RxnKey {
    Right,   // setwin: the front enemy is sent and will be knocked out
    Wrong,   // setlose: the front enemy is sent and will hit the fighter
    Spent,   // a wrong key while the fighter is already about to be hit: used up, nothing sent
};

// What a completed prompt did to the rage bar.
enum class RxnCharge { None, Charged, Full };

// The prompt clock on one step.
enum class RxnClock { Stopped, Running, RanOut };

// The rage on one step.
enum class RxnRage { Off, Burning, BurnedOut, Missed };

// What closing the run wrote into the record.
enum class RxnSaved { Nothing, Recorded, NewBest };

class RxnPlayRules {
public:
    // The rules read the level, mode and fighter of `game` as the run goes and record the run
    // there at its end.
    explicit RxnPlayRules(RxnGame& game, RxnDraw source = [] { return std::rand(); });

    // A run starts: lives from the fighter's count, the rage empty, six single keys to come;
    // draws the button the first key follows.
    void start();
    // The next prompt. False when it is owed instead: the fighter is being hit, and the prompt
    // comes once he is back (`promptOwed`).
    bool randQ();
    // Judges `index` (0..3, or -1 for a prompt whose time ran out) against the next key, which
    // is then used up. Only while `accepting` and a key is left (`keysLeft`).
    RxnKey judge(int index);
    bool keysLeft() const { return seqIdx < seqLen; }
    // The prompt's last key is used up: its time left charges the rage, and keys wait for the
    // next prompt.
    RxnCharge finishPrompt();
    // The dashing enemy is gone: a prompt interrupted by a lost life takes keys again.
    void resumePrompt();
    // The prompt clock on a timed level; RanOut means the current key is to be judged as -1.
    RxnClock runClock(float dt);
    // The rage burning down on a timed level. BurnedOut and Missed end it.
    RxnRage burnRage(float dt);
    // The fighter was hit: takes a life. True when none is left.
    bool checkGameOver();
    // Closes the run into the record: the high score of its level and button set, the coins and
    // the result the door reads. The score is then 0.
    RxnSaved savescore();

    // The state of the run, as it stands between two calls.
    bool accepting = false;   // keys are judged
    bool timed = false;       // level 1 and up
    bool rageReady = false;   // rage may charge
    bool missed = false;      // the fighter is about to be hit
    bool rageOn = false;
    bool promptOwed = false;  // a prompt came due while the fighter was being hit
    int32_t rageHits = 0;     // right keys in this rage
    int32_t seqIdx = -1;      // next key of the prompt
    int32_t seqLen = 0;
    int32_t seq[9] = {};      // button of each key, 0..3
    int32_t lastBtn = 0;
    int32_t singlesLeft = 0;  // single-key prompts still to come
    float timeLeft = 1.0f;
    float timeLimit = 1.0f;
    float levelTime = 0;
    float rageMax = 0;
    float rageValue = 0;
    int32_t score = 0;
    int32_t lives = 0;
    RxnDraw draw;

private:
    void setwin();
    void setlose();
    void endRage();
    int roll(int range) { return draw() % range; }

    RxnGame& game_;
};
