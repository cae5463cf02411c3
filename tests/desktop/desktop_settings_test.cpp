/*
 * Saves window settings to a file in a temporary folder and loads them back, checking that a
 * complete file returns its values and a damaged one gives the defaults as a whole. A missing file
 * is silent, while a rejected one logs a single line, which the fixture collects through the
 * engine's log sink. In the loaded settings, hasPlace tells whether a file was accepted.
 */
#include "desktop/DesktopSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempFolder.h"

namespace {

using desktop::DesktopSettings;

class DesktopSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    // The sink's lambda holds this fixture's address, so it is replaced before the fixture goes
    // away and something else logs.
    void TearDown() override { engine::setLogSink({}); }

    // Nothing is put between the two parts, so the folder's path has to end in a separator.
    std::string path() const { return folder.path() + DesktopSettings::kFileName; }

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
    second.x = 10;
    ASSERT_TRUE(desktop::saveDesktopSettings(second, path()));
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));

    DesktopSettings loaded = desktop::loadDesktopSettings(path());
    // The test never set hasPlace on what it saved; loading an accepted file turns it on.
    EXPECT_TRUE(loaded.hasPlace);
    EXPECT_EQ(loaded.x, 10);
    EXPECT_EQ(loaded.width, DesktopSettings::kDefaultWidth);
    EXPECT_FALSE(loaded.muted);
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
    DesktopSettings loaded = desktop::loadDesktopSettings(path());
    EXPECT_FALSE(loaded.hasPlace);
    EXPECT_EQ(loaded.width, DesktopSettings::kDefaultWidth);
    EXPECT_EQ(loaded.height, DesktopSettings::kDefaultHeight);
    EXPECT_TRUE(logged.empty());
}

TEST_F(DesktopSettingsFile, ADamagedFileIsIgnoredWhole) {
    // Five of the six lines a file needs; several cases add the muted line in some spoilt form.
    const std::string good = "x 5\ny 6\nwidth 300\nheight 500\nfullscreen 0\n";
    // The binary case gives its length, 11, because the string would otherwise end at the zero
    // byte inside it.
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
        logged.clear();
        DesktopSettings loaded = desktop::loadDesktopSettings(path());
        // One bad line discards the good ones too: in "a name twice" the file says muted 1 and
        // width 300, yet muted comes back false and the width is the default.
        EXPECT_FALSE(loaded.hasPlace) << c.name;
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

TEST_F(DesktopSettingsFile, ASaveThatCannotBeWrittenSaysSo) {
    // The folders above the file do not exist and saving does not create them, so the result is
    // false.
    EXPECT_FALSE(desktop::saveDesktopSettings(DesktopSettings(), folder.path() + "no/such/folder/Desktop.txt"));
}

}  // namespace
