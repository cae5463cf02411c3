// xnCSVReader against the plain per-byte statement of the format (tests/text/CsvReference.h),
// on a 4 MiB table shaped like "lang.csv" and on one 256 KiB quoted cell. After the runs the
// speed-up of the reader over the reference is printed for each input. The reader also reads
// quoted cells of 64 KiB and 1 MiB: a steady rate across the sizes shows the parse is linear.
#include "bench/support/TimesReporter.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "tests/text/CsvReference.h"
#include "text/xnCSVReader.h"

namespace {

constexpr size_t kTableBytes = 4u << 20;

// Cell text: words, UTF-8, and now and then an escaped quote or a "/n".
std::string Words(std::mt19937& rng, size_t bytes, bool quoted) {
    const char* const words[] = {"Replay", "Back", "OK", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1",
                                 "\xE7\xA2\xBA\xE5\xAE\x9A", "level", "/n", "Ti\xE1\xBA\xBFp"};
    std::string text;
    while (text.size() < bytes) {
        if (!text.empty()) text += quoted && rng() % 6 == 0 ? ", " : " ";
        text += words[rng() % 8];
        if (quoted && rng() % 10 == 0) text += "\"\"";
    }
    return text;
}

std::string MakeTable() {
    std::mt19937 rng(1);
    std::string text =
        "1,2,3,4,5,6,7\r\nkey,ChineseTraditional,English,Japanese,Korean,Thai,Vietnamese\r\n";
    for (int row = 0; text.size() < kTableBytes; ++row) {
        text += "txtKey" + std::to_string(row);
        for (int column = 1; column < 7; ++column) {
            const bool quoted = rng() % 3 == 0;
            text += ",";
            text += quoted ? "\"" + Words(rng, 4 + rng() % 24, true) + "\""
                           : Words(rng, 4 + rng() % 16, false);
        }
        text += "\r\n";
    }
    return text;
}

std::string MakeLongCell(size_t bytes) {
    std::mt19937 rng(2);
    return "1,2\r\nkey,English\r\nlong,\"" + Words(rng, bytes, true) + "\"\r\n";
}

// 0: the table; 1, 2, 3: one quoted cell of 256 KiB, 64 KiB, 1 MiB.
const std::string& Input(int which) {
    static const std::string inputs[] = {MakeTable(), MakeLongCell(256u << 10),
                                         MakeLongCell(64u << 10), MakeLongCell(1u << 20)};
    return inputs[which];
}

void BM_Reader(benchmark::State& state) {
    const std::string& text = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        xnCSVReader reader;
        reader.Create(text.data(), static_cast<int>(text.size()), "bench");
        benchmark::DoNotOptimize(reader.GetRowCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Reference(benchmark::State& state) {
    const std::string& text = Input(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        csvref::Table table;
        csvref::Parse(table, text.data(), text.size(), ",");
        benchmark::DoNotOptimize(table.rows.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Reader)->DenseRange(0, 3)->ArgName("input")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->DenseRange(0, 1)->ArgName("input")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const TimesReporter& times) {
        const char* const inputs[] = {"4 MiB table", "256 KiB quoted cell"};
        for (int input = 0; input < 2; ++input) {
            const std::string suffix = "/input:" + std::to_string(input);
            if (auto r = times.ratio("BM_Reference" + suffix, "BM_Reader" + suffix))
                std::printf("%-20s reader is %.1fx faster than the reference\n", inputs[input], *r);
        }
    });
}
