/*
 * Exercises the `sqliteDB` store from both sides: values go through its setters and getters, while
 * `RawDb` opens the same file on a second connection to see what was really written. The store is
 * one global instance, so a test creates it with `open()`, uses it through the returned pointer or
 * `Share()`, and closes it with `Destroy()`. `reopen()` closes and creates it again on the same
 * path, which makes later reads come from the file. The later tests cover files in the legacy and
 * current layouts, a wrong key, damaged blobs and a second connection that changes the schema.
 */
#include "store/SqliteDB.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "tests/store/SampleData.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using storetest::Bytes;
using storetest::Layout;
using storetest::RawDb;

// The buffer from `getBlobForKey` belongs to the caller and is released with `free`, so the
// default deleter of `unique_ptr`, which uses `delete`, would not match it.
struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

// A blob read back as bytes, with `found` false for null (checking the length is 0 then).
struct Blob {
    bool found = false;
    Bytes bytes;
};
Blob readBlob(const char* key) {
    // Starts at -1 so that the check for 0 below passes only if the getter really wrote the length
    // for a missing blob.
    int length = -1;
    std::unique_ptr<unsigned char, FreeDeleter> data(sqliteDB::Share()->getBlobForKey(key, length));
    Blob b;
    b.found = data != nullptr;
    if (data) {
        // The bytes are copied out because `data` frees the store's buffer when this function
        // returns.
        b.bytes.assign(data.get(), data.get() + length);
    } else {
        EXPECT_EQ(length, 0) << key;
    }
    return b;
}

// Gives the digest as lower-case hex, so that a long value can be compared with one short literal.
std::string sha256(const Bytes& bytes) {
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        // High half first: the byte 0xa0 becomes "a" and then "0".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

class StoreTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    // Runs before the fixture's members are destroyed, so the store is closed while `dir_` and
    // `engine_` still exist. Several tests have already closed it by then, so a second `Destroy()`
    // must do no harm.
    void TearDown() override { sqliteDB::Destroy(); }

    // Creates the instance on a file of the temporary folder (made by `prepare` first).
    sqliteDB* open(const std::string& name = "UserData.db") {
        // Kept so that `reopen()` and `RawDb` work on the same file as the store.
        path_ = dir_.file(name);
        // `Create` does nothing while an instance exists, so a test that opens a second file must
        // call `Destroy()` first.
        sqliteDB::Create(path_.c_str());
        return sqliteDB::Share();
    }
    // Ends the instance that `open()` returned. Tests that go on reading afterwards fetch the new
    // one with `Share()` instead of using their old pointer.
    void reopen() {
        sqliteDB::Destroy();
        sqliteDB::Create(path_.c_str());
    }
    // Works on a copy, so writes never reach the fixture itself. The copy has the default name of
    // `open()`, so a plain `open()` afterwards picks it up.
    std::string copyFixture() {
        const std::string path = dir_.file("UserData.db");
        storetest::writeFile(path, storetest::readFile(storetest::fixturePath("sqlite/UserData-legacy.db")));
        return path;
    }

    TempFolder dir_;
    // Empty until `open()` sets it or the test assigns it.
    std::string path_;
};

TEST_F(StoreTest, KeysNeverSetGiveTheDefaults) {
    sqliteDB* db = open();
    EXPECT_EQ(db->getStringForKey("missing", "fallback"), "fallback");
    // A null default is allowed and comes back as empty text.
    EXPECT_EQ(db->getStringForKey("missing", nullptr), "");
    EXPECT_EQ(db->getIntegerForKey("missing", 42), 42);
    EXPECT_DOUBLE_EQ(db->getDoubleForKey("missing", 2.5), 2.5);
    EXPECT_TRUE(db->getBoolForKey("missing", true));
    EXPECT_FALSE(db->getBoolForKey("missing", false));
    EXPECT_FALSE(readBlob("missing").found);
}

