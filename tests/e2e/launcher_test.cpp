/*
 * Runs the launcher as a separate program, feeds it a script of commands or a set of options, and
 * checks the exit status, standard output and standard error that come back in a LauncherResult.
 * Commands such as dump and state print one JSON record per line, which the tests parse and
 * compare. A failing status is checked before the output is parsed, since broken output would
 * otherwise surface as a JSON exception and hide the launcher's own message. The folder userDir
 * carries state between runs within a test: settings stay there from one start to the next, and
 * screenshots are written to it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/base/Limits.h"
#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Picture.h"

namespace {

TEST_F(Launcher, BadScriptLinesStopWithTheLineNumber) {
    struct Case {
        // A std::string and not a C string, because the last script has a NUL inside it. Its
        // length of 25 is given by hand; without it the text would end after 18 characters and the
        // NUL would not reach the launcher.
        std::string script;
        const char* error;
    } cases[] = {
        {"step 1\nbogus\n", "line 2: unknown command 'bogus'"},
        {"step x\n", "line 1: bad number 'x'"},
        {"# a comment\n\ntap 1\n", "line 3: 'tap' takes 2 number(s)"},
        {"step 1\nsize 100 200\n", "line 2: size must come before the first step"},
        {"key NOPE down\n", "line 1: unknown key 'NOPE'"},
        {"pad select down\n", "line 1: unknown pad button 'select'"},
        {"pad a\n", "line 1: usage: pad BUTTON down|up"},
        {"wait 1e999\n", "line 1: bad number '1e999'"},
        {"step 2000000\n", "line 1: number out of range"},
        {"wait -1\n", "line 1: number out of range"},
        {"size 0 100\n", "line 1: number out of range"},
        {"step 1\nshot /no/such/folder/x.png\n", "line 2: cannot write screenshot"},
        {"go nowhere\n", "line 1: unknown scene 'nowhere'"},
        {"go\n", "line 1: usage: go SCENE"},
        {"set coin\n", "line 1: usage: set FIELD [INDEX] VALUE"},
        {"set bogus 1\n", "line 1: unknown field 'bogus'"},
        {"set unlock 1\n", "line 1: 'unlock' needs an index 0..15"},
        {"set unlock 16 1\n", "line 1: 'unlock' needs an index 0..15"},
        {"set coin 2 1\n", "line 1: 'coin' takes no index"},
        {"set level 5\n", "line 1: 'level' holds 0..4"},
        {"set unlock 1e9 1\n", "line 1: bad number"},
        {"set coin 1.5\n", "line 1: bad number"},
        {"step 1\nshot /dev/full\n", "line 2: cannot write screenshot '/dev/full'"},
        {"size 8193 100\n", "line 1: number out of range"},   // more than the renderer draws
        {std::string("step 1\nshot /tmp/a\0b.png\n", 25), "line 2: NUL in line"},
    };
    for (const Case& c : cases) {
        LauncherResult run = play(c.script);
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.script << " gave: " << run.err;
    }
}

// A line has a length bound: one longer is an error naming its line, its text cut, whether it
// is a comment, a bad command, or standard input that never ends a line.
TEST_F(Launcher, AnOverlongScriptLineStopsTheScriptWithItsTextCut) {
    ::signal(SIGPIPE, SIG_IGN);   // the launcher stops reading the endless line
    const std::string longText(2 * engine::limits::kScriptLineBytes, 'x');
    // The first two scripts have a second line just over twice the bound. The third has 64 MiB of
    // 'y' with no newline, so a reader that waits for the end of the line would have to hold all
    // of it.
    for (const std::string& script : {"step 1\n# " + longText + "\nstate\n", "step 1\ngo " + longText + "\n",
                                      "step 1\n" + std::string(64 << 20, 'y')}) {
        LauncherResult run = play(script);
        EXPECT_EQ(run.status, 2);
        // The first script has a state command after the long comment. Empty output shows that the
        // script stopped there and did not skip on to the next line.
        EXPECT_EQ(run.out, "");
        // rfind with position 0 matches at the very start only, so nothing may be printed before
        // this message.
        EXPECT_EQ(run.err.rfind("line 2: longer than ", 0), 0u) << run.err.substr(0, 200);
        EXPECT_LT(run.err.size(), 300u) << run.err.substr(0, 200);
    }
    // A line just within the bound is taken as any other.
    LauncherResult within = play("# " + std::string(engine::limits::kScriptLineBytes - 2, 'z') + "\nstate\n");
    // The two characters "# " and kScriptLineBytes - 2 letters make exactly kScriptLineBytes
    // without the newline, so the bound itself is still allowed.
    EXPECT_EQ(within.status, 0) << within.err.substr(0, 200);
}

TEST_F(Launcher, SetChangesTheStateInMemoryOnly) {
    LauncherResult run = play("set mode 1\nset level 4\nset unlock 3 2\nset coin 70\nstate\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    Json state = Json::parse(run.out);
    EXPECT_EQ(state["mode"], 1);
    EXPECT_EQ(state["level"], 4);
    EXPECT_EQ(state["unlock"][3], 2);
    EXPECT_EQ(state["coin"], 70);
    // The next start reads the stored settings: nothing was saved.
    LauncherResult again = play("wait 3\nstate\n");
    ASSERT_EQ(again.status, 0) << again.err;
    // The wait before state matters: until the game has asked for its state, the command prints an
    // empty object and there would be no stored values to compare.
    Json stored = Json::parse(again.out);
    EXPECT_EQ(stored["coin"], 0);
    EXPECT_EQ(stored["unlock"][3], 0);
}

TEST_F(Launcher, TheSameScriptGivesTheSameDumps) {
    const std::string script = "step 5\ndump\nwait 1.3\ntap 63 112\ndump\nwait 2\ndump\nquit\n";
    LauncherResult first = play(script);
    // The first run may leave settings behind. Wiping the folder lets the second run start from
    // the same point, so a difference in output comes from the run itself.
    fs::remove_all(userDir);
    fs::create_directories(userDir);
    LauncherResult second = play(script);
    ASSERT_EQ(first.status, 0) << first.err;
    // One line for each dump. This also keeps two empty outputs from passing as equal.
    ASSERT_EQ(first.lines().size(), 3u);
    EXPECT_EQ(first.out, second.out);
}

TEST_F(Launcher, DesignSizeFollowsTheFrame) {
    struct Case {
        int w, h;
        // The sizes fit one rule: the height is 224 and the width follows the frame's shape, held
        // between 120 and 140. 1080 x 1920 gives 224 * 1080 / 1920 = 126. 900 x 900 would give 224
        // and is cut to 140. 1080 x 2340 would give about 103, so the width stays 120 and the
        // height grows to 2340 * 120 / 1080 = 260.
        double designW, designH;
    } cases[] = {{1080, 1920, 126, 224}, {720, 1280, 126, 224}, {1080, 2340, 120, 260},
                 {1536, 2048, 140, 224}, {900, 900, 140, 224},  {600, 1120, 120, 224}};
    for (const Case& c : cases) {
        LauncherResult run = play("step 1\ndump\n", {"--size", std::to_string(c.w), std::to_string(c.h)});
        ASSERT_EQ(run.status, 0) << run.err;
        Json scene = Json::parse(run.out);
        EXPECT_DOUBLE_EQ(scene["w"].get<double>(), c.designW) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(scene["h"].get<double>(), c.designH) << c.w << "x" << c.h;
    }
    // The size command does the same before the first step.
    LauncherResult run = play("size 1080 2340\nstep 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_DOUBLE_EQ(Json::parse(run.out)["h"].get<double>(), 260);
}

TEST_F(Launcher, FirstStartHasTheDefaultState) {
    LauncherResult run = play("state\nwait 3\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = run.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{}");   // nothing has asked for the game state yet
    Json state = Json::parse(lines[1]);
    EXPECT_EQ(state["lang"], 0);
    EXPECT_EQ(state["coin"], 0);
    // Of the 16 entries only the first starts above zero.
    EXPECT_EQ(state["unlock"], Json::parse("[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]"));
    EXPECT_EQ(state["hisym"], Json::parse("[0,0,0,0,0]"));
    EXPECT_EQ(state["hichr"], Json::parse("[0,0,0,0,0]"));
}

TEST_F(Launcher, TheTitleStartsItsMusicAndHidesTheBanner) {
    LauncherResult run = play("wait 3\naudio\nbridge\n");
    ASSERT_EQ(run.status, 0) << run.err;
    bool music = false, banner = false;
    // Audio and bridge records come in one stream. The default in value() lets a record without
    // the key pass by instead of throwing. Each flag is assigned, not added to, so the last
    // matching call decides the result.
    for (const std::string& line : run.lines()) {
        Json record = Json::parse(line);
        if (record.value("op", "") == "playBackgroundMusic")
            music = record["loop"] == true && record["path"].get<std::string>().rfind("TavomiData/bgm/", 0) == 0;
        if (record.value("method", "") == "onAdmobVisibled") banner = record["args"] == Json::parse("[false]");
    }
    EXPECT_TRUE(music) << run.out;
    EXPECT_TRUE(banner) << run.out;
}

TEST_F(Launcher, ScreenshotIsARealPicture) {
    fs::path shot = userDir / "logo.png";
    LauncherResult run = play("size 360 640\nwait 1\nshot " + shot.string() + "\nquit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = readPicture(shot);
    EXPECT_EQ(picture.width, 360);
    EXPECT_EQ(picture.height, 640);
    EXPECT_GT(picture.colourCount(), 4u);   // the logo on white, not one flat colour
}

// The RGBA pixels of a PNG, as (r, g, b) brightness sums and the count of near-white ones.
struct Brightness {
    // The mean over all pixels of r + g + b, so it runs from 0 to 765 and not to 255.
    double mean = 0;
    // Pixels whose three channels are all above 220.
    long whitish = 0;
};
Brightness brightnessOf(const fs::path& png) {
    Brightness b;
    const Picture picture = readPicture(png);
    // An empty picture keeps both values at zero, which also avoids dividing by a zero size below.
    if (picture.rgba.empty()) return b;
    double sum = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            sum += p[0] + p[1] + p[2];
            // The comparison counts as 0 or 1. Alpha, the fourth byte, is not looked at.
            b.whitish += p[0] > 220 && p[1] > 220 && p[2] > 220;
        }
    b.mean = sum / (double(picture.width) * picture.height);
    return b;
}

TEST_F(Launcher, AShotChangesNothingInTheRun) {
    // Right after a tap that changes the scene, and before a late frame that catches up.
    auto script = [&](const std::string& shot) {
        // The shot text goes in at two places, and an empty one leaves the other commands as they
        // are. Both scripts therefore print the same two dumps unless taking a picture moves time
        // or changes the scene.
        return "wait 3\ntap 63 112\n" + shot + "frame 0.1\nstep 3\ndump\nwait 0.05\n" + shot + "frame 0.1\ndump\n";
    };
    LauncherResult plain = play(script(""));
    // Both shots write to the same file. The picture is not read here; only the dumps count.
    LauncherResult shot = play(script("shot " + (userDir / "s.png").string() + "\n"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(shot.out, plain.out);
}

TEST_F(Launcher, AShotInTheBackgroundIsTheFrozenFrameUnderThePausedCue) {
    const fs::path playing = userDir / "playing.png", paused = userDir / "paused.png";
    LauncherResult run = play("size 360 640\nwait 3\nshot " + playing.string() + "\nbackground\nshot " +
                              paused.string() + "\nforeground\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The limits are relative to the first picture: with a mean of 600 before, the second must lie
    // between 120 and 360. Too bright means no dimming, too dark means the frame was lost.
    const Brightness before = brightnessOf(playing), after = brightnessOf(paused);
    EXPECT_GT(before.mean, 200);                 // the title's light green
    EXPECT_LT(after.mean, before.mean * 0.6);    // dimmed
    EXPECT_GT(after.mean, before.mean * 0.2);    // but still there
    // The frame has 360 * 640 = 230400 pixels, so this asks for less than half a percent of them.
    EXPECT_GT(after.whitish, 1000);              // "paused"
}

TEST_F(Launcher, ARecordingItCannotMakeStopsItBeforeAnyWindow) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--headless", "--record", "run.txt"}, "--record is for the window"},
        {{"--record"}, "--record needs a value"},
        {{"--record", "/no/such/folder/run.txt"}, "cannot write the recording /no/such/folder/run.txt"},
    };
    for (const auto& c : cases) {
        // The command line is put together here so that --headless appears only in the case that
        // names it. The case's own options go last, which leaves the bare --record with nothing
        // after it to take as its value.
        std::vector<std::string> args = {TAVOMI_LAUNCHER, "--data", TAVOMI_DATA_DIR};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // SDL's dummy driver needs no display, so a missing display cannot be the reason for the
        // failure.
        LauncherResult run = runProgram(args, "", {"SDL_VIDEODRIVER=dummy"});
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

TEST_F(Launcher, VersionAndHelpAnswerAndExitWithoutPlaying) {
    struct Case {
        const char* option;
        const char* expected;   // a line of the output
    } cases[] = {
        {"--version", "Tavomi " TAVOMI_VERSION},
        {"--help", "  --version            show the name and version"},
    };
    for (const Case& c : cases) {
        // No display and no data: neither is needed to answer.
        LauncherResult run = runProgram({TAVOMI_LAUNCHER, c.option, "--data", "/nonexistent"}, "",
                                        {"SDL_VIDEODRIVER=x11", "DISPLAY=:9999"});
        EXPECT_EQ(run.status, 0) << c.option << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.option;
        const std::vector<std::string> lines = run.lines();
        // Compares whole lines, so the spacing in the help text counts too.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.expected), lines.end()) << c.option << " gave: " << run.out;
    }
    // Here the complete output is compared: the version line and nothing else.
    EXPECT_EQ(runProgram({TAVOMI_LAUNCHER, "--version"}, "").out, "Tavomi " TAVOMI_VERSION "\n");
}

// The start-up benchmark's measure: the monotonic clock when the first frame was drawn, then
// the launcher quits without waiting for a script.
TEST_F(Launcher, FirstFrameOptionPrintsWhenTheFrameWasDrawnAndQuits) {
    // Seconds as a double. On Linux the monotonic clock is shared by all processes, so these
    // readings can be compared with the time the launcher prints.
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double before = now();
    LauncherResult run = runProgram({TAVOMI_LAUNCHER, "--headless", "--first-frame", "--data", TAVOMI_DATA_DIR,
                                     "--user-dir", userDir.string()}, "step 1\nstate\n");
    const double after = now();
    ASSERT_EQ(run.status, 0) << run.err;
    // Had the script been read, its state command would have added a second line.
    ASSERT_EQ(run.lines().size(), 1u) << "the script on standard input is not read: " << run.out;
    double at = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "first frame %lf", &at), 1) << run.out;
    // The frame is drawn between the start and the end of the child process, so its time must fall
    // between the two readings.
    EXPECT_GT(at, before);
    EXPECT_LT(at, after);

    // Asking for a script together with --first-frame is refused as a usage error, with status 2,
    // even when the script is standard input.
    run = runProgram({TAVOMI_LAUNCHER, "--headless", "--first-frame", "--script", "-"}, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--first-frame quits after one frame"), std::string::npos) << run.err;
}

// No display: whether X is named and missing, or nothing is named and SDL would fall back to a
// driver that shows nothing, the launcher says so and ends; SDL's invisible drivers run only
// when asked for by name.
TEST_F(Launcher, WithoutADisplayItSaysSoAndNamesHeadless) {
    const struct {
        const char* what;
        // Each case sets both display variables itself, so a desktop session on the machine
        // running the tests is not picked up by accident.
        std::vector<std::string> env;
    } cases[] = {
        {"X named, none there", {"SDL_VIDEODRIVER=x11", "DISPLAY=:9999", "WAYLAND_DISPLAY="}},
        {"nothing named, no display", {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="}},
        {"a list of drivers, none there", {"SDL_VIDEODRIVER=x11,wayland", "DISPLAY=", "WAYLAND_DISPLAY="}},
    };
    for (const auto& c : cases) {
        LauncherResult run = runProgram({TAVOMI_LAUNCHER, "--data", TAVOMI_DATA_DIR, "--user-dir", userDir.string()},
                                        "", c.env);
        // Status 1 tells a missing display apart from the status 2 that bad options and bad
        // scripts give.
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find("no display to open a window on"), std::string::npos) << c.what << ": " << run.err;
        // The message must also name the option that works without a display.
        EXPECT_NE(run.err.find("--headless"), std::string::npos) << c.what << ": " << run.err;
    }
}

}  // namespace
