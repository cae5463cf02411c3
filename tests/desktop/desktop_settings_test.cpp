/*
 * Writes desktop window settings to a file in a temporary folder, loads them back, and checks both
 * the values and what was logged. The fixture sends the engine's log into a vector, which lets a
 * test tell a silent first run from a refused file that is reported once. A load gives either the
 * whole file or the defaults, and a save reports failure by its result. The fitting of a window to
 * the screens is checked apart from this, on plain values with no file.
 */
#include "desktop/DesktopSettings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempFolder.h"

namespace {

using desktop::DesktopSettings;

class DesktopSettingsFile : public ::testing::Test {
protected:
    // The sink holds `this`, so it may only stay in place while the fixture lives; TearDown takes
    // it out again.
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { engine::setLogSink({}); }

    // Nothing is put between the two parts, so the folder's path has to bring its own separator.
    std::string path() const { return folder.path() + DesktopSettings::kFileName; }

    // Each test gets its own fixture object and with it its own folder; the first-run test relies
    // on finding no file there.
    TempFolder folder;
    std::vector<std::string> logged;
};

TEST_F(DesktopSettingsFile, WhatIsSavedComesBackAndReplacesTheOldFile) {
    DesktopSettings first;
    first.x = -1920;   // a display left of the main one
    first.y = 40;
    first.width = 500;
    first.height = 900;
    first.fullscreen = true;
    first.muted = true;
    ASSERT_TRUE(desktop::saveDesktopSettings(first, path()));
    DesktopSettings second;
    // Only x is set here, so any value of `first` that shows up in the next load was left over
    // from the old file.
    second.x = 10;
    ASSERT_TRUE(desktop::saveDesktopSettings(second, path()));
    // No file of this name may stay beside the settings once a save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));

    DesktopSettings loaded = desktop::loadDesktopSettings(path());
    // Neither struct had hasPlace set before it was saved: reading a complete file is what turns
    // it on.
    EXPECT_TRUE(loaded.hasPlace);
    EXPECT_EQ(loaded.x, 10);
    EXPECT_EQ(loaded.width, DesktopSettings::kDefaultWidth);
    EXPECT_FALSE(loaded.muted);
    // The second round carries a negative x and both flags on, so a lost sign or a dropped flag
    // would show.
    ASSERT_TRUE(desktop::saveDesktopSettings(first, path()));
    loaded = desktop::loadDesktopSettings(path());
    EXPECT_EQ(loaded.x, -1920);
    EXPECT_EQ(loaded.y, 40);
    EXPECT_EQ(loaded.width, 500);
    EXPECT_EQ(loaded.height, 900);
    EXPECT_TRUE(loaded.fullscreen);
    EXPECT_TRUE(loaded.muted);
    EXPECT_TRUE(logged.empty());
}

TEST_F(DesktopSettingsFile, NoFileIsAFirstRunAndSaysNothing) {
    // A missing file gives the same defaults as a damaged one but logs nothing, since nothing went
    // wrong.
    DesktopSettings loaded = desktop::loadDesktopSettings(path());
    EXPECT_FALSE(loaded.hasPlace);
    EXPECT_EQ(loaded.width, DesktopSettings::kDefaultWidth);
    EXPECT_EQ(loaded.height, DesktopSettings::kDefaultHeight);
    EXPECT_TRUE(logged.empty());
}

TEST_F(DesktopSettingsFile, ADamagedFileIsIgnoredWhole) {
    // Lacks only the `muted` line, so alone it is the case with a line missing, and the cases
    // built on it differ from a valid file only in what they append. The binary case gives its
    // length, 11, because the zero byte would otherwise end the string after 6 characters.
    const std::string good = "x 5\ny 6\nwidth 300\nheight 500\nfullscreen 0\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", "x 5\ny 6\nwidth 30"},
        {"a line missing", good},
        {"not a number", good + "muted yes\n"},
        {"a number and more", good + "muted 1x\n"},
        {"a fraction", good + "muted 0.5\n"},
        {"out of range", good + "muted 2\n"},
        {"no size", "x 5\ny 6\nwidth 0\nheight 500\nfullscreen 0\nmuted 1\n"},
        {"too far away", "x 5\ny 99999999999\nwidth 300\nheight 500\nfullscreen 0\nmuted 1\n"},
        {"a name twice", good + "muted 1\nx 7\n"},
        {"a name not ours", good + "muted 1\nvolume 3\n"},
        {"a blank line", "x 5\n\ny 6\nwidth 300\nheight 500\nfullscreen 0\nmuted 1\n"},
        {"binary", std::string("x 5\ny \0\xff 6\n", 11)},
        {"too long", good + "muted 1\n" + std::string(5000, ' ')},
    };
    for (const auto& c : cases) {
        folder.write(DesktopSettings::kFileName, c.text);
        // Cleared per case, so the count below is this file's own and not a running total.
        logged.clear();
        DesktopSettings loaded = desktop::loadDesktopSettings(path());
        EXPECT_FALSE(loaded.hasPlace) << c.name;
        // Several cases hold a readable `muted 1` beside the damage; if it came through, the file
        // would have been taken in part.
        EXPECT_FALSE(loaded.muted) << c.name;
        EXPECT_EQ(loaded.width, DesktopSettings::kDefaultWidth) << c.name;
        EXPECT_EQ(logged.size(), 1u) << c.name;
    }
    // The whole file, in any order, with Windows line ends, is fine.
    folder.write(DesktopSettings::kFileName, "muted 1\r\nheight 500\r\nwidth 300\r\nfullscreen 0\r\ny 6\r\nx 5\r\n");
    DesktopSettings loaded = desktop::loadDesktopSettings(path());
    EXPECT_TRUE(loaded.hasPlace);
    EXPECT_TRUE(loaded.muted);
    EXPECT_EQ(loaded.height, 500);
}

