/*
 * Checks file lookup, reading and writing against real files in a temporary folder, with each test
 * getting its own global instance so that search paths, dictionary and cached names do not carry
 * over. A test usually writes files, sets the paths or the overlay, then compares the resolved
 * path, the bytes or the size with what it expects. Failure shows as a value: an empty path or
 * string, null data, a size of -1, or false. A subclass that serves files from memory exercises
 * the overlay hooks, and a guard object swaps environment variables for the tests of the writable
 * folder.
 */
#include "engine/services/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "tests/support/TempFolder.h"

namespace engine {
namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::setInstance(new FileUtils());
        files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(root.path());
        // Lookups that are meant to fail would otherwise log to stderr; the test of that log line
        // switches it on itself.
        files->setPopupNotify(false);
    }
    // Runs before the members are destroyed, so the temporary folder still exists while the global
    // instance is taken down.
    void TearDown() override { FileUtils::setInstance(nullptr); }

    TempFolder root;
    // Points at the instance installed by SetUp. The tests that install another one go through
    // their own pointer from then on.
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, SearchPathsCarryTheRootPrefixAndEndWithTheRoot) {
    // Ends with a slash, so folder names can be appended to it directly.
    const std::string r = root.path();
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> stored;
    };
    // An empty list still yields the root. A missing trailing slash is added and a present one is
    // not doubled: "Data/fonts" gains one, "Data/TavomiData/" keeps its own. An absolute path gets
    // no root prefix.
    const Case cases[] = {
        {{}, {r}},
        {{"Data", "Data/TavomiData/", "Data/fonts"},
         {r + "Data/", r + "Data/TavomiData/", r + "Data/fonts/", r}},
        {{"/abs/folder", "Data"}, {"/abs/folder/", r + "Data/", r}},
        {{"", "Data"}, {r, r + "Data/"}},   // the root given explicitly is not repeated
    };
    for (const Case& c : cases) {
        files->setSearchPaths(c.given);
        EXPECT_EQ(files->getSearchPaths(), c.stored);
    }

    // A path added without the flag goes behind the given ones but still before the root, which
    // stays last; with the flag it goes to the very front.
    files->setSearchPaths({"Data"});
    files->addSearchPath("Late");
    files->addSearchPath("Early", true);
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{r + "Early/", r + "Data/", r + "Late/", r}));

    // Relative entries follow the root when it changes: what was the old root plus "Early/"
    // becomes "/elsewhere/Early/". Only strings are compared here, so the folder need not exist.
    files->setDefaultResourceRootPath("/elsewhere");
    EXPECT_EQ(files->getDefaultResourceRootPath(), "/elsewhere/");
    EXPECT_EQ(files->getSearchPaths(),
              (std::vector<std::string>{"/elsewhere/Early/", "/elsewhere/Data/",
                                        "/elsewhere/Late/", "/elsewhere/"}));
}

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheFileWins) {
    root.write("a.txt", "root");
    root.write("Data/a.txt", "data");
    root.write("Data/TavomiData/rxn_ui.plist", "sheet");
    files->setSearchPaths({"Data", "Data/TavomiData", "Data/fonts"});

    // Both copies are reachable, but "Data/" is searched before the root, which comes last.
    EXPECT_EQ(files->fullPathForFilename("a.txt"), root.path() + "Data/a.txt");
    // The folder part of the name is kept and joined to the search path, so this one already
    // matches under "Data/".
    EXPECT_EQ(files->fullPathForFilename("TavomiData/rxn_ui.plist"),
              root.path() + "Data/TavomiData/rxn_ui.plist");
    // The bare name misses under "Data/" and is found by the second path, giving the same file as
    // the longer name.
    EXPECT_EQ(files->fullPathForFilename("rxn_ui.plist"),
              root.path() + "Data/TavomiData/rxn_ui.plist");
    EXPECT_EQ(files->fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(files->fullPathForFilename(""), "");

    // With no paths given only the root is left, so the same name now resolves to the other copy,
    // although the one in "Data/" was returned a moment ago.
    files->setSearchPaths({});
    EXPECT_EQ(files->fullPathForFilename("a.txt"), root.path() + "a.txt");
}

TEST_F(FileUtilsTest, ResolutionFoldersAreTriedInsideEachSearchPath) {
    // The resolution folder belongs between the file's own folder and its name, hence
    // "img/sd/a.png" and not "sd/img/a.png".
    root.write("img/sd/a.png", "sd");
    root.write("img/a.png", "plain");
    root.write("Data/b.png", "data plain");
    root.write("hd/b.png", "root hd");

    files->setSearchResolutionsOrder({"hd", "sd/"});
    // Slashes are completed as for search paths, and an empty entry is added at the end so that
    // the plain file is the last resort. For "img/a.png" the order is img/hd/a.png, img/sd/a.png,
    // img/a.png, and the second one exists.
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "sd/", ""}));
    EXPECT_EQ(files->fullPathForFilename("img/a.png"), root.path() + "img/sd/a.png");

    // Search paths are the outer loop: a plain file in an earlier path beats a resolution
    // folder in a later one.
    files->setSearchPaths({"Data"});
    // Data/hd/b.png and Data/sd/b.png are missing, so Data/b.png matches before the root's
    // hd/b.png is considered.
    EXPECT_EQ(files->fullPathForFilename("b.png"), root.path() + "Data/b.png");

    files->setSearchResolutionsOrder({});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{""}));
    EXPECT_EQ(files->fullPathForFilename("img/a.png"), root.path() + "img/a.png");
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesBeforeSearching) {
    // Both files exist, so a result of "new" can only come from the renaming and not from a
    // fallback after a miss.
    root.write("new.png", "new");
    root.write("old.png", "old");
    files->setFilenameLookupDictionary({{"old.png", "new.png"}});

    EXPECT_EQ(files->getNewFilename("old.png"), "new.png");
    EXPECT_EQ(files->getNewFilename("other.png"), "other.png");
    EXPECT_EQ(files->fullPathForFilename("old.png"), root.path() + "new.png");
    EXPECT_EQ(files->getStringFromFile("old.png"), "new");

    // Setting a dictionary replaces the old one instead of merging with it, and names already
    // resolved through the old one must resolve afresh.
    files->setFilenameLookupDictionary({});
    EXPECT_EQ(files->fullPathForFilename("old.png"), root.path() + "old.png");
}