// Doubles are kept with six significant digits, in the style of `%g`, so precision is lost on
// writing: 3.14159265 is stored as "3.14159" and reads back as 3.14159. Booleans become "1" and
// "0".
TEST_F(StoreTest, TypedValuesAreStoredAsTheirTextAndReadBack) {
    sqliteDB* db = open();
    db->setIntegerForKey("neg", -5);
    // The lowest 32-bit value checks that neither the sign nor the last digit is lost on the way
    // through text.
    db->setIntegerForKey("min", INT32_MIN);
    db->setDoubleForKey("pi", 3.14159265);
    db->setDoubleForKey("tenth", 0.1);
    db->setDoubleForKey("big", 1250000.0);
    db->setDoubleForKey("tiny", 0.00001);
    db->setBoolForKey("yes", true);
    db->setBoolForKey("no", false);
    const struct {
        const char* key;
        const char* text;
    } stored[] = {{"neg", "-5"},         {"min", "-2147483648"}, {"pi", "3.14159"}, {"tenth", "0.1"},
                  {"big", "1.25e+06"},   {"tiny", "1e-05"},      {"yes", "1"},      {"no", "0"}};
    for (const auto& s : stored) EXPECT_EQ(db->getStringForKey(s.key, "?"), s.text) << s.key;
    EXPECT_EQ(db->getIntegerForKey("neg", 0), -5);
    EXPECT_EQ(db->getIntegerForKey("min", 0), INT32_MIN);
    EXPECT_DOUBLE_EQ(db->getDoubleForKey("pi", 0), 3.14159);
    EXPECT_DOUBLE_EQ(db->getDoubleForKey("big", 0), 1250000.0);
    EXPECT_TRUE(db->getBoolForKey("yes", false));
    EXPECT_FALSE(db->getBoolForKey("no", true));
}

