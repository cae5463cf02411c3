// The shell's pause: Escape or the pad's Start in a run and on the title opens it; the game's
// time stands still under it; each choice works by key, touch and pad; on the other menus
// Escape stays the back button; quitting mid-run keeps the run's coins.
#include <string>
#include <vector>

#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Player.h"

namespace {

using namespace player;

const char* const kIntoRun = "wait 2.5\nset mode 1\nset level 2\nset character 0\ngo play\nwait 3.5\n";

// The pause's rows, top to bottom, with which one is selected; empty when it is closed.
struct Pause {
    std::vector<Json> rows;
    int selected = -1;
};
Pause pauseOf(const Json& dump) {
    Pause pause;
    if (!dump.contains("pause")) return pause;
    for (const Json& child : dump["pause"]["children"])
        if (child["name"] == "choice" || child["name"] == "selected") {
            if (child["name"] == "selected") pause.selected = static_cast<int>(pause.rows.size());
            pause.rows.push_back(child);
        }
    return pause;
}
std::string captionOf(const Json& row) {
    for (const Json& child : row["children"])
        if (child["class"] == "Label") return child.value("text", "");
    return "";
}
Json withoutPause(Json dump) {
    dump.erase("pause");
    return dump;
}

// How each input opens the pause, moves in it, and picks a row.
struct Input {
    const char* name;
    std::string open, down, pick;
};
const Input kInputs[] = {
    {"keyboard", "key escape down\nkey escape up", "key down down\nkey down up", "key enter down\nkey enter up"},
    {"pad", "pad start down\npad start up", "pad down down\npad down up", "pad a down\npad a up"},
};

TEST_F(Launcher, ThePauseFreezesTheRunAndResumesByEveryInput) {
    for (const Input& input : kInputs) {
        auto s = session();
        s->send(kIntoRun);
        s->send(input.open);
        s->send("step 1");   // the key hints come up with the next frame
        const Json opened = s->ask("dump");
        const Pause pause = pauseOf(opened);
        ASSERT_EQ(pause.rows.size(), 6u) << input.name;   // resume, leave, music, effects, flashing, quit
        EXPECT_EQ(pause.selected, 0) << input.name;
        EXPECT_EQ(captionOf(pause.rows[0]), "繼續") << input.name;   // the first start's language
        EXPECT_EQ(layerOf(opened), "RxnPlayLayer");
        // Time stands still: two seconds on, the scene is the same to the pixel.
        s->send("wait 2");
        EXPECT_EQ(withoutPause(s->ask("dump")), withoutPause(opened)) << input.name;
        // Resume lets the run go on.
        s->send(input.pick);
        const Json resumed = s->ask("dump");
        EXPECT_FALSE(resumed.contains("pause")) << input.name;
        s->send("wait 0.5");
        EXPECT_NE(s->ask("dump"), resumed) << input.name;
        EXPECT_EQ(s->finish(), 0);
    }
}

TEST_F(Launcher, LeavingTheRunFromThePauseIsTheBackButtonByKeyTouchAndPad) {
    for (const Input& input : kInputs) {
        auto s = session();
        s->send(kIntoRun);
        s->send(input.open);
        s->send(input.down);
        EXPECT_EQ(pauseOf(s->ask("dump")).selected, 1) << input.name;
        s->send(input.pick);
        EXPECT_FALSE(waitForScene(*s, "RxnTitleLayer", 3).is_null()) << input.name << ": no points, to the title";
        EXPECT_EQ(s->finish(), 0);
    }
    // A finger: down and up on the row.
    auto s = session();
    s->send(kIntoRun);
    s->send("key escape down\nkey escape up");
    const Pause pause = pauseOf(s->ask("dump"));
    ASSERT_EQ(pause.rows.size(), 6u);
    s->send("tap " + centre(pause.rows[1]));
    EXPECT_FALSE(waitForScene(*s, "RxnTitleLayer", 3).is_null());
}

TEST_F(Launcher, VolumesAndReducedFlashingChangeByKeyTouchAndPad) {
    auto s = session();
    s->send(kIntoRun);
    s->audio();
    s->send("key escape down\nkey escape up");
    for (int i = 0; i < 2; ++i) s->send("key down down\nkey down up");   // music
    s->send("key left down\nkey left up\nkey left down\nkey left up");
    EXPECT_EQ(captionOf(pauseOf(s->ask("dump")).rows[2]), "- 音樂 8 +");
    const std::vector<Json> calls = s->audio();
    double music = -1;   // the last music volume the sound device was given
    for (const Json& call : calls)
        if (call["op"] == "setBackgroundMusicVolume") music = call["volume"].get<double>();
    EXPECT_NEAR(music, 0.8, 1e-6);
    // Effects by touch: the left half lowers, the right half raises.
    Pause pause = pauseOf(s->ask("dump"));
    const Json effects = pause.rows[3];
    const double left = effects["x"].get<double>() + 5, right = effects["x"].get<double>() + effects["w"].get<double>() - 5;
    s->send("tap " + std::to_string(left) + " " + std::to_string(midY(effects)));
    s->send("tap " + std::to_string(left) + " " + std::to_string(midY(effects)));
    s->send("tap " + std::to_string(right) + " " + std::to_string(midY(effects)));
    EXPECT_EQ(captionOf(pauseOf(s->ask("dump")).rows[3]), "- 音效 9 +");
    // Reduced flashing by the pad.
    s->send("pad down down\npad down up\npad a down\npad a up");
    pause = pauseOf(s->ask("dump"));
    EXPECT_EQ(pause.selected, 4);
    EXPECT_EQ(captionOf(pause.rows[4]), "減少閃爍：開");
}

TEST_F(Launcher, EscapeIsTheBackButtonOnMenusAndOpensThePauseWithoutLeavingOnTheTitle) {
    auto s = session();
    s->send("wait 2.5");
    s->send("key escape down\nkey escape up");
    const Pause title = pauseOf(s->ask("dump"));
    ASSERT_EQ(title.rows.size(), 5u);   // no "leave the run" on the title
    for (const Json& row : title.rows) EXPECT_NE(captionOf(row), "離開本局");
    s->send("key escape down\nkey escape up");   // Escape again resumes
    EXPECT_FALSE(s->ask("dump").contains("pause"));
    s->send("go picklevel\nwait 1.5");
    s->send("key escape down\nkey escape up");
    const Json back = waitForScene(*s, "RxnPickCharLayer", 2);
    EXPECT_FALSE(back.is_null()) << "Escape on level select is its back button";
    EXPECT_FALSE(back.contains("pause"));
}

// Quit from the pause mid-run: the run is closed as by its back button, coins and high score
// kept once, and the launcher ends.
TEST_F(Launcher, QuittingMidRunKeepsTheRunsCoinsOnce) {
    int scored = -1;
    {
        auto s = session();
        s->send(kIntoRun);
        for (int turn = 0; turn < 5000 && scored < 3; ++turn) {
            Screen screen = look(s->ask("dump"), 'x');
            ASSERT_TRUE(screen.playing);
            scored = scoreOf(screen);
            if (!screen.keys.empty()) pressAnswer(*s, screen, screen.keys.front(), true);
            s->send("step 1");
        }
        scored = scoreOf(look(s->ask("dump"), 'x'));
        ASSERT_GE(scored, 3);
        s->send("key escape down\nkey escape up");
        for (int i = 0; i < 5; ++i) s->send("key down down\nkey down up");   // to "quit", the last
        s->send("key enter down\nkey enter up");
        EXPECT_EQ(s->readLine(), "") << "the launcher ends after quit";
        EXPECT_EQ(s->finish(), 0);
    }
    LauncherResult later = play("wait 2.5\nstate\n");
    ASSERT_EQ(later.status, 0) << later.err;
    const Json state = Json::parse(later.lines().back());
    EXPECT_EQ(state["coin"], scored);
    EXPECT_EQ(state["hisym"][2], scored);
}

}  // namespace

namespace {

// In the background all sound stands still, and goes on in the foreground.
TEST_F(Launcher, TheBackgroundSuspendsTheSoundAndTheForegroundResumesIt) {
    auto s = session();
    s->send("wait 3");
    s->audio();
    s->send("background");
    std::vector<Json> calls = s->audio();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["op"], "suspend");
    s->send("wait 1");   // nothing runs meanwhile: no sound is started or stopped
    EXPECT_TRUE(s->audio().empty());
    s->send("foreground");
    calls = s->audio();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["op"], "resume");
}

}  // namespace
