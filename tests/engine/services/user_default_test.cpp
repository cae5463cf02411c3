/*
 * Exercises the integer settings store against a real file in a temporary folder: values are set
 * and flushed, the store is destroyed and made again, and what it reads back is compared with what
 * was saved. The store is a process-wide singleton, so the fixture points the file layer at its
 * own folder first and drops the instance around each test. Log lines are captured, because many
 * tests judge both what survived and how often trouble was reported. Damage is written straight
 * into the file, failed saves are simulated, and child processes cover lost permissions and sudden
 * death.
 */
#include "engine/core/EngineContext.h"
#include "engine/services/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "tests/support/FailingSaves.h"
#include "tests/support/TempFolder.h"

namespace engine {
namespace {

// The two integer limits guard against overflow in parsing or printing, and the last key holds
// characters that XML must escape, so it comes back intact only if writing and reading agree on
// the escapes.
const std::vector<std::pair<const char*, int>> kValues = {
    {"coin", 1234}, {"lang", 0}, {"negative", -5}, {"max", INT_MAX}, {"min", INT_MIN},
    {"key with spaces & <marks>", 7}};

class UserDefaultTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override {
        // The writable path has to be in place before a test first asks for the settings, since
        // that is when the file is located and loaded. Destroying the instance drops one left over
        // from earlier, which could still hold another folder's values.
        FileUtils::setInstance(new FileUtils());
        FileUtils::getInstance()->setWritablePath(folder.path());
        UserDefault::destroyInstance();
        setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be removed before the fixture goes away; a
        // later log line would otherwise write into a dead vector.
        setLogSink(nullptr);
        UserDefault::destroyInstance();
        FileUtils::setInstance(nullptr);
    }

