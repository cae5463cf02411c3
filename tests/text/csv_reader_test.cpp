/*
 * Checks xnCSVReader against tables written out by hand: how bytes become cells and rows, how
 * columns get their names, what lookups give, who owns added rows, and how files are read and
 * saved. Many tests send a text through Parse and compare RowsOf, or single lookups, with
 * literals. The first line of a text only sets the column count and the second names the columns,
 * so data rows start at the third. A reader keeps its rows from one Create to the next until
 * Destroy, so a test that wants a clean table uses a new reader.
 */
#include "text/xnCSVReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The type is set first because Create splits the buffer right away. The length is passed on, so a
// NUL byte in the text does not end it. Calling this twice on one reader adds rows to those
// already there.
bool Parse(xnCSVReader& reader, const std::string& text, XNCSV_TYPE type = XNCSV_TYPE_COMMA) {
    reader.SetType(type);
    return reader.Create(text.data(), static_cast<int>(text.size()), "test");
}

// Rows come out by position, so comparing the result checks order, count and padding together.
Rows RowsOf(const xnCSVReader& reader) {
    Rows rows;
    for (int i = 0; i < reader.GetRowCount(); ++i) rows.push_back(reader.FindValue(i)->cells);
    return rows;
}

// Three columns; data rows follow.
const std::string kHead = "h1,h2,h3\nkey,c1,c2\n";

struct CellsCase {
    const char* what;
    XNCSV_TYPE type;
    std::string text;
    Rows rows;
};

TEST(CsvReaderCells, EachCaseGivesTheseRows) {
    // A quoted cell closes at a separator when the quote before it stands alone or is the last of
    // three. In `"x"",y` the two quotes leave it open, so it runs to the line end; as its last
    // byte is y, the outer quotes are not stripped, and the doubled pair becomes one: `"x",y`.
    // Rows shorter than the three cells of the first line are filled with empty ones, and longer
    // rows stay as they are.
    const std::vector<CellsCase> cases = {
        {"a quoted middle cell keeps its comma", XNCSV_TYPE_COMMA, kHead + "a,\"b,c\",d\n",
         {{"a", "b,c", "d"}}},
        {"doubled quotes give one, a third closes the cell", XNCSV_TYPE_COMMA,
         kHead + "a,\"say \"\"hi\"\"\",d\n", {{"a", "say \"hi\"", "d"}}},
        {"a doubled quote before the separator does not close", XNCSV_TYPE_COMMA,
         kHead + "a,\"x\"\",y\n", {{"a", "\"x\",y", ""}}},
        {"slash n becomes a line-feed", XNCSV_TYPE_COMMA, kHead + "a,one/ntwo\n",
         {{"a", "one\ntwo", ""}}},
        {"a line break inside quotes ends the row", XNCSV_TYPE_COMMA, kHead + "a,\"one\ntwo\",b\n",
         {{"a", "\"one", ""}, {"two\"", "b", ""}}},
        {"two quotes and a separator run on to the end of the line", XNCSV_TYPE_COMMA,
         kHead + "a,\"\",b,c\n", {{"a", "\",b,c", ""}}},
        {"two quotes and a separator run on to a closing separator", XNCSV_TYPE_COMMA,
         kHead + "a,\"\",\"b\",c\n", {{"a", "\",\"b", "c"}}},
        {"three quotes make one", XNCSV_TYPE_COMMA, kHead + "a,\"\"\",c\n", {{"a", "\"", "c"}}},
        {"a lone quote stays", XNCSV_TYPE_COMMA, kHead + "a,\"\n", {{"a", "\"", ""}}},
        {"a lone quote as the last byte stays", XNCSV_TYPE_COMMA, kHead + "a,\"", {{"a", "\"", ""}}},
        {"a quote inside an unquoted cell is text", XNCSV_TYPE_COMMA, kHead + "a,b\"c\"\",d\n",
         {{"a", "b\"c\"", "d"}}},
        {"a last line without a break is a row", XNCSV_TYPE_COMMA, kHead + "a,b", {{"a", "b", ""}}},
        {"the first row of a key wins", XNCSV_TYPE_COMMA, kHead + "a,1\na,2\nb,3\n",
         {{"a", "1", ""}, {"b", "3", ""}}},
        {"a longer row keeps all its cells", XNCSV_TYPE_COMMA, kHead + "a,1,2,3,4\n",
         {{"a", "1", "2", "3", "4"}}},
        {"a lone carriage return is text", XNCSV_TYPE_COMMA, kHead + "a\rb,c\r\n",
         {{"a\rb", "c", ""}}},
        {"a carriage return before a separator is text", XNCSV_TYPE_COMMA, kHead + "a,b\r,c\n",
         {{"a", "b\r", "c"}}},
        {"a quoted key", XNCSV_TYPE_COMMA, kHead + "\"k,1\",v\n", {{"k,1", "v", ""}}},
        {"empty lines are one row with the empty key", XNCSV_TYPE_COMMA, kHead + "\n\r\n\n",
         {{"", "", ""}}},
        {"header lines only: no rows", XNCSV_TYPE_COMMA, kHead, {}},
        {"one line only: no rows", XNCSV_TYPE_COMMA, "a,b,c", {}},
        {"NUL bytes are text", XNCSV_TYPE_COMMA, kHead + std::string("a\0b,c\n", 6),
         {{std::string("a\0b", 3), "c", ""}}},
        {"UTF-8 passes unchanged", XNCSV_TYPE_COMMA, kHead + "k,\xE0\xB8\xAA\xE0\xB8\xA7,\xC3\xA9\n",
         {{"k", "\xE0\xB8\xAA\xE0\xB8\xA7", "\xC3\xA9"}}},
        {"tab: a quoted cell keeps its tab; commas are text", XNCSV_TYPE_TAB,
         "1\t2\t3\nk\tv\tw\na,b\t\"x\ty\"\tz\n", {{"a,b", "x\ty", "z"}}},
        {"mark: five characters divide cells", XNCSV_TYPE_MARK,
         "1{@_@}2{@_@}3\nk{@_@}v{@_@}w\na,b{@_@}\"x{@_@}y\"{@_@}z\n", {{"a,b", "x{@_@}y", "z"}}},
        {"mark: part of the mark is text", XNCSV_TYPE_MARK, "1{@_@}2\nk{@_@}v\na{@_@b{@_\t@}c\n",
         {{"a{@_@b{@_\t@}c", ""}}},
        {"mark: a mark overlapping a false start", XNCSV_TYPE_MARK, "1{@_@}2\nk{@_@}v\na{@_{@_@}b\n",
         {{"a{@_", "b"}}},
    };
    for (const CellsCase& c : cases) {
        // A new reader for each case: with a shared one, the key "a" of an earlier case would
        // still be held and later rows with it would be dropped.
        xnCSVReader reader;
        ASSERT_TRUE(Parse(reader, c.text, c.type)) << c.what;
        EXPECT_EQ(RowsOf(reader), c.rows) << c.what;
    }
}

