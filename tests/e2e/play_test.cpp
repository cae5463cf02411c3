// Whole runs played through the launcher as a player plays them: look at the screen (`dump`),
// find the keys of the prompt and their order, press the matching buttons, score, then miss on
// purpose until every life is gone; afterwards the stored settings and the leaderboard call.
#include <string>

#include "settings/BridgeSettings.h"
#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Player.h"

namespace {

using namespace player;

class PlayRun : public Launcher {
protected:
    // The title first (it sets the language and font), then straight into a run.
    void toRun(LauncherSession& s, int mode, int level, int lives) {
        s.send("wait 2.5");
        s.send("set mode " + std::to_string(mode));
        s.send("set level " + std::to_string(level));
        s.send("set character 0");
        s.send("set unlock 0 " + std::to_string(lives));
        s.send("go play");
        s.send("wait 0.6");
    }
    // A closed run of `scored` points, the first of this game: its result for the door scene,
    // the coins, the high score of its button set only, and one report to its leaderboard.
    void expectRecorded(LauncherSession& s, int mode, int level, int scored) {
        s.send("wait 1");
        Json state = s.ask("state");
        EXPECT_EQ(state["pendingScore"], scored);
        EXPECT_EQ(state["lastScore"], scored);
        EXPECT_EQ(state["coin"], scored);
        EXPECT_EQ(state[mode == 0 ? "hichr" : "hisym"][level], scored);
        EXPECT_EQ(state[mode == 0 ? "hisym" : "hichr"][level], 0);
        int reports = 0;
        for (const Json& call : s.bridge()) {
            if (call["method"] != "onReportScore") continue;
            ++reports;
            EXPECT_EQ(call["args"], Json::array({scored, bridge_settings::kLeaderboardIds[level], 0}));
        }
        EXPECT_EQ(reports, 1);
    }
};

TEST_F(PlayRun, ByTouchScoreThenLoseEveryLife) {
    const int level = 1;
    int scored = 0;
    {
        auto s = session();
        ASSERT_TRUE(s->running());
        toRun(*s, 1, level, 3);
        Screen screen = look(s->ask("dump"), 'x');
        ASSERT_TRUE(screen.playing);
        EXPECT_EQ(screen.score, "1P - 000000");
        s->bridge();
        scored = playRun(*s, 'x', 10, false).value_or(-1);
        EXPECT_GE(scored, 10);
        expectRecorded(*s, 1, level, scored);
        EXPECT_EQ(s->finish(), 0);
    }
    // A new process: the stored settings hold the run; the last run's result lives in memory only.
    auto again = session();
    again->send("wait 2.5");
    Json state = again->ask("state");
    EXPECT_EQ(state["coin"], scored);
    EXPECT_EQ(state["hisym"][level], scored);
    EXPECT_EQ(state["unlock"][0], 3);
    EXPECT_EQ(state["pendingScore"], 0);
    EXPECT_EQ(state["lastScore"], 0);
}

TEST_F(PlayRun, ByKeyboardScoreThenLoseEveryLife) {
    const int level = 2;
    auto s = session();
    toRun(*s, 0, level, 2);
    s->send("wait 2.5");   // the first prompt is up
    Screen screen = look(s->ask("dump"), 'p');
    ASSERT_EQ(screen.keys.size(), 1u);

    // A key press shows the pressed face until the key is let go, exactly as a finger does.
    const int b = screen.keys.front();
    const std::string normal = "btn_p" + std::to_string(b + 1) + ".png";
    const std::string pressed = "btn_p" + std::to_string(b + 1) + "a.png";
    ASSERT_EQ(screen.faces[b], normal);
    s->send(std::string("key ") + "abxy"[b] + " down");
    Screen down = look(s->ask("dump"), 'p');
    EXPECT_EQ(down.faces[b], pressed);
    EXPECT_EQ(scoreOf(down), 1);
    s->send(std::string("key ") + "abxy"[b] + " up");
    EXPECT_EQ(look(s->ask("dump"), 'p').faces[b], normal);

    s->send("wait 0.5");
    screen = look(s->ask("dump"), 'p');
    ASSERT_EQ(screen.keys.size(), 1u);
    const int f = screen.keys.front();
    s->send("down " + centre(screen.buttons[f]));
    EXPECT_EQ(look(s->ask("dump"), 'p').faces[f], "btn_p" + std::to_string(f + 1) + "a.png");
    s->send("up " + centre(screen.buttons[f]));
    EXPECT_EQ(look(s->ask("dump"), 'p').faces[f], "btn_p" + std::to_string(f + 1) + ".png");

    s->bridge();
    const int scored = playRun(*s, 'p', 12, true).value_or(-1);
    EXPECT_GE(scored, 12);
    expectRecorded(*s, 0, level, scored);
    EXPECT_EQ(s->finish(), 0);
}

TEST_F(PlayRun, BackButtonClosesTheRunAtOnce) {
    auto s = session();
    toRun(*s, 1, 0, 1);
    s->send("wait 2.5");
    const int scored = 3;
    for (int i = 0; i < scored; ++i) {
        Screen screen = look(s->ask("dump"), 'x');
        ASSERT_EQ(screen.keys.size(), 1u);
        pressAnswer(*s, screen, screen.keys.front(), false);
        s->send("wait 0.5");
    }
    s->send("key backspace down");
    s->send("key backspace up");
    s->send("wait 1");
    EXPECT_FALSE(look(s->ask("dump"), 'x').playing);
    Json state = s->ask("state");
    EXPECT_EQ(state["coin"], scored);
    EXPECT_EQ(state["lastScore"], scored);
    EXPECT_EQ(state["hisym"][0], scored);
}

}  // namespace
