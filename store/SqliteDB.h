// sqliteDB: the process-wide key-value store in the encrypted database "UserData.db".
//
// Typed values live as text in the table valDB; byte strings, on request, as QuickLZ blocks in
// blobDB. Every call runs one statement with its values bound as parameters. Database errors
// never surface: getters fall back to their default, setters do nothing, blob calls fail. A
// file that cannot be decrypted with the configured key behaves as an empty store whose writes
// fail (and the file is left untouched).
//
// Files keep the page layout they were found in: the legacy one (page 1 encrypted whole, what
// the oldest readers expect, and what new files get) or the current one of the same cipher.
//
// Not thread-safe: the compression tables are shared, so every call comes from the main thread.
#pragma once

#include <string>

#include "store/QuickLz.h"

struct sqlite3;

class sqliteDB {
public:
    // The instance; created on "UserData.db" in the writable directory when there is none.
    static sqliteDB* Share();
    // Creates the instance on `path` when there is none, else does nothing. True unless `path`
    // is null.
    static bool Create(const char* path);
    // Closes the database and deletes the instance; the next Share() opens the file again.
    static void Destroy();

    // The stored text, or `defaultValue` when the key has no row or the store cannot answer.
    std::string getStringForKey(const char* key, const char* defaultValue);
    // The stored text read with automatic base ("0x" hexadecimal, a leading "0" octal);
    // `defaultValue` when it is empty or missing.
    int getIntegerForKey(const char* key, int defaultValue);
    double getDoubleForKey(const char* key, double defaultValue);
    // True exactly when the stored text is "1"; `defaultValue` when it is empty or missing.
    bool getBoolForKey(const char* key, bool defaultValue);

    void setStringForKey(const char* key, const char* value);
    void setIntegerForKey(const char* key, int value);
    // Stored as a stream prints it: 6 significant digits, exponent form when very large/small.
    void setDoubleForKey(const char* key, double value);
    void setBoolForKey(const char* key, bool value);

    // Makes sure the blob table exists.
    void setBlobEnable();
    // True when the compressed value was stored. Zero bytes store an empty value, which reads
    // back as missing.
    bool setBlobForKey(const char* key, const void* data, int length);
    // A new buffer (release it with free()) holding the bytes as they were given, with
    // `length` set to their count; null with `length` 0 when missing, empty or damaged.
    unsigned char* getBlobForKey(const char* key, int& length);

private:
    explicit sqliteDB(const char* path);
    ~sqliteDB();
    sqliteDB(const sqliteDB&) = delete;
    sqliteDB& operator=(const sqliteDB&) = delete;

    void open(const char* path);
    bool ensureBlobTable();

    sqlite3* db_ = nullptr;
    bool open_ = false;
    bool blobReady_ = false;
    qlz_state_compress compressState_;
    qlz_state_decompress decompressState_;
};

extern sqliteDB* g_pSqliteDB;