TEST_F(FileUtilsTest, ResolvedNamesAreCachedUntilPurged) {
    files->setSearchPaths({"Data"});
    EXPECT_EQ(files->fullPathForFilename("late.txt"), "");
    root.write("late.txt", "late");
    // Purging before the second lookup keeps this step independent of whether a miss is remembered
    // too.
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("late.txt"), root.path() + "late.txt");

    // A better match appearing later is not seen while the old answer is cached.
    root.write("Data/late.txt", "data");
    EXPECT_EQ(files->fullPathForFilename("late.txt"), root.path() + "late.txt");
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("late.txt"), root.path() + "Data/late.txt");

    // Changing the search paths drops the cache by itself.
    files->setSearchPaths({});
    // The copy in "Data/" still exists and was the last answer, so getting the root's copy shows
    // that the cached name is gone.
    EXPECT_EQ(files->fullPathForFilename("late.txt"), root.path() + "late.txt");
}

TEST_F(FileUtilsTest, AbsolutePathsBypassTheSearch) {
    // The helper returns the full path of the file it wrote, which serves as the absolute name
    // below.
    const std::string outside = root.write("outside/file.bin", "xyz");
    EXPECT_TRUE(FileUtils::isAbsolutePath("/x"));
    EXPECT_FALSE(FileUtils::isAbsolutePath("x/y"));
    EXPECT_FALSE(FileUtils::isAbsolutePath(""));

    files->setSearchPaths({"Data"});
    // An absolute name comes back unchanged, but only if a regular file is there; the last two
    // checks get an empty string.
    EXPECT_EQ(files->fullPathForFilename(outside), outside);
    EXPECT_EQ(files->getStringFromFile(outside), "xyz");
    EXPECT_EQ(files->getFileSize(outside), 3);
    EXPECT_EQ(files->fullPathForFilename(root.path() + "outside/none.bin"), "");
    EXPECT_EQ(files->fullPathForFilename(root.path() + "outside"), "");   // a folder, not a file
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndSizes) {
    // The length is given because the text holds a zero byte; without it the string would end
    // after "a". The five bytes are a, zero, b, 0xff and a newline, so text conversion or stopping
    // at zero would show.
    const std::string binary("a\0b\xff\n", 5);
    root.write("bin.dat", binary);
    root.write("empty.txt", "");
    std::filesystem::create_directories(root.path() + "folder.png");

    Data data = files->getDataFromFile("bin.dat");
    ASSERT_EQ(data.size(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes()), data.size()), binary);
    EXPECT_EQ(files->getStringFromFile("bin.dat"), binary);
    EXPECT_EQ(files->getFileSize("bin.dat"), 5);

    EXPECT_TRUE(files->isFileExist("empty.txt"));
    // An empty file gives null data just like a missing one. To tell them apart, use the existence
    // check or the size, which is 0 here and -1 for a missing file.
    EXPECT_TRUE(files->getDataFromFile("empty.txt").isNull());
    EXPECT_EQ(files->getFileSize("empty.txt"), 0);

    // A folder counts as missing for all file calls, even when its name looks like a file's.
    for (const char* missing : {"missing.txt", "folder.png", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(files->isFileExist(missing));
        EXPECT_TRUE(files->getDataFromFile(missing).isNull());
        EXPECT_EQ(files->getStringFromFile(missing), "");
        EXPECT_EQ(files->getFileSize(missing), -1);
    }
    EXPECT_TRUE(files->isDirectoryExist("folder.png"));
    EXPECT_TRUE(files->isDirectoryExist(root.path() + "folder.png"));
    EXPECT_FALSE(files->isDirectoryExist("bin.dat"));
}

