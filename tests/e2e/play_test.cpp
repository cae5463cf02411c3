// Whole runs played through the launcher as a player plays them: look at the screen (`dump`),
// find the keys of the prompt and their order, press the matching buttons, score, then miss on
// purpose until every life is gone; afterwards the stored settings and the leaderboard call.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "settings/BridgeSettings.h"
#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/LauncherSession.h"

namespace {

// What a player sees of the play scene in one dump.
struct Screen {
    bool playing = false;          // the play scene is the running one
    std::vector<int> keys;         // buttons of the keys still to press, left to right
    Json buttons[4];               // A, B, X, Y
    std::vector<std::string> faces;
    std::string score;             // the score label's text
};

const Json* childOfClass(const Json& node, const std::string& name) {
    for (const Json& child : node["children"])
        if (child["class"] == name) return &child;
    return nullptr;
}

Screen look(const Json& dump, char set) {
    Screen s;
    const Json* layer = childOfClass(dump, "RxnPlayLayer");
    if (!layer) return s;
    s.playing = true;
    std::vector<std::pair<double, int>> keys;
    const std::string prefix = std::string("key_") + set;
    for (const Json& node : (*layer)["children"]) {
        const std::string frame = node.value("frame", "");
        // A used key swells and fades out; the ones still to press are fully opaque.
        if (frame.rfind(prefix, 0) == 0 && node["opacity"] == 255)
            keys.push_back({node["x"].get<double>(), frame[prefix.size()] - '1'});
        if (node["class"] == "Label" && node.value("text", "").rfind("1P - ", 0) == 0) s.score = node["text"];
        if (frame == "bg_btn.png") {
            int b = 0;
            for (const Json& child : node["children"]) {
                if (child["class"] == "SimpleButton" && b < 4) s.buttons[b++] = child;
                if (child["class"] == "Sprite") s.faces.push_back(child.value("frame", ""));
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys) s.keys.push_back(k.second);
    return s;
}

std::string centre(const Json& node) {
    return std::to_string(node["x"].get<double>() + node["w"].get<double>() / 2) + " " +
           std::to_string(node["y"].get<double>() + node["h"].get<double>() / 2);
}

int scoreOf(const Screen& s) { return s.score.size() > 5 ? std::stoi(s.score.substr(5)) : -1; }

class PlayRun : public Launcher {
protected:
    std::unique_ptr<LauncherSession> start() {
        return std::make_unique<LauncherSession>(
            std::vector<std::string>{TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR,
                                     "--user-dir", userDir.string()},
            (userDir / "stderr.txt").string());
    }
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
    // A press on button `b` (A, B, X, Y = 0..3): a finger on it, or its keyboard key.
    void press(LauncherSession& s, const Screen& screen, int b, bool byKeyboard) {
        if (byKeyboard) {
            const char key = "abxy"[b];
            s.send(std::string("key ") + key + " down");
            s.send(std::string("key ") + key + " up");
        } else {
            s.send("tap " + centre(screen.buttons[b]));
        }
    }
    // Plays right keys until the score reaches `points` (rage may take it past), then wrong
    // keys until the run is over. Returns the score shown when the misses began.
    int playRun(LauncherSession& s, char set, int points, bool byKeyboard) {
        int scored = -1;
        for (int turn = 0; turn < 20000; ++turn) {
            Screen screen = look(s.ask("dump"), set);
            if (!screen.playing) return scored;
            int now = scoreOf(screen);
            if (scored < 0 && now >= points) scored = now;
            if (!screen.keys.empty()) {
                const int right = screen.keys.front();
                press(s, screen, scored < 0 ? right : (right + 1) % 4, byKeyboard);
            }
            s.send("step 1");
        }
        ADD_FAILURE() << "the run never ended";
        return scored;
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
        auto s = start();
        ASSERT_TRUE(s->running());
        toRun(*s, 1, level, 3);
        Screen screen = look(s->ask("dump"), 'x');
        ASSERT_TRUE(screen.playing);
        EXPECT_EQ(screen.score, "1P - 000000");
        s->bridge();
        scored = playRun(*s, 'x', 10, false);
        EXPECT_GE(scored, 10);
        expectRecorded(*s, 1, level, scored);
        EXPECT_EQ(s->finish(), 0);
    }
    // A new process: the stored settings hold the run; the last run's result lives in memory only.
    auto again = start();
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
    auto s = start();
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
    const int scored = playRun(*s, 'p', 12, true);
    EXPECT_GE(scored, 12);
    expectRecorded(*s, 0, level, scored);
    EXPECT_EQ(s->finish(), 0);
}

TEST_F(PlayRun, BackButtonClosesTheRunAtOnce) {
    auto s = start();
    toRun(*s, 1, 0, 1);
    s->send("wait 2.5");
    const int scored = 3;
    for (int i = 0; i < scored; ++i) {
        Screen screen = look(s->ask("dump"), 'x');
        ASSERT_EQ(screen.keys.size(), 1u);
        press(*s, screen, screen.keys.front(), false);
        s->send("wait 0.5");
    }
    s->send("key escape down");
    s->send("key escape up");
    s->send("wait 1");
    EXPECT_FALSE(look(s->ask("dump"), 'x').playing);
    Json state = s->ask("state");
    EXPECT_EQ(state["coin"], scored);
    EXPECT_EQ(state["lastScore"], scored);
    EXPECT_EQ(state["hisym"][0], scored);
}

}  // namespace