TEST_F(StoreTest, StoredTextIsParsedByEachGetter) {
    sqliteDB* db = open();
    // The getters read the same text by different rules. Integers follow C prefixes, so "010" is
    // octal 8, while the double getter reads it as 10. Integer parsing stops at the first
    // character that does not fit ("1.25e+06" gives 1) and clamps at the 32-bit limit. Of the
    // stored texts here just "1" is true: "1.25e+06" is false although its integer value is 1.
    // Text that is not a number, such as "true", gives zero and not the default.
    const struct {
        const char* text;
        int asInteger;   // default 77
        double asDouble; // default 7.5
        bool asBool;     // default true
    } cases[] = {
        {"010", 8, 10.0, false},
        {"0x10", 16, 16.0, false},
        {"-5", -5, -5.0, false},
        {"1", 1, 1.0, true},
        {"true", 0, 0.0, false},
        {"", 77, 7.5, true},            // empty text: every typed getter gives its default
        {"99999999999", INT32_MAX, 99999999999.0, false},
        {"1.25e+06", 1, 1250000.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same key is used for each row, so every pass also replaces the value of the one
        // before.
        db->setStringForKey("k", c.text);
        EXPECT_EQ(db->getStringForKey("k", "?"), c.text);
        EXPECT_EQ(db->getIntegerForKey("k", 77), c.asInteger);
        EXPECT_DOUBLE_EQ(db->getDoubleForKey("k", 7.5), c.asDouble);
        EXPECT_EQ(db->getBoolForKey("k", true), c.asBool);
    }
}

TEST_F(StoreTest, AwkwardKeysAndValuesRoundTrip) {
    sqliteDB* db = open();
    std::string binaryLooking;
    // Starts at 1 because keys and values are passed as C strings, where a zero byte would end the
    // text early.
    for (int c = 1; c < 256; ++c) binaryLooking += char(c);
    const Bytes noise = sampledata::randomBytes(4096, 9);
    std::string noiseText;
    // Zero bytes become 1 for the same reason; the other bytes stay as they are.
    for (unsigned char c : noise) noiseText += char(c == 0 ? 1 : c);
    const std::string longValue(2 * 1024 * 1024, 'v');
    const struct {
        std::string key;
        std::string value;
    } cases[] = {
        {"it's", "o'clock"},
        {"'; drop table valDB; --", "x'); delete from valDB; --"},
        {"\"double\"", "back\\slash %s %d ?"},
        {binaryLooking, binaryLooking},
        {"noise", noiseText},
        {"long", longValue},
        {"utf8 繁體中文", "ไทย Tiếng Việt"},
        {"", "empty key"},
    };
    // The quotes and SQL fragments among the cases must be stored as plain data. If they were
    // pasted into a statement, the write would fail or the table would be changed.
    for (const auto& c : cases) db->setStringForKey(c.key.c_str(), c.value.c_str());
    // Closing first makes the reads below come from the file and not from anything the old
    // instance held.
    reopen();
    for (const auto& c : cases) {
        EXPECT_EQ(sqliteDB::Share()->getStringForKey(c.key.c_str(), "?"), c.value) << c.key.substr(0, 20);
    }
    // One row for each of the eight cases: no key was cut short, merged with another or dropped,
    // and the empty key counts as a key of its own.
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from valDB"), std::to_string(std::size(cases)));
}

TEST_F(StoreTest, SettingAKeyAgainReplacesItsValue) {
    sqliteDB* db = open();
    db->setStringForKey("name", "Ann");
    db->setStringForKey("name", "Bo");
    EXPECT_EQ(db->getStringForKey("name", "?"), "Bo");
    // A single row shows that the second write replaced the first and did not add a duplicate.
    EXPECT_EQ(RawDb(path_).scalar("select count(*) from valDB"), "1");
}

TEST_F(StoreTest, NullArgumentsAreIgnored) {
    sqliteDB* db = open();
    db->setStringForKey(nullptr, "v");
    // A null value stores nothing, so the read of "k" below still gives its default.
    db->setStringForKey("k", nullptr);
    EXPECT_EQ(db->getStringForKey(nullptr, "d"), "d");
    EXPECT_EQ(db->getStringForKey("k", "d"), "d");
    EXPECT_FALSE(db->setBlobForKey(nullptr, "x", 1));
    EXPECT_FALSE(db->setBlobForKey("b", nullptr, 4));
    // A negative length is refused even with a valid pointer, whereas a length of 0 is accepted
    // (see the empty blob test).
    EXPECT_FALSE(db->setBlobForKey("b", "x", -1));
    // Null is refused even though an instance exists, a state in which `Create` with a real path
    // returns true.
    EXPECT_FALSE(sqliteDB::Create(nullptr));
}

TEST_F(StoreTest, ShareGivesOneInstanceOnTheWritableFolder) {
    // Must come before the first `Share()`, which with no instance yet opens `UserData.db` in the
    // writable folder.
    engine::FileUtils::getInstance()->setWritablePath(dir_.path());
    sqliteDB* first = sqliteDB::Share();
    EXPECT_EQ(sqliteDB::Share(), first);
    EXPECT_EQ(g_pSqliteDB, first);
    EXPECT_TRUE(sqliteDB::Create(dir_.file("other.db").c_str()));   // does nothing: one exists
    EXPECT_EQ(sqliteDB::Share(), first);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("other.db")));
    first->setIntegerForKey("coin", 12);
    // Closed before the file is checked, so the row must have reached the disk by then.
    sqliteDB::Destroy();
    EXPECT_EQ(g_pSqliteDB, nullptr);
    EXPECT_EQ(RawDb(dir_.file("UserData.db")).scalar("select val from valDB where val_name='coin'"), "12");
    EXPECT_EQ(sqliteDB::Share()->getIntegerForKey("coin", 0), 12);   // opened again
}

// No game code closes the store: the run it was opened in does, so nothing is left open (and
// no write is lost) when a run ends, and the next run opens the file again.
TEST(StoreRun, TheStoreClosesWithTheEngineContextItWasOpenedIn) {
    TempFolder dir;
    // The first run finds no key, gets the default 0 and writes 1. The second reads that 1 from
    // the file and writes 2, which is the value expected at the end.
    for (int run = 1; run <= 2; ++run) {
        {
            engine::EngineContext engine;
            // Set again in each run, before `Share()` takes its folder from it.
            engine::FileUtils::getInstance()->setWritablePath(dir.path());
            sqliteDB* store = sqliteDB::Share();
            EXPECT_EQ(store->getIntegerForKey("runs", 0), run - 1);
            store->setIntegerForKey("runs", run);
            if (run == 2) sqliteDB::Destroy();   // closed by hand first: the context's end is harmless
        }
        EXPECT_EQ(g_pSqliteDB, nullptr) << "run " << run;
    }
    EXPECT_EQ(RawDb(dir.file("UserData.db")).scalar("select val from valDB where val_name='runs'"), "2");
}

