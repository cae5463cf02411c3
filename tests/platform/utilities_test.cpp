/*
 * Exercises the platform helpers against the real system: clock texts, files on disk, random draws
 * and handing work to the main thread. The text and random tests need no set-up, while the file
 * tests share a fixture that makes a scratch folder, saves the engine's file settings and puts
 * them back. In the threading tests no game loop runs by itself, so the test advances frames by
 * hand. A worker with a task handed over stays blocked until such a frame, so the stepping has to
 * come before the join.
 */
#include "platform/Utilities.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "tests/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;

// --- clock and duration texts -------------------------------------------------------------

TEST(ClockText, MillisecondsToClock) {
    // Whole seconds drop the millisecond part, and negative or NaN input reads as zero. Near
    // 360000000 a float can hold only multiples of 32, so 359998976 is written out as a value that
    // converts without rounding: 99 h + 59 min + 58.976 s.
    struct Case {
        float ms;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {999, "00:00.999"},
        {59999, "00:59.999"},
        {59999.9f, "00:59.999"},          // truncated, not rounded
        {60000, "01:00"},
        {3605000, "60:05"},               // minutes run on to 60 ...
        {3659999, "60:59.999"},
        {3660000, "01:01:00"},            // ... hours start at 61 minutes
        {3723004, "01:02:03.004"},
        {359998976, "99:59:58.976"},    // a float near the top, exactly
        {360000000, "99:59:59.999"},      // 100 hours and more stay two-digit
        {1e12f, "99:59:59.999"},
        {-1500, "00:00"},
        {NAN, "00:00"},
    };
    for (const Case& c : cases) {
        // 13 characters are promised to be enough: the rest of the buffer must stay untouched.
        char buf[16];
        // The longest text, "99:59:59.999", takes 12 characters plus its zero, indexes 0 to 12. A
        // write beyond that would replace one of the marks at 13 to 15.
        std::fill(std::begin(buf), std::end(buf), '#');
        EXPECT_EQ(GetClockStr(buf, c.ms), buf);
        EXPECT_STREQ(buf, c.text) << c.ms;
        EXPECT_EQ(std::string(buf + 13, 3), "###") << c.ms;
    }
    // A null buffer comes back as null instead of being written to.
    EXPECT_EQ(GetClockStr(nullptr, 5), nullptr);
}

TEST(ClockText, SecondsToDuration) {
    // Hours start at 61 minutes here too: 3659 s is still "60:59", 3660 s is "01:01:00". Hours are
    // not capped at two digits. The held value 2147483647 s is 596523 h with 847 s left over,
    // which is 14:07.
    struct Case {
        long seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},      {59, "00:59"},        {61, "01:01"},
        {3659, "60:59"},   {3660, "01:01:00"},   {86399, "23:59:59"},
        {360000, "100:00:00"},
        {-1, "00:00"},
        {LONG_MAX, "596523:14:07"},   // held at 2^31 - 1 seconds instead of wrapping
    };
    for (const Case& c : cases) EXPECT_EQ(time2str(c.seconds), c.text) << c.seconds;
}

TEST(ClockText, DateOfNowFollowsTheFormat) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string year = SimpleDateFormatNow("%Y");
    // The clock is read before the call, so a new year may begin in between; the following year is
    // accepted for that reason. tm_year counts from 1900.
    EXPECT_TRUE(year == std::to_string(local.tm_year + 1900) || year == std::to_string(local.tm_year + 1901));
    EXPECT_EQ(SimpleDateFormatNow("at %%"), "at %");
    // The longest result that fits: 79 characters and the closing zero fill 80 exactly.
    EXPECT_EQ(SimpleDateFormatNow(std::string(79, 'x')), std::string(79, 'x'));
    EXPECT_EQ(SimpleDateFormatNow(std::string(80, 'x')), "");   // would not fit 80 with its zero
    EXPECT_EQ(SimpleDateFormatNow(""), "");
}