TEST(CsvReaderCells, CrLfAndLfGiveTheSameTable) {
    const std::string lf = "1,2,3\nkey,English,Thai\nhello,\"Hi, you\",x/ny\nbye,Bye\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    xnCSVReader fromLf, fromCrLf;
    ASSERT_TRUE(Parse(fromLf, lf));
    ASSERT_TRUE(Parse(fromCrLf, crlf));
    EXPECT_EQ(RowsOf(fromLf), RowsOf(fromCrLf));
    // The last name on the header line would come out as "Thai\r" if the carriage return were
    // taken for text, so the names are compared too.
    EXPECT_EQ(fromLf.GetColumns(), fromCrLf.GetColumns());
    EXPECT_EQ(fromCrLf.FindValue("hello", "English"), "Hi, you");
}

TEST(CsvReaderColumns, SecondLineNamesTheColumns) {
    xnCSVReader reader;
    // The name line has four cells and the first line three. The count stays 3, yet the two empty
    // names become _col_2 and _col_3, numbered from 0. Data rows are padded to the count only, so
    // column 3 has a name but no cell and reads as empty.
    ASSERT_TRUE(Parse(reader, "a,b,c\nkey,English,,\nhello,Hi\n"));
    EXPECT_EQ(reader.GetColCount(), 3);
    const std::map<std::string, int> expected = {
        {"key", 0}, {"English", 1}, {"_col_2", 2}, {"_col_3", 3}};
    EXPECT_EQ(reader.GetColumns(), expected);
    EXPECT_EQ(reader.FindValue("hello")->cells, (std::vector<std::string>{"hello", "Hi", ""}));
    EXPECT_EQ(reader.FindValue("hello", "English"), "Hi");
    EXPECT_EQ(reader.FindValue("hello", "_col_3"), "");
    EXPECT_EQ(reader.GetColName(3), "_col_3");
    EXPECT_EQ(reader.GetColName(4), "");
}

