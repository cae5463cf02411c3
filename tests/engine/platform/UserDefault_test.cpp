/*
 * Checks that integer settings survive on disk and that a damaged or half-written file never
 * yields wrong values. Each test runs on a temporary folder set as the writable path, writes a
 * settings file through the UserDefault singleton or directly, then destroys and recreates the
 * singleton so that values come from disk. Reads pass a fallback that no stored value equals,
 * which tells an absent key from a stored one.
 */
#include "engine/platform/UserDefault.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/engine/platform/TempFolder.h"

namespace engine {
namespace {

using testing::TempFolder;

// Covers the edges of storage: 0 must differ from absent, INT_MIN and INT_MAX are the ends of the
// range, and the last key holds characters that XML must escape. Keep 99 out of this list, since
// the tests use it as the fallback for a missing key.
const std::vector<std::pair<const char*, int>> kValues = {
    {"coin", 1234}, {"lang", 0}, {"negative", -5}, {"max", INT_MAX}, {"min", INT_MIN},
    {"key with spaces & <marks>", 7}};

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::setInstance(new FileUtils());
        FileUtils::getInstance()->setWritablePath(folder.path());
        // Drops any instance left from before, so the next getInstance starts with the path set
        // above.
        UserDefault::destroyInstance();
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        FileUtils::setInstance(nullptr);
    }

    // Forces a fresh load from disk. Pointers obtained earlier are stale afterwards, so callers
    // must use the returned one.
    UserDefault* reopened() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test still runs on.
    void storeAll() {
        for (const auto& [key, value] : kValues) UserDefault::getInstance()->setIntegerForKey(key, value);
        ASSERT_TRUE(UserDefault::getInstance()->flush());
    }
    // Binary mode keeps the bytes exact for comparing and cutting. A file that can't be opened
    // reads as an empty string.
    std::string fileText() const {
        std::ifstream file(folder.path() + UserDefault::kFileName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    void expectNoKeys(UserDefault* settings) {
        for (const auto& [key, value] : kValues) EXPECT_EQ(settings->getIntegerForKey(key, 99), 99) << key;
    }

    TempFolder folder;
};

TEST_F(UserDefaultTest, ValuesSurviveFlushAndReopen) {
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getFilePath(), folder.path() + "UserDefault.xml");
    EXPECT_EQ(settings->getIntegerForKey("coin"), 0);
    EXPECT_EQ(settings->getIntegerForKey("coin", 42), 42);
    EXPECT_EQ(settings->getIntegerForKey(nullptr, 3), 3);
    settings->setIntegerForKey(nullptr, 5);   // ignored

    storeAll();
    settings = reopened();
    for (const auto& [key, value] : kValues) EXPECT_EQ(settings->getIntegerForKey(key, 99), value) << key;

    // The 1 exists only in memory, so reload brings back 1234 from the last flush.
    settings->setIntegerForKey("coin", 1);
    settings->reload();   // unflushed changes are dropped
    EXPECT_EQ(settings->getIntegerForKey("coin"), 1234);
}

TEST_F(UserDefaultTest, LeftoverTemporaryFileFromACrashDoesNotDisturbTheOldSettings) {
    storeAll();
    const std::string temporary = folder.path() + "UserDefault.xml.tmp";
    // A crash between writing the temporary file and renaming it leaves a partial copy.
    folder.write("UserDefault.xml.tmp", fileText().substr(0, 40));

    UserDefault* settings = reopened();
    EXPECT_EQ(settings->getIntegerForKey("coin"), 1234);

    // The next flush must succeed despite the leftover and must not leave a temporary file behind.
    settings->setIntegerForKey("coin", 77);
    ASSERT_TRUE(settings->flush());
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(reopened()->getIntegerForKey("coin"), 77);
}

TEST_F(UserDefaultTest, FailedFlushKeepsTheOldFile) {
    storeAll();
    const std::string before = fileText();
    // A folder where the temporary file must go makes the write fail.
    std::filesystem::create_directory(folder.path() + "UserDefault.xml.tmp");
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("coin", 1);
    EXPECT_FALSE(settings->flush());
    // The old file must stay identical byte for byte, although memory already holds the new value
    // 1.
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(reopened()->getIntegerForKey("coin"), 1234);
}

TEST_F(UserDefaultTest, EveryTruncationLoadsAsNoKeys) {
    storeAll();
    const std::string whole = fileText();
    // Stops before the final '>' is included, because a file lacking only trailing whitespace is
    // still a complete document. For "<a/>" plus a newline, documentEnd is 4 and the lengths tried
    // are 0 to 3.
    const size_t documentEnd = whole.rfind('>') + 1;
    for (size_t length = 0; length < documentEnd; ++length) {
        SCOPED_TRACE(length);
        folder.write(UserDefault::kFileName, whole.substr(0, length));
        expectNoKeys(reopened());
    }
}

TEST_F(UserDefaultTest, DamagedFilesLoadAsNoKeys) {
    // The first text needs an explicit length, as it starts with a zero byte that would otherwise
    // end it. The last three hold a well-formed coin entry of 5, so a lenient loader would return
    // 5 instead of 99.
    const std::string damaged[] = {
        std::string("\0\x01\x02\xff\xfe binary", 13),
        "not xml at all",
        "<?xml version=\"1.0\"?><other><int key=\"coin\" value=\"5\"/></other>",
        "<settings><int key=\"coin\" value=\"5\"/>",   // unclosed
        "<settings><int key=\"coin\" value=\"5\"/></settings><settings>",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        folder.write(UserDefault::kFileName, text);
        expectNoKeys(reopened());
    }
}

TEST_F(UserDefaultTest, BadEntriesAreSkippedAndGoodOnesKept) {
    // One bad entry must not discard its neighbours: the good ones stand first and last. "over"
    // and "under" lie one step outside the 32-bit int range.
    folder.write(UserDefault::kFileName,
                 "<settings>"
                 "<int key=\"coin\" value=\"12\"/>"
                 "<int key=\"over\" value=\"2147483648\"/>"
                 "<int key=\"under\" value=\"-2147483649\"/>"
                 "<int key=\"junk\" value=\"12abc\"/>"
                 "<int key=\"blank\" value=\"\"/>"
                 "<int key=\"novalue\"/>"
                 "<int value=\"3\"/>"
                 "<int key=\"lang\" value=\"-3\"/>"
                 "</settings>");
    UserDefault* settings = reopened();
    EXPECT_EQ(settings->getIntegerForKey("coin", 99), 12);
    EXPECT_EQ(settings->getIntegerForKey("lang", 99), -3);
    // The empty key checks that the entry without a key attribute isn't stored under "".
    for (const char* skipped : {"over", "under", "junk", "blank", "novalue", ""}) {
        EXPECT_EQ(settings->getIntegerForKey(skipped, 99), 99) << skipped;
    }
}

}  // namespace
}  // namespace engine
