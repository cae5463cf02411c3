// Helpers of the store tests: temporary folders, whole files, and raw SQLite connections keyed
// like the store's, to make and inspect database files behind its back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sqlite3.h"
#include "store/DbKey.h"
#include "tests/support/TempFolder.h"

namespace storetest {

using Bytes = std::vector<unsigned char>;

inline std::string fixturePath(const std::string& relative) {
    return std::string(TAVOMI_FIXTURES_DIR) + "/" + relative;
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

enum class Layout { Legacy, Current };

// In the current layout bytes 16..23 stay a plain SQLite header; in the legacy one they do not.
inline bool hasPlainHeaderBytes(const std::string& path) {
    const Bytes b = readFile(path);
    if (b.size() < 24) return false;
    const unsigned pageSize = unsigned(b[16]) << 8 | b[17];
    return (pageSize == 1 || (pageSize >= 512 && pageSize <= 32768 && !(pageSize & (pageSize - 1)))) &&
           b[21] == 64 && b[22] == 32 && b[23] == 32;
}

inline std::string otherKey() {
    std::string key(reinterpret_cast<const char*>(store::kDbKey), sizeof store::kDbKey);
    key.back() ^= 0x01;
    return key;
}

// A connection to `path` with the cipher in the given layout and the store's key (or another).
class RawDb {
public:
    explicit RawDb(const std::string& path, Layout layout = Layout::Legacy,
                   const std::string& key = std::string(reinterpret_cast<const char*>(store::kDbKey),
                                                        sizeof store::kDbKey)) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, layout == Layout::Legacy ? "PRAGMA cipher='aes128cbc'; PRAGMA legacy=1"
                                                   : "PRAGMA cipher='aes128cbc'; PRAGMA legacy=0",
                     nullptr, nullptr, nullptr);
        sqlite3_key(db_, key.data(), int(key.size()));
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    // The first column of the first row as bytes; `rc` gets the statement's result.
    std::string scalar(const std::string& sql, int* rc = nullptr) {
        sqlite3_stmt* stmt = nullptr;
        std::string value;
        int result = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (result == SQLITE_OK) {
            result = sqlite3_step(stmt);
            if (result == SQLITE_ROW) {
                const void* bytes = sqlite3_column_blob(stmt, 0);
                value.assign(static_cast<const char*>(bytes), size_t(sqlite3_column_bytes(stmt, 0)));
                result = SQLITE_OK;
            } else if (result == SQLITE_DONE) {
                result = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
        if (rc) *rc = result;
        return value;
    }

    // Stores `bytes` as a blob row of blobDB (an empty Bytes with `asNull` stores NULL).
    int putBlob(const std::string& key, const Bytes& bytes, bool asNull = false) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "insert or replace into blobDB(key, value) values(?, ?)", -1,
                                    &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        if (asNull) {
            sqlite3_bind_null(stmt, 2);
        } else {
            sqlite3_bind_blob(stmt, 2, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                              int(bytes.size()), SQLITE_TRANSIENT);
        }
        rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace storetest
