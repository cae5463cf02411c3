// The play scene as it is built: what shows on each level, the lives, the music, the banner,
// the buttons and the quiet first three seconds.
#include <filesystem>

#include "engine/scene/Transition.h"
#include "tests/combat/PlayScene.h"

namespace {

using PlaySetup = PlayScene;

TEST_F(PlaySetup, TimedLevelsShowTwoBarsAndLevelZeroNone) {
    // These are multipliers, not seconds per prompt. A prompt of n keys lasts levelTime * (n *
    // 0.48 + 0.275), so a single key on level 1 gets 3.0 * 0.755 = 2.265 s.
    const float kLevelTime[5] = {5.0f, 3.0f, 1.8f, 1.2f, 1.0f};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        enter(level);
        std::vector<engine::ProgressTimer*> bars = nodesOf<engine::ProgressTimer>(layer);
        EXPECT_EQ(rules().timed, level > 0);
        EXPECT_EQ(rules().rageReady, level > 0);
        EXPECT_FLOAT_EQ(rules().levelTime, kLevelTime[level]);
        // Level 0 builds no bars, so both pointers stay null and the case has to end before the
        // checks below read through them.
        if (level == 0) {
            EXPECT_TRUE(bars.empty());
            EXPECT_EQ(view().rageBar, nullptr);
            EXPECT_EQ(view().promptBar, nullptr);
            continue;
        }
        ASSERT_EQ(bars.size(), 2u);
        // Rage below at 0 %, prompt time two units above at 100 %, both filling from the left.
        const float H = 224, m = 17;
        EXPECT_EQ(view().rageBar->getPosition(), engine::Vec2(63, H - m - 20));
        EXPECT_EQ(view().promptBar->getPosition(), engine::Vec2(63, H - m - 18));
        EXPECT_EQ(view().rageBar->getPercentage(), 0);
        EXPECT_EQ(view().promptBar->getPercentage(), 100);
        EXPECT_EQ(view().rageBar->getColor(), engine::Color3B(64, 255, 160));
        EXPECT_EQ(view().promptBar->getColor(), engine::Color3B(255, 255, 32));
        for (engine::ProgressTimer* bar : bars) {
            EXPECT_EQ(bar->getMidpoint(), engine::Vec2(0, 0.5f));
            // A change rate of (1, 0) ties only the width to the percentage; the bar keeps its
            // full height.
            EXPECT_EQ(bar->getBarChangeRate(), engine::Vec2(1, 0));
            EXPECT_EQ(frameOf(bar->getSprite()), "bar2.png");
        }
    }
}

TEST_F(PlaySetup, LivesComeFromTheFighterCappedAtNine) {
    struct Case {
        int unlock, lives;
        const char* label;   // nullptr: no label
    } cases[] = {{1, 1, nullptr}, {2, 2, "x2"}, {3, 3, "x3"}, {9, 9, "x9"}, {12, 9, "x9"}};
    // The third argument of enter is the fighter's unlock value, which becomes the lives: 12 is
    // cut to 9, and the label shows the capped number.
    for (const Case& c : cases) {
        SCOPED_TRACE("unlock " + std::to_string(c.unlock));
        enter(1, 1, c.unlock);
        EXPECT_EQ(rules().lives, c.lives);
        // A single life gets no label at all rather than "x1", so the pointer must be null here.
        if (!c.label) {
            EXPECT_EQ(view().livesLabel, nullptr);
            continue;
        }
        ASSERT_NE(view().livesLabel, nullptr);
        EXPECT_EQ(view().livesLabel->getString(), c.label);
        EXPECT_EQ(view().livesLabel->getPosition(), engine::Vec2(3, 224 / 2 + 67));
        EXPECT_EQ(view().livesLabel->getParent(), layer);
    }
}