// No `setBlobEnable()` is needed first: `setBlobForKey` works on a new file that has no blob table
// yet.
TEST_F(StoreTest, BlobsGetTheHeaderForTheirSizeAndReadBackExactly) {
    sqliteDB* db = open();
    const Bytes small = sampledata::repeatedText(100);
    const Bytes medium = sampledata::mixed(1000, 3);
    const Bytes large = sampledata::mixed(3 * 1024 * 1024, 4);
    // Random bytes hardly compress, so this covers a block that gains nothing from packing and
    // must still come back exactly.
    const Bytes noise = sampledata::randomBytes(5000, 5);
    EXPECT_TRUE(db->setBlobForKey("small", small.data(), int(small.size())));
    EXPECT_TRUE(db->setBlobForKey("medium", medium.data(), int(medium.size())));
    EXPECT_TRUE(db->setBlobForKey("large", large.data(), int(large.size())));
    EXPECT_TRUE(db->setBlobForKey("noise", noise.data(), int(noise.size())));
    reopen();
    EXPECT_EQ(readBlob("small").bytes, small);
    EXPECT_EQ(readBlob("medium").bytes, medium);
    EXPECT_EQ(readBlob("large").bytes, large);
    EXPECT_EQ(readBlob("noise").bytes, noise);
    sqliteDB::Destroy();
    RawDb raw(path_);
    const std::string smallBlock = raw.scalar("select value from blobDB where key='small'");
    const std::string mediumBlock = raw.scalar("select value from blobDB where key='medium'");
    // The stored block starts with a header whose length depends on the size of the data: 3 bytes
    // for the 100-byte text and 9 for the 1000-byte one.
    EXPECT_EQ(qlz_size_header(smallBlock.data(), smallBlock.size()), 3u);
    EXPECT_EQ(qlz_size_header(mediumBlock.data(), mediumBlock.size()), 9u);
    // Repeated text must shrink even with its header counted, which shows that the block is really
    // packed.
    EXPECT_LT(smallBlock.size(), small.size());
}

TEST_F(StoreTest, EmptyBlobIsStoredAndReadsBackAsMissing) {
    sqliteDB* db = open();
    // Storing nothing succeeds, yet a later read cannot tell this row from a key that was never
    // set.
    EXPECT_TRUE(db->setBlobForKey("zero", "", 0));
    EXPECT_FALSE(readBlob("zero").found);
    sqliteDB::Destroy();
    // Joins type and length into one string. A null value would make the whole expression null and
    // empty text would give "text0", so "blob0" proves a real blob of zero length.
    EXPECT_EQ(RawDb(path_).scalar("select typeof(value) || length(value) from blobDB where key='zero'"), "blob0");
}

TEST_F(StoreTest, SetBlobEnableMakesTheTableOnce) {
    sqliteDB* db = open();
    RawDb raw(path_);
    // Opening the store does not make the blob table; it appears when blobs are first enabled or
    // written.
    EXPECT_EQ(raw.scalar("select count(*) from sqlite_master where name='blobDB'"), "0");
    db->setBlobEnable();
    // The second call finds the table already there and must leave it as it is.
    db->setBlobEnable();
    EXPECT_EQ(raw.scalar("select count(*) from sqlite_master where name='blobDB'"), "1");
}