TEST_F(FileUtilsTest, WholeFileReadsAreBoundedAndNeverBlock) {
    root.write("hundred.bin", std::string(100, 'x'));
    std::filesystem::create_directories(root.path() + "folder");
    // Opening a pipe for reading normally waits for a writer, so a reader that did not guard
    // against this would hang the test here.
    ASSERT_EQ(::mkfifo((root.path() + "pipe").c_str(), 0600), 0);   // nobody ever writes to it
    // This device never reports an end, so reading until the end would not stop. Going through a
    // link checks that the target's kind decides, not the link's.
    std::filesystem::create_symlink("/dev/zero", root.path() + "zero");
    struct Case {
        const char* name;
        size_t limit;
        ReadResult result;
        size_t bytes;
    };
    // The limit is inclusive: 100 bytes fit a limit of 100, while a limit of 99 refuses the file
    // whole instead of returning its first 99 bytes.
    const Case cases[] = {
        {"hundred.bin", 100, ReadResult::Ok, 100}, {"hundred.bin", 99, ReadResult::TooLarge, 0},
        {"folder", 100, ReadResult::NotAFile, 0},  {"pipe", 100, ReadResult::NotAFile, 0},
        {"zero", 100, ReadResult::NotAFile, 0},    {"missing", 100, ReadResult::Missing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        // Starts with three bytes so that a size of 0 after a failure proves the output was
        // emptied and not merely left alone.
        std::vector<uint8_t> bytes(3, 1);
        EXPECT_EQ(FileUtils::readRegularFile(root.path() + c.name, c.limit, bytes), c.result);
        EXPECT_EQ(bytes.size(), c.bytes);
    }
    EXPECT_EQ(files->getDataFromFile("hundred.bin", 100).size(), 100u);
    EXPECT_TRUE(files->getDataFromFile("hundred.bin", 99).isNull());
}

TEST_F(FileUtilsTest, PlainRelativePathsStayInsideTheirFolder) {
    // Dots are fine as part of a name, as in "a..b" or ".hidden"; only a whole segment of "." or
    // ".." is refused below.
    for (const char* inside : {"a.png", "sheets/a.png", "a..b/c.png", ".hidden"})
        EXPECT_TRUE(FileUtils::isPlainRelativePath(inside)) << inside;
    // Empty segments count as not plain, so a doubled or trailing slash is refused, and so is a
    // backslash.
    for (const char* outside : {"", "/etc/passwd", "../a.png", "a/../../b", "a/./b", "a//b", "a/", "a\\b"})
        EXPECT_FALSE(FileUtils::isPlainRelativePath(outside)) << outside;
    // The explicit length keeps the zero byte in the string; built from a plain literal it would
    // just be "a".
    EXPECT_FALSE(FileUtils::isPlainRelativePath(std::string("a\0b", 3)));
}

TEST_F(FileUtilsTest, WritesRenamesAndRemoves) {
    const std::string folder = root.path() + "w/x/y";
    ASSERT_TRUE(files->createDirectory(folder));
    EXPECT_TRUE(files->createDirectory(folder));   // already there
    EXPECT_TRUE(files->isDirectoryExist(folder));

    const std::string first = folder + "/one.txt";
    const std::string second = folder + "/two.txt";
    ASSERT_TRUE(files->writeStringToFile("hello", first));
    EXPECT_EQ(files->getStringFromFile(first), "hello");
    // Writing over the five bytes of "hello" must leave 3, not 5, so the old content is cut off
    // and not just overwritten from the start.
    ASSERT_TRUE(files->writeDataToFile(Data(std::vector<uint8_t>{1, 2, 3}), first));
    EXPECT_EQ(files->getFileSize(first), 3);

    ASSERT_TRUE(files->renameFile(first, second));
    EXPECT_FALSE(files->isFileExist(first));
    EXPECT_EQ(files->getFileSize(second), 3);

    // Writing does not create missing parent folders; createDirectory has to come first.
    EXPECT_FALSE(files->writeStringToFile("x", root.path() + "no/such/folder/f.txt"));
    EXPECT_FALSE(files->renameFile(first, second));   // source is gone
    EXPECT_TRUE(files->removeFile(second));
    EXPECT_FALSE(files->removeFile(second));

    ASSERT_TRUE(files->writeStringToFile("inside", folder + "/inside.txt"));
    // Removes the whole tree: "w" still holds x/y/inside.txt at this point.
    EXPECT_TRUE(files->removeDirectory(root.path() + "w"));
    EXPECT_FALSE(files->isDirectoryExist(root.path() + "w"));
    EXPECT_FALSE(files->removeDirectory(root.path() + "w"));
}

// Restores one environment variable when the test ends.
class ScopedEnv {
public:
    // The old value is copied at once, since changing the environment may invalidate the pointer
    // getenv returned. A null value unsets the variable. The name is kept as a pointer only, so it
    // must outlive this object, as a literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old;
        had_ = old != nullptr;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set to an empty string, so each is
    // restored as it was.
    bool had_ = false;
};

TEST_F(FileUtilsTest, WritablePathIsCreatedUnderTheDataHome) {
    {
        // The temporary string lives to the end of this statement, which is enough because setenv
        // copies the value.
        ScopedEnv dataHome("XDG_DATA_HOME", (root.path() + "xdg").c_str());
        // A separate instance, created after the variable is set, so no writable path from earlier
        // can answer.
        FileUtils fresh;
        EXPECT_EQ(fresh.getWritablePath(), root.path() + "xdg/Tavomi/");
        EXPECT_TRUE(std::filesystem::is_directory(root.path() + "xdg/Tavomi"));
    }
    {
        // A relative data home is not valid and falls back to ~/.local/share.
        ScopedEnv dataHome("XDG_DATA_HOME", "relative/dir");
        ScopedEnv home("HOME", (root.path() + "home").c_str());
        FileUtils fresh;
        EXPECT_EQ(fresh.getWritablePath(), root.path() + "home/.local/share/Tavomi/");
        EXPECT_TRUE(std::filesystem::is_directory(root.path() + "home/.local/share/Tavomi"));
    }

    // A path set by hand replaces the default, gets its trailing slash, and its folder is created
    // including missing parents.
    files->setWritablePath(root.path() + "user/dir");
    EXPECT_EQ(files->getWritablePath(), root.path() + "user/dir/");
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "user/dir"));
}

