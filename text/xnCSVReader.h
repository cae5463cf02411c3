// xnCSVReader: the delimited-table reader behind "lang.csv".
//
// A table is parsed from a byte buffer into rows of cells, found by key (the row's first cell)
// and by column name or number. Bytes pass through as they are (UTF-8 text stays UTF-8).
//
// The format, line by line:
//   - lines end at "\r\n" or "\n" (a lone "\r" is text), even inside quotes;
//   - line 1 only sets the column count (its number of cells);
//   - line 2 names the columns; an empty name becomes "_col_<k>", a repeated name stays with
//     its first column;
//   - every later line is a row, padded with empty cells up to the column count; the first row
//     with a given key wins.
// A cell that begins with a double quote runs over separators until one right after a closing
// quote: a quote that is not the opening one and follows either no quote or two more quotes
// (so `"a",` and `"say ""hi""",` close, `"",` and `"a"",` do not). A cell that never closes
// runs to the end of its line. Cells are then unquoted, "" becomes " and the two characters
// "/n" become a line-feed.
//
// Parsing is one pass over the buffer, linear in its length.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One row of a table.
struct xnCSV_DATA {
    std::vector<std::string> cells;
    int32_t index = -1;   // position in the reader's row list, set when the row is added
};

enum XNCSV_TYPE {
    XNCSV_TYPE_COMMA = 0,   // ","
    XNCSV_TYPE_TAB = 1,     // "\t"
    XNCSV_TYPE_MARK = 2,    // "{@_@}"
};

class xnCSVReader {
public:
    xnCSVReader() = default;
    virtual ~xnCSVReader();
    xnCSVReader(const xnCSVReader&) = delete;
    xnCSVReader& operator=(const xnCSVReader&) = delete;

    // Reads and parses a file; false for an empty path or a file that is unreadable or empty.
    bool Create(const std::string& path);
    // Parses `length` bytes; false for null data or a length of 0 or less. `name` only names
    // the source. Rows already held are kept (their keys win); columns are replaced.
    bool Create(const char* data, int length, const std::string& name);

    // The whole file in a buffer from malloc (one zero byte past the end), to be released with
    // free(); null with size 0 when the file cannot be read, holds no bytes or 2 GiB or more.
    static char* ReadFile(const char* path, int& size);
    // Writes the bytes as they are, replacing any earlier file.
    static bool SaveToFile(const std::string& path, const char* data, int length);

    void Destroy();   // forgets all rows, keys and column names

    // The separator kind used by the next Create.
    void SetType(XNCSV_TYPE type) { type_ = type; }
    XNCSV_TYPE GetType() const { return type_; }

    // Lookups: an empty string or null when the row, the column or the cell does not exist.
    // Column numbers start at 1 (the key column is reachable only by its name).
    std::string FindValue(const std::string& key, const std::string& columnName) const;
    xnCSV_DATA* FindValue(const std::string& key) const;
    std::string FindValue(int row, const std::string& columnName) const;
    xnCSV_DATA* FindValue(int row) const;
    std::string FindValue(int row, int columnNumber) const;

    // The name of a column number, or empty when it has none.
    std::string GetColName(int column) const;
    int GetColCount() const { return colCount_; }
    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    const std::map<std::string, int>& GetColumns() const { return columns_; }

    // Drops the last `cut` bytes of `cell` (the separator or line break just read), unquotes
    // and unescapes the rest and appends it to `row`; `cell` is left empty and `cut` 0.
    void NewGetValue(std::string& cell, int& cut, xnCSV_DATA* row);
    // Adds a row under `key`, taking it over; false (the caller keeps it) when the key is
    // already present or the row is already held.
    bool AddValue(const std::string& key, xnCSV_DATA* row);
    // Adds a row under its first cell, taking it over; a row without cells or with a key
    // already present is deleted and false returned.
    bool NewAddValue(xnCSV_DATA* row);

private:
    void Parse(const char* data, size_t length);
    void EndLine(std::unique_ptr<xnCSV_DATA> row, int line);
    xnCSV_DATA* RowAt(int row) const;
    static void AppendCell(const char* text, size_t length, xnCSV_DATA& row);

    std::map<std::string, xnCSV_DATA*> keys_;
    std::vector<std::unique_ptr<xnCSV_DATA>> rows_;
    std::map<std::string, int> columns_;
    int32_t colCount_ = 0;
    XNCSV_TYPE type_ = XNCSV_TYPE_COMMA;
};
