// The crash-safe writer with more than one writer on the same file: two games on one user
// folder, or a game and a leftover of an earlier one. However they interleave, a reader only
// ever finds one writer's whole contents, and no writer's replace fails because of the other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// What writer `n` writes: a few KB, so a torn or emptied copy cannot pass for a whole one.
std::string contentsOf(int writer) { return std::string(4000, char('a' + writer)) + "\n"; }

TEST(AtomicFile, TwoWritersNeverLeaveAnEmptyOrTornFile) {
    TempFolder folder;
    const std::string path = folder.file("UserDefault.xml");
    ASSERT_TRUE(engine::replaceFileAtomically(path, contentsOf(0)));
    constexpr int kWriters = 2, kSaves = 1500;
    pid_t writers[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) failed += !engine::replaceFileAtomically(path, contentsOf(w + 1));
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    int reads = 0, bad = 0;
    std::string badSeen;
    for (bool running = true; running;) {
        const std::string seen = readFile(path);
        ++reads;
        if (seen != contentsOf(0) && seen != contentsOf(1) && seen != contentsOf(2)) {
            ++bad;
            badSeen = std::to_string(seen.size()) + " bytes";
        }
        running = false;
        for (int w = 0; w < kWriters; ++w) {
            if (writers[w] < 0) continue;
            int status = 0;
            if (::waitpid(writers[w], &status, WNOHANG) == 0) {
                running = true;
                continue;
            }
            // Each writer exits 0 only when every one of its saves landed.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w;
            writers[w] = -1;
        }
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads, last bad: " << badSeen;

    // No temporary is left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "UserDefault.xml");
    }
    EXPECT_EQ(entries, 1);
}

// A writer killed between its write and its rename leaves its temporary; the next save that lands
// sweeps it away, but never the temporary of a writer still running, nor any other file.
TEST(AtomicFile, ASaveSweepsAwayWhatDeadWritersLeft) {
    TempFolder folder;
    const std::string path = folder.file("UserDefault.xml");
    auto leaveTemporaryOf = [&](pid_t pid) {
        const std::string temporary = path + ".tmp-" + std::to_string(pid) + "-0";
        std::ofstream(temporary) << "half a save";
        return temporary;
    };
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);   // reaped: no such process any more
    const std::string deadTemporary = leaveTemporaryOf(dead);
    const std::string liveTemporary = leaveTemporaryOf(::getppid());
    const std::string otherFile = folder.file("Other.xml.tmp-" + std::to_string(dead) + "-0");
    std::ofstream(otherFile) << "not ours";
    const std::string oddName = path + ".tmp-notapid";
    std::ofstream(oddName) << "not ours either";

    ASSERT_TRUE(engine::replaceFileAtomically(path, contentsOf(1)));
    EXPECT_FALSE(std::filesystem::exists(deadTemporary));
    EXPECT_TRUE(std::filesystem::exists(liveTemporary));
    EXPECT_TRUE(std::filesystem::exists(otherFile));
    EXPECT_TRUE(std::filesystem::exists(oddName));
    EXPECT_EQ(readFile(path), contentsOf(1));
}

// Only a file is replaced: what stands there and is none stays, and nothing is left beside it.
TEST(AtomicFile, WhatIsNoRegularFileIsNeverReplaced) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe"), dir = folder.file("folder"), link = folder.file("link");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir);
    std::filesystem::create_symlink(fifo, link);
    for (const std::string& path : {fifo, dir, link}) {
        SCOPED_TRACE(path);
        const char* step = "";
        EXPECT_FALSE(engine::replaceFileAtomically(path, "bytes", &step));
        EXPECT_STREQ(step, "create");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) entries += bool(entry.path().c_str());
    EXPECT_EQ(entries, 3);
}

}  // namespace
