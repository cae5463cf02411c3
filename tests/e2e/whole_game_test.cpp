// The whole game played as a person plays it, from an empty user folder: look at the screen
// (`dump`), tap the button that says what the player wants, play runs, break doors, restart.
#include <string>
#include <vector>

#include "tests/e2e/PlayerFixture.h"

namespace {

using namespace player;

bool hasLabel(const Json& dump, const std::string& text) {
    std::vector<Json> found;
    shownNodes(dump, [&](const Json& n) { return n["class"] == "Label" && n.value("text", "") == text; }, found);
    return !found.empty();
}

class WholeGame : public PlayerFixture {};

// The fighters that character select lets a finger pick.
std::vector<int> pickableFighters(const Json& dump) {
    std::vector<int> out;
    for (int k = 0; k < 16; ++k)
        if (!fighterButton(dump, k).is_null()) out.push_back(k);
    return out;
}

// The badge on fighter `k`'s picture in character select, "" without one.
std::string badgeOf(const Json& dump, int k) {
    std::vector<Json> pictures = nodesWithFrame(dump, "p_" + std::to_string(k + 1) + "_1.png");
    if (pictures.size() != 1 || pictures[0]["children"].empty()) return "";
    return pictures[0]["children"][0].value("text", "");
}

// The frame of a fighter (RxnChar) drawn on the backdrop `backdrop` ("bg_game.png", "bg_door.png").
std::vector<std::string> fightersOn(const Json& dump, const std::string& backdrop) {
    std::vector<std::string> out;
    for (const Json& ground : nodesWithFrame(dump, backdrop))
        for (const Json& fighter : nodesOfClass(ground, "RxnChar")) out.push_back(fighter.value("frame", ""));
    return out;
}

TEST_F(WholeGame, AFreshPlayerWinsTheFirstDoorByPlayingAndPlaysOnWithTheNewFighter) {
    const int lang = 0;   // a fresh game speaks the first language
    int coins = 0, best = 0;
    {
        auto s = session();
        s->send("wait 2.5");
        EXPECT_EQ(s->ask("state")["coin"], 0);
        ASSERT_TRUE(toRun(*s, lang, true, 0, 0));
        // The first level has no clock and no rage: every right key is one point.
        const int scored = playRun(*s, 'x', 20, false).value_or(-1);
        ASSERT_EQ(scored, 20);
        coins += scored;
        Json door = doorExits(*s, lang);
        ASSERT_FALSE(door.is_null()) << "no door scene with its exits";
        EXPECT_TRUE(hasLabel(door, std::to_string(coins) + "/50")) << "the bar counts the run into the coins";
        EXPECT_TRUE(fightersOn(door, "bg_door.png").empty()) << "20 coins open no door";
        EXPECT_FALSE(buttonLabelled(door, texts("txtReplay", lang)).is_null());
        ASSERT_TRUE(tapThrough(*s, texts("txtOk", lang), "RxnTitleLayer"));
        EXPECT_EQ(s->finish(), 0);
    }

    // Another day: the coins are still there; runs on the second level until a door breaks.
    auto s = session();
    s->send("wait 2.5");
    ASSERT_EQ(s->ask("state")["coin"], coins);
    ASSERT_TRUE(toRun(*s, lang, false, 0, 1));
    Json door;
    int runs = 1;
    for (; runs < 6; ++runs) {
        const int scored = playRun(*s, 'p', 15, true).value_or(-1);
        ASSERT_GE(scored, 15);
        ASSERT_LT(scored, 50) << "a door must take more than one run";
        coins += scored;
        best = std::max(best, scored);
        door = doorExits(*s, lang);
        ASSERT_FALSE(door.is_null());
        if (!fightersOn(door, "bg_door.png").empty()) break;
        EXPECT_EQ(s->ask("state")["coin"], coins);
        ASSERT_TRUE(tapThrough(*s, texts("txtReplay", lang), "RxnPlayLayer"));
    }
    ASSERT_FALSE(fightersOn(door, "bg_door.png").empty()) << "no door broke after " << runs << " runs";
    EXPECT_GE(runs, 2) << "the door took the coins of runs before the restart";

    Json state = s->ask("state");
    const int prize = state["character"];
    EXPECT_EQ(state["coin"], coins - 50);
    EXPECT_EQ(state["hichr"][1], best);
    EXPECT_EQ(fightersOn(door, "bg_door.png"), std::vector<std::string>{"p_" + std::to_string(prize + 1) + "_1.png"});
    s->send("wait 1");
    EXPECT_TRUE(nodesWithFrame(s->ask("dump"), "door1.png").empty()) << "the halves flew off and are gone";
    int owned = 0;
    for (const Json& count : state["unlock"]) owned += count.get<int>();
    EXPECT_EQ(owned, 2);

    // Replay: the next run is the fighter just won, with the lives of its count.
    ASSERT_TRUE(tapThrough(*s, texts("txtReplay", lang), "RxnPlayLayer"));
    Json play = s->ask("dump");
    EXPECT_EQ(fightersOn(play, "bg_game.png")[0], "p_" + std::to_string(prize + 1) + "_1.png");
    EXPECT_EQ(s->ask("state")["character"], prize);
    pressKey(*s, "backspace");   // leave at once: no score, straight to the title
    s->send("wait 1");
    ASSERT_FALSE(waitForScene(*s, "RxnTitleLayer").is_null());

    // The prize waits in character select, and can be picked.
    ASSERT_TRUE(tapThrough(*s, texts("txtModeX", lang), "RxnPickCharLayer"));
    s->send("wait 0.5");
    Json pick = s->ask("dump");
    std::vector<int> expected = prize == 0 ? std::vector<int>{0} : std::vector<int>{0, prize};
    EXPECT_EQ(pickableFighters(pick), expected);
    EXPECT_EQ(badgeOf(pick, prize), prize == 0 ? "x2" : "");
    tap(*s, fighterButton(pick, prize));
    s->send("wait 0.6");
    EXPECT_FALSE(waitForScene(*s, "RxnLevelLayer").is_null());
    EXPECT_EQ(s->ask("state")["character"], prize);
    EXPECT_EQ(s->finish(), 0);
}

// A player who has won every fighter once wins one of them again: the door shows its badge,
// character select too, and its run has two lives.
TEST_F(WholeGame, ASecondWinOfAFighterShowsItsBadgeEverywhere) {
    const int lang = 1;
    auto s = session();
    s->send("wait 2.5");
    for (int k = 0; k < 16; ++k) s->send("set unlock " + std::to_string(k) + " 1");
    s->send("set lang " + std::to_string(lang));
    s->send("go title");
    s->send("wait 0.6");
    s->send("set coin 230");
    s->send("set pendingScore 30");
    s->send("set lastScore 30");
    s->send("go door");
    s->send("wait 1");
    Json door = doorExits(*s, lang);
    ASSERT_FALSE(door.is_null());
    s->send("wait 2");   // the badge pops in
    door = s->ask("dump");
    Json state = s->ask("state");
    const int prize = state["character"];
    EXPECT_EQ(state["unlock"][prize], 2);
    EXPECT_EQ(state["coin"], 30);
    std::vector<Json> badges = nodesOfClass(door, "RxnChar");
    ASSERT_EQ(badges.size(), 1u);
    ASSERT_EQ(badges[0]["children"].size(), 1u);
    EXPECT_EQ(badges[0]["children"][0]["text"], "x2");
    EXPECT_EQ(badges[0]["children"][0]["opacity"], 255);

    ASSERT_TRUE(tapThrough(*s, texts("txtOk", lang), "RxnTitleLayer"));
    ASSERT_TRUE(tapThrough(*s, texts("txtModeX", lang), "RxnPickCharLayer"));
    s->send("wait 0.5");
    Json pick = s->ask("dump");
    EXPECT_EQ(pickableFighters(pick).size(), 16u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(badgeOf(pick, k), k == prize ? "x2" : "") << k;
    ASSERT_TRUE(pickFighterAndLevel(*s, lang, prize, 0));
    s->send("wait 0.5");
    Json play = s->ask("dump");
    EXPECT_EQ(fightersOn(play, "bg_game.png")[0], "p_" + std::to_string(prize + 1) + "_1.png");
    EXPECT_TRUE(hasLabel(play, "x2")) << "two lives";
    EXPECT_EQ(s->finish(), 0);
}

// Each language picked on the title: every scene is built in it, the credits and back, and it
// is still there after a restart.
TEST_F(WholeGame, ALanguagePickedOnTheTitleSpeaksInEverySceneAndStays) {
    for (int lang = 0; lang < 6; ++lang) {
        SCOPED_TRACE(kLanguages[lang].name);
        fs::remove_all(userDir);
        fs::create_directories(userDir);
        {
            auto s = session();
            s->send("wait 2.5");
            Json title = s->ask("dump");
            tap(*s, buttonWithPicture(title, kLanguages[0].flag));   // the stored language's flag opens the grid
            s->send("wait 0.1");
            Json grid = s->ask("dump");
            ASSERT_TRUE(buttonLabelled(grid, texts("txtModeX", 0)).is_null()) << "the grid covers the menu";
            tap(*s, buttonWithPicture(grid, kLanguages[lang].flag));
            s->send("wait 0.6");
            title = waitForScene(*s, "RxnTitleLayer");
            ASSERT_EQ(s->ask("state")["lang"], lang);
            for (const char* key : {"txtModeX", "txtModeP", "Credit"})
                EXPECT_FALSE(buttonLabelled(title, texts(key, lang)).is_null()) << key;
            EXPECT_FALSE(buttonWithPicture(title, kLanguages[lang].flag).is_null());

            ASSERT_TRUE(tapThrough(*s, texts("Credit", lang), "RxnCreditLayer"));
            EXPECT_FALSE(buttonLabelled(s->ask("dump"), texts("txtMoreGame", lang)).is_null());
            ASSERT_TRUE(tapThrough(*s, texts("txtOk", lang), "RxnTitleLayer"));

            ASSERT_TRUE(tapThrough(*s, texts("txtModeX", lang), "RxnPickCharLayer"));
            Json pick = s->ask("dump");
            EXPECT_TRUE(hasLabel(pick, texts("txtPickChr", lang)));
            EXPECT_FALSE(buttonLabelled(pick, texts("txtBack", lang)).is_null());
            ASSERT_TRUE(pickFighter(*s, 0));
            Json levels = s->ask("dump");
            EXPECT_TRUE(hasLabel(levels, texts("txtPickLevel", lang)));
            for (int level = 0; level < 5; ++level)
                EXPECT_FALSE(buttonLabelled(levels, texts.level(lang, level)).is_null()) << level;
            EXPECT_FALSE(buttonLabelled(levels, texts("txtBack", lang)).is_null());

            // The run has no words of its own; leaving it without a score goes back to the title.
            ASSERT_TRUE(tapThrough(*s, texts.level(lang, 4), "RxnPlayLayer"));
            pressKey(*s, "backspace");
            s->send("wait 1");
            ASSERT_FALSE(waitForScene(*s, "RxnTitleLayer").is_null());
            EXPECT_FALSE(buttonLabelled(s->ask("dump"), texts("txtModeP", lang)).is_null());

            s->send("set coin 10");
            s->send("set pendingScore 10");
            s->send("set lastScore 10");
            s->send("go door");
            Json door = doorExits(*s, lang);
            ASSERT_FALSE(door.is_null());
            EXPECT_FALSE(buttonLabelled(door, texts("txtReplay", lang)).is_null());
            ASSERT_TRUE(tapThrough(*s, texts("txtOk", lang), "RxnTitleLayer"));
            EXPECT_EQ(s->finish(), 0);
        }
        auto again = session();
        again->send("wait 2.5");
        EXPECT_EQ(again->ask("state")["lang"], lang);
        Json title = again->ask("dump");
        EXPECT_FALSE(buttonLabelled(title, texts("txtModeX", lang)).is_null());
        EXPECT_FALSE(buttonWithPicture(title, kLanguages[lang].flag).is_null());
    }
}

}  // namespace
