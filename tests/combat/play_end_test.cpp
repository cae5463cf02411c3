// Lives, the comeback after a hit, the lost run, and closing a run: high scores, the
// leaderboard, coins, the stored settings and leaving the scene exactly once.
#include "engine/scene/Transition.h"
#include "scenes/RxnDoorLayer.h"
#include "scenes/RxnTitleLayer.h"
#include "settings/BridgeSettings.h"
#include "tests/combat/PlayScene.h"

namespace {

using PlayEnd = PlayScene;

TEST_F(PlayEnd, EachHitTakesALifeAndTheFighterComesBackToTheSamePrompt) {
    struct Case {
        int lives;
        std::vector<const char*> labels;   // after each hit; "" hidden
    } cases[] = {{3, {"x2", "x1", ""}}, {2, {"x1", ""}}};
    const float freshTime = 3.0f * (3 * 0.48f + 0.275f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lives) + " lives");
        enter(1, 1, c.lives);
        step(kFirstPromptStep - 1);
        nextPromptHas(3, 3);
        step(41);
        ASSERT_NE(view().livesLabel, nullptr);
        EXPECT_EQ(view().livesLabel->getString(), "x" + std::to_string(c.lives));
        for (size_t hit = 0; hit < c.labels.size(); ++hit) {
            SCOPED_TRACE("hit " + std::to_string(hit + 1));
            pressWrong();
            ASSERT_GT(stepsUntilHit(), 0);
            const bool last = hit + 1 == c.labels.size();
            EXPECT_EQ(view().livesLabel->isVisible(), !last);
            if (last) break;
            EXPECT_EQ(view().livesLabel->getString(), c.labels[hit]);
            // The fighter walks back in; the prompt's keys wait with a fresh time.
            EXPECT_TRUE(view().player->isVisible());
            EXPECT_EQ(view().player->getPosition(), engine::Vec2(-75, 34));
            EXPECT_NEAR(rules().timeLeft, freshTime, 1e-5);
            EXPECT_FALSE(rules().missed);
            EXPECT_FALSE(rules().accepting);
            step(53);
            EXPECT_FALSE(rules().accepting);
            EXPECT_NE(view().engaged, nullptr);
            step(1);   // 0.9 s after the hit the attacker flies and the clock runs again
            EXPECT_EQ(view().engaged, nullptr);
            EXPECT_TRUE(rules().accepting);
            EXPECT_NEAR(rules().timeLeft, freshTime - 1 / 60.0f, 1e-5);
        }
        EXPECT_TRUE(rules().missed);
        EXPECT_FALSE(rules().accepting);
    }
}

TEST_F(PlayEnd, TheComebackStandsStrikesAndKnocksOutOnTheFixedStep) {
    play(0, 1, 2);
    step(40);
    pressWrong();
    RxnChar* attacker = view().engaged;
    ASSERT_GT(stepsUntilHit(), 0);
    audio->take();
    struct Moment {
        int step;   // after the hit
        int attackerAct, playerAct;
        bool attackerGone;
    } moments[] = {{14, 2, 0, false}, {15, 0, 0, false}, {41, 0, 0, false}, {42, 0, 1, false}, {50, 0, 1, false}, {51, 0, 0, false}, {54, 0, 0, true}};
    int at = 0;
    for (const Moment& m : moments) {
        step(m.step - at);
        at = m.step;
        SCOPED_TRACE("step " + std::to_string(m.step));
        EXPECT_EQ(view().engaged == nullptr, m.attackerGone);
        if (!m.attackerGone) {
            EXPECT_EQ(attacker->act, m.attackerAct);
        }
        EXPECT_EQ(view().player->act, m.playerAct);
        // The hurt copy cries out and flies off 0.4 s after the hit.
        EXPECT_EQ(effectsOf(audio->records(), sfx_die), m.step >= 24 ? 1 : 0);
    }
    // A wrong last key: the next prompt follows half a second after it, as usual.
    EXPECT_TRUE(rules().accepting);
    EXPECT_EQ(rules().seqIdx, 0);
}