TEST(ClockText, MillisecondsSinceTheEpoch) {
    using namespace std::chrono;
    // The value is checked by bracketing it between two readings of the same clock, which needs no
    // tolerance but relies on the system clock not being set back in between.
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t now = SystemCurrentTimeMillis();
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// --- paths and files ------------------------------------------------------------------------

TEST(FilePathInfoTest, SplitsAtTheLastSeparator) {
    // Either slash counts as a separator and the last one of either kind splits the path. "c.txt"
    // and "/c.txt" both have an empty folder, yet only the second gets an extension: it is the
    // presence of a separator that decides, not the folder text.
    struct Case {
        const char *path, *folder, *fileName, *extension;
    } cases[] = {
        {"a/b/c.txt", "a/b", "c.txt", "txt"},
        {"c.txt", "", "c.txt", ""},                 // no folder: no extension either
        {"a\\b\\c.tar.gz", "a\\b", "c.tar.gz", "gz"},
        {"a/b\\c.png", "a/b", "c.png", "png"},
        {"a.b/c", "a.b", "c", ""},                  // the folder's dot is not the file's
        {"dir/", "dir", "", ""},
        {"/c.txt", "", "c.txt", "txt"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        FilePathInfo info(c.path);
        EXPECT_EQ(info.fullPath, c.path);
        EXPECT_EQ(info.folder, c.folder) << c.path;
        EXPECT_EQ(info.fileName, c.fileName) << c.path;
        EXPECT_EQ(info.extension, c.extension) << c.path;
    }
}

// A scratch folder, absolute paths inside it, and the engine's file settings put back after.
class Files : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavomi-utilities-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer, and
        // afterwards the string holds the name of the folder made. The unique name keeps test runs
        // from meeting in one folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        savedPaths = files()->getSearchPaths();
        savedNotify = files()->isPopupNotify();
    }
    void TearDown() override {
        files()->setSearchPaths(savedPaths);
        files()->setPopupNotify(savedNotify);
        // Names resolved inside the scratch folder must not be answered from the cache once the
        // folder is gone.
        files()->purgeCachedEntries();
        // A test's sink refers to locals of its own body, so it must not be kept for later tests.
        engine::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the path is returned.
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << bytes;
        return path(name);
    }
    static std::string read(const std::string& full) {
        std::ifstream in(full, std::ios::binary);
        // A file that cannot be opened reads as an empty string, the same as an empty file. Where
        // the difference matters, check existence or size as well.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir;
    std::vector<std::string> savedPaths;
    bool savedNotify = true;
};

TEST_F(Files, ExistenceOfFilesAndFolders) {
    const std::string file = write("f.txt", "x");
    fs::create_directories(path("sub"));
    struct Case {
        std::string path;
        bool isFile, isDir, exists;
    } cases[] = {
        {file, true, false, true},
        {path("sub"), false, true, true},
        {path("missing"), false, false, false},
        {"", false, false, false},
    };
    std::vector<std::string> logged;
    // Asking about a missing file or an empty name must stay silent, even with the engine's
    // notification switched on. Each line logged is collected, and none is expected.
    engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    for (bool notify : {true, false}) {
        files()->setPopupNotify(notify);
        for (const Case& c : cases) {
            EXPECT_EQ(is_file(c.path), c.isFile) << c.path;
            EXPECT_EQ(is_dir(c.path), c.isDir) << c.path;
            EXPECT_EQ(file_exists(c.path), c.exists) << c.path;
        }
        // The queries must leave the notification setting as they found it, whichever way it was
        // set.
        EXPECT_EQ(files()->isPopupNotify(), notify);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(Files, RelativeNamesGoThroughTheSearchPathsAndForgetDeletedFiles) {
    const std::string file = write("found.txt", "x");
    files()->setSearchPaths({dir.string()});
    // Clears what was resolved under the earlier search paths, so the next lookup has to use the
    // scratch folder.
    files()->purgeCachedEntries();
    // This lookup gives the engine a chance to remember where the name was found. The file is then
    // deleted by its full path, and the relative name must not be answered from that memory.
    ASSERT_TRUE(is_file("found.txt"));
    ASSERT_TRUE(file_delete(file));
    EXPECT_FALSE(is_file("found.txt"));
    EXPECT_FALSE(file_exists("found.txt"));
}

TEST_F(Files, DeleteRemovesOneFileOnly) {
    const std::string file = write("gone.txt", "x");
    fs::create_directories(path("keep"));
    EXPECT_TRUE(file_delete(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(file_delete(file));
    // The folder is empty on purpose: the C library's remove() would delete an empty folder on
    // POSIX, so this shows that folders are refused as such.
    EXPECT_FALSE(file_delete(path("keep")));
    EXPECT_TRUE(fs::is_directory(path("keep")));
    EXPECT_FALSE(file_delete(""));
}

TEST_F(Files, CopyCreatesTheFolderAndCopiesEveryByte) {
    std::string bytes;
    // The pattern repeats every 251 bytes, which does not divide a power-of-two block size, so a
    // block lost, repeated or swapped shows. For example, byte 0 is 0 while byte 4096 is 80 * 31 %
    // 251 = 221.
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 31 % 251));  // several blocks
    const std::string src = write("big.bin", bytes);
    const std::string dst = path("new/deeper/big.bin");
    ASSERT_TRUE(file_copy(src, dst));
    EXPECT_EQ(read(dst), bytes);
    EXPECT_EQ(read(src), bytes);

    // Onto an existing, longer file: truncated to the source.
    write("small.txt", "abc");
    ASSERT_TRUE(file_copy(path("small.txt"), FilePathInfo(dst)));
    EXPECT_EQ(read(dst), "abc");
    EXPECT_TRUE(file_copy(write("empty.txt", ""), path("out/empty.txt")));
    // file_size throws for a missing file, so this also proves that the empty file was created;
    // read() would give "" either way.
    EXPECT_EQ(fs::file_size(path("out/empty.txt")), 0u);
}

TEST_F(Files, CopyRefusals) {
    const std::string src = write("src.txt", "keep me");
    write("plain", "a file, not a folder");
    fs::create_directories(path("folder"));
    // In each row the copy must return false. The last is the riskiest for data: opening the
    // destination for writing would empty the source before a byte was read, so the source is read
    // again after the loop.
    struct Case {
        const char* what;
        std::string src, dst;
    } cases[] = {
        {"bare file name", src, "copy.txt"},
        {"empty destination", src, ""},
        {"missing source", path("missing.txt"), path("out/x.txt")},
        {"source is a folder", path("folder"), path("out/folder")},
        {"destination folder is a file", src, path("plain/x.txt")},
        {"destination is a folder", src, path("folder")},
        {"onto itself", src, src},
    };
    for (const Case& c : cases) EXPECT_FALSE(file_copy(c.src, c.dst)) << c.what;
    EXPECT_EQ(read(src), "keep me");
    // A device that takes no bytes: the failed write is reported, and the device stays.
    if (fs::exists("/dev/full")) {
        // Seven bytes fit into a stream's buffer, so the failed write may first show when the data
        // is flushed or the file is closed. Success must not be reported before then.
        EXPECT_FALSE(file_copy(src, "/dev/full"));
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    // A bare name would have landed in the working directory, not in the scratch folder, so it is
    // looked for there.
    EXPECT_FALSE(fs::exists("copy.txt"));
    EXPECT_FALSE(fs::exists(path("out/folder")));
}

TEST_F(Files, MoveReplacesTheDestination) {
    const std::string src = write("a.txt", "new");
    // The old content is longer than the new, so any remainder of it would show.
    const std::string dst = write("b.txt", "old and longer");
    ASSERT_TRUE(file_move(src, dst));
    EXPECT_EQ(read(dst), "new");
    EXPECT_FALSE(fs::exists(src));
}

TEST_F(Files, MoveIntoAMissingFolderCopiesThenRemovesTheSource) {
    // rename() cannot make the folder; the copy does.
    const std::string src = write("a.txt", "payload");
    const std::string dst = path("later/made/a.txt");
    ASSERT_TRUE(file_move(src, dst));
    EXPECT_EQ(read(dst), "payload");
    EXPECT_FALSE(fs::exists(src));
}

TEST_F(Files, FailedMovesLoseNothing) {
    const std::string src = write("a.txt", "precious");
    write("plain", "a file");
    // Unlike file_copy, which refuses a file onto itself, a move onto itself counts as done.
    EXPECT_TRUE(file_move(src, src));   // one file named twice: nothing to do
    EXPECT_EQ(read(src), "precious");
    EXPECT_FALSE(file_move(src, ""));
    // The parent is a plain file, so neither a rename nor a copy can succeed. The source may be
    // removed only after a copy has succeeded.
    EXPECT_FALSE(file_move(src, path("plain/a.txt")));
    EXPECT_FALSE(file_move("", path("b.txt")));
    EXPECT_FALSE(file_move(path("missing.txt"), path("b.txt")));
    EXPECT_EQ(read(src), "precious");
    EXPECT_EQ(read(path("plain")), "a file");
}

// --- random numbers ---------------------------------------------------------------------------

TEST(Random, NumbersStayInRangeAndVary) {
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        const int value = RandomNum();
        ASSERT_GE(value, 0);
        // The upper bound is 2^31 - 2, one below INT_MAX.
        ASSERT_LE(value, 2147483646);
        seen.insert(value);
    }
    // Among 10000 draws from about 2^31 values, roughly 0.02 repeats are expected (10000^2 / 2 /
    // 2^31), so allowing nine leaves ample room for chance.
    EXPECT_GT(seen.size(), 9990u);
}

TEST(Random, LeavesTheGamesRandSequenceAlone) {
    std::srand(7);
    // Notes the first value after the seed. If one of the helpers drew from rand() or reseeded it,
    // the value after the second srand(7) would be a different one.
    const int first = std::rand();
    std::srand(7);
    RandomNum();
    RandomInt(1, 6);
    RandomFloat(0, 1);
    EXPECT_EQ(std::rand(), first);
}

// A generator kept in the process would hand a forked child the same next numbers as its parent;
// the kernel's does not.
TEST(Random, ComesFromTheSystemNotFromProcessState) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int drawn[4];
        for (int& value : drawn) value = RandomNum();
        // Outside the file fixture, write and read are the POSIX calls. The few bytes fit in the
        // pipe, so the child does not have to wait for its parent to read.
        const bool sent = write(pipeEnds[1], drawn, sizeof drawn) == static_cast<ssize_t>(sizeof drawn);
        // _exit leaves without exit handlers or flushing stdio buffers copied from the parent, and
        // keeps the child from going on to run the remaining tests.
        _exit(sent ? 0 : 1);
    }
    int mine[4], theirs[4];
    for (int& value : mine) value = RandomNum();
    ASSERT_EQ(read(pipeEnds[0], theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Four independent draws would all match by chance about once in 2^124 runs.
    EXPECT_FALSE(std::equal(std::begin(mine), std::end(mine), std::begin(theirs)));
}

TEST(Random, IntegersCoverTheirBoundsBothIncluded) {
    struct Case {
        int min, max, low, high;
    } cases[] = {{1, 5, 1, 5}, {5, 1, 1, 5}, {-2, 2, -2, 2}, {3, 3, 3, 3}};
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int value = RandomInt(c.min, c.max);
            ASSERT_GE(value, c.low);
            ASSERT_LE(value, c.high);
            seen.insert(value);
        }
        // Each value in the range must turn up: -2 to 2 has 2 - (-2) + 1 = 5 values. With 2000
        // draws, missing one of five by chance is practically impossible.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1)) << c.min << ".." << c.max;
    }
    bool belowZero = false, aboveZero = false;
    for (int i = 0; i < 100; ++i) {
        // INT_MAX - INT_MIN does not fit in an int, so a width computed in int would overflow
        // here. Both signs must appear among 100 draws.
        const int value = RandomInt(INT_MIN, INT_MAX);
        belowZero |= value < 0;
        aboveZero |= value > 0;
    }
    EXPECT_TRUE(belowZero && aboveZero);
}

TEST(Random, FloatsStayBetweenTheirBounds) {
    struct Case {
        float min, max;
    } cases[] = {{0, 1}, {2, -3}, {-FLT_MAX, FLT_MAX}, {1e-30f, 2e-30f}};
    for (const Case& c : cases) {
        const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
        // Computed in double because the width from -FLT_MAX to FLT_MAX overflows a float. For the
        // reversed row {2, -3} the quarter is 1.25, so some draw must fall below -1.75 and some
        // above 0.75.
        const double quarter = (static_cast<double>(high) - low) / 4;
        // Each starts at the opposite end, so only the draws themselves can move it into the
        // quarter checked below.
        float smallest = high, largest = low;
        for (int i = 0; i < 2000; ++i) {
            const float value = RandomFloat(c.min, c.max);
            ASSERT_TRUE(std::isfinite(value));
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
        // Spread over the range, not stuck at one end.
        EXPECT_LT(smallest, low + quarter) << c.min;
        EXPECT_GT(largest, high - quarter) << c.min;
    }
    EXPECT_EQ(RandomFloat(2.5f, 2.5f), 2.5f);
}

// --- running on the main thread ---------------------------------------------------------------

class MainThread : public GameHarness {
protected:
    // Runs frames until `done` is set, at most about five seconds.
    bool stepUntil(const std::atomic<bool>& done) {
        for (int i = 0; i < 5000 && !done; ++i) {
            // A frame gives queued tasks their turn; the short sleep afterwards gives the worker
            // time to queue one or to return.
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Reads the flag once more, so a worker that finished during the last pause still counts.
        // False means the time ran out.
        return done;
    }
};

TEST_F(MainThread, OnTheMainThreadTheTaskRunsAtOnce) {
    const uint64_t frames = director()->getTotalFrames();
    bool ran = false;
    runOnUiThreadBlocking([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The frame count has not moved, so the task ran inside the call and was not put off to a
    // later frame.
    EXPECT_EQ(director()->getTotalFrames(), frames);
}

TEST_F(MainThread, FromAnotherThreadTheTaskRunsInTheNextFrameAndTheCallerWaits) {
    const std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    bool nestedRan = false;
    std::atomic<bool> ran{false}, returned{false};
    // A plain bool is enough: the worker writes it, and the test reads it after join(), which
    // orders the two.
    bool ranBeforeReturn = false;
    std::thread worker([&] {
        runOnUiThreadBlocking([&] {
            ranOn = std::this_thread::get_id();
            // Already on the main thread: a nested hand-over runs straight away.
            runOnUiThreadBlocking([&] { nestedRan = true; });
            ran = true;
        });
        // Copied as soon as the call returns, this records whether the task had already run by
        // then.
        ranBeforeReturn = ran;
        returned = true;
    });
    // No frame yet: the worker must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(returned);
    ASSERT_TRUE(stepUntil(returned));
    worker.join();
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(nestedRan);
    EXPECT_TRUE(ranBeforeReturn);
}

TEST_F(MainThread, SeveralThreadsEachGetTheirTaskRun) {
    std::atomic<int> runs{0}, finished{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            // Each call blocks until its task has run, so a worker has at most one task waiting
            // and needs further frames for the next. Four workers with five tasks each make 20
            // runs.
            for (int j = 0; j < 5; ++j) runOnUiThreadBlocking([&] { ++runs; });
            ++finished;
        });
    }
    // Frames must go on until all four workers have finished: joining a worker that still waits
    // for a frame would block the very thread that runs the frames.
    for (int i = 0; i < 5000 && finished < 4; ++i) {
        step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(runs, 20);
}

TEST_F(MainThread, AnEmptyTaskReturnsAtOnce) {
    std::atomic<bool> returned{false};
    runOnUiThreadBlocking(std::function<void()>());   // the main thread: nothing to run
    // If an empty task were queued like any other, this worker would wait for a frame that is not
    // coming and the join would hang.
    std::thread worker([&] {
        runOnUiThreadBlocking(std::function<void()>());
        returned = true;
    });
    worker.join();   // no frame was run for it
    EXPECT_TRUE(returned);
}

TEST(MainThreadWithoutDirector, ReturnsWithoutRunning) {
    engine::Director::destroyInstance();
    bool ran = false;
    std::thread worker([&] { runOnUiThreadBlocking([&] { ran = true; }); });
    // The join has no frames to rely on, so the call must give up by itself when there is no
    // director.
    worker.join();
    EXPECT_FALSE(ran);
    // Asking for the main thread must not bring a new director into being.
    EXPECT_EQ(engine::Director::getInstanceIfAlive(), nullptr);
}

}  // namespace
