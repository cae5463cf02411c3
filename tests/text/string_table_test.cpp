/*
 * Checks how key=value text becomes a string table and how keys are looked up in it. Most tests
 * parse a buffer through FromText, which ties the table to an owner that frees it, and then
 * compare what Find or GetString returns. The last test reads a file through the engine's search
 * paths, which it has to set before the import and put back afterwards.
 */
#include "text/xnExtstrMini.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/services/FileUtils.h"
#include "tests/support/TempFolder.h"

namespace {

// Tables are released through their own Free, not delete. unique_ptr skips the deleter for null,
// so a failed import can be held in a Table too.
struct FreeTable {
    void operator()(xnExtstrMini* table) const { table->Free(); }
};
using Table = std::unique_ptr<xnExtstrMini, FreeTable>;

// The length is passed along, so text with NUL bytes inside reaches the parser whole.
Table FromText(const std::string& text) {
    return Table(xnExtstrMini::ImportFromMemory(text.data(), static_cast<int>(text.size())));
}

struct LineCase {
    const char* what;
    // A std::string, because two cases contain a NUL. They give the length 12 explicitly, as a
    // plain literal would end at that byte.
    std::string file;
    const char* key;
    const char* value;   // null: no entry
};

// Lines are split at the line-feed alone. In k="v" followed by CR LF the last character is the
// carriage return, so the closing quote is not at the end and stays, while the opening one goes.
// Lines under three bytes are dropped: "a=" gives no entry, but "abc=" gives an empty value.
TEST(StringTableFormat, EachFileGivesThisEntry) {
    const std::vector<LineCase> cases = {
        {"key=value", "txtOk=OK\n", "txtOk", "OK"},
        {"a quoted value loses its quotes", "txtOk=\"O K\"\n", "txtOk", "O K"},
        {"an opening quote alone goes", "txtOk=\"OK\n", "txtOk", "OK"},
        {"a closing quote alone goes", "txtOk=OK\"\n", "txtOk", "OK"},
        {"a value of one quote is empty", "txtOk=\"\n", "txtOk", ""},
        {"only one quote goes at each end", "txtOk=\"\"OK\"\"\n", "txtOk", "\"OK\""},
        {"a three-byte line is read", "a=b", "a", "b"},
        {"a two-byte line is skipped", "a=\n", "a", nullptr},
        {"an empty value", "abc=\n", "abc", ""},
        {"slash n becomes space and line-feed", "k=one/ntwo\n", "k", "one \ntwo"},
        {"backslash n becomes space and line-feed", "k=one\\ntwo\n", "k", "one \ntwo"},
        {"slash n in a key too", "a/nb=v\n", "a \nb", "v"},
        {"CR LF keeps the carriage return and the quote before it", "k=\"v\"\r\nz=1\r\n", "k",
         "v\"\r"},
        {"a comment line is skipped", ";k=v\n", ";k", nullptr},
        {"a comment mark later in the line is text", "k=;v\n", "k", ";v"},
        {"a line without an equals sign is skipped", "novalue\n", "novalue", nullptr},
        {"a line starting with an equals sign has the empty key", "=value\n", "", "value"},
        {"only the first equals sign divides", "k=a=b\n", "k", "a=b"},
        {"nothing is trimmed", " k = v \n", " k ", " v "},
        {"runs of line-feeds make no lines", "\n\n\nk=v\n\n\n", "k", "v"},
        {"keys ignore letter case", "FontName=a.ttf\n", "fontname", "a.ttf"},
        {"the first of two keys in any case wins", "KEY=first\nkey=second\n", "Key", "first"},
        {"the last line needs no line-feed", "a=1\nb=2", "b", "2"},
        {"a NUL byte ends the line's text", std::string("k=ab\0cd\nz=1\n", 12), "k", "ab"},
        {"the line after a NUL is read", std::string("k=ab\0cd\nz=1\n", 12), "z", "1"},
        {"UTF-8 passes unchanged", "k=\xE0\xB8\xAA\xE0\xB8\xA7\n", "k", "\xE0\xB8\xAA\xE0\xB8\xA7"},
    };
    for (const LineCase& c : cases) {
        const Table table = FromText(c.file);
        ASSERT_NE(table, nullptr) << c.what;
        const char* found = table->Find(c.key);
        if (c.value) {
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_STREQ(found, c.value) << c.what;
        } else {
            EXPECT_EQ(found, nullptr) << c.what;
        }
    }
}

TEST(StringTableFormat, MissingKeyComesBackAsItself) {
    const Table table = FromText("a=1\n");
    const char* key = "missing";
    // This compares pointers: GetString hands back the caller's own key, not a copy, so the result
    // lives only as long as that key. Find returns null for a miss instead.
    EXPECT_EQ(table->GetString(key), key);
    EXPECT_STREQ(table->GetString("A"), "1");
    EXPECT_EQ(table->Find(nullptr), nullptr);
    EXPECT_EQ(table->GetCount(), 1u);
}

TEST(StringTableFormat, CallerKeepsItsBuffer) {
    std::string text = "k=\"v\"\n";
    const Table table = FromText(text);
    EXPECT_EQ(text, "k=\"v\"\n");
    // Assigning the same length overwrites the characters the table was parsed from. The value
    // survives only if the table holds its own copy.
    text.assign(text.size(), 'x');
    EXPECT_STREQ(table->Find("k"), "v");
}

// Length 0 is a valid empty table, even with a null buffer. Null with a length above 0, or a
// negative length, gives no table.
TEST(StringTableFormat, EmptyAndBadBuffers) {
    const Table empty = FromText("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0u);
    EXPECT_EQ(xnExtstrMini::ImportFromMemory(nullptr, 4), nullptr);
    EXPECT_EQ(xnExtstrMini::ImportFromMemory("abc", -1), nullptr);
    const Table nullEmpty(xnExtstrMini::ImportFromMemory(nullptr, 0));
    ASSERT_NE(nullEmpty, nullptr);
    EXPECT_EQ(nullEmpty->GetCount(), 0u);
}

TEST(StringTableImport, ReadsThroughTheEngineFileSearch) {
    engine::EngineContext engine;
    TempFolder dir;
    dir.write("StringEN.txt", "txtOk=\"OK\"\r\ntxtBack=Back\n");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({dir.path()});
    files->purgeCachedEntries();

    const Table table(xnExtstrMini::Import("StringEN.txt"));
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->Find("TXTBACK"), "Back");
    // The file's first line ends in CR LF, so the quote and carriage return stay in the value,
    // just as they do for a buffer.
    EXPECT_STREQ(table->Find("txtOk"), "OK\"\r");
    EXPECT_EQ(xnExtstrMini::Import("StringJP.txt"), nullptr);
    EXPECT_EQ(xnExtstrMini::Import(""), nullptr);
    EXPECT_EQ(xnExtstrMini::Import(nullptr), nullptr);

    // The file service is shared with other tests, so the paths go back before the folder is
    // removed at the end of the scope.
    files->setSearchPaths(saved);
    files->purgeCachedEntries();
}

}  // namespace
