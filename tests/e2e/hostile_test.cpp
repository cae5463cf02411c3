// The launcher on hostile ground: no game data, damaged data, settings files that are not
// files, a damaged settings file. It never crashes, never hangs, and says what is wrong.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/e2e/LauncherFixture.h"

namespace {

class Hostile : public Launcher {
protected:
    // The "-" after --script makes the launcher read the script from standard input, so no script
    // file has to be written next to the data under test.
    LauncherResult playOn(const fs::path& dataDir, const std::string& script) {
        return runProgram({TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", dataDir.string(), "--user-dir",
                           userDir.string()},
                          script);
    }
    // The tests put a file or something else here before the launcher starts, so the path has to
    // match the one the launcher builds from its user folder.
    fs::path settings() const { return userDir / "UserDefault.xml"; }
};

TEST_F(Hostile, AFolderWithoutTheGameStopsWithAClearError) {
    fs::path unrelated = userDir / "unrelated";
    // An existing Data folder must not be enough to pass for the game: this case has to fail just
    // like the folder that does not exist.
    fs::create_directories(unrelated / "Data");   // there, but empty
    std::ofstream(unrelated / "notes.txt") << "not the game\n";
    for (const fs::path& dataDir : {userDir / "missing", unrelated}) {
        SCOPED_TRACE(dataDir);
        LauncherResult run = playOn(dataDir, "wait 3\nstate\n");
        EXPECT_EQ(run.status, 1);
        // Empty output shows that the launcher stopped before it reached the script's state
        // command.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("no game data in " + dataDir.string()), std::string::npos) << run.err;
    }
}

TEST_F(Hostile, DamagedDataIsNamedInTheLog) {
    fs::path data = userDir / "data";
    fs::create_directories(data);
    // With Resources.zip left out, the loose files are the only source, so the damage below cannot
    // be hidden by whole copies in the archive.
    fs::copy(fs::path(TAVOMI_DATA_DIR) / "Data", data / "Data", fs::copy_options::recursive);   // no archive
    // Three kinds of damage in one run: a sheet cut to 100 bytes, a picture replaced by text, and
    // a table that is gone. Each must get its own message.
    fs::resize_file(data / "Data/TavomiData/rxn_ui.plist", 100);
    std::ofstream(data / "Data/TavomiData/rxn_title.png", std::ios::trunc) << "not a picture";
    fs::remove(data / "Data/lang.csv");
    LauncherResult run = playOn(data, "wait 3\ndump\n");
    // Damaged data is logged and the run goes on, unlike a folder with no game in it, which ends
    // with status 1.
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* line : {"\"TavomiData/rxn_ui.plist\" cannot be used: not a property list",
                             "rxn_title.png\" is damaged or not a PNG", "no file found for \"lang.csv\""})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " not in:\n" << run.err;
}

// The start-up debug line is the phone's: on the desktop only --verbose shows it.
TEST_F(Hostile, TheStartLineIsADebugLine) {
    LauncherResult quiet = play("step 1\n");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    LauncherResult verbose = play("step 1\n", {"--verbose"});
    EXPECT_EQ(verbose.status, 0);
    // The whole error output is compared, so any further log line in this short run fails the
    // test.
    EXPECT_EQ(verbose.err, "D/main: AndroidAppInit\n");
}

TEST_F(Hostile, HelpNamesTheKeysThatPressTheButtons) {
    LauncherResult run = runProgram({TAVOMI_LAUNCHER, "--help"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("the keys A, B, X, Y (or the arrows"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("A/S/D/W"), std::string::npos) << run.out;
}

// What stands where the settings file should be: the game starts, plays and says so once.
TEST_F(Hostile, ASettingsFileThatIsNoFileNeitherStopsNorHangsTheGame) {
    struct Case {
        const char* name;
        // Plain function pointers suffice because the lambdas capture nothing; the path comes in
        // as an argument.
        void (*make)(const fs::path& path);
        bool (*unchanged)(const fs::path& path);
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { return fs::is_symlink(p); }},
        {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         [](const fs::path& p) { return fs::is_fifo(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's object, since a folder, link or FIFO cannot be made where one
        // already stands. For the link, only the link itself goes, not /dev/zero.
        fs::remove_all(settings());
        c.make(settings());
        // Reading /dev/zero has no end, and opening a FIFO that has no writer blocks, so a
        // launcher that simply read the path would not come back from this call.
        LauncherResult run = play("wait 3\nstate\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Json::parse(run.out)["coin"], 0);
        EXPECT_NE(run.err.find(settings().string() + "\" is not a regular file"), std::string::npos) << run.err;
        // The object must still be what it was: saving settings may not replace it with a regular
        // file.
        EXPECT_TRUE(c.unchanged(settings()));
    }
}

TEST_F(Hostile, ADamagedSettingsFileKeepsWhatIsWhole) {
    // The text breaks off inside the lang element, after two complete entries. The temporary
    // stream closes at the end of the statement, so the file is fully written before the launcher
    // starts.
    std::ofstream(settings()) << "<?xml version=\"1.0\"?>\n<settings>\n<int key=\"coin\" value=\"70\"/>\n"
                                 "<int key=\"unlock3\" value=\"2\"/>\n<int key=\"lang\" val";
    LauncherResult run = play("wait 3\nstate\n");
    EXPECT_EQ(run.status, 0) << run.err;
    Json state = Json::parse(run.out);
    EXPECT_EQ(state["coin"], 70);
    // The stored key unlock3 comes back as index 3 of the unlock array.
    EXPECT_EQ(state["unlock"][3], 2);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
}

}  // namespace
