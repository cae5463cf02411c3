#include <string>

#include "tests/e2e/LauncherFixture.h"

namespace {

// On the default 720 x 1280 frame the design is 126 x 224, so q = 8.5: the language button sits
// at (14, 26.5), the flags at (31 + 32c, 83.5 - 25r), the X-set play button at (63, 112).
const char* const kToTitle = "wait 2.5\n";
const char* const kOpenGrid = "tap 14 26.5\nwait 0.1\n";

std::vector<std::string> texts(const Json& dump) {
    std::vector<std::string> out;
    for (const Json& label : nodesOfClass(dump, "Label")) out.push_back(label["text"]);
    return out;
}

TEST_F(Launcher, TitleShowsTheStoredLanguage) {
    LauncherResult run = play(std::string(kToTitle) + "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    Json dump = Json::parse(run.out);
    EXPECT_EQ(nodesWithFrame(dump, "logo_c.png").size(), 1u);      // language 0: the Chinese logo
    EXPECT_EQ(nodesWithFrame(dump, "lang_ch.png").size(), 2u);     // its button and its flag
    EXPECT_EQ(nodesOfClass(dump, "SimpleButton").size(), 5u + 6u);
}

TEST_F(Launcher, PickingALanguageSavesItAndItSurvivesARestart) {
    // English is the middle flag of the top row.
    LauncherResult first = play(std::string(kToTitle) + kOpenGrid + "tap 63 83.5\nwait 1.5\nstate\ndump\n");
    ASSERT_EQ(first.status, 0) << first.err;
    auto lines = first.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[0])["lang"], 1);
    Json rebuilt = Json::parse(lines[1]);
    EXPECT_EQ(nodesWithFrame(rebuilt, "logo_e.png").size(), 1u);
    EXPECT_EQ(nodesWithFrame(rebuilt, "lang_en.png").size(), 2u);

    LauncherResult second = play(std::string(kToTitle) + "state\ndump\n");
    ASSERT_EQ(second.status, 0) << second.err;
    lines = second.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[0])["lang"], 1);
    EXPECT_EQ(texts(Json::parse(lines[1])), texts(rebuilt));   // the same English title
}

TEST_F(Launcher, RankingButtonOpensTheLeaderboard) {
    LauncherResult run = play(std::string(kToTitle) + "bridge\ntap 112 26.5\nbridge\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Json::parse(lines.back())["method"], "onShowLeaderboards");
}

TEST_F(Launcher, WhileTheGridIsOpenTheMenuUnderItIsInert) {
    LauncherResult run = play(std::string(kToTitle) + kOpenGrid + "tap 63 112\ntap 112 26.5\nwait 1\nstate\nbridge\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = run.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[0])["mode"], 0);   // the X-set button did not act
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_NE(Json::parse(lines[i]).value("method", ""), "onShowLeaderboards") << lines[i];
    Json dump = Json::parse(lines.back());
    EXPECT_EQ(dump["class"], "Scene");   // no scene change started
}

TEST_F(Launcher, TextRollGoesThroughItsSevenLines) {
    std::string script = kToTitle;
    script += "dump\n";
    for (int i = 0; i < 7; ++i) script += "wait 1.7\ndump\n";
    LauncherResult run = play(script);
    ASSERT_EQ(run.status, 0) << run.err;
    auto lines = run.lines();
    ASSERT_EQ(lines.size(), 8u);
    auto rollText = [](const std::string& line) {
        // The roll is the last label added to the title layer.
        std::vector<Json> labels = nodesOfClass(Json::parse(line), "Label");
        return labels.empty() ? std::string() : labels.back()["text"].get<std::string>();
    };
    std::vector<std::string> seen;
    for (const std::string& line : lines) seen.push_back(rollText(line));
    for (int i = 1; i < 7; ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
    EXPECT_EQ(seen[7], seen[0]);   // wrapped round
}

}  // namespace
