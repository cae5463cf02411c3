// Key hints: after a key or a pad button each answer button wears its key, on both button sets;
// a touch takes them off.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/LauncherFixture.h"

namespace {

// Sorted, so the result does not depend on the order of the buttons in the tree. Repeats are kept
// and a hint without text counts as "", so a doubled or blank hint makes a comparison with the
// full set fail.
std::vector<std::string> hintsIn(const Json& dump) {
    std::vector<Json> found;
    findNodes(dump, [](const Json& n) { return n["name"] == "keyHint"; }, found);
    std::vector<std::string> texts;
    for (const Json& hint : found) texts.push_back(hint.value("text", ""));
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(Launcher, AnswerButtonsShowTheirKeysAfterKeysOrPadsAndNotAfterATouch) {
    // Must stay in alphabetical order, since it is compared with the sorted list from hintsIn.
    const std::vector<std::string> all = {"A", "B", "X", "Y"};
    for (const char* mode : {"0", "1"}) {
        LauncherResult run = play(std::string("wait 2.5\nset mode ") + mode +
                                  "\nset level 0\nset character 0\ngo play\nwait 3.5\nstep 1\ndump\n"
                                  "key left down\nkey left up\nstep 1\ndump\n"
                                  "tap 2 200\nstep 1\ndump\n"
                                  "pad x down\npad x up\nstep 1\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = run.lines();
        // One line for each `dump` in the script, in script order; the indexing below relies on
        // it.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_TRUE(hintsIn(Json::parse(lines[0])).empty()) << "mode " << mode << ": nothing pressed yet";
        EXPECT_EQ(hintsIn(Json::parse(lines[1])), all) << "mode " << mode << ": after a key";
        // The hints were showing one dump earlier, so an empty list here means the tap removed
        // them, and the pad check below starts from none.
        EXPECT_TRUE(hintsIn(Json::parse(lines[2])).empty()) << "mode " << mode << ": after a touch";
        EXPECT_EQ(hintsIn(Json::parse(lines[3])), all) << "mode " << mode << ": after a pad button";
    }
}

}  // namespace