TEST(CsvReaderColumns, RepeatedNameStaysWithTheFirstColumn) {
    xnCSVReader reader;
    // Column 1 repeats "name" and gets no entry. The empty column 3 would be called _col_3, but
    // column 2 already has that name, so 1 and 3 end up without one and "_col_3" reads cell 2,
    // "b".
    ASSERT_TRUE(Parse(reader, "1,2,3,4\nname,name,_col_3,\nk,a,b,c\n"));
    const std::map<std::string, int> expected = {{"name", 0}, {"_col_3", 2}};
    EXPECT_EQ(reader.GetColumns(), expected);
    EXPECT_EQ(reader.GetColName(1), "");
    EXPECT_EQ(reader.GetColName(3), "");
    EXPECT_EQ(reader.FindValue("k", "_col_3"), "b");
}

TEST(CsvReaderColumns, SecondTableKeepsRowsAndReplacesColumns) {
    xnCSVReader reader;
    ASSERT_TRUE(Parse(reader, "1,2\nkey,English\na,A\n"));
    // Key "a" is already held, so its second row is dropped, while "English" moves from column 1
    // to 2. Rows stored earlier are not padded to the new count.
    ASSERT_TRUE(Parse(reader, "1,2,3\nkey,French,English\na,X,Y\nb,B,C\n"));
    EXPECT_EQ(RowsOf(reader), (Rows{{"a", "A"}, {"b", "B", "C"}}));
    EXPECT_EQ(reader.GetColCount(), 3);
    EXPECT_EQ(reader.GetColName(1), "French");
    EXPECT_EQ(reader.FindValue("a", "English"), "");   // the old row has only two cells
    EXPECT_EQ(reader.FindValue("b", "English"), "C");
    reader.Destroy();
    EXPECT_EQ(reader.GetRowCount(), 0);
    EXPECT_EQ(reader.FindValue("a"), nullptr);
    EXPECT_EQ(reader.GetColName(1), "");
}

TEST(CsvReaderLookup, EachLookupGivesThis) {
    xnCSVReader reader;
    ASSERT_TRUE(Parse(reader, "1,2,3\nkey,English,Thai\nhello,Hi,Sawasdee\nbye,Bye\n"));
    struct Lookup {
        const char* what;
        std::function<std::string()> find;
        std::string expected;
    };
    // Column 0 answers by name but gives an empty text by number. Row 1 was read from `bye,Bye`
    // and padded, so its "Thai" cell exists and is empty; failed lookups give the same empty text,
    // so the result alone does not tell the two apart.
    const std::vector<Lookup> lookups = {
        {"row 0, column number 0", [&] { return reader.FindValue(0, 0); }, ""},
        {"row 0, name of column 0", [&] { return reader.FindValue(0, std::string("key")); }, "hello"},
        {"key, name of column 0", [&] { return reader.FindValue("hello", "key"); }, "hello"},
        {"row 0, column number 1", [&] { return reader.FindValue(0, 1); }, "Hi"},
        {"row 0, column number past the cells", [&] { return reader.FindValue(0, 3); }, ""},
        {"row 1, padded cell", [&] { return reader.FindValue(1, std::string("Thai")); }, ""},
        {"row past the end", [&] { return reader.FindValue(2, 1); }, ""},
        {"negative row", [&] { return reader.FindValue(-1, 1); }, ""},
        {"negative column", [&] { return reader.FindValue(0, -1); }, ""},
        {"key and column name", [&] { return reader.FindValue("hello", "Thai"); }, "Sawasdee"},
        {"column names are exact", [&] { return reader.FindValue("hello", "thai"); }, ""},
        {"keys are exact", [&] { return reader.FindValue("Hello", "Thai"); }, ""},
        {"unknown key", [&] { return reader.FindValue("nokey", "English"); }, ""},
        {"unknown column", [&] { return reader.FindValue(0, std::string("French")); }, ""},
    };
    for (const Lookup& lookup : lookups) EXPECT_EQ(lookup.find(), lookup.expected) << lookup.what;

    ASSERT_NE(reader.FindValue("bye"), nullptr);
    EXPECT_EQ(reader.FindValue("bye")->index, 1);
    EXPECT_EQ(reader.FindValue("bye"), reader.FindValue(1));
    EXPECT_EQ(reader.FindValue(2), nullptr);
    EXPECT_EQ(reader.FindValue("nokey"), nullptr);
}