TEST_F(PlayEnd, TheLastLifeStopsTheMusicTurnsTheEnemiesAwayAndLeaves) {
    enter(1);
    step(kFirstPromptStep - 1);
    nextPromptHas(3, 3);
    step(41);
    pressWrong();
    RxnChar* attacker = view().engaged;
    ASSERT_GT(stepsUntilHit(), 0);
    std::vector<engine::AudioRecord> heard = audio->take();
    ASSERT_FALSE(heard.empty());
    bool stopped = false;
    for (const engine::AudioRecord& r : heard) stopped = stopped || (r.op == "stopBackgroundMusic" && r.releaseData == false);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(last_bgm, "");
    EXPECT_FALSE(view().rageAura->isVisible());
    EXPECT_FALSE(view().player->isVisible());
    EXPECT_FALSE(rules().accepting);

    pressRight();   // nothing is judged any more
    EXPECT_EQ(rules().score, 0);
    step(47);
    EXPECT_EQ(effectsOf(audio->take(), sfx_die), 0);
    step(1);   // 0.8 s: the hurt copy dies
    EXPECT_EQ(effectsOf(audio->take(), sfx_die), 1);

    step(71);
    EXPECT_TRUE(attacker->isFlippedX());
    step(1);   // 2.0 s: the enemies turn and walk off to the right
    EXPECT_FALSE(attacker->isFlippedX());
    EXPECT_FLOAT_EQ(attacker->destX, 145);
    EXPECT_FLOAT_EQ(attacker->speedX, 0.45f);
    ASSERT_EQ(view().enemyQueue.count(), 2);
    for (int i = 0; i < 2; ++i) {
        RxnChar* enemy = view().enemyQueue.at(i);
        EXPECT_FALSE(enemy->isFlippedX());
        EXPECT_FLOAT_EQ(enemy->destX, 88 + 18.0f * i + 100);
        EXPECT_FLOAT_EQ(enemy->speedX, 0.3f);
    }
    EXPECT_FALSE(rules().accepting);

    step(71);
    EXPECT_EQ(runningLayer<RxnPlayLayer>(), layer);
    step(1);   // 3.2 s: the run closes; with no points it goes to the title
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
    step(31);
    EXPECT_NE(runningLayer<RxnTitleLayer>(), nullptr);
}

