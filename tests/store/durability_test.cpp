// A writer process killed in the middle of its writes must leave a file that opens, holding
// for each key either nothing or a value that was really written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "store/SqliteDB.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using storetest::Layout;

constexpr int kKeys = 40;

std::string keyOf(long i) { return "k" + std::to_string(i % kKeys); }

// Values of different lengths, so that a torn write would show as a wrong tail or length.
std::string valueOf(int round, long i) {
    return keyOf(i) + ":" + std::to_string(round) + ":" + std::to_string(i) + ":" +
           std::string(size_t(i % 300), 'x') + ":end";
}

[[noreturn]] void writeUntilKilled(const std::string& path, int round, int readyFd) {
    sqliteDB::Create(path.c_str());
    sqliteDB* db = sqliteDB::Share();
    for (long i = 0;; ++i) {
        db->setStringForKey(keyOf(i).c_str(), valueOf(round, i).c_str());
        if (i == kKeys) {
            const char ready = 'r';
            if (write(readyFd, &ready, 1) != 1) _exit(1);
        }
    }
}

TEST(StoreDurability, KilledWriterLeavesAnOpenableFileOfWrittenValues) {
    for (Layout layout : {Layout::Legacy, Layout::Current}) {
        SCOPED_TRACE(layout == Layout::Legacy ? "legacy" : "current");
        TempFolder dir;
        const std::string path = dir.file("UserData.db");
        if (layout == Layout::Current) {
            storetest::RawDb(path, Layout::Current)
                .exec("create table valDB (val_name text primary key not null, val text not null)");
        }
        int killedInsideAWrite = 0;
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t writer = fork();
            ASSERT_GE(writer, 0);
            if (writer == 0) {
                close(ready[0]);
                writeUntilKilled(path, round, ready[1]);
            }
            close(ready[1]);
            char signal = 0;
            ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the writer did not get going";
            close(ready[0]);
            usleep(useconds_t(2000 + 7000 * round));
            kill(writer, SIGKILL);
            int status = 0;
            waitpid(writer, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status));
            std::error_code ec;
            if (std::filesystem::file_size(path + "-journal", ec) > 0 && !ec) ++killedInsideAWrite;

            sqliteDB::Create(path.c_str());
            sqliteDB* db = sqliteDB::Share();
            int present = 0;
            for (long k = 0; k < kKeys; ++k) {
                const std::string value = db->getStringForKey(keyOf(k).c_str(), "");
                int writtenRound = -1;
                long i = -1;
                if (value.empty()) continue;
                ++present;
                ASSERT_EQ(std::sscanf(value.c_str(), "k%*d:%d:%ld:", &writtenRound, &i), 2) << value;
                EXPECT_LE(writtenRound, round);
                EXPECT_EQ(i % kKeys, k);
                EXPECT_EQ(value, valueOf(writtenRound, i));
            }
            EXPECT_EQ(present, kKeys);   // every key was written before the writer was killed
            sqliteDB::Destroy();
            EXPECT_EQ(storetest::RawDb(path, layout).scalar("pragma integrity_check"), "ok");
            EXPECT_EQ(storetest::hasPlainHeaderBytes(path), layout == Layout::Current);
        }
        // The point of the exercise: some kills landed inside a transaction, with a journal
        // left for the next open to roll back.
        EXPECT_GT(killedInsideAWrite, 0);
    }
}

}  // namespace
