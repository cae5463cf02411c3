#include <fstream>
#include <string>

#include "tests/e2e/LauncherFixture.h"

namespace {

// The title and its sound, built three ways: from the shipped data, from "Resources.zip" alone
// (no loose copies), and from the loose files beside a "Resources.zip" that is not a ZIP.
class ArchivePlay : public Launcher {
protected:
    std::string titleFrom(const fs::path& dataDir) {
        LauncherResult run = runProgram({TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", dataDir.string(),
                                         "--user-dir", (userDir / "user").string()},
                                        "wait 2.5\ndump\naudio\n");
        fs::remove_all(userDir / "user");
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }
};

TEST_F(ArchivePlay, EveryResourceComesFromTheArchiveOrTheLooseFilesAlike) {
    std::string shipped = titleFrom(TAVOMI_DATA_DIR);

    fs::path archiveOnly = userDir / "archive-only";
    fs::create_directories(archiveOnly);
    fs::copy_file(fs::path(TAVOMI_DATA_DIR) / "Resources.zip", archiveOnly / "Resources.zip");
    std::string fromArchive = titleFrom(archiveOnly);

    fs::path looseOnly = userDir / "loose";
    fs::create_directories(looseOnly);
    fs::copy(fs::path(TAVOMI_DATA_DIR) / "Data", looseOnly / "Data", fs::copy_options::recursive);
    std::ofstream(looseOnly / "Resources.zip") << "this is not a zip archive\n";
    std::string fromLoose = titleFrom(looseOnly);

    // The title really is built: sprites from the sheets, texts in a font, its music.
    std::istringstream lines(shipped);
    std::string dumpLine;
    std::getline(lines, dumpLine);
    Json dump = Json::parse(dumpLine);
    EXPECT_FALSE(nodesWithFrame(dump, "logo_c.png").empty());
    EXPECT_FALSE(nodesWithFrame(dump, "btn_rank.png").empty());
    std::vector<Json> labels = nodesOfClass(dump, "Label");
    ASSERT_GE(labels.size(), 4u);
    for (const Json& label : labels) {
        EXPECT_FALSE(label["text"].get<std::string>().empty());
        EXPECT_GT(label["w"].get<double>(), 0) << label["text"];   // rendered in a real font
    }
    EXPECT_NE(shipped.find("\"playBackgroundMusic\""), std::string::npos);

    EXPECT_EQ(fromArchive, shipped);
    EXPECT_EQ(fromLoose, shipped);
}

}  // namespace
