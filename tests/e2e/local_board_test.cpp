// The trophy off the phone: a local board of the stored high scores, per level and button set,
// in the game's language; any key, pad button or touch closes it.
#include <string>
#include <vector>

#include "tests/e2e/LauncherFixture.h"

namespace {

std::vector<std::string> textsNamed(const Json& board, const std::string& name) {
    std::vector<std::string> texts;
    for (const Json& child : board["children"])
        if (child["name"] == name) texts.push_back(child.value("text", ""));
    return texts;
}

TEST_F(Launcher, TheTrophyShowsTheStoredHighScoresPerLevelAndButtonSet) {
    // The high scores as runs leave them in the game state.
    std::string setUp = "wait 2.5\n";
    const int letters[] = {0, 12, 7, 0, 31}, shapes[] = {5, 0, 0, 44, 2};
    for (int level = 0; level < 5; ++level)
        setUp += "set hisym " + std::to_string(level) + " " + std::to_string(letters[level]) + "\nset hichr " +
                 std::to_string(level) + " " + std::to_string(shapes[level]) + "\n";
    LauncherResult run = play(setUp + "set lang 1\ngo title\nwait 1.5\ntap 112 26.5\ndump\nkey a down\nkey a up\ndump\n"
                              "tap 112 26.5\npad b down\npad b up\ndump\ntap 112 26.5\ntap 60 100\ndump\nbridge\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.lines();
    ASSERT_GE(lines.size(), 4u);
    const Json shown = Json::parse(lines[0]);
    ASSERT_TRUE(shown.contains("board")) << lines[0].substr(0, 300);
    const Json& board = shown["board"];
    EXPECT_EQ(textsNamed(board, "title"), std::vector<std::string>{"High Scores"});
    EXPECT_EQ(textsNamed(board, "set"), (std::vector<std::string>{"ABXY Mode", "Shape Mode"}));
    EXPECT_EQ(textsNamed(board, "level"),
              (std::vector<std::string>{"Level 1", "Level 2", "Level 3", "Level 4", "Level 5"}));
    EXPECT_EQ(textsNamed(board, "hisym"), (std::vector<std::string>{"0", "12", "7", "0", "31"}));
    EXPECT_EQ(textsNamed(board, "hichr"), (std::vector<std::string>{"5", "0", "0", "44", "2"}));
    for (size_t closed = 1; closed < 4; ++closed)   // by a key, a pad button, a touch
        EXPECT_FALSE(Json::parse(lines[closed]).contains("board")) << closed;
    EXPECT_NE(run.out.find("onShowLeaderboards"), std::string::npos) << "the phone's call is still made";
}

}  // namespace