// Without an absolute HOME or data home there is no default: no folder is guessed, neither a
// shared one nor one under whatever folder the game was started in.
TEST_F(FileUtilsTest, NoAbsoluteHomeGivesNoWritablePath) {
    // Unset, empty and relative values are separate cases because getenv reports them differently,
    // yet all must end in an empty path.
    const struct {
        const char* home;   // null: unset
        const char* dataHome;
    } cases[] = {{nullptr, nullptr}, {"", ""}, {"relative/home", nullptr}, {"relative/home", "relative/data"},
                 {nullptr, "relative/data"}};
    for (const auto& c : cases) {
        // Null pointers are replaced by a word, since appending a null pointer to a string is
        // undefined.
        SCOPED_TRACE(std::string("HOME=") + (c.home ? c.home : "(unset)") + " XDG_DATA_HOME=" +
                     (c.dataHome ? c.dataHome : "(unset)"));
        ScopedEnv home("HOME", c.home);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(FileUtils::defaultWritablePath(), "");
        FileUtils fresh;
        EXPECT_EQ(fresh.getWritablePath(), "");
    }
}

TEST_F(FileUtilsTest, MissingFileLogsOneLineOnlyWhenNotifying) {
    struct Case {
        bool notify;
        std::string expected;
    };
    // The whole of stderr is compared, line end included, so a second line or any other output
    // fails the test as well.
    const Case cases[] = {{true, "FileUtils: no file found for \"nothing.png\"\n"}, {false, ""}};
    for (const Case& c : cases) {
        files->setPopupNotify(c.notify);
        EXPECT_EQ(files->isPopupNotify(), c.notify);
        ::testing::internal::CaptureStderr();
        files->getDataFromFile("nothing.png");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    }
}