// Makes one good block through the store, then plants altered copies beside it with `RawDb`. Each
// bad row must read as null with length 0, and must not spoil the good row.
TEST_F(StoreTest, DamagedStoredBlobsReadAsMissing) {
    const Bytes text = sampledata::repeatedText(1000);
    {
        sqliteDB* db = open();
        ASSERT_TRUE(db->setBlobForKey("good", text.data(), int(text.size())));
    }
    sqliteDB::Destroy();
    Bytes good;
    {
        RawDb raw(path_);
        const std::string block = raw.scalar("select value from blobDB where key='good'");
        good.assign(block.begin(), block.end());
        // Changes one byte in a fresh copy, so `good` stays intact for the next case.
        const auto edited = [&](size_t at, unsigned char value) {
            Bytes b = good;
            b[at] = value;
            return b;
        };
        // The last byte is missing, so the block is shorter than its header says.
        ASSERT_EQ(raw.putBlob("cut", Bytes(good.begin(), good.end() - 1)), SQLITE_OK);
        // A whole 9-byte header with no data after it.
        ASSERT_EQ(raw.putBlob("header only", Bytes(good.begin(), good.begin() + 9)), SQLITE_OK);
        // Shorter than even the 3-byte header, so the length must be checked before the header is
        // read.
        ASSERT_EQ(raw.putBlob("two bytes", Bytes{0x45, 0x02}), SQLITE_OK);
        // In the long QuickLZ header, bytes 5 to 8 hold the unpacked size, lowest byte first. One
        // more in byte 6 therefore claims 256 bytes too many: 1256 for a 1000-byte text.
        ASSERT_EQ(raw.putBlob("size too big", edited(6, good[6] + 1)), SQLITE_OK);
        // Byte 8 is the highest byte of that size, so the header now claims about 2 GB.
        ASSERT_EQ(raw.putBlob("huge size", edited(8, 0x7f)), SQLITE_OK);
        ASSERT_EQ(raw.putBlob("null", {}, true), SQLITE_OK);
        // A value of type text in the blob column, which SQLite allows because the column's type
        // does not convert it.
        ASSERT_EQ(raw.exec("insert into blobDB values('text', 'plain text')"), SQLITE_OK);
    }
    reopen();
    EXPECT_EQ(readBlob("good").bytes, text);
    for (const char* key : {"cut", "header only", "two bytes", "size too big", "huge size", "null", "text"}) {
        EXPECT_FALSE(readBlob(key).found) << key;
    }
}

TEST_F(StoreTest, LegacyFixtureReadsAsItsReadmeLists) {
    copyFixture();
    sqliteDB* db = open();
    const struct {
        const char* key;
        const char* value;
    } rows[] = {{"name", "Ann"},     {"level", "-5"}, {"oct", "010"},     {"hex", "0x10"},
                {"pi", "3.14159"},   {"big", "1.25e+06"}, {"flag", "1"}, {"word", "true"},
                {"empty", ""},       {"it's", "o'clock"}};
    for (const auto& r : rows) EXPECT_EQ(db->getStringForKey(r.key, "?"), r.value) << r.key;
    const std::string utf8 = db->getStringForKey("utf8", "?");
    EXPECT_EQ(utf8.size(), 37u);
    // Spelled as byte escapes, so the comparison does not depend on the encoding assumed for this
    // source file.
    EXPECT_EQ(utf8, "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87\x20\xe0\xb9\x84\xe0\xb8\x97\xe0"
                    "\xb8\xa2\x20\x54\x69\xe1\xba\xbf\x6e\x67\x20\x56\x69\xe1\xbb\x87\x74");
    EXPECT_EQ(db->getIntegerForKey("level", 0), -5);
    EXPECT_EQ(db->getIntegerForKey("oct", 0), 8);
    EXPECT_EQ(db->getIntegerForKey("hex", 0), 16);
    EXPECT_DOUBLE_EQ(db->getDoubleForKey("pi", 0), 3.14159);
    EXPECT_DOUBLE_EQ(db->getDoubleForKey("big", 0), 1250000.0);
    EXPECT_TRUE(db->getBoolForKey("flag", false));
    EXPECT_FALSE(db->getBoolForKey("word", true));
    // The key exists but its text is empty, so the integer getter falls back to the default just
    // as for a missing key.
    EXPECT_EQ(db->getIntegerForKey("empty", 33), 33);

    EXPECT_EQ(readBlob("b100").bytes, storetest::readFile(storetest::fixturePath("qlz/text_100.in")));
    const Blob prose = readBlob("b1000");
    // Stops the test on a wrong size, since the lines below read the first 56 bytes and later pass
    // 1000 as the length.
    ASSERT_EQ(prose.bytes.size(), 1000u);
    // The digest covers the whole text; the opening words compared next make a mismatch easier to
    // recognise.
    EXPECT_EQ(sha256(prose.bytes), "a09148e8d74057191beb48810588fd1286bc11375d688bdbc68e8ae86ef36359");
    EXPECT_EQ(std::string(prose.bytes.begin(), prose.bytes.begin() + 56),
              "The old lighthouse stood at the end of the harbour wall,");
    EXPECT_FALSE(readBlob("zero").found);

    // Our block for the same prose is no larger than the stored reference block (759 bytes).
    ASSERT_TRUE(db->setBlobForKey("again", prose.bytes.data(), 1000));
    sqliteDB::Destroy();
    EXPECT_LE(RawDb(path_).scalar("select value from blobDB where key='again'").size(), 759u);
}

