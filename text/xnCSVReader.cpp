/*
 * Turns a delimited byte buffer into rows that can be looked up by key, position and column. Parse
 * cuts the buffer into cells, AppendCell unquotes each one, and EndLine uses the first line for
 * the column count, the second for the column names and the rest as rows. The row list owns the
 * rows, while the key map only points at them, so both are changed together. The separator type
 * must be set before Create, since Parse reads it once at the start.
 */
#include "text/xnCSVReader.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string_view SeparatorOf(XNCSV_TYPE type) {
    switch (type) {
        case XNCSV_TYPE_TAB: return "\t";
        case XNCSV_TYPE_MARK: return "{@_@}";
        default: return ",";
    }
}

// `cell` holds `length` bytes and ends with a separator of `sepLength` bytes; true when the
// quote-opened cell closes at that separator.
bool QuotedCellClosesAt(const char* cell, size_t length, size_t sepLength) {
    // At least two bytes must precede the separator, which keeps `quote` at 1 or more and the read
    // of the byte before it inside the cell.
    if (length < sepLength + 2) return false;
    const size_t quote = length - sepLength - 1;   // the byte just before the separator
    if (cell[quote] != '"') return false;
    // For `"a",` the quote is at 2 with an `a` before it, so the cell closes. For `"a"",` the byte
    // before is a quote and the one before that is `a`, so the pair is an escaped quote and the
    // cell goes on.
    return cell[quote - 1] != '"' || (quote >= 2 && cell[quote - 2] == '"');
}

}  // namespace

xnCSVReader::~xnCSVReader() = default;

bool xnCSVReader::Create(const std::string& path) {
    if (path.empty()) return false;
    int size = 0;
    char* data = ReadFile(path.c_str(), size);
    if (!data) return false;
    const bool parsed = Create(data, size, path);
    // Parsing copies each cell into its own string, so nothing refers to the buffer any more.
    std::free(data);
    return parsed;
}

bool xnCSVReader::Create(const char* data, int length, const std::string& /*name*/) {
    if (!data || length <= 0) return false;
    Parse(data, static_cast<size_t>(length));
    return true;
}

char* xnCSVReader::ReadFile(const char* path, int& size) {
    size = 0;
    if (!path || !*path) return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    // Read in growing chunks rather than trusting a size query, so pipes and files that change
    // while being read still give what was actually read.
    size_t capacity = 64 * 1024, used = 0;
    // The extra byte leaves room for the closing zero even when the buffer is full.
    char* buffer = static_cast<char*>(std::malloc(capacity + 1));
    bool ok = buffer != nullptr;
    while (ok) {
        used += std::fread(buffer + used, 1, capacity - used, file);
        // A short read means end of file or an error, and ferror tells which. A file of exactly
        // 65536 bytes fills the first buffer, so it takes one more round that reads 0 bytes.
        if (used < capacity) {
            ok = !std::ferror(file);
            break;
        }
        if (capacity == static_cast<size_t>(INT_MAX)) {
            ok = false;   // too large for an int size
            break;
        }
        // Doubling reaches 2^30 and is then clamped to INT_MAX, so the size always fits the int
        // handed back.
        capacity = std::min(capacity * 2, static_cast<size_t>(INT_MAX));
        char* grown = static_cast<char*>(std::realloc(buffer, capacity + 1));
        // When realloc fails the old block is still allocated; `buffer` keeps pointing at it so
        // that it is freed below.
        if (!grown) ok = false;
        else buffer = grown;
    }
    std::fclose(file);
    if (!ok || used == 0) {
        std::free(buffer);
        return nullptr;
    }
    buffer[used] = '\0';
    size = static_cast<int>(used);
    return buffer;
}

