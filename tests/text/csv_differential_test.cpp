// xnCSVReader against the plain statement of the format on generated tables: both must give
// the same column count, column names, rows, cells and key index for every input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/text/CsvReference.h"
#include "text/xnCSVReader.h"

namespace {

// Each value also goes to csvref::SeparatorOfKind as an int, which gives the tab for 1, the mark
// for 2 and the comma for anything else. Both parsers split on the same text only while the enum
// keeps these numbers.
const XNCSV_TYPE kKinds[] = {XNCSV_TYPE_COMMA, XNCSV_TYPE_TAB, XNCSV_TYPE_MARK};

// Bytes are read as unsigned char so that 0xC3 passes the 0x7F test and prints as \xC3; a signed
// char would widen to a negative int and print more than two digits.
std::string Escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out;
}

::testing::AssertionResult SameTable(const csvref::Table& expected, const xnCSVReader& reader) {
    // The comparisons go from the whole to the parts and stop at the first difference. Once the
    // row counts are equal, each position in expected.rows is one the reader has too, which the
    // dereference of its row relies on.
    if (reader.GetColCount() != expected.columnCount) {
        return ::testing::AssertionFailure() << "column count " << reader.GetColCount()
                                             << " instead of " << expected.columnCount;
    }
    if (reader.GetColumns() != expected.columns) {
        return ::testing::AssertionFailure() << "different column names";
    }
    if (reader.GetRowCount() != static_cast<int>(expected.rows.size())) {
        return ::testing::AssertionFailure() << reader.GetRowCount() << " rows instead of "
                                             << expected.rows.size();
    }
    for (size_t i = 0; i < expected.rows.size(); ++i) {
        const xnCSV_DATA* row = reader.FindValue(static_cast<int>(i));
        if (row->cells != expected.rows[i] || row->index != static_cast<int>(i)) {
            return ::testing::AssertionFailure() << "row " << i << " differs";
        }
    }
    for (const auto& [key, position] : expected.keys) {
        // Pointers are compared, not cells: a key has to lead to the very row stored at that
        // position, which is the first one added under the key.
        if (reader.FindValue(key) != reader.FindValue(static_cast<int>(position))) {
            return ::testing::AssertionFailure() << "key \"" << Escaped(key) << "\" misplaced";
        }
    }
    return ::testing::AssertionSuccess();
}

// Pieces that matter to the format, mixed with plain text: all three separators (so each kind
// also meets the other two as text), parts of the mark, quotes, line breaks, "/n", a few keys
// that repeat and differ only in case, NUL and UTF-8 bytes.
const std::vector<std::string> kPieces = {
    ",", ",", "\t", "\t", "{@_@}", "{@_@}", "{@", "_@}", "@", "{", "\"", "\"", "\"", "\"\"",
    "\"\"\"", "\n", "\n", "\r\n", "\r\n", "\r", "/n", "/", "n", "k1", "k2", "K1", "a", "xy",
    " ", std::string(1, '\0'), "\xC3\xA9", "\xE0\xB8\xAA",
};

std::string PieceSoup(std::mt19937& rng, size_t pieces) {
    std::string text;
    for (size_t i = 0; i < pieces; ++i) text += kPieces[rng() % kPieces.size()];
    return text;
}

