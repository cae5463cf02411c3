// The table format written the plain way: after every byte the whole pending cell is searched
// for a line break or a separator. Quadratic in the cell length, but a line-for-line statement
// of the rules, which makes it the yardstick xnCSVReader is compared with (tests) and timed
// against (benchmarks).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace csvref {

struct Table {
    int columnCount = 0;
    std::map<std::string, int> columns;
    std::vector<std::vector<std::string>> rows;   // in the order they were added
    std::map<std::string, size_t> keys;           // key -> position in rows
};

inline void FinishCell(std::string& cell, size_t cut, std::vector<std::string>& row) {
    cell.erase(cell.size() - cut);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
        cell = cell.substr(1, cell.size() - 2);
    }
    for (size_t pos = 0; (pos = cell.find("\"\"", pos)) != std::string::npos; ++pos) {
        cell.replace(pos, 2, "\"");
    }
    for (size_t pos = 0; (pos = cell.find("/n", pos)) != std::string::npos; ++pos) {
        cell.replace(pos, 2, "\n");
    }
    row.push_back(cell);
    cell.clear();
}

inline void EndLine(Table& table, std::vector<std::string>& row, int line) {
    if (line == 0) {
        table.columnCount = static_cast<int>(row.size());
    } else if (line == 1) {
        table.columns.clear();
        for (size_t k = 0; k < row.size(); ++k) {
            std::string name = row[k];
            if (name.empty()) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "_col_%d", static_cast<int>(k));
                name = buffer;
            }
            if (table.columns.find(name) == table.columns.end()) table.columns[name] = int(k);
        }
    } else {
        while (row.size() < static_cast<size_t>(table.columnCount)) row.push_back("");
        if (!row.empty() && table.keys.find(row[0]) == table.keys.end()) {
            table.keys[row[0]] = table.rows.size();
            table.rows.push_back(row);
        }
    }
    row.clear();
}

// Parses into `table`, which may already hold rows from an earlier parse.
inline void Parse(Table& table, const char* data, size_t length, const std::string& separator) {
    const size_t sepLength = separator.size();
    std::string cell;
    std::vector<std::string> row;
    int line = 0;
    bool endedLine = false;
    for (size_t i = 0; i < length; ++i) {
        cell += data[i];
        if (cell.find("\r\n") != std::string::npos) {
            FinishCell(cell, 2, row);
            EndLine(table, row, line++);
            endedLine = true;
            continue;
        }
        if (cell.find('\n') != std::string::npos) {
            FinishCell(cell, 1, row);
            EndLine(table, row, line++);
            endedLine = true;
            continue;
        }
        endedLine = false;
        if (cell.find(separator) == std::string::npos) continue;
        if (cell[0] != '"') {
            FinishCell(cell, sepLength, row);
            continue;
        }
        const size_t n = cell.size();
        const bool endsWithSeparator = n >= sepLength && cell.compare(n - sepLength, sepLength,
                                                                      separator) == 0;
        if (endsWithSeparator && n >= sepLength + 2 && cell[n - sepLength - 1] == '"' &&
            (cell[n - sepLength - 2] != '"' ||
             (n >= sepLength + 3 && cell[n - sepLength - 3] == '"'))) {
            FinishCell(cell, sepLength, row);
        }
    }
    if (!endedLine) {
        FinishCell(cell, 0, row);
        EndLine(table, row, line);
    }
}

inline const char* SeparatorOfKind(int kind) {
    return kind == 1 ? "\t" : kind == 2 ? "{@_@}" : ",";
}

}  // namespace csvref
