// QuickLZ level 1, both directions: "MB" is the rate in 10^6 bytes of uncompressed data per
// second, "ratio" the block's size over the input's. Two baselines in the same run: a plain
// copy of the same bytes, the ceiling any codec can reach on this machine, and for compression
// the compressor as it was before tuning (QuickLzBaseline.h), which the reference outran by
// about 1.15 times: the goal is to be at least that much faster than it, with the same blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/store/QuickLzBaseline.h"
#include "bench/support/TimesReporter.h"
#include "store/QuickLz.h"
#include "tests/store/SampleData.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using sampledata::Bytes;

const Bytes& input(int which) {
    static const Bytes mixed = sampledata::mixed(1 << 20, 2024);
    // The largest input among the reference vectors.
    static const Bytes fixture = storetest::readFile(storetest::fixturePath("qlz/random_10000.in"));
    static const Bytes prose = sampledata::repeatedText(300000);
    switch (which) {
    case 0: return mixed;
    case 1: return fixture;
    default: return prose;
    }
}
const char* inputName(int which) {
    return which == 0 ? "mixed_1MiB" : which == 1 ? "random_10000_fixture" : "sentence_300000";
}

void report(benchmark::State& state, size_t inSize, size_t outSize) {
    state.counters["MB"] = benchmark::Counter(double(inSize) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio"] = double(outSize) / double(inSize);
    state.SetLabel(inputName(int(state.range(0))));
}

void BM_Copy(benchmark::State& state) {
    const Bytes& in = input(int(state.range(0)));
    std::vector<unsigned char> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, in.size(), in.size());
}

using Compressor = size_t (*)(const void*, char*, size_t, qlz_state_compress*);

void runCompress(benchmark::State& state, Compressor compress) {
    const Bytes& in = input(int(state.range(0)));
    static qlz_state_compress packState;
    std::vector<char> block(in.size() + QLZ_BUFFER_PADDING);
    // Faster only counts with the very same block.
    std::vector<char> expected(in.size() + QLZ_BUFFER_PADDING);
    expected.resize(baseline_qlz_compress(in.data(), expected.data(), in.size(), &packState));
    size_t length = 0;
    for (auto _ : state) {
        length = compress(in.data(), block.data(), in.size(), &packState);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    if (length != expected.size() || std::memcmp(block.data(), expected.data(), length) != 0)
        state.SkipWithError("the block differs from the baseline's");
    report(state, in.size(), length);
}

void BM_Compress(benchmark::State& state) { runCompress(state, qlz_compress); }
void BM_CompressBaseline(benchmark::State& state) { runCompress(state, baseline_qlz_compress); }

void BM_Decompress(benchmark::State& state) {
    const Bytes& in = input(int(state.range(0)));
    static qlz_state_compress packState;
    static qlz_state_decompress unpackState;
    std::vector<char> block(in.size() + QLZ_BUFFER_PADDING);
    block.resize(qlz_compress(in.data(), block.data(), in.size(), &packState));
    std::vector<unsigned char> out(in.size());
    for (auto _ : state) {
        const size_t got = qlz_decompress(block.data(), block.size(), out.data(), out.size(), &unpackState);
        if (got != in.size()) state.SkipWithError("block did not decode");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, in.size(), block.size());
}

// Repeated, and compared by their medians, so a busy machine moves both sides alike.
constexpr int kRepetitions = 15;
BENCHMARK(BM_Copy)->DenseRange(0, 2);
BENCHMARK(BM_CompressBaseline)->DenseRange(0, 2)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_Compress)->DenseRange(0, 2)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_Decompress)->DenseRange(0, 2);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const TimesReporter& times) {
        for (int which = 0; which < 3; ++which) {
            const std::string arg = "/" + std::to_string(which);
            if (auto r = times.ratio("BM_CompressBaseline" + arg, "BM_Compress" + arg))
                std::printf("compress %s: %.2fx the untuned compressor (goal >= 1.15 on mixed_1MiB)\n",
                            inputName(which), *r);
        }
        // The goal's row; a block that differs from the baseline's leaves no time, and no goal met.
        const auto ours = times.seconds("BM_Compress/0"), untuned = times.seconds("BM_CompressBaseline/0");
        auto rate = [](std::optional<double> seconds) {
            char text[32] = "-";
            if (seconds) std::snprintf(text, sizeof text, "%.0f MB/s", double(input(0).size()) / *seconds / 1e6);
            return std::string(text);
        };
        const double speedup = ours && untuned ? *untuned / *ours : 0;
        printTableRow("QuickLZ compression, mixed 1 MiB, same blocks (ours vs the untuned compressor)", rate(ours),
                      rate(untuned), speedup, ">= 1.15x", speedup >= 1.15);
    });
}