TEST_F(PlaySetup, FacesFollowTheButtonSetExceptOnTheTopLevel) {
    struct Case {
        int mode, level;
        const char* faces[4];
        const char* keys[4];
    } cases[] = {
        {1, 2, {"btn_x1.png", "btn_x2.png", "btn_x3.png", "btn_x4.png"}, {"key_x1.png", "key_x2.png", "key_x3.png", "key_x4.png"}},
        {0, 2, {"btn_p1.png", "btn_p2.png", "btn_p3.png", "btn_p4.png"}, {"key_p1.png", "key_p2.png", "key_p3.png", "key_p4.png"}},
        {1, 4, {"btn_z1.png", "btn_z1.png", "btn_z1.png", "btn_z1.png"}, {"key_x1.png", "key_x2.png", "key_x3.png", "key_x4.png"}},
        {0, 4, {"btn_z1.png", "btn_z1.png", "btn_z1.png", "btn_z1.png"}, {"key_p1.png", "key_p2.png", "key_p3.png", "key_p4.png"}},
    };
    // On level 4 all four buttons share one face, so only their place tells them apart, while the
    // prompt's keys still follow the mode.
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level));
        enter(c.level, c.mode);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(frameOf(view().btnFace[i]), c.faces[i]);
            // The pressed frame's name has an "a" before the four characters of ".png":
            // "btn_x1.png" is 10 long, so the insert at 6 gives "btn_x1a.png".
            std::string pressed = std::string(c.faces[i]).insert(std::strlen(c.faces[i]) - 4, "a");
            ASSERT_NE(view().btnFrames[i][1], nullptr);
            EXPECT_EQ(view().btnFrames[i][1]->getName(), pressed);
            ASSERT_NE(view().keyFrames[i], nullptr);
            EXPECT_EQ(view().keyFrames[i]->getName(), c.keys[i]);
        }
    }
}

TEST_F(PlaySetup, AnswerButtonsSitOnThePanelWithTheirRoles) {
    enter(1);
    const float W = 126, m = 17;
    struct Case {
        ButtonRole role;
        float x, y;   // panel coordinates
    } cases[] = {{ButtonRole::AnswerA, 43, 22}, {ButtonRole::AnswerB, 67, 45}, {ButtonRole::AnswerX, 19, 45},
                 {ButtonRole::AnswerY, 43, 68}};
    // The order of the cases matters: index i is also the index into btnFace, so A, B, X and Y
    // must stay at 0 to 3.
    for (int i = 0; i < 4; ++i) {
        SimpleButton* b = button(cases[i].role);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getContentSize(), engine::Size(24, 24));
        EXPECT_EQ(b->getPosition(), engine::Vec2(cases[i].x, cases[i].y));
        // Panel: bottom centre at (W/2, m + 2), 86 wide.
        EXPECT_EQ(centreOf(cases[i].role), engine::Vec2(W / 2 - 43 + cases[i].x, m + 2 + cases[i].y));
        // The face is a node of its own beside the button. Equal positions mean the same spot only
        // because both have the same parent.
        EXPECT_EQ(view().btnFace[i]->getPosition(), b->getPosition());
        EXPECT_EQ(view().btnFace[i]->getParent(), b->getParent());
    }
    SimpleButton* back = button(ButtonRole::Back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPosition(), engine::Vec2(W / 2 - 50, m + 82));
    EXPECT_EQ(back->getContentSize(), engine::Size(16, 16));

    // The fighter walks in from the left; the aura waits unseen behind him.
    EXPECT_EQ(view().player->getPosition(), engine::Vec2(-75, 34));
    EXPECT_FLOAT_EQ(view().player->destX, 32);
    EXPECT_FLOAT_EQ(view().player->speedX, 2);
    EXPECT_EQ(view().player->getParent(), view().background);
    EXPECT_EQ(view().rageAura->getOpacity(), 0);
    EXPECT_EQ(view().background->getPosition(), engine::Vec2(W / 2, 224 / 2 + 40));
    ASSERT_NE(view().scoreLabel, nullptr);
    EXPECT_EQ(view().scoreLabel->getString(), "1P - 000000");
    // From -75 to 32 is 107 units at 2 a step, or 53.5 steps. The 54th would overshoot to 33, so
    // this also checks that he stops exactly at destX.
    step(54);
    EXPECT_EQ(view().player->getPositionX(), 32);
}

