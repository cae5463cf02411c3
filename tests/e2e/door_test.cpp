#include <string>

#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Player.h"

namespace {

// On the default 720 x 1280 frame the design is 126 x 224, so m = 17: the exit buttons sit at
// y 47, OK and replay at x 31.5 and 94.5, a lone OK at x 63. From `go door`: the 0.5 s fade,
// 2.0 s before the count, 40 steps of counting, 3.1 s of knocks, 1.8 s to the walk-in and
// 0.5 s to the buttons make 8.6 s.
const char* const kToTitle = "wait 2.5\n";
const char* const kWinADoor = "set pendingScore 40\nset lastScore 40\ngo door\nwait 9\n";

int sum(const Json& values) {
    int total = 0;
    for (const Json& v : values) total += v.get<int>();
    return total;
}

TEST_F(Launcher, ADoorIsWonPaidForAndStored) {
    LauncherResult run = play(std::string(kToTitle) + "set coin 70\n" + kWinADoor + "state\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = run.lines();
    ASSERT_EQ(lines.size(), 2u);
    Json state = Json::parse(lines[0]);
    const int prize = state["character"];
    EXPECT_EQ(state["coin"], 20);
    EXPECT_EQ(sum(state["unlock"]), 2) << "one door, one more unlock";
    EXPECT_EQ(state["unlock"][prize], prize == 0 ? 2 : 1);
    Json dump = Json::parse(lines[1]);
    EXPECT_EQ(player::layerOf(dump), "RxnDoorLayer");
    EXPECT_EQ(nodesOfClass(dump, "RxnChar").size(), 1u);
    EXPECT_EQ(nodesOfClass(dump, "SimpleButton").size(), 2u) << "20 coins buy no second door";

    LauncherResult restarted = play(std::string(kToTitle) + "state\n");
    ASSERT_EQ(restarted.status, 0) << restarted.err;
    Json stored = Json::parse(restarted.out);
    EXPECT_EQ(stored["coin"], 20);
    EXPECT_EQ(stored["unlock"], state["unlock"]);
}

TEST_F(Launcher, DoorExitsLeadWhereTheySay) {
    struct Case {
        const char* name;
        int coin;
        const char* press;
        const char* scene;   // the layer afterwards; empty: any but the door
        int lastScore;
    } cases[] = {
        {"OK with coins for another door", 120, "tap 63 47\n", "RxnDoorLayer", 40},
        {"OK without", 70, "tap 31.5 47\n", "RxnTitleLayer", 0},
        {"the back key is OK", 70, "key escape down\nkey escape up\n", "RxnTitleLayer", 0},
        {"replay", 70, "tap 94.5 47\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(userDir);
        fs::create_directories(userDir);
        LauncherResult run = play(std::string(kToTitle) + "set coin " + std::to_string(c.coin) + "\n" + kWinADoor +
                                  "state\n" + c.press + "wait 1\nstate\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        auto lines = run.lines();
        ASSERT_EQ(lines.size(), 3u);
        Json won = Json::parse(lines[0]), after = Json::parse(lines[1]);
        EXPECT_EQ(after["pendingScore"], 0);
        EXPECT_EQ(after["lastScore"], c.lastScore);
        EXPECT_EQ(after["character"], won["character"]) << "the next run is the new fighter's";
        const std::string scene = player::layerOf(Json::parse(lines[2]));
        if (*c.scene)
            EXPECT_EQ(scene, c.scene);
        else
            EXPECT_NE(scene, "RxnDoorLayer");
    }
}

}  // namespace