bool xnCSVReader::SaveToFile(const std::string& path, const char* data, int length) {
    if (path.empty() || !data || length <= 0) return false;
    // Opening empties an existing file at once, so a write that fails afterwards does not bring
    // the old content back.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, static_cast<size_t>(length), file) ==
                         static_cast<size_t>(length);
    // Buffered bytes may only reach the disk on closing, so a failed close counts as a failed
    // save.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

// Row pointers handed out by FindValue are invalid after this, because the rows are deleted with
// the list.
void xnCSVReader::Destroy() {
    keys_.clear();
    rows_.clear();
    columns_.clear();
}

// One pass: a cell is the span from cellStart to the byte just read; it ends at a line break,
// or at a separator (for a quote-opened cell only one that follows its closing quote).
void xnCSVReader::Parse(const char* data, size_t length) {
    const std::string_view separator = SeparatorOf(type_);
    const size_t sepLength = separator.size();
    const char sepLast = separator.back();
    auto newRow = [this] {
        auto row = std::make_unique<xnCSV_DATA>();
        row->cells.reserve(colCount_ > 0 ? colCount_ : 1);
        return row;
    };
    auto row = newRow();
    int line = 0;
    bool endedLine = false;
    size_t cellStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == '\n') {
            // The test against cellStart keeps the look back inside this cell, so a line break at
            // the very start of the buffer reads nothing before it.
            const bool crlf = i > cellStart && data[i - 1] == '\r';
            AppendCell(data + cellStart, i - cellStart - (crlf ? 1 : 0), *row);
            EndLine(std::move(row), line++);
            row = newRow();
            cellStart = i + 1;
            endedLine = true;
            continue;
        }
        endedLine = false;
        // Only the last byte of the separator is looked for, which makes one cheap comparison
        // enough for nearly every byte.
        if (c != sepLast) continue;
        const size_t cellLength = i + 1 - cellStart;
        const char* cell = data + cellStart;
        if (sepLength > 1) {   // its last byte matched; the rest must end this cell too
            // A separator must lie wholly inside the current cell, so bytes already used by the
            // previous one cannot count again.
            if (cellLength < sepLength) continue;
            if (std::memcmp(cell + cellLength - sepLength, separator.data(), sepLength - 1) != 0) {
                continue;
            }
        }
        // In `k,"a,b",c` the comma after `"a` has no quote before it and is kept as text; the one
        // after `b"` closes the cell, giving k, a,b and c.
        if (cell[0] == '"' && !QuotedCellClosesAt(cell, cellLength, sepLength)) continue;
        AppendCell(cell, cellLength - sepLength, *row);
        cellStart = i + 1;
    }
    // A last line without a line break still counts, while a buffer ending in a line break adds no
    // empty row. With `a,` at the end, the second cell is empty.
    if (!endedLine) {
        AppendCell(data + cellStart, length - cellStart, *row);
        EndLine(std::move(row), line);
    }
}

void xnCSVReader::EndLine(std::unique_ptr<xnCSV_DATA> row, int line) {
    if (line == 0) {
        colCount_ = static_cast<int32_t>(row->cells.size());
    } else if (line == 1) {
        columns_.clear();
        for (size_t k = 0; k < row->cells.size(); ++k) {
            // The names `key,,EN` give key 0, _col_1 1 and EN 2. Since empty names are replaced,
            // looking up an empty column name finds nothing.
            std::string name = row->cells[k];
            if (name.empty()) name = "_col_" + std::to_string(k);
            columns_.emplace(std::move(name), static_cast<int>(k));
        }
    } else {
        // Short rows are padded but longer ones keep their extra cells. An empty line becomes a
        // row with an empty key, so a second one is dropped as a duplicate.
        if (row->cells.size() < static_cast<size_t>(colCount_)) row->cells.resize(colCount_);
        // Ownership passes here: NewAddValue either stores the row or deletes it.
        NewAddValue(row.release());
    }
}

