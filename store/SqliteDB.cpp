#include "store/SqliteDB.h"

#include "engine/core/EngineContext.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <locale>
#include <memory>
#include <new>
#include <sstream>

#include "engine/services/FileUtils.h"
#include "sqlite3.h"
#include "store/DbKey.h"   // generated from settings/store.cmake

sqliteDB* g_pSqliteDB = nullptr;

namespace {

constexpr const char* kFileName = "UserData.db";

constexpr const char* kValTableExists =
    "select count(type) from sqlite_master where type='table' and name='valDB'";
constexpr const char* kBlobTableExists =
    "select count(type) from sqlite_master where type='table' and name='blobDB'";
constexpr const char* kCreateValTable =
    "create table valDB (val_name text primary key not null, val text not null)";
constexpr const char* kCreateBlobTable = "create table blobDB (key TEXT PRIMARY KEY, value BLOB)";
constexpr const char* kSelectValue = "select val from valDB where val_name = ?";
constexpr const char* kStoreValue = "insert or replace into valDB (val_name, val) values (?, ?)";
constexpr const char* kStoreBlob = "insert or replace into blobDB(key, value) VALUES(?, ?)";
constexpr const char* kSelectBlob = "SELECT value FROM blobDB WHERE key = ?";

// The cipher's two page layouts, chosen per connection before the key is applied. The library
// opens a legacy file in the current layout too, but then rewrites page 1 at the next write
// and legacy readers lose the file, so each file is opened in the layout it already has.
constexpr const char* kUseLegacyLayout = "PRAGMA cipher='aes128cbc'; PRAGMA legacy=1";
constexpr const char* kUseCurrentLayout = "PRAGMA cipher='aes128cbc'; PRAGMA legacy=0";

// A write that returned must survive a power cut. At the default level SQLite deletes the
// rollback journal without syncing the folder, so the deletion can be lost and the journal come
// back at the next open, which then undoes the write. EXTRA syncs the folder as well.
constexpr const char* kSyncTheFolderToo = "PRAGMA synchronous=EXTRA";

// Statements prepared with sqlite3_prepare go stale when the schema changes under them; a few
// fresh starts are plenty, the limit only guards against a file that keeps changing.
constexpr int kSchemaAttempts = 8;

// In the current layout bytes 16..23 of the file stay a plain SQLite header (page size, format
// versions, reserved bytes, payload fractions 64/32/32); in the legacy layout they are cipher
// text. New, empty and unreadable files get the legacy layout.
bool hasCurrentLayout(const char* path) {
    unsigned char header[24];
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    const bool complete = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!complete) return false;
    const unsigned pageSize = unsigned(header[16]) << 8 | header[17];
    const bool validPageSize =
        pageSize == 1 || (pageSize >= 512 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0);
    return validPageSize && header[21] == 64 && header[22] == 32 && header[23] == 32;
}

struct Param {
    const void* data;
    size_t size;
    bool blob;
};
Param textParam(const char* s) { return {s, std::strlen(s), false}; }
Param blobParam(const void* data, size_t size) { return {data, size, true}; }

// One statement from prepare to finalize, run again from the start while SQLite reports that
// the schema changed under it. The first column of the first row, if any, goes to `firstValue`
// and `gotRow` says whether there was one. Returns SQLITE_OK when the statement ran through.
int runStatement(sqlite3* db, const char* sql, std::initializer_list<Param> params,
                 std::string* firstValue = nullptr, bool* gotRow = nullptr) {
    for (const Param& p : params) {
        if (p.size > size_t(INT_MAX)) return SQLITE_TOOBIG;
    }
    int rc = SQLITE_SCHEMA;
    for (int attempt = 0; attempt < kSchemaAttempts && rc == SQLITE_SCHEMA; ++attempt) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        int index = 0;
        for (const Param& p : params) {
            ++index;
            rc = p.blob ? sqlite3_bind_blob(stmt, index, p.data, int(p.size), SQLITE_STATIC)
                        : sqlite3_bind_text(stmt, index, static_cast<const char*>(p.data),
                                            int(p.size), SQLITE_STATIC);
            if (rc != SQLITE_OK) break;
        }
        bool row = false;
        std::string value;
        if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW && firstValue) {
            // The blob view of a text value is its bytes as stored.
            const void* bytes = sqlite3_column_blob(stmt, 0);
            const int count = sqlite3_column_bytes(stmt, 0);
            if (bytes && count > 0) value.assign(static_cast<const char*>(bytes), size_t(count));
            row = true;
        }
        const int finalized = sqlite3_finalize(stmt);
        if (rc == SQLITE_OK) rc = finalized;
        if (rc == SQLITE_OK && row) *firstValue = std::move(value);
        if (gotRow) *gotRow = rc == SQLITE_OK && row;
    }
    return rc;
}

// SQLITE_OK with `exists` set, or the error that kept the question open.
int checkTable(sqlite3* db, const char* query, bool& exists) {
    char** result = nullptr;
    int rows = 0;
    int columns = 0;
    const int rc = sqlite3_get_table(db, query, &result, &rows, &columns, nullptr);
    exists = rc == SQLITE_OK && rows >= 1 && columns >= 1 && result[columns] &&
             result[columns][0] != '0';
    sqlite3_free_table(result);
    return rc;
}

}  // namespace

