// Any bytes as a table: the reader must not fault, must agree cell for cell with the plain
// per-byte statement of the format, and every lookup must stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/text/CsvReference.h"
#include "text/xnCSVReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;   // the reference is quadratic
    const int kind = bytes[0] % 3;
    const char* text = reinterpret_cast<const char*>(bytes + 1);
    const size_t length = size - 1;

    xnCSVReader reader;
    reader.SetType(static_cast<XNCSV_TYPE>(kind));
    if (!reader.Create(text, static_cast<int>(length), "fuzz")) {
        if (length != 0) std::abort();
        return 0;
    }
    csvref::Table expected;
    csvref::Parse(expected, text, length, csvref::SeparatorOfKind(kind));
    if (reader.GetColCount() != expected.columnCount || reader.GetColumns() != expected.columns ||
        reader.GetRowCount() != static_cast<int>(expected.rows.size())) {
        std::abort();
    }
    for (size_t i = 0; i < expected.rows.size(); ++i) {
        const xnCSV_DATA* row = reader.FindValue(static_cast<int>(i));
        if (!row || row->cells != expected.rows[i] || reader.FindValue(row->cells[0]) != row) {
            std::abort();
        }
        for (const auto& [name, column] : reader.GetColumns()) {
            const std::string byName = reader.FindValue(row->cells[0], name);
            const std::string byNumber = reader.FindValue(static_cast<int>(i), column);
            if (column > 0 && byName != byNumber) std::abort();
            if (reader.GetColName(column) != name) std::abort();
        }
    }
    reader.FindValue(-1, 1);
    reader.FindValue(reader.GetRowCount(), 1);
    return 0;
}
