// The menus played through the launcher, by touch and by keyboard alone. On the default
// 720 x 1280 frame the design is 126 x 224 (m = 17, q = 8.5):
//   title:      X set (63, 112), P set (63, 82), credits (63, 50)
//   fighters:   fighter k at (63 + 25 (k % 4 - 1.5), 116 + 36 (1.5 - k / 4)); back (63, 31)
//   levels:     level i at (63, 180.5 - 30 i); back (63, 31)
//   credits:    OK (31.5, 35), more games (94.5, 35)
#include <string>
#include <vector>

#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Player.h"

namespace {

using player::layerOf;
using player::midX;
using player::midY;

// Scripts here begin with this wait. It and kFade are plain C strings, so two of them, or one and
// a literal, cannot be joined with +; one operand has to be a std::string, hence the
// std::string(...) wrappers in the scripts below.
const char* const kToTitle = "wait 2.5\n";
const char* const kFade = "wait 0.6\n";

// Sends both edges, so the key is let go before the next script line runs. press("down") gives
// "key down down" and "key down up": first the key's name, then the edge.
std::string press(const std::string& key) { return "key " + key + " down\nkey " + key + " up\n"; }

// The button holding the focus frame, or null.
Json focused(const Json& node) {
    // Depth first, and the result is the parent of the FocusFrame, not the frame itself, so
    // callers can measure the button. A node is const here and must carry "children", even if
    // empty, because the lookup cannot add a missing key.
    for (const Json& child : node["children"]) {
        if (child["class"] == "FocusFrame") return node;
        Json found = focused(child);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

// Each output line of a run as JSON.
std::vector<Json> outputs(const LauncherResult& run) {
    std::vector<Json> out;
    // Json::parse throws on a line that is not JSON, so the size of the result is the number of
    // lines printed and tests can index replies by position.
    for (const std::string& line : run.lines()) out.push_back(Json::parse(line));
    return out;
}

TEST_F(Launcher, ByTouchFromTheTitleThroughFighterAndLevelToTheRun) {
    std::string script = kToTitle;
    script += "tap 63 112\n" + std::string(kFade) + "dump\nstate\naudio\n";
    // Fighter 0 sits at (63 - 25 * 1.5, 116 + 36 * 1.5) = (25.5, 170); the next tap is level 2, at
    // 180.5 - 30 * 2 = 120.5. That last step does not ask for audio, which is why two audio groups
    // are expected against three dumps.
    script += "tap 25.5 170\n" + std::string(kFade) + "dump\nstate\naudio\n";
    script += "tap 63 120.5\n" + std::string(kFade) + "state\ndump\n";
    LauncherResult run = play(script);
    ASSERT_EQ(run.status, 0) << run.err;
    // The dumps, the states and, for each step, the audio calls it made.
    std::vector<Json> dumps, states;
    std::vector<std::vector<Json>> audio;
    // Replies are told apart by a key they carry, since the number of audio lines in a step is not
    // fixed.
    for (const Json& line : outputs(run)) {
        if (line.contains("class")) dumps.push_back(line);
        if (line.contains("mode")) states.push_back(line);
        if (line.contains("op")) {
            // A step prints its dump before its audio calls, so the dumps seen so far give the
            // step's number. With two dumps read and one group present, the first call grows the
            // list to two and lands in audio[1]. The first group also takes in calls made before
            // the first tap.
            if (audio.size() < dumps.size()) audio.resize(dumps.size());
            audio.back().push_back(line);
        }
    }
    ASSERT_EQ(dumps.size(), 3u);
    ASSERT_EQ(states.size(), 3u);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(layerOf(dumps[0]), "RxnPickCharLayer");
    EXPECT_EQ(states[0]["mode"], 1);
    EXPECT_EQ(layerOf(dumps[1]), "RxnLevelLayer");
    EXPECT_EQ(states[1]["character"], 0);
    // The fighter's click; character select to level select keeps the selection music going.
    ASSERT_FALSE(audio[1].empty());
    EXPECT_EQ(audio[1][0]["op"], "playEffect");
    for (const Json& call : audio[1]) EXPECT_NE(call["op"], "playBackgroundMusic") << call;
    EXPECT_EQ(states[2]["level"], 2);
    EXPECT_NE(layerOf(dumps[2]), "RxnLevelLayer");   // the run's scene took over
}

TEST_F(Launcher, ByTouchBackFromEachMenuAndCreditsAndBack) {
    // A script starts on the title and leaves off its last fade; the loop adds that and the dump.
    struct Case {
        const char* name;
        std::string script;
        const char* lands;
    } cases[] = {
        {"fighters back", "tap 63 82\n" + std::string(kFade) + "tap 63 31\n", "RxnTitleLayer"},
        {"levels back", "tap 63 82\n" + std::string(kFade) + "tap 25.5 170\n" + kFade + "tap 63 31\n",
         "RxnPickCharLayer"},
        {"credits", "tap 63 50\n", "RxnCreditLayer"},
        {"credits OK", "tap 63 50\n" + std::string(kFade) + "tap 31.5 35\n", "RxnTitleLayer"},
    };
    for (const Case& c : cases) {
        // Each case gets its own launcher run, so it starts from the title whatever the case
        // before it did.
        LauncherResult run = play(kToTitle + c.script + kFade + "dump\n");
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        // The script asks for a single dump, so the whole output is parsed as one JSON value.
        EXPECT_EQ(layerOf(Json::parse(run.out)), c.lands) << c.name;
    }
}

TEST_F(Launcher, CreditsKeepTheTitleMusicAndMoreGamesOpensTheStore) {
    LauncherResult run = play(kToTitle + std::string("audio\ntap 63 50\n") + kFade + "audio\nbridge\ntap 94.5 35\nbridge\n");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Json> out = outputs(run);
    bool titleMusicSeen = false, clicked = false, storeOpened = false;
    for (const Json& line : out) {
        // value() with a default gives an empty string where the key is absent, so audio lines and
        // bridge lines can go through the same checks.
        if (line.value("op", "") == "playBackgroundMusic") {
            EXPECT_FALSE(titleMusicSeen) << "the music started again: " << line;
            titleMusicSeen = true;
        }
        clicked = clicked || line.value("op", "") == "playEffect";
        storeOpened = storeOpened || line.value("method", "") == "onCallOpenUrl";
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(storeOpened);
}

TEST_F(Launcher, TheFocusFrameStartsOnTheFirstButtonOfEveryMenu) {
    // "go" jumps to a menu by name, so the start of the focus does not depend on how the menu was
    // reached. The replies come in the order of the rows in expected.
    std::string script = std::string(kToTitle) + "dump\ngo pickchar\n" + kFade + "dump\ngo picklevel\n" + kFade +
                         "dump\ngo credit\n" + kFade + "dump\n";
    LauncherResult run = play(script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Json> out = outputs(run);
    ASSERT_EQ(out.size(), 4u);
    // The X set, fighter 0, level 0 and the OK button, from the layout at the top.
    const double expected[4][2] = {{63, 112}, {25.5, 170}, {63, 180.5}, {31.5, 35}};
    for (size_t i = 0; i < out.size(); ++i) {
        Json button = focused(out[i]);
        ASSERT_FALSE(button.is_null()) << layerOf(out[i]);
        EXPECT_EQ(button["class"], "SimpleButton");
        EXPECT_NEAR(midX(button), expected[i][0], 1e-3) << layerOf(out[i]);
        EXPECT_NEAR(midY(button), expected[i][1], 1e-3) << layerOf(out[i]);
        // focused() stops at the first frame it meets, so a second one has to be counted
        // separately.
        EXPECT_EQ(nodesOfClass(out[i], "FocusFrame").size(), 1u);
    }
}

TEST_F(Launcher, ByKeyboardAloneThroughTheMenusAndBack) {
    std::string script = kToTitle;
    script += press("down") + press("enter") + kFade + "state\ndump\n";            // the P set
    script += press("enter") + kFade + "dump\n";                                   // fighter 0
    // Two steps down from level 0 reach index 2, at 180.5 - 60 = 120.5; the dump comes before
    // space confirms it.
    script += press("down") + press("down") + "dump\n" + press("space") + kFade + "state\n";  // level 3
    // The run has started by now, so the script jumps back to level select to try two different
    // back keys, escape to the fighters and backspace to the title.
    script += "go picklevel\n" + std::string(kFade) + press("escape") + kFade + "dump\n";
    script += press("backspace") + kFade + "dump\n";
    LauncherResult run = play(script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Json> out = outputs(run);
    // In order: state, dump, fighter 0's dump, the focus dump, state, and one dump for each back
    // key.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0]["mode"], 0);
    EXPECT_EQ(layerOf(out[1]), "RxnPickCharLayer");
    EXPECT_EQ(layerOf(out[2]), "RxnLevelLayer");
    EXPECT_NEAR(midY(focused(out[3])), 120.5, 1e-3);
    EXPECT_EQ(out[4]["level"], 2);
    EXPECT_EQ(out[4]["character"], 0);
    EXPECT_EQ(layerOf(out[5]), "RxnPickCharLayer");
    EXPECT_EQ(layerOf(out[6]), "RxnTitleLayer");
}

TEST_F(Launcher, ByKeyboardToTheCreditsAndBack) {
    std::string script = kToTitle;
    // Down moves from the X set to the P set, then to the credits.
    script += press("down") + press("down") + press("enter") + kFade + "dump\n";
    script += press("right") + "dump\nbridge\n" + press("a") + "bridge\n";
    script += press("left") + press("enter") + kFade + "dump\n";
    LauncherResult run = play(script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Json> out = outputs(run);
    // Three dumps plus at least one bridge call; the number of bridge lines is not fixed, so the
    // last dump is read with back().
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(layerOf(out[0]), "RxnCreditLayer");
    EXPECT_NEAR(midX(focused(out[1])), 94.5, 1e-3);   // more games
    bool storeOpened = false;
    // Covers the lines between the second dump and the last one. With four lines, that is index 2
    // alone.
    for (size_t i = 2; i + 1 < out.size(); ++i) storeOpened = storeOpened || out[i].value("method", "") == "onCallOpenUrl";
    EXPECT_TRUE(storeOpened);
    EXPECT_EQ(layerOf(out.back()), "RxnTitleLayer");
}

TEST_F(Launcher, AGamepadWalksTheMenusAsTheKeysDo) {
    // The same walk twice: down to the P set, confirm, confirm fighter 0, back, back.
    auto walk = [](const std::string& kind, const char* down, const char* confirm, const char* back) {
        // kind is the script command, "key" or "pad"; the rest of the script is the same for both
        // devices.
        auto push = [&](const char* name) { return kind + " " + name + " down\n" + kind + " " + name + " up\n"; };
        return std::string(kToTitle) + push(down) + "dump\n" + push(confirm) + kFade + "state\ndump\n" +
               push(confirm) + kFade + "dump\n" + push(back) + kFade + push(back) + kFade + "dump\n";
    };
    LauncherResult keys = play(walk("key", "down", "enter", "escape"));
    LauncherResult pad = play(walk("pad", "down", "a", "back"));
    ASSERT_EQ(keys.status, 0) << keys.err;
    ASSERT_EQ(pad.status, 0) << pad.err;
    std::vector<Json> out = outputs(pad);
    // Dump, state, then three dumps; the state at index 1 is covered by the comparison of the full
    // outputs.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_NEAR(midY(focused(out[0])), 82, 1e-3);
    EXPECT_EQ(layerOf(out[2]), "RxnPickCharLayer");
    EXPECT_EQ(layerOf(out[3]), "RxnLevelLayer");
    EXPECT_EQ(layerOf(out[4]), "RxnTitleLayer");
    // Compares the printed text itself, so any difference in a state or a node between the two
    // devices fails.
    EXPECT_EQ(pad.out, keys.out);
}

TEST_F(Launcher, AFighterWonTwiceWearsItsBadgeAndCanBePickedByKeys) {
    // The unlock count is set before the scene is opened, so the menu is built with it.
    std::string script = std::string(kToTitle) + "set unlock 3 2\ngo pickchar\nwait 1\ndump\n" + press("right") +
                         "dump\n" + press("enter") + kFade + "state\n";
    LauncherResult run = play(script);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Json> out = outputs(run);
    ASSERT_EQ(out.size(), 3u);
    // Picture names count from 1, so p_4_1.png belongs to fighter 3.
    std::vector<Json> fighter = nodesWithFrame(out[0], "p_4_1.png");
    ASSERT_EQ(fighter.size(), 1u);
    ASSERT_EQ(fighter[0]["children"].size(), 1u);
    EXPECT_EQ(fighter[0]["children"][0]["text"], "x2");
    EXPECT_TRUE(nodesWithFrame(out[0], "p_1_1.png")[0]["children"].empty());   // won once: no badge
    // Right from fighter 0 skips the dark ones between.
    EXPECT_NEAR(midX(focused(out[1])), 63 + 25 * 1.5, 1e-3);
    // Shows that enter picks the fighter the frame moved to, not fighter 0 where it began.
    EXPECT_EQ(out[2]["character"], 3);
}

}  // namespace