    // Stands in for a restart of the game: unflushed changes are lost and the file is read afresh.
    // Pointers obtained earlier are dead afterwards, so callers must go on with the returned one.
    UserDefault* reopened() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    // A failed assertion here leaves only this helper, not the calling test, which then runs on
    // with whatever was saved.
    void storeAll() {
        for (const auto& [key, value] : kValues) UserDefault::getInstance()->setIntegerForKey(key, value);
        ASSERT_TRUE(UserDefault::getInstance()->flush());
    }
    // Reads the bytes unchanged, including NULs. A missing file gives an empty string, which the
    // damage tests use to mean that no copy was set aside.
    std::string fileText(const std::string& suffix = "") const {
        std::ifstream file(folder.path() + UserDefault::kFileName + suffix, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    TempFolder folder;
    std::vector<std::string> logged;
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
    // The fallback 99 is not among the stored values, so a lost entry cannot pass for a stored
    // one; with the usual fallback of 0 a missing "lang" would go unseen.
    for (const auto& [key, value] : kValues) EXPECT_EQ(settings->getIntegerForKey(key, 99), value) << key;

    settings->setIntegerForKey("coin", 1);
    settings->reload();   // unflushed changes are dropped
    EXPECT_EQ(settings->getIntegerForKey("coin"), 1234);
}

TEST_F(UserDefaultTest, LeftoverTemporaryFileFromACrashDoesNotDisturbTheOldSettings) {
    storeAll();
    // A crash between writing the temporary file and renaming it leaves a partial copy, under a
    // name that may as well be another game's save in progress: it is left alone.
    const std::string temporary = folder.write("UserDefault.xml.tmp-1-0", fileText().substr(0, 40));

    UserDefault* settings = reopened();
    EXPECT_EQ(settings->getIntegerForKey("coin"), 1234);

    settings->setIntegerForKey("coin", 77);
    ASSERT_TRUE(settings->flush());
    // The leftover was cut to 40 bytes, so an unchanged size shows that the save neither reused
    // nor removed it.
    EXPECT_EQ(std::filesystem::file_size(temporary), 40u);
    EXPECT_EQ(reopened()->getIntegerForKey("coin"), 77);
}

TEST_F(UserDefaultTest, FailedFlushKeepsTheOldFile) {
    storeAll();
    const std::string before = fileText();
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("coin", 1);
    logged.clear();
    {
        // The simulated full disk lasts only for this block, so the checks after it run with
        // saving back to normal.
        FailingSaves full(ENOSPC);
        EXPECT_FALSE(settings->flush());
    }
    ASSERT_EQ(logged.size(), 1u);   // a failed save is never silent
    EXPECT_NE(logged[0].find("No space left on device"), std::string::npos) << logged[0];
    EXPECT_EQ(fileText(), before);
    // Reopening also shows that destroying the instance does not quietly save the value whose
    // flush failed.
    EXPECT_EQ(reopened()->getIntegerForKey("coin"), 1234);
}

// Where each entry's bytes lie in the file as written.
struct EntrySpan {
    size_t begin, end;   // [begin, end)
    std::string key;
    int value = 0;
};
// Fit only for text the store itself wrote, where each entry ends in "/>". An entry whose "<int "
// starts at 10 and whose "/>" is at 40 gets the span [10, 42). Keys and values are left blank for
// the caller to fill in.
std::vector<EntrySpan> spansOf(const std::string& text) {
    std::vector<EntrySpan> spans;
    for (size_t at = text.find("<int "); at != std::string::npos; at = text.find("<int ", at + 1))
        spans.push_back({at, text.find("/>", at) + 2, "", 0});
    return spans;
}

TEST_F(UserDefaultTest, DamageAnywhereLosesOnlyTheEntriesItTouches) {
    // Enough entries that every kind of damage lands before, inside and after some of them.
    UserDefault* settings = UserDefault::getInstance();
    // Values run from 1000 to 1407 in steps of 37, all different, so an entry that came back with
    // its neighbour's value would be caught.
    for (int i = 0; i < 12; ++i) settings->setIntegerForKey(("hisym" + std::to_string(i)).c_str(), 1000 + i * 37);
    ASSERT_TRUE(settings->flush());
    const std::string whole = fileText();
    std::vector<EntrySpan> spans = spansOf(whole);
    ASSERT_EQ(spans.size(), 12u);
    for (EntrySpan& span : spans) {
        const std::string entry = whole.substr(span.begin, span.end - span.begin);
        // The 5 skips the characters of key=" itself. In an entry starting <int key="hisym3" the
        // match is at 5, the name starts at 10 and the closing quote is at 16, which gives six
        // characters.
        const size_t key = entry.find("key=\"") + 5;
        span.key = entry.substr(key, entry.find('"', key) - key);
        // The value is looked up by key, so the test does not depend on the order in which entries
        // are written.
        span.value = settings->getIntegerForKey(span.key.c_str(), -1);
    }
    const size_t documentEnd = whole.rfind('>') + 1;   // every offset before it breaks the document

    struct Damage {
        const char* name;
        std::string (*apply)(const std::string& text, size_t at);
        // A flipped bit can turn an entry into a copy of a later one, which then cannot tell
        // which is true: only what comes before the damage is sure.
        bool keepsWhatFollows;
        bool alwaysNoticed;   // a flip may leave a document that still parses (a digit for a digit)
    };
    const Damage damages[] = {
        {"cut", [](const std::string& t, size_t at) { return t.substr(0, at); }, false, true},
        {"bit flip", [](const std::string& t, size_t at) {
             std::string d = t;
             // The bit changes with the offset: offset 10 flips bit 2, a mask of 4. A '0' with its
             // lowest bit flipped becomes '1', which still parses but changes the value.
             d[at] = static_cast<char>(d[at] ^ (1 << (at % 8)));
             return d;
         }, false, false},
        {"NUL", [](const std::string& t, size_t at) {
             std::string d = t;
             d[at] = '\0';
             return d;
         }, true, true},
    };
    for (const Damage& damage : damages) {
        for (size_t at = 0; at < documentEnd; ++at) {
            SCOPED_TRACE(std::string(damage.name) + " at " + std::to_string(at));
            const std::string damaged = damage.apply(whole, at);
            ::unlink((folder.path() + UserDefault::kFileName + UserDefault::kDamagedSuffix).c_str());
            folder.write(UserDefault::kFileName, damaged);
            logged.clear();
            settings = reopened();
            const bool reportedDamage = logged.size() == 1 && logged[0].find("is damaged") != std::string::npos;
            // A cut or a NUL must give exactly one report, even the cut at offset 0 that leaves no
            // text at all. Only a bit flip may pass without a message.
            ASSERT_TRUE(reportedDamage || (!damage.alwaysNoticed && logged.empty()))
                << ::testing::PrintToString(logged);

            // Captures the settings pointer by reference, so the second call below checks the
            // instance reopened after the save, not the destroyed one.
            auto expectUntouchedEntriesKept = [&] {
                for (const EntrySpan& span : spans) {
                    // For the span [10, 42), damage at 42 leaves the entry whole while damage at
                    // 41 hits its last byte. With a NUL, damage at 9 spares it too, since reading
                    // must pick up again after the bad spot.
                    const bool untouched = span.end <= at || (damage.keepsWhatFollows && at < span.begin);
                    if (untouched) {
                        EXPECT_EQ(settings->getIntegerForKey(span.key.c_str(), -1), span.value) << span.key;
                    }
                }
            };
            expectUntouchedEntriesKept();

            // A save keeps what was read and sets the damaged file aside first.
            settings->setIntegerForKey("coin", 5);
            ASSERT_TRUE(settings->flush());
            // The copy must match the damaged text byte for byte. Any copy from the previous round
            // was unlinked above, so when nothing was reported the file is absent and reads as
            // empty.
            EXPECT_EQ(fileText(UserDefault::kDamagedSuffix), reportedDamage ? damaged : "");
            settings = reopened();
            expectUntouchedEntriesKept();
            EXPECT_EQ(settings->getIntegerForKey("coin"), 5);
        }
    }
}

TEST_F(UserDefaultTest, DamagedFilesGiveEveryEntryThatIsWholeOnItsOwn) {
    struct Case {
        std::string text;
        std::vector<std::pair<const char*, int>> read;
    };
    // The binary case needs its explicit length, because a leading NUL would otherwise end the
    // string at once. The others show that the root's name does not matter, that an entry may
    // close with a separate tag, and that one running into the next "<int" is dropped while its
    // neighbour is kept.
    const Case cases[] = {
        {std::string("\0\x01\x02\xff\xfe binary", 13), {}},
        {"not xml at all", {}},
        {"<?xml version=\"1.0\"?><other><int key=\"coin\" value=\"5\"/></other>", {{"coin", 5}}},
        {"<settings><int key=\"coin\" value=\"5\"/>", {{"coin", 5}}},   // unclosed
        {"<settings><int key=\"coin\" value=\"5\"/></settings><settings>", {{"coin", 5}}},
        {"<settings><int key=\"a&amp;b\" value=\"1\"></int><int key=\"lang\" value=\"2\"/>", {{"a&b", 1}, {"lang", 2}}},
        {"<settings><int key=\"coin\" value=\"5\"<int key=\"lang\" value=\"3\"/><int key=\"x\"", {{"lang", 3}}},
        {"<settings><int key=\"coin\" value=\"12abc\"/><int key=\"lang\" value=\"1\"/></settings>", {{"lang", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.write(UserDefault::kFileName, c.text);
        logged.clear();
        UserDefault* settings = reopened();
        for (const auto& [key, value] : c.read) EXPECT_EQ(settings->getIntegerForKey(key, 99), value) << key;
        if (c.read.empty()) {
            EXPECT_EQ(settings->getIntegerForKey("coin", 99), 99);
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("is damaged"), std::string::npos) << logged[0];
        EXPECT_TRUE(settings->flush());
        // Nothing was set since loading, yet the flush must still set the damaged file aside.
        // Copies are not removed between cases, so each new one has to replace the last.
        EXPECT_EQ(fileText(UserDefault::kDamagedSuffix), c.text);
    }
}

TEST_F(UserDefaultTest, WhenTheDamagedFileCannotBeSetAsideItIsNotReplaced) {
    const std::string damaged = "<settings><int key=\"coin\" value=\"5\"/>";
    folder.write(UserDefault::kFileName, damaged);
    UserDefault* settings = reopened();
    FailingSaves full;
    EXPECT_FALSE(settings->flush());
    EXPECT_EQ(fileText(), damaged);
}

// A settings file that is there but cannot be read whole must never be replaced: it may hold
// the player's progress, and a later start may read it again.
TEST_F(UserDefaultTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::string path = folder.path() + UserDefault::kFileName;
    // The padding alone fills the size limit and the tags push it over. The text is otherwise well
    // formed, so size is the only reason to refuse it.
    const std::string tooLarge = "<settings>" + std::string(limits::kSettingsFileBytes, ' ') + "</settings>";
    struct Case {
        const char* name;
        std::function<void()> make;
        // The special files are checked by their kind only: reading /dev/zero would never end, and
        // opening a FIFO with no writer would block.
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"folder", [&] { std::filesystem::create_directory(path); },
         [&] { return std::filesystem::is_directory(path); }},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
         [&] { return std::filesystem::is_symlink(path); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         [&] { return std::filesystem::is_fifo(path); }},
        {"too large", [&] { folder.write(UserDefault::kFileName, tooLarge); },
         [&] { return fileText() == tooLarge; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made. For the symbolic link this removes the link itself
        // and not its target.
        std::filesystem::remove_all(path);
        c.make();
        logged.clear();
        UserDefault* settings = reopened();
        settings->setIntegerForKey("coin", 1);
        EXPECT_FALSE(settings->flush());
        EXPECT_FALSE(settings->flush());
        EXPECT_TRUE(c.unchanged());
        ASSERT_EQ(logged.size(), 1u);   // said once, at load
        EXPECT_NE(logged[0].find(path), std::string::npos) << logged[0];
        // A refused save must not leave a temporary file behind either.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// With no writable folder at all (no absolute HOME, nothing given) nothing is read or written
// anywhere else: the settings live in memory, and saying so once is all.
TEST_F(UserDefaultTest, WithoutAWritableFolderTheSettingsStayInMemory) {
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        ::unsetenv(name);
    }
    // This fresh instance replaces the one from the set-up and is given no path, so with both
    // variables gone it has no folder to offer.
    FileUtils::setInstance(new FileUtils());
    UserDefault::destroyInstance();
    logged.clear();
    UserDefault* settings = UserDefault::getInstance();
    settings->setIntegerForKey("coin", 5);
    EXPECT_FALSE(settings->flush());
    EXPECT_EQ(settings->getIntegerForKey("coin"), 5);
    // The environment is put back before the first fatal assertion, which would leave the test
    // early and let later tests run without these variables.
    for (const auto& [name, value] : saved) ::setenv(name, value.c_str(), 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("no writable folder"), std::string::npos) << logged[0];
    // The bare name is relative, so this looks in the working directory, where a save with an
    // empty folder path would have landed.
    EXPECT_FALSE(std::filesystem::exists(UserDefault::kFileName));
}

TEST_F(UserDefaultTest, AFileWithoutReadPermissionIsNeverWrittenOver) {
    storeAll();
    const std::string before = fileText();
    const std::string path = folder.path() + UserDefault::kFileName;
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);          // writable, not readable
    // With the folder open to everyone, the file could be replaced by a rename, so a refusal has
    // to come from the store and not from the system.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);  // the game may still write beside it
    // Permissions bind only those who are not root: the game runs as somebody else.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Assertions that fail in the child do not reach the parent's test result, so it answers by
    // exit code: 10 for privileges not dropped, 11 for a value that was read after all, 12 for a
    // flush that succeeded, 0 for the expected refusal. Leaving through _exit also skips the
    // clean-up of the folder the parent still uses.
    if (child == 0) {
        // The group goes first, because once the user id is no longer root the process may not
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        UserDefault* settings = reopened();
        if (settings->getIntegerForKey("coin", 99) != 99) ::_exit(11);
        settings->setIntegerForKey("coin", 1);
        ::_exit(settings->flush() ? 12 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read permission must return before the comparison, or a parent that is not root would read
    // an empty text.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(fileText(), before);
}

// A writer killed at any moment of a save leaves the old or the new settings, never a mix.
TEST_F(UserDefaultTest, AWriterKilledDuringSavesLeavesOneWholeSettingsFile) {
    constexpr int kKeys = 28;   // as many as the game stores
    auto keyName = [](int i) { return "unlock" + std::to_string(i); };
    std::mt19937 random(13);
    int lastSeen = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserDefault* settings = reopened();
            // Each generation writes one number to all keys, so a file mixing two saves would show
            // two numbers. Counting resumes from the stored value, and the loop ends only by the
            // kill or a failed flush.
            for (int generation = settings->getIntegerForKey(keyName(0).c_str()) + 1;; ++generation) {
                for (int i = 0; i < kKeys; ++i) settings->setIntegerForKey(keyName(i).c_str(), generation);
                if (!settings->flush()) ::_exit(1);
            }
        }
        // Waits from 500 to 20499 microseconds, so the kill may land before the first save or in
        // the middle of a later one.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        logged.clear();
        UserDefault* settings = reopened();
        EXPECT_TRUE(logged.empty()) << logged[0];
        const int generation = settings->getIntegerForKey(keyName(0).c_str());
        // Equal is allowed, since a child may die before finishing a single save; a smaller number
        // would mean that finished work was lost.
        EXPECT_GE(generation, lastSeen);
        for (int i = 0; i < kKeys; ++i) ASSERT_EQ(settings->getIntegerForKey(keyName(i).c_str()), generation) << i;
        lastSeen = generation;
    }
    // If no child ever completed a save, every key would read 0 and all the checks above would
    // pass without proving anything.
    EXPECT_GT(lastSeen, 0);
}

TEST_F(UserDefaultTest, BadEntriesAreSkippedAndGoodOnesKept) {
    // "over" and "under" lie one beyond the limits of a 32-bit int and must be skipped, not
    // wrapped or clamped. The good entries stand first and last, so reading has to continue past
    // all the bad ones.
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
    // The empty key stands for the entry that has a value but no key: it must not be stored under
    // an empty name.
    for (const char* skipped : {"over", "under", "junk", "blank", "novalue", ""}) {
        EXPECT_EQ(settings->getIntegerForKey(skipped, 99), 99) << skipped;
    }
}

}  // namespace
}  // namespace engine
