// The store's integer calls against the same statements run straight on SQLite3 Multiple
// Ciphers (same cipher, layout and key, one statement prepared and finalized per call), on
// files in the temporary folder. Goal: the store within 1.2x of the direct calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sqlite3.h"
#include "store/DbKey.h"
#include "store/SqliteDB.h"
#include "tests/store/StoreTestSupport.h"

namespace {

// val_name is the primary key, so writing "coin" again replaces its row and the table stays at one
// row however many iterations run.
constexpr const char* kStore = "insert or replace into valDB (val_name, val) values (?, ?)";
constexpr const char* kSelect = "select val from valDB where val_name = ?";

// A keyed connection with the table, as the store opens it.
class Direct {
public:
    explicit Direct(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // The cipher and its legacy layout have to be chosen before the key is set, and the key
        // before the first statement that touches the file.
        sqlite3_exec(db_, "PRAGMA cipher='aes128cbc'; PRAGMA legacy=1", nullptr, nullptr, nullptr);
        sqlite3_key(db_, store::kDbKey, int(sizeof store::kDbKey));
        // Outside a transaction each write commits by itself, so the set timings include the syncs
        // this level asks for.
        sqlite3_exec(db_, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "create table valDB (val_name text primary key not null, val text not null)",
                     nullptr, nullptr, nullptr);
    }
    // Closing succeeds only with no statement left open, which is why both calls below finalize
    // theirs before returning.
    ~Direct() { sqlite3_close(db_); }

    void setInteger(const char* key, int value) {
        // Room for the longest int, -2147483648: 11 characters and the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare(db_, kStore, -1, &stmt, nullptr) != SQLITE_OK) return;
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so text and key must
        // stay unchanged until the statement is finalized.
        sqlite3_bind_text(stmt, 2, text, -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    // Returns defaultValue when the statement cannot be prepared or the key has no row.
    int getInteger(const char* key, int defaultValue) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare(db_, kSelect, -1, &stmt, nullptr) != SQLITE_OK) return defaultValue;
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        int value = defaultValue;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // Converted before the finalize, which frees the column's text. Base 0 also accepts
            // prefixes: "0x10" gives 16 and "010" gives 8.
            value = int(std::strtol(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), nullptr, 0));
        }
        sqlite3_finalize(stmt);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

void BM_DirectSetInteger(benchmark::State& state) {
    // Declared before the connection, so it is destroyed after the connection has closed.
    TempFolder dir;
    Direct db(dir.file("direct.db"));
    int i = 0;
    for (auto _ : state) db.setInteger("coin", ++i);
}

void BM_StoreSetInteger(benchmark::State& state) {
    TempFolder dir;
    // Share() hands out the instance made here, so Create() comes first; Destroy() runs while the
    // folder still exists.
    sqliteDB::Create(dir.file("UserData.db").c_str());
    sqliteDB* db = sqliteDB::Share();
    int i = 0;
    for (auto _ : state) db->setIntegerForKey("coin", ++i);
    sqliteDB::Destroy();
}

void BM_DirectGetInteger(benchmark::State& state) {
    TempFolder dir;
    Direct db(dir.file("direct.db"));
    // Stored before the loop, so each timed read finds a row and pays for the text conversion too.
    db.setInteger("coin", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(db.getInteger("coin", 0));
}

void BM_StoreGetInteger(benchmark::State& state) {
    TempFolder dir;
    sqliteDB::Create(dir.file("UserData.db").c_str());
    sqliteDB* db = sqliteDB::Share();
    db->setIntegerForKey("coin", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(db->getIntegerForKey("coin", 0));
    sqliteDB::Destroy();
}

BENCHMARK(BM_DirectSetInteger)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetInteger)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectGetInteger)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGetInteger)->Unit(benchmark::kMicrosecond);

}  // namespace