TEST(CsvReaderRows, AddingRowsByHand) {
    xnCSVReader reader;
    // The reader takes over the pointer, even when it refuses a repeated key, so nothing here
    // deletes a row. `first` stays usable because the reader holds on to it, and its position is
    // written into `index`.
    auto* first = new xnCSV_DATA{{"k", "v"}};
    EXPECT_TRUE(reader.NewAddValue(first));
    EXPECT_EQ(first->index, 0);
    EXPECT_FALSE(reader.NewAddValue(new xnCSV_DATA{{"k", "other"}}));   // deleted, not kept
    EXPECT_FALSE(reader.NewAddValue(new xnCSV_DATA{}));                 // no key
    EXPECT_FALSE(reader.NewAddValue(nullptr));
    // A row the reader already holds is not taken (and freed) a second time.
    EXPECT_FALSE(reader.AddValue("alias", first));
    EXPECT_FALSE(reader.NewAddValue(first));
    EXPECT_EQ(reader.GetRowCount(), 1);
    EXPECT_EQ(reader.FindValue("k"), first);

    xnCSV_DATA row;
    std::string cell = "\"a\"\"b\",";
    // Cutting one byte drops the comma; the outer quotes then go and the doubled pair becomes one,
    // which leaves a"b. The call empties `cell` and sets `cut` to 0, ready for the next cell. A
    // cut longer than the text, here 5 for one byte, adds an empty cell.
    int cut = 1;
    reader.NewGetValue(cell, cut, &row);
    std::string tooShort = "x";
    int tooLong = 5;
    reader.NewGetValue(tooShort, tooLong, &row);
    EXPECT_EQ(row.cells, (std::vector<std::string>{"a\"b", ""}));
    EXPECT_TRUE(cell.empty());
    EXPECT_EQ(cut, 0);
}

TEST(CsvReaderCreate, BadInputGivesFalse) {
    TempFolder dir;
    const std::string empty = dir.write("empty.csv", "");
    xnCSVReader reader;
    // All failures run on one reader, so the zero counts at the end also show that none of them
    // left anything behind.
    EXPECT_FALSE(reader.Create(nullptr, 5, "null"));
    EXPECT_FALSE(reader.Create("abc", 0, "zero"));
    EXPECT_FALSE(reader.Create("abc", -1, "negative"));
    EXPECT_FALSE(reader.Create(std::string()));
    EXPECT_FALSE(reader.Create(dir.file("missing.csv")));
    EXPECT_FALSE(reader.Create(empty));
    EXPECT_FALSE(reader.Create(dir.path()));   // a folder
    EXPECT_EQ(reader.GetColCount(), 0);
    EXPECT_EQ(reader.GetRowCount(), 0);
}

TEST(CsvReaderFiles, FileAndBufferGiveTheSameTable) {
    TempFolder dir;
    const std::string text = "1,2\nkey,English\r\nhello,\"Hi, you\"\r\nbye,Bye";
    xnCSVReader fromFile, fromBuffer;
    ASSERT_TRUE(fromFile.Create(dir.write("lang.csv", text)));
    ASSERT_TRUE(Parse(fromBuffer, text));
    EXPECT_EQ(RowsOf(fromFile), RowsOf(fromBuffer));
    EXPECT_EQ(fromFile.FindValue("bye", "English"), "Bye");
}

TEST(CsvReaderFiles, SaveAndReadKeepEveryByte) {
    TempFolder dir;
    const std::string path = dir.file("blob.bin");
    std::string bytes;
    // 7 and 256 share no factor, so any 256 bytes in a row hold each byte value once, NUL and both
    // line-break bytes included.
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7) & 0xFF);
    ASSERT_TRUE(xnCSVReader::SaveToFile(path, bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_TRUE(xnCSVReader::SaveToFile(path, "short", 5));   // replaces, does not append
    int size = -1;
    char* read = xnCSVReader::ReadFile(path.c_str(), size);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read, size), "short");
    // The caller owns the buffer from ReadFile and gives it back with free, not delete.
    std::free(read);

    ASSERT_TRUE(xnCSVReader::SaveToFile(path, bytes.data(), static_cast<int>(bytes.size())));
    read = xnCSVReader::ReadFile(path.c_str(), size);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read, size), bytes);
    // The buffer holds a NUL just past the bytes that `size` counts, so text can also be read as a
    // C string.
    EXPECT_EQ(read[size], '\0');
    std::free(read);
}

TEST(CsvReaderFiles, FailuresAreReported) {
    TempFolder dir;
    EXPECT_FALSE(xnCSVReader::SaveToFile("", "x", 1));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("a"), nullptr, 1));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("a"), "x", 0));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("a"), "x", -3));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.path(), "x", 1));
    EXPECT_FALSE(xnCSVReader::SaveToFile(dir.file("no/such/folder"), "x", 1));

    // A value other than 0 beforehand shows that the failed read itself resets `size`.
    int size = 7;
    EXPECT_EQ(xnCSVReader::ReadFile(dir.file("missing").c_str(), size), nullptr);
    EXPECT_EQ(size, 0);
    size = 7;
    EXPECT_EQ(xnCSVReader::ReadFile(dir.write("empty", "").c_str(), size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(xnCSVReader::ReadFile(nullptr, size), nullptr);
}

}  // namespace