// Writes of every kind through the store, on a file that already has content.
void writeSome(sqliteDB* db) {
    const Bytes blob = sampledata::mixed(20000, 11);
    db->setStringForKey("name", "Cy");
    db->setIntegerForKey("added", 7);
    ASSERT_TRUE(db->setBlobForKey("blob", blob.data(), int(blob.size())));
    // Keys "k0" to "k199" hold their own number, so a caller can check any of them: "k150" must
    // read 150.
    for (int i = 0; i < 200; ++i) db->setIntegerForKey(("k" + std::to_string(i)).c_str(), i);
}

TEST_F(StoreTest, LegacyFileKeepsTheLegacyLayoutAfterWrites) {
    const std::string path = copyFixture();
    // Checks the starting state, without which the same check after the writes would prove nothing
    // about the layout being kept.
    ASSERT_FALSE(storetest::hasPlainHeaderBytes(path));
    writeSome(open());
    sqliteDB::Destroy();
    EXPECT_FALSE(storetest::hasPlainHeaderBytes(path));
    RawDb legacy(path, Layout::Legacy);
    EXPECT_EQ(legacy.scalar("pragma integrity_check"), "ok");
    EXPECT_EQ(legacy.scalar("select val from valDB where val_name='name'"), "Cy");
    EXPECT_EQ(legacy.scalar("select val from valDB where val_name='k199'"), "199");
    // The fixture's three blobs ("b100", "b1000" and "zero") plus the one from `writeSome`.
    EXPECT_EQ(legacy.scalar("select count(*) from blobDB"), "4");
}

TEST_F(StoreTest, NewFileGetsTheLegacyLayout) {
    writeSome(open());
    sqliteDB::Destroy();
    EXPECT_FALSE(storetest::hasPlainHeaderBytes(path_));
    // Starts at a value that is not `SQLITE_OK`, so the check below passes only if the query
    // reported success.
    int rc = -1;
    EXPECT_EQ(RawDb(path_, Layout::Legacy).scalar("select val from valDB where val_name='added'", &rc), "7");
    EXPECT_EQ(rc, SQLITE_OK);
}