TEST_F(PlayEnd, ClosingARunRecordsTheScoreOnce) {
    struct Case {
        const char* what;
        int mode, level, best, otherBest, score;
        bool reported;
    } cases[] = {
        {"new best, X set", 1, 2, 0, 0, 12, true},
        {"equal to the best", 1, 2, 12, 0, 12, false},
        {"below the best", 1, 4, 20, 0, 12, false},
        {"new best, P set, the X best untouched", 0, 3, 5, 40, 7, true},
        {"no points", 1, 0, 3, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t* best = c.mode == 0 ? game->hichr : game->hisym;
        int32_t* other = c.mode == 0 ? game->hisym : game->hichr;
        best[c.level] = c.best;
        other[c.level] = c.otherBest;
        game->coin = 30;
        game->pendingScore = game->lastScore = 99;
        enter(c.level, c.mode);
        EXPECT_EQ(game->pendingScore, 0);
        EXPECT_EQ(game->lastScore, 0);
        step(10);
        rules().score = c.score;
        ObjCalls::takeCallLog();
        pressBack();

        std::vector<std::string> log = ObjCalls::takeCallLog();
        EXPECT_EQ(bridgeCalls(log, "onReportScore"), c.reported ? 1 : 0);
        if (c.reported) {
            const std::string args = "\"args\":[" + std::to_string(c.score) + ",\"" +
                                     bridge_settings::kLeaderboardIds[c.level] + "\",0]";
            EXPECT_NE(log.front().find(args), std::string::npos) << log.front();
        }
        EXPECT_EQ(best[c.level], std::max(c.best, c.score));
        EXPECT_EQ(other[c.level], c.otherBest);
        EXPECT_EQ(game->coin, 30 + c.score);
        EXPECT_EQ(game->pendingScore, c.score);
        EXPECT_EQ(game->lastScore, c.score);
        EXPECT_EQ(rules().score, 0);
        // Written to the stored settings as they are.
        engine::UserDefault* store = engine::UserDefault::getInstance();
        EXPECT_EQ(store->getIntegerForKey("coin", -1), 30 + c.score);
        const std::string key = (c.mode == 0 ? "hichr" : "hisym") + std::to_string(c.level);
        EXPECT_EQ(store->getIntegerForKey(key.c_str(), -1), std::max(c.best, c.score));
        step(1);
        EXPECT_NE(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
        step(31);
        EXPECT_EQ(runningLayer<RxnPlayLayer>(), nullptr);
    }
}

// Counters that are stored or shown stop at the top of their range instead of wrapping round:
// a wrapped coin total would be clamped to nothing on the next start.
TEST_F(PlayEnd, CountersAtTheTopOfTheRangeStopThere) {
    constexpr int32_t kTop = INT32_MAX;
    struct Case {
        const char* what;
        int32_t coinsBefore, scoreBefore;
        bool inRage;   // level 2: a right key is worth 3
        int32_t score, coins;
    } cases[] = {
        {"a 5-point run on 2147483645 coins", kTop - 2, 4, false, 5, kTop},
        {"a rage key on 2147483646 points", 0, kTop - 1, true, kTop, kTop},
        {"a key on the top score", 7, kTop, false, kTop, kTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->coin = c.coinsBefore;
        game->hisym[2] = 0;
        play(2);
        if (c.inRage) {
            rules().rageValue = rules().rageMax - 0.01f;
            pressRight();
            ASSERT_TRUE(rules().rageOn);
            seconds(0.5f);
        }
        rules().score = c.scoreBefore;
        pressRight();
        EXPECT_EQ(rules().score, c.score);
        char shown[32];
        std::snprintf(shown, sizeof shown, "1P - %06d", c.score);
        EXPECT_EQ(view().scoreLabel->getString(), shown);
        ObjCalls::takeCallLog();
        pressBack();
        EXPECT_EQ(game->hisym[2], c.score);
        EXPECT_EQ(bridgeCalls(ObjCalls::takeCallLog(), "onReportScore"), 1);
        EXPECT_EQ(game->coin, c.coins);
        EXPECT_EQ(game->pendingScore, c.score);
        engine::UserDefault* store = engine::UserDefault::getInstance();
        EXPECT_EQ(store->getIntegerForKey("coin", -1), c.coins);
        EXPECT_EQ(store->getIntegerForKey("hisym2", -1), c.score);
        step(40);
        EXPECT_NE(runningLayer<RxnDoorLayer>(), nullptr);
    }
}

// The door counts a run that topped the coins up from the coins before it, and never past the top.
TEST_F(PlayEnd, TheDoorCountsARunOnTheTopCoinsUpToTheTop) {
    game->coin = INT32_MAX - 2;
    play(2);
    rules().score = 4;
    pressRight();
    pressBack();
    step(40);
    RxnDoorLayer* door = runningLayer<RxnDoorLayer>();
    ASSERT_NE(door, nullptr);
    // The door's own labels in the order added: score, progress, count.
    auto progress = [door] {
        std::vector<std::string> texts;
        for (engine::Node* child : door->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
        return texts.size() > 1 ? texts[1] : std::string();
    };
    EXPECT_EQ(progress(), std::to_string(INT32_MAX - 5) + "/50");
    for (int i = 0; i < 150; ++i) {
        step(1);
        ASSERT_NE(progress()[0], '-') << "step " << i;
    }
    EXPECT_EQ(progress(), std::to_string(INT32_MAX) + "/50");
}

// The back button and the exit pending after the last life: whichever comes second is a no-op.
TEST_F(PlayEnd, TheSceneIsLeftOnlyOnceWhenBackAndThePendingExitBothCome) {
    for (bool backFirst : {true, false}) {
        SCOPED_TRACE(backFirst ? "back, then the pending exit" : "the pending exit, then back");
        game->coin = 0;
        game->hisym[0] = 0;
        play(0);
        answerPrompt();
        answerPrompt();
        step(40);
        pressWrong();
        ASSERT_GT(stepsUntilHit(), 0);
        ASSERT_EQ(rules().score, 2);
        ObjCalls::takeCallLog();
        engine::Scene* fade = nullptr;
        if (backFirst) {
            step(170);
            pressBack();
            step(1);
            fade = director()->getRunningScene();
            step(21);   // 3.2 s after the hit: the pending exit comes while the scene fades out
        } else {
            step(192);
            fade = director()->getRunningScene();
            closeRun();
            step(1);
        }
        ASSERT_NE(dynamic_cast<engine::TransitionFade*>(fade), nullptr);
        EXPECT_EQ(director()->getRunningScene(), fade);
        EXPECT_EQ(bridgeCalls(ObjCalls::takeCallLog(), "onReportScore"), 1);
        EXPECT_EQ(game->coin, 2);
        EXPECT_EQ(game->lastScore, 2);
        EXPECT_EQ(game->hisym[0], 2);
        step(40);
        EXPECT_NE(runningLayer<RxnDoorLayer>(), nullptr);
    }
}

TEST_F(PlayEnd, BackBeforeTheFirstPromptLeadsToTheTitle) {
    enter(2);
    step(30);
    pressBack();
    EXPECT_EQ(game->lastScore, 0);
    EXPECT_EQ(game->coin, 0);
    step(40);
    EXPECT_NE(runningLayer<RxnTitleLayer>(), nullptr);
}

// A locked fighter (no life at all) loses the run on the first hit instead of playing forever.
TEST_F(PlayEnd, AFighterWithNoLifeLosesOnTheFirstHit) {
    play(0, 1, 0);
    EXPECT_EQ(rules().lives, 0);
    EXPECT_EQ(view().livesLabel, nullptr);
    step(40);
    pressWrong();
    ASSERT_GT(stepsUntilHit(), 0);
    EXPECT_FALSE(view().player->isVisible());
    EXPECT_FALSE(rules().accepting);
    EXPECT_EQ(last_bgm, "");
    step(192);
    step(31);
    EXPECT_NE(runningLayer<RxnTitleLayer>(), nullptr);
}

// A wrong last key of a long prompt sends its enemy from far off; it strikes after the next
// prompt was due. The prompt comes once the fighter is back, and the run goes on.
TEST_F(PlayEnd, APromptDueWhileTheFighterIsHitComesWhenHeIsBack) {
    enter(3, 1, 2);
    step(kFirstPromptStep - 1);
    nextPromptHas(9, 9);
    step(1);
    for (int k = 0; k < 8; ++k) pressRight();
    pressWrong();
    EXPECT_FALSE(rules().accepting);
    const int hitAfter = stepsUntilHit();
    EXPECT_GT(hitAfter, 30);   // later than the half second to the next prompt
    EXPECT_EQ(rules().lives, 1);
    EXPECT_TRUE(rules().accepting);
    EXPECT_EQ(rules().seqIdx, 0);
    EXPECT_NE(view().keySprite[0], nullptr);
    pressRight();
    EXPECT_EQ(rules().score, 9);
}

// A wrong key while the fighter comes back sends an enemy that carries that miss: the comeback
// must not knock it out before it lands, or no prompt would ever come again.
TEST_F(PlayEnd, AMissDuringTheComebackIsLandedNotLost) {
    play(0, 1, 3);
    step(40);
    pressWrong();
    ASSERT_GT(stepsUntilHit(), 0);
    step(49);   // the next prompt is up; the attacker is knocked out 5 steps from now
    ASSERT_TRUE(rules().accepting);
    pressWrong();
    EXPECT_GT(stepsUntilHit(30), 5);
    EXPECT_EQ(rules().lives, 1);
    int waited = 0;
    while (!rules().accepting && waited < 120) {
        step(1);
        ++waited;
    }
    EXPECT_TRUE(rules().accepting);
    EXPECT_EQ(rules().seqIdx, 0);
}

}  // namespace