namespace {

// The store is the open run's: it closes with the engine context it was opened in, so only a
// program that opens it links the database.
void endWithTheRun() {
    if (engine::EngineContext* context = engine::EngineContext::current()) context->endWithContext(&sqliteDB::Destroy);
}

}  // namespace

sqliteDB* sqliteDB::Share() {
    if (!g_pSqliteDB) {
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() + kFileName;
        g_pSqliteDB = new sqliteDB(path.c_str());
        endWithTheRun();
    }
    return g_pSqliteDB;
}

bool sqliteDB::Create(const char* path) {
    if (!path) return false;
    if (!g_pSqliteDB) {
        g_pSqliteDB = new sqliteDB(path);
        endWithTheRun();
    }
    return true;
}

void sqliteDB::Destroy() {
    delete g_pSqliteDB;
    g_pSqliteDB = nullptr;
}

sqliteDB::sqliteDB(const char* path) { open(path); }

sqliteDB::~sqliteDB() { sqlite3_close(db_); }

void sqliteDB::open(const char* path) {
    const char* layout = hasCurrentLayout(path) ? kUseCurrentLayout : kUseLegacyLayout;
    if (sqlite3_open(path, &db_) != SQLITE_OK ||
        sqlite3_exec(db_, layout, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_key(db_, store::kDbKey, int(sizeof store::kDbKey)) != SQLITE_OK ||
        sqlite3_exec(db_, kSyncTheFolderToo, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    bool exists = false;
    // A file the key does not decrypt fails here already; it gets no table and is never written.
    if (checkTable(db_, kValTableExists, exists) == SQLITE_OK && !exists) {
        runStatement(db_, kCreateValTable, {});
    }
    open_ = true;
}

std::string sqliteDB::getStringForKey(const char* key, const char* defaultValue) {
    std::string value;
    bool found = false;
    if (open_ && key) runStatement(db_, kSelectValue, {textParam(key)}, &value, &found);
    if (found) return value;
    return defaultValue ? defaultValue : "";
}

int sqliteDB::getIntegerForKey(const char* key, int defaultValue) {
    const std::string text = getStringForKey(key, "");
    if (text.empty()) return defaultValue;
    const long value = std::strtol(text.c_str(), nullptr, 0);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

double sqliteDB::getDoubleForKey(const char* key, double defaultValue) {
    const std::string text = getStringForKey(key, "");
    if (text.empty()) return defaultValue;
    return std::strtod(text.c_str(), nullptr);
}

bool sqliteDB::getBoolForKey(const char* key, bool defaultValue) {
    const std::string text = getStringForKey(key, "");
    if (text.empty()) return defaultValue;
    return text == "1";
}

void sqliteDB::setStringForKey(const char* key, const char* value) {
    if (!open_ || !key || !value) return;
    runStatement(db_, kStoreValue, {textParam(key), textParam(value)});
}

void sqliteDB::setIntegerForKey(const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    setStringForKey(key, text);
}

void sqliteDB::setDoubleForKey(const char* key, double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    setStringForKey(key, text.str().c_str());
}

void sqliteDB::setBoolForKey(const char* key, bool value) { setIntegerForKey(key, value ? 1 : 0); }

bool sqliteDB::ensureBlobTable() {
    if (!blobReady_) {
        bool exists = false;
        if (checkTable(db_, kBlobTableExists, exists) == SQLITE_OK && exists) {
            blobReady_ = true;
        } else {
            blobReady_ = runStatement(db_, kCreateBlobTable, {}) == SQLITE_OK;
        }
    }
    return blobReady_;
}

void sqliteDB::setBlobEnable() {
    if (open_) ensureBlobTable();
}

bool sqliteDB::setBlobForKey(const char* key, const void* data, int length) {
    if (!open_ || !key || length < 0 || (length > 0 && !data)) return false;
    ensureBlobTable();
    const size_t size = size_t(length);
    std::unique_ptr<char[]> block(new (std::nothrow) char[size + QLZ_BUFFER_PADDING]);
    if (!block) return false;
    const size_t blockSize = qlz_compress(data, block.get(), size, &compressState_);
    return runStatement(db_, kStoreBlob, {textParam(key), blobParam(block.get(), blockSize)}) ==
           SQLITE_OK;
}

unsigned char* sqliteDB::getBlobForKey(const char* key, int& length) {
    length = 0;
    if (!open_ || !key) return nullptr;
    ensureBlobTable();
    std::string block;
    bool found = false;
    if (runStatement(db_, kSelectBlob, {textParam(key)}, &block, &found) != SQLITE_OK || !found) {
        return nullptr;
    }
    const size_t size = qlz_size_decompressed(block.data(), block.size());
    if (size == 0 || size > size_t(INT_MAX)) return nullptr;
    auto* bytes = static_cast<unsigned char*>(std::malloc(size));
    if (!bytes) return nullptr;
    if (qlz_decompress(block.data(), block.size(), bytes, size, &decompressState_) != size) {
        std::free(bytes);
        return nullptr;
    }
    length = int(size);
    return bytes;
}