// An overlay that serves files from memory under the prefix "mem:".
// Names in `broken` are claimed but can never be read, like a damaged archive member.
class MemoryOverlay : public FileUtils {
public:
    // Keys are bare names without the "mem:" prefix; the values are the file contents.
    std::map<std::string, std::string> files;
    std::set<std::string> broken;
    // Counts how often a name reached the overlay, which lets a test see whether the cache
    // answered instead.
    int lookups = 0;

protected:
    // An empty result means the overlay does not have the name, and the search goes on to the
    // disk.
    std::string fullPathFromOverlay(const std::string& filename) override {
        ++lookups;
        return files.count(filename) || broken.count(filename) ? "mem:" + filename : "";
    }
    // A name found only in `broken` was claimed earlier but has no bytes here, so this returns
    // false and the caller falls back to the disk. The size limit is ignored.
    bool readFromOverlay(const std::string& fullPath, size_t, Data& out) override {
        auto found = files.find(fullPath.substr(4));
        if (fullPath.rfind("mem:", 0) != 0 || found == files.end()) return false;
        out = Data(std::vector<uint8_t>(found->second.begin(), found->second.end()));
        return true;
    }
    long fileSizeFromOverlay(const std::string& fullPath) override {
        if (fullPath.rfind("mem:", 0) != 0) return -1;
        auto found = files.find(fullPath.substr(4));
        return found == files.end() ? -1 : static_cast<long>(found->second.size());
    }
};

TEST_F(FileUtilsTest, OverlayIsAskedBeforeTheDiskAndCached) {
    auto* overlay = new MemoryOverlay();
    FileUtils::setInstance(overlay);
    // The new instance replaces the one SetUp configured, so the root and the notify setting have
    // to be given again.
    overlay->setDefaultResourceRootPath(root.path());
    overlay->setPopupNotify(false);
    overlay->files["both.txt"] = "from overlay";
    root.write("both.txt", "from disk");
    root.write("disk.txt", "disk only");

    EXPECT_EQ(FileUtils::getInstance(), overlay);
    EXPECT_EQ(overlay->fullPathForFilename("both.txt"), "mem:both.txt");
    EXPECT_EQ(overlay->getStringFromFile("both.txt"), "from overlay");
    // The length of "from overlay"; the disk copy has 9 bytes, so the size comes from the same
    // source as the content.
    EXPECT_EQ(overlay->getFileSize("both.txt"), 12);
    EXPECT_EQ(overlay->lookups, 1);   // the later calls were answered from the cache

    EXPECT_EQ(overlay->getStringFromFile("disk.txt"), "disk only");
    EXPECT_EQ(overlay->getFileSize("disk.txt"), 9);

    // Taken only now because the lookup of disk.txt asked the overlay too; the check below is
    // about no further calls.
    const int before = overlay->lookups;
    EXPECT_EQ(overlay->getStringFromFile(root.path() + "both.txt"), "from disk");
    EXPECT_EQ(overlay->fullPathForFilename(""), "");
    EXPECT_EQ(overlay->lookups, before);   // absolute and empty names never reach it
}