// Unquotes one cell and appends it: outer quotes go, "" becomes ", "/n" becomes a line-feed.
// Both replacements run left to right without overlap, so one pass does both.
void xnCSVReader::AppendCell(const char* text, size_t length, xnCSV_DATA& row) {
    // Outer quotes go before the pairs are replaced, so `"say ""hi"""` first becomes `say ""hi""`
    // and then `say "hi"`. A cell that is a single quote is too short and stays as it is.
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        ++text;
        length -= 2;
    }
    std::string cell;
    cell.reserve(length);
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const char* next = p;
        while (next < end && *next != '"' && *next != '/') ++next;
        cell.append(p, static_cast<size_t>(next - p));
        if (next + 1 < end && next[0] == '"' && next[1] == '"') {
            cell += '"';
            p = next + 2;
        } else if (next + 1 < end && next[0] == '/' && next[1] == 'n') {
            cell += '\n';
            p = next + 2;
        } else if (next < end) {
            // A lone quote or slash is kept as text. Stepping past it is needed, as the scan would
            // otherwise stop at the same byte forever.
            cell += *next;
            p = next + 1;
        } else {
            p = end;
        }
    }
    row.cells.push_back(std::move(cell));
}

void xnCSVReader::NewGetValue(std::string& cell, int& cut, xnCSV_DATA* row) {
    // A negative cut drops nothing, and one longer than the cell leaves an empty cell instead of
    // wrapping around.
    const size_t dropped = cut > 0 ? std::min(static_cast<size_t>(cut), cell.size()) : 0;
    if (row) AppendCell(cell.data(), cell.size() - dropped, *row);
    cell.clear();
    cut = 0;
}

bool xnCSVReader::AddValue(const std::string& key, xnCSV_DATA* row) {
    if (!row || RowAt(row->index) == row) return false;
    // The key goes in first, so a duplicate is refused before the row or the list has changed. The
    // stored pointer stays valid as the list grows, because growing moves the owners and not the
    // rows.
    if (!keys_.emplace(key, row).second) return false;
    row->index = static_cast<int32_t>(rows_.size());
    rows_.emplace_back(row);
    return true;
}

bool xnCSVReader::NewAddValue(xnCSV_DATA* row) {
    if (!row) return false;
    if (row->cells.empty() || !AddValue(row->cells[0], row)) {
        if (RowAt(row->index) != row) delete row;   // never a row the reader already holds
        return false;
    }
    return true;
}

xnCSV_DATA* xnCSVReader::RowAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
    return rows_[row].get();
}

std::string xnCSVReader::FindValue(const std::string& key, const std::string& columnName) const {
    const auto column = columns_.find(columnName);
    if (column == columns_.end()) return std::string();
    const xnCSV_DATA* row = FindValue(key);
    if (!row || static_cast<size_t>(column->second) >= row->cells.size()) return std::string();
    return row->cells[column->second];
}

xnCSV_DATA* xnCSVReader::FindValue(const std::string& key) const {
    const auto found = keys_.find(key);
    return found == keys_.end() ? nullptr : found->second;
}

std::string xnCSVReader::FindValue(int row, const std::string& columnName) const {
    const auto column = columns_.find(columnName);
    const xnCSV_DATA* data = RowAt(row);
    if (column == columns_.end() || !data ||
        static_cast<size_t>(column->second) >= data->cells.size()) {
        return std::string();
    }
    return data->cells[column->second];
}

xnCSV_DATA* xnCSVReader::FindValue(int row) const { return RowAt(row); }

std::string xnCSVReader::FindValue(int row, int columnNumber) const {
    const xnCSV_DATA* data = RowAt(row);
    if (!data || columnNumber < 1 || static_cast<size_t>(columnNumber) >= data->cells.size()) {
        return std::string();
    }
    return data->cells[columnNumber];
}

std::string xnCSVReader::GetColName(int column) const {
    // The map is ordered by name, so finding a number means walking through it. Numbers are
    // unique, and a column whose name repeats an earlier one has no entry.
    for (const auto& [name, number] : columns_) {
        if (number == column) return name;
    }
    return std::string();
}
