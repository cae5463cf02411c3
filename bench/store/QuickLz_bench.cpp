// QuickLZ level 1, both directions: "MB" is the rate in 10^6 bytes of uncompressed data per
// second, "ratio" the block's size over the input's. The baseline is a plain copy of the same
// bytes in the same run, the ceiling any codec can reach on this machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/QuickLz.h"
#include "tests/store/SampleData.h"
#include "tests/store/StoreTestSupport.h"

namespace {

using sampledata::Bytes;

// All three inputs are built on the first call, whichever index asks, and live until the program
// ends, so the returned references stay valid. Callers fetch their input before the timed loop,
// which keeps that cost out of the figures.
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
// Must follow the order of the switch in input(); there too, an index other than 0 or 1 means the
// prose.
const char* inputName(int which) {
    return which == 0 ? "mixed_1MiB" : which == 1 ? "random_10000_fixture" : "sentence_300000";
}

// inSize is what one iteration handles; the counter multiplies it by the iterations and divides by
// the time. For the 1 MiB input that is 1.048576 per iteration, so 1000 iterations in 2 s show as
// about 524.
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
        // Makes the buffer's address escape; with the clobber after it, the compiler must carry
        // out the copy although nobody reads the result.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, in.size(), in.size());
}

void BM_Compress(benchmark::State& state) {
    const Bytes& in = input(int(state.range(0)));
    static qlz_state_compress packState;
    // Data that does not shrink is stored behind a header, making the block longer than its input.
    std::vector<char> block(in.size() + QLZ_BUFFER_PADDING);
    size_t length = 0;
    for (auto _ : state) {
        length = qlz_compress(in.data(), block.data(), in.size(), &packState);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    report(state, in.size(), length);
}

void BM_Decompress(benchmark::State& state) {
    const Bytes& in = input(int(state.range(0)));
    static qlz_state_compress packState;
    static qlz_state_decompress unpackState;
    std::vector<char> block(in.size() + QLZ_BUFFER_PADDING);
    // Packed once, outside the timing, then cut to the block's real length, which the decoder is
    // given as its source size.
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

// The range includes both ends: 0, 1 and 2, the indexes input() tells apart. A further index would
// measure the prose again.
BENCHMARK(BM_Copy)->DenseRange(0, 2);
BENCHMARK(BM_Compress)->DenseRange(0, 2);
BENCHMARK(BM_Decompress)->DenseRange(0, 2);

}  // namespace
