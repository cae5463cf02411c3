// The first start speaks the player's language: with no language ever stored, the first of the
// device's preferred languages that the game speaks, else the default (0). A stored choice
// always wins, and a script reads no language of the machine it runs on unless it asks.
#include <string>
#include <vector>

#include "tests/e2e/LauncherFixture.h"

namespace {

int languageAfterTitle(const LauncherResult& run) {
    const std::vector<std::string> lines = run.lines();
    return lines.empty() ? -1 : Json::parse(lines.back())["lang"].get<int>();
}

// The system's locale as the environment names it, read with --device-locale.
TEST_F(Launcher, AFirstStartTakesTheSystemsLanguageWhenTheGameSpeaksIt) {
    const struct {
        const char* lang;
        int expected;
    } cases[] = {
        {"zh_TW.UTF-8", 0}, {"en_US.UTF-8", 1}, {"ja_JP.UTF-8", 2}, {"ko_KR.UTF-8", 3},
        {"th_TH.UTF-8", 4}, {"vi_VN.UTF-8", 5}, {"de_DE.UTF-8", 0}, {"C", 0},
    };
    for (const auto& c : cases) {
        fs::remove_all(userDir);
        fs::create_directories(userDir);
        LauncherResult run = runProgram({TAVOMI_LAUNCHER, "--headless", "--device-locale", "--script", "-", "--data",
                                         TAVOMI_DATA_DIR, "--user-dir", userDir.string()},
                                        "wait 3\nstate\n",
                                        {std::string("LANG=") + c.lang, "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="});
        ASSERT_EQ(run.status, 0) << c.lang << ": " << run.err;
        EXPECT_EQ(languageAfterTitle(run), c.expected) << c.lang;
    }
}

// The script's own list: the first language the game speaks counts, whatever comes before it.
TEST_F(Launcher, AScriptsLocalesPickTheFirstLanguageTheGameSpeaks) {
    const struct {
        const char* locales;
        int expected;
    } cases[] = {
        {"de_DE fr ko_KR en_US", 3}, {"zh_CN vi", 5}, {"zh-Hant-TW", 0}, {"th", 4}, {"pt_BR de", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        fs::remove_all(userDir);
        fs::create_directories(userDir);
        LauncherResult run = play(std::string("locale ") + c.locales + "\nwait 3\nstate\n");
        ASSERT_EQ(run.status, 0) << c.locales << ": " << run.err;
        EXPECT_EQ(languageAfterTitle(run), c.expected) << c.locales;
    }
}

TEST_F(Launcher, AStoredLanguageWinsAndAScriptIgnoresTheMachinesLanguage) {
    // English picked on the title's chooser (saved there), then a start on a Korean device.
    LauncherResult pick = play("locale ko_KR\nwait 3\ntap 14 26.5\nwait 0.5\ntap 63 83.5\nwait 1.5\nstate\n");
    ASSERT_EQ(pick.status, 0) << pick.err;
    ASSERT_EQ(languageAfterTitle(pick), 1);
    LauncherResult later = play("locale ko_KR\nwait 3\nstate\n");
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(languageAfterTitle(later), 1);

    // A fresh folder on a Japanese machine: without --device-locale the script's game is the
    // default one.
    fs::remove_all(userDir);
    fs::create_directories(userDir);
    LauncherResult plain = runProgram({TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR,
                                       "--user-dir", userDir.string()},
                                      "wait 3\nstate\n", {"LANG=ja_JP.UTF-8", "LC_ALL=", "LANGUAGE="});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(languageAfterTitle(plain), 0);

    LauncherResult late = play("step 1\nlocale en\n");
    EXPECT_EQ(late.status, 2);
    EXPECT_NE(late.err.find("line 2: locale must come before the first step"), std::string::npos) << late.err;
}

}  // namespace