// A table-shaped text: ragged rows of plain, quoted and escaped cells, duplicate keys, mixed
// line ends, sometimes no final line break.
std::string TableLike(std::mt19937& rng, XNCSV_TYPE kind) {
    const std::string separator = csvref::SeparatorOfKind(kind);
    // Once its quotes are stripped, the last key equals "k1" and counts as a repeat of it, while
    // "K1" is a key of its own.
    const char* const keys[] = {"k1", "k2", "k3", "", "K1", "\"k1\""};
    std::string text;
    const int lines = 1 + static_cast<int>(rng() % 8);
    for (int line = 0; line < lines; ++line) {
        const int cells = static_cast<int>(rng() % 6);
        for (int c = 0; c < cells; ++c) {
            if (c > 0) text += rng() % 8 ? separator : csvref::SeparatorOfKind(rng() % 3);
            if (c == 0 && rng() % 2) {
                text += keys[rng() % 6];
                continue;
            }
            switch (rng() % 5) {
                case 0: text += PieceSoup(rng, rng() % 4); break;
                case 1: text += "\"" + PieceSoup(rng, rng() % 4) + "\""; break;
                case 2: text += "\"say \"\"" + PieceSoup(rng, 1) + "\"\"\""; break;
                case 3: text += "one/ntwo"; break;
                // Two quotes before a separator do not close the cell: `"",` stays pending and
                // runs on into whatever follows.
                default: text += "\"\"" + separator; break;
            }
        }
        const unsigned end = rng() % 10;
        // Lines before the last are always ended, an odd draw giving LF and an even one CRLF. The
        // last is ended for draws 0 to 6 only, so three draws in ten add no final break.
        if (line + 1 < lines || end < 7) text += end % 2 ? "\n" : "\r\n";
    }
    return text;
}

void ExpectSameAsReference(const std::vector<std::string>& texts, XNCSV_TYPE kind) {
    csvref::Table expected;
    xnCSVReader reader;
    reader.SetType(kind);
    std::string shown;
    for (const std::string& text : texts) {
        // A single line without cells or break is an empty text. The reader refuses length 0,
        // while the reference would record one column for it, so such a text goes to neither.
        if (text.empty()) continue;
        csvref::Parse(expected, text.data(), text.size(), csvref::SeparatorOfKind(kind));
        ASSERT_TRUE(reader.Create(text.data(), static_cast<int>(text.size()), "generated"));
        shown += "[" + Escaped(text) + "] ";
    }
    ASSERT_TRUE(SameTable(expected, reader)) << "kind " << kind << ": " << shown;
}

TEST(CsvReaderDifferential, PieceSoupMatchesTheReference) {
    std::mt19937 rng(20240611);
    for (XNCSV_TYPE kind : kKinds) {
        for (int i = 0; i < 20000; ++i) {
            ExpectSameAsReference({PieceSoup(rng, 1 + rng() % 40)}, kind);
            // An ASSERT inside the helper leaves only the helper. Without this check the loop
            // would go on through the remaining texts after a failure.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(CsvReaderDifferential, TableShapedTextMatchesTheReference) {
    std::mt19937 rng(7);
    for (XNCSV_TYPE kind : kKinds) {
        for (int i = 0; i < 20000; ++i) {
            ExpectSameAsReference({TableLike(rng, kind)}, kind);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(CsvReaderDifferential, RandomBytesMatchTheReference) {
    std::mt19937 rng(99);
    const std::string alphabet = std::string(",\t{@_}\"\r\n/na", 13) + std::string(1, '\0');
    for (XNCSV_TYPE kind : kKinds) {
        for (int i = 0; i < 20000; ++i) {
            std::string text(1 + rng() % 48, ' ');
            for (char& c : text) c = rng() % 4 ? alphabet[rng() % alphabet.size()] : char(rng());
            ExpectSameAsReference({text}, kind);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(CsvReaderDifferential, LongCellsMatchTheReference) {
    std::mt19937 rng(5);
    for (XNCSV_TYPE kind : kKinds) {
        for (int i = 0; i < 30; ++i) {
            // Only 30 texts per kind: each gains 2000 pieces, and the reference searches the whole
            // pending cell again after every byte.
            std::string text = TableLike(rng, kind) + "\"" + PieceSoup(rng, 2000);
            ExpectSameAsReference({text}, kind);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(CsvReaderDifferential, SecondTableIntoTheSameReaderMatchesTheReference) {
    std::mt19937 rng(11);
    for (XNCSV_TYPE kind : kKinds) {
        for (int i = 0; i < 5000; ++i) {
            // Both parsers keep the first table's rows and keys but take the column count and
            // names from the second, so keys shared by the two tables show which row wins.
            ExpectSameAsReference({TableLike(rng, kind), TableLike(rng, kind)}, kind);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