TEST_F(PlaySetup, PressesBeforeTheFirstPromptChangeNothing) {
    enter(1);
    // Searches the tree afresh on each call, because the label is removed during the test and a
    // kept pointer would outlive it.
    auto readyLabel = [&]() -> engine::Label* {
        for (engine::Label* label : nodesOf<engine::Label>(layer))
            if (label->getString() == "Ready") return label;
        return nullptr;
    };
    ASSERT_NE(readyLabel(), nullptr);
    step(3);   // the first tint to black is over
    EXPECT_EQ(readyLabel()->getColor(), engine::Color3B(0, 0, 0));

    for (int i = 0; i < 4; ++i) {
        fingerDown(i);
        EXPECT_EQ(frameOf(view().btnFace[i]), "btn_x" + std::to_string(i + 1) + ".png");
        fingerUp(i);
        EXPECT_EQ(frameOf(view().btnFace[i]), "btn_x" + std::to_string(i + 1) + ".png");
    }
    // An index of -1 means that no prompt has come yet; the first one sets it to 0.
    EXPECT_EQ(rules().seqIdx, -1);
    EXPECT_EQ(rules().score, 0);

    // The steps add up from enter: 3 + 116 = 119 with the label still there, and the 120th removes
    // it. Then kFirstPromptStep - 121 more end one step short of the first prompt. A change to one
    // count shifts the later ones.
    step(116);   // 2 s: the flashing is over and the label goes
    EXPECT_NE(readyLabel(), nullptr);
    step(1);
    EXPECT_EQ(readyLabel(), nullptr);
    step(kFirstPromptStep - 121);
    EXPECT_EQ(rules().seqIdx, -1);
    EXPECT_FALSE(rules().accepting);
    step(1);
    EXPECT_EQ(rules().seqIdx, 0);
    EXPECT_TRUE(rules().accepting);
}

TEST_F(PlaySetup, APressShowsThePressedFaceUntilTheFingerLifts) {
    play(1);
    // Read before the press, while the prompt still waits for its first key. The value is a button
    // index from 0, whereas frame names count from 1.
    const int right = rules().seq[0];
    fingerDown(right);
    EXPECT_EQ(frameOf(view().btnFace[right]), "btn_x" + std::to_string(right + 1) + "a.png");
    EXPECT_EQ(rules().score, 1);
    fingerUp(right);
    EXPECT_EQ(frameOf(view().btnFace[right]), "btn_x" + std::to_string(right + 1) + ".png");

    // Sliding off the button still lets it up.
    seconds(0.5f);
    // The run opens with single keys, so the press above finished its prompt. The half second
    // brings the next one, and seq[0] now holds a new key.
    const int next = rules().seq[0];
    fingerDown(next);
    // Sixty units up clears every answer button. From the lowest, centred at y 41, the finger ends
    // at 101, above the top edge of the highest at 87 + 12 = 99.
    engine::Vec2 away = centreOf(answer(next)) + engine::Vec2(0, 60);
    move(away.x, away.y);
    up(away.x, away.y);
    EXPECT_EQ(frameOf(view().btnFace[next]), "btn_x" + std::to_string(next + 1) + ".png");
}