TEST_F(StoreTest, CurrentLayoutFileOpensAndKeepsItsLayout) {
    const std::string path = dir_.file("UserData.db");
    {
        // The file is made without the store, and this connection closes at the end of the block,
        // before the store opens the file.
        RawDb current(path, Layout::Current);
        ASSERT_EQ(current.exec("create table valDB (val_name text primary key not null, val text not null);"
                               "insert into valDB values('name', 'Dee')"),
                  SQLITE_OK);
    }
    ASSERT_TRUE(storetest::hasPlainHeaderBytes(path));
    sqliteDB* db = open();
    EXPECT_EQ(db->getStringForKey("name", "?"), "Dee");
    writeSome(db);
    // The layout has to be recognised a second time, now on a file the store itself has written
    // to.
    reopen();
    EXPECT_EQ(sqliteDB::Share()->getIntegerForKey("k150", 0), 150);
    sqliteDB::Destroy();
    EXPECT_TRUE(storetest::hasPlainHeaderBytes(path));
    RawDb current(path, Layout::Current);
    EXPECT_EQ(current.scalar("pragma integrity_check"), "ok");
    EXPECT_EQ(current.scalar("select val from valDB where val_name='name'"), "Cy");
    int rc = SQLITE_OK;
    // Reading the file as legacy must fail. This shows that the writes kept the current layout and
    // that the two layouts cannot be mistaken for each other.
    RawDb(path, Layout::Legacy).scalar("select count(*) from valDB", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
}

TEST_F(StoreTest, WrongKeyBehavesAsAnEmptyStoreAndLeavesTheFileAlone) {
    for (Layout layout : {Layout::Legacy, Layout::Current}) {
        SCOPED_TRACE(layout == Layout::Legacy ? "legacy" : "current");
        const std::string path = dir_.file(layout == Layout::Legacy ? "legacy.db" : "current.db");
        {
            // Written with a different key from the store's, so the file is sound but the store
            // cannot read it.
            RawDb other(path, layout, storetest::otherKey());
            ASSERT_EQ(other.exec("create table valDB (val_name text primary key not null, val text not null);"
                                 "create table blobDB (key TEXT PRIMARY KEY, value BLOB);"
                                 "insert into valDB values('coin', '500')"),
                      SQLITE_OK);
        }
        // Taken before the store touches the file, to be compared byte for byte after the failed
        // writes.
        const Bytes before = storetest::readFile(path);
        sqliteDB* db = open(std::filesystem::path(path).filename().string());
        EXPECT_EQ(db->getIntegerForKey("coin", -1), -1);
        EXPECT_EQ(db->getStringForKey("coin", "none"), "none");
        // The text and integer setters are called without a result to check, so their failure
        // shows in the reads below, which still give the defaults.
        db->setStringForKey("coin", "9");
        db->setIntegerForKey("fresh", 1);
        db->setBlobEnable();
        EXPECT_FALSE(db->setBlobForKey("blob", "abc", 3));
        EXPECT_FALSE(readBlob("blob").found);
        EXPECT_EQ(db->getIntegerForKey("fresh", -1), -1);
        // Needed in each pass: with the instance still alive, the next `open()` would keep the
        // first file and the second layout would go untested.
        sqliteDB::Destroy();
        EXPECT_EQ(storetest::readFile(path), before);
        // SQLite names its rollback journal this way; one left behind would mean that a write had
        // begun.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
        EXPECT_EQ(RawDb(path, layout, storetest::otherKey()).scalar("select val from valDB"), "500");
    }
}

TEST_F(StoreTest, UnopenableFileGivesDefaultsAndFailingWrites) {
    // SQLite does not create missing folders, so opening this path fails.
    path_ = dir_.file("no-such-folder/UserData.db");
    sqliteDB::Create(path_.c_str());
    // `Share()` still gives a usable object after the failed open, so callers need no null check;
    // its reads give defaults and its blob writes return false.
    sqliteDB* db = sqliteDB::Share();
    db->setStringForKey("k", "v");
    EXPECT_EQ(db->getStringForKey("k", "d"), "d");
    EXPECT_EQ(db->getIntegerForKey("k", 3), 3);
    db->setBlobEnable();
    EXPECT_FALSE(db->setBlobForKey("b", "abc", 3));
    EXPECT_FALSE(readBlob("b").found);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(StoreTest, WritesSurviveASchemaChangeByAnotherConnection) {
    sqliteDB* db = open();
    db->setStringForKey("before", "1");
    // The blob table is made up front, so the schema changes that follow come from the other
    // connection alone.
    db->setBlobEnable();
    const Bytes blob = sampledata::repeatedText(500);
    ASSERT_TRUE(db->setBlobForKey("blob", blob.data(), int(blob.size())));
    RawDb other(path_);
    // Each new table changes the schema under the statements the store may have prepared already.
    // One change comes before the text write, one before the blob read and one before the blob
    // write, so each path meets a fresh change.
    ASSERT_EQ(other.exec("create table other (x)"), SQLITE_OK);
    db->setStringForKey("after", "2");
    EXPECT_EQ(db->getStringForKey("after", "?"), "2");
    ASSERT_EQ(other.exec("create table another (y)"), SQLITE_OK);
    EXPECT_EQ(readBlob("blob").bytes, blob);
    ASSERT_EQ(other.exec("create table third (z)"), SQLITE_OK);
    EXPECT_TRUE(db->setBlobForKey("blob2", blob.data(), int(blob.size())));
    // Read through the other connection, to show that the write reached the shared file and not
    // just the store's own view.
    EXPECT_EQ(other.scalar("select val from valDB where val_name='after'"), "2");
}

}  // namespace