// What stands where the file should be and is no file is opened without blocking, said once,
// and never written over: the defaults stand.
TEST_F(DesktopSettingsFile, WhatIsNoFileNeitherHangsTheStartNorIsWrittenOver) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        bool (*unchanged)(const std::string& path);
    };
    // Opening a FIFO to read waits for a writer, and /dev/zero never ends, so a plain open and
    // read to the end would hang on either. The link is checked with is_symlink, which looks at
    // the link itself and not at its target.
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
         [](const std::string& p) { return std::filesystem::is_fifo(p); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         [](const std::string& p) { return std::filesystem::is_directory(p); }},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         [](const std::string& p) { return std::filesystem::is_symlink(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the last case's object, as making a new one fails while the name is taken. A
        // link is removed without touching its target.
        std::filesystem::remove_all(path());
        c.make(path());
        logged.clear();
        // Loaded on another thread so that a hang becomes a failure after 5 seconds instead of
        // stopping the whole run.
        auto loading = std::async(std::launch::async, [this] { return desktop::loadDesktopSettings(path()); });
        if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the blocked open go before failing.
            const int writer = ::open(path().c_str(), O_WRONLY | O_NONBLOCK);
            // Opening the write end lets a reader waiting on the FIFO go on, and closing it gives
            // that reader the end of the file.
            if (writer >= 0) ::close(writer);
            loading.wait();
            ADD_FAILURE() << "loading blocked";
            continue;
        }
        // get() returns after the loading thread's work is done, so `logged` can be read from here
        // on without a race.
        DesktopSettings loaded = loading.get();
        EXPECT_FALSE(loaded.hasPlace);
        EXPECT_EQ(loaded.width, DesktopSettings::kDefaultWidth);
        EXPECT_EQ(logged.size(), 1u);
        EXPECT_FALSE(desktop::saveDesktopSettings(loaded, path()));
        // A rename onto a FIFO or a link would replace it without an error, so the object itself
        // is checked as well as the result.
        EXPECT_TRUE(c.unchanged(path()));
    }
}

// The size is what --size takes and the screen holds; the place on a screen there is.
TEST(DesktopSettingsFit, TheWindowFitsTheScreensThatExist) {
    const std::vector<desktop::ScreenArea> twoScreens = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    // The fit values are the expected result. For the window hanging off its screen, 1000 + 405
    // passes 1280, so x becomes 1280 - 405 = 875; 900 + 720 passes 1024, so y becomes 1024 - 720 =
    // 304.
    struct Case {
        const char* name;
        bool hasPlace;
        int x, y, width, height;
        std::vector<desktop::ScreenArea> screens;
        bool placed;
        int fitX, fitY, fitWidth, fitHeight;
    } cases[] = {
        {"on the first screen", true, 100, 50, 405, 720, twoScreens, true, 100, 50, 405, 720},
        {"on the second screen", true, 1500, 100, 405, 720, twoScreens, true, 1500, 100, 405, 720},
        {"larger than any side allows", true, 0, 0, 16384, 16384, {}, true, 0, 0, 8192, 8192},
        {"larger than its screen", true, 10, 10, 16384, 16384, {{0, 0, 1280, 1024}}, true, 0, 0, 1280, 1024},
        {"hanging off its screen", true, 1000, 900, 405, 720, twoScreens, true, 875, 304, 405, 720},
        {"on no screen", true, -7552, -7680, 405, 720, twoScreens, false, 0, 0, 405, 720},
        {"no place, too large", false, 0, 0, 3000, 3000, twoScreens, false, 0, 0, 1280, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopSettings settings;
        settings.hasPlace = c.hasPlace;
        settings.x = c.x;
        settings.y = c.y;
        settings.width = c.width;
        settings.height = c.height;
        // 8192 is the limit for either side: with no screens listed, 16384 comes down to it and
        // the place is kept. With a screen of 1280 by 1024 the screen is the tighter limit.
        const DesktopSettings fit = desktop::fitToScreens(settings, c.screens, 8192);
        EXPECT_EQ(fit.hasPlace, c.placed);
        // Without a place, x and y carry no meaning and are not compared.
        if (c.placed) {
            EXPECT_EQ(fit.x, c.fitX);
            EXPECT_EQ(fit.y, c.fitY);
        }
        EXPECT_EQ(fit.width, c.fitWidth);
        EXPECT_EQ(fit.height, c.fitHeight);
    }
}

TEST_F(DesktopSettingsFile, ASaveThatCannotBeWrittenSaysSo) {
    // The parent folders do not exist, and the save has to answer false rather than throw or claim
    // success.
    EXPECT_FALSE(desktop::saveDesktopSettings(DesktopSettings(), folder.path() + "no/such/folder/Desktop.txt"));
}

}  // namespace