TEST_F(FileUtilsTest, FileTheOverlayCannotProduceComesFromDisk) {
    auto* overlay = new MemoryOverlay();
    FileUtils::setInstance(overlay);
    overlay->setDefaultResourceRootPath(root.path());
    overlay->setPopupNotify(false);
    overlay->broken = {"damaged.txt", "gone.txt", "sized.txt"};
    root.write("damaged.txt", "loose copy");
    root.write("sized.txt", "12345");

    // The claim is believed until a read fails. The read then finds the loose copy, and from there
    // on the name resolves to the path on disk.
    EXPECT_EQ(overlay->fullPathForFilename("damaged.txt"), "mem:damaged.txt");
    EXPECT_EQ(overlay->getStringFromFile("damaged.txt"), "loose copy");
    EXPECT_EQ(overlay->fullPathForFilename("damaged.txt"), root.path() + "damaged.txt");
    // No read came first here: the overlay answers -1 for the size, and the disk copy's 5 bytes
    // are reported instead.
    EXPECT_EQ(overlay->getFileSize("sized.txt"), 5);

    // Claimed by the overlay but present nowhere, so the fallback fails as well and the result is
    // that of any missing file.
    EXPECT_TRUE(overlay->getDataFromFile("gone.txt").isNull());
    EXPECT_EQ(overlay->getFileSize("gone.txt"), -1);
}

TEST_F(FileUtilsTest, SettingsCarryOverToAReplacement) {
    // Each setting is moved away from what the fixture or a new object starts with, so a match
    // afterwards shows that it was carried over.
    files->setSearchPaths({"Data"});
    files->setSearchResolutionsOrder({"hd"});
    files->setFilenameLookupDictionary({{"a", "b"}});
    files->setWritablePath(root.path() + "user");
    files->setPopupNotify(true);

    // Lives on the stack and is not installed as the global instance, so the settings must come
    // from the object passed in.
    MemoryOverlay overlay;
    overlay.takeSettingsFrom(*files);
    EXPECT_EQ(overlay.getDefaultResourceRootPath(), root.path());
    EXPECT_EQ(overlay.getSearchPaths(), files->getSearchPaths());
    EXPECT_EQ(overlay.getSearchResolutionsOrder(), files->getSearchResolutionsOrder());
    EXPECT_EQ(overlay.getNewFilename("a"), "b");
    EXPECT_EQ(overlay.getWritablePath(), root.path() + "user/");
    EXPECT_TRUE(overlay.isPopupNotify());
}

TEST_F(FileUtilsTest, ReadsWaitForTheFileLock) {
    root.write("locked.txt", "x");
    std::atomic<bool> done{false};
    std::unique_lock<std::recursive_mutex> held(files->getLock());
    std::thread reader([&] {
        files->getDataFromFile("locked.txt");
        // Set only after the read has returned, so a false value means the read has not finished.
        done = true;
    });
    // Gives the reader time to reach the lock. A slow start cannot make the test fail, since the
    // flag is false then too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A check that returned early would destroy a thread that is still joinable, which ends the
    // program; this kind lets the test go on to the join.
    EXPECT_FALSE(done);
    // The same thread may take the lock again while holding it.
    EXPECT_EQ(files->getStringFromFile("locked.txt"), "x");
    // Must come before the join, or this thread would wait for a reader that is itself waiting for
    // the lock.
    held.unlock();
    reader.join();
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace engine