TEST_F(PlaySetup, PlayMusicStartsUnlessItIsAlreadyOn) {
    enter(1);
    std::vector<engine::AudioRecord> heard = audio->take();
    // Stops the test before the indexing below if fewer than two calls were recorded. The order
    // counts too: the old track stops before the new one starts.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].op, "stopBackgroundMusic");
    EXPECT_EQ(heard[0].releaseData, false);
    EXPECT_EQ(heard[1].op, "playBackgroundMusic");
    EXPECT_EQ(heard[1].path, std::string(music_play));
    EXPECT_EQ(heard[1].loop, true);
    EXPECT_EQ(last_bgm, music_play);

    enter(2);   // the replay: the same track plays on
    // The first take emptied the record, so only calls from the second enter are seen. The search
    // text matches both the stop and the play call, so neither may occur.
    for (const engine::AudioRecord& r : audio->take()) EXPECT_EQ(r.op.find("BackgroundMusic"), std::string::npos) << r.op;
}

TEST_F(PlaySetup, BannerShowsOnlyWithAMarginAboveTenUnits) {
    struct Case {
        float designH;
        bool banner;
    } cases[] = {{224, true}, {212, true}, {210, false}, {200, false}};
    // 212 and 210 lie on either side of the limit, and 210 itself already gets no banner.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designH);
        director()->getView()->setDesignResolutionSize(126, c.designH, engine::ResolutionPolicy::ShowAll);
        // Empties the log so that the count below covers this entry alone.
        ObjCalls::takeCallLog();
        enter(0);
        std::vector<std::string> log = ObjCalls::takeCallLog();
        // The call is made exactly once in both cases: hiding the banner is an explicit false, not
        // a missing call.
        ASSERT_EQ(bridgeCalls(log, "onAdmobVisibled"), 1);
        for (const std::string& line : log) {
            if (line.find("onAdmobVisibled") == std::string::npos) continue;
            EXPECT_NE(line.find(c.banner ? "[true]" : "[false]"), std::string::npos) << line;
        }
    }
}

TEST_F(PlaySetup, ReenteringRebuildsEveryNode) {
    play(0);
    engine::Node* oldBackground = view().background;
    // The extra reference keeps the old node alive after the rebuild. Its parent can then still be
    // read, and its address cannot be reused by the new background, which would make the
    // comparison below meaningless.
    oldBackground->retain();
    ASSERT_EQ(view().enemyQueue.count(), 1);
    engine::Scene* scene = director()->getRunningScene();
    // Removal drops the parent's reference, so the layer needs one of its own until the scene has
    // taken it back.
    layer->retain();
    layer->removeFromParent();
    scene->addChild(layer);
    layer->release();
    EXPECT_EQ(oldBackground->getParent(), nullptr);
    EXPECT_NE(view().background, oldBackground);
    EXPECT_EQ(view().enemyQueue.count(), 0);
    EXPECT_EQ(view().engaged, nullptr);
    EXPECT_FALSE(rules().accepting);
    oldBackground->release();
    // The new run's first prompt comes three seconds later, with its own enemies.
    step(kFirstPromptStep);
    EXPECT_EQ(view().enemyQueue.count(), rules().seqLen);
    // The fighter plus one enemy per key: a character left over from the first run would raise the
    // count.
    EXPECT_EQ(nodesOf<RxnChar>(layer).size(), 1u + rules().seqLen);
}

// Without its art and font the scene still builds, and a run still plays.
TEST_F(PlaySetup, MissingArtAndFontLeaveAPlayableScene) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "tavomi-play-no-art";
    std::filesystem::create_directories(empty);
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(empty.string());
    // Paths already looked up are cached, so without the purge art found earlier could still load
    // despite the new root.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    SetFont("missing-font.ttf");
    // Two lives would normally show "x2", so a null livesLabel here comes from the missing font
    // and not from the single-life rule. They also leave one life after the hit below, so the run
    // goes on.
    play(2, 1, 2);
    EXPECT_EQ(view().scoreLabel, nullptr);
    EXPECT_EQ(view().livesLabel, nullptr);
    pressRight();
    EXPECT_EQ(rules().score, 1);
    seconds(0.5f);
    pressWrong();
    EXPECT_GT(stepsUntilHit(), 0);
    EXPECT_EQ(rules().lives, 1);
    std::filesystem::remove_all(empty);
}

}  // namespace
