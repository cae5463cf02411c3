// The screenshot key's stall: the time the main thread spends on one 1080 x 1920 shot when it
// encodes and writes the PNG itself (the baseline), and when it copies the pixels and hands them
// to the screenshot writer's thread. Goal: at most a tenth of the baseline, and under a quarter
// of the 1/60 s frame.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/TimesReporter.h"
#include "desktop/ScreenshotWriter.h"
#include "engine/backend/headless/Screenshot.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kShots = 20;
constexpr double kFrameSeconds = 1.0 / 60.0;

// A frame as the game draws one: flat blocks of pixel art about 8.6 pixels a design unit, with
// a shaded band.
std::vector<uint8_t> gameLikeFrame() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned cell = unsigned(x * 7 / 60) * 2654435761u ^ unsigned(y * 7 / 60) * 40503u;
            uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
            const bool band = y > 700 && y < 1100;
            p[0] = band ? uint8_t(x / 5) : uint8_t(cell % 5 * 50);
            p[1] = band ? uint8_t(y / 8) : uint8_t(cell / 5 % 4 * 70);
            p[2] = uint8_t(cell / 20 % 3 * 100);
            p[3] = 255;
        }
    return rgba;
}

std::string scratchFolder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavomi-shot-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

void BM_ShotEncodedOnTheMainThread(benchmark::State& state) {
    const std::vector<uint8_t> frame = gameLikeFrame();
    const std::string path = scratchFolder() + "shot.png";
    for (auto _ : state)
        if (!engine::writePng(path, frame.data(), kWidth, kHeight)) state.SkipWithError("cannot write");
}

void BM_ShotHandedToTheWriter(benchmark::State& state) {
    const std::vector<uint8_t> frame = gameLikeFrame();
    const std::string folder = scratchFolder();
    desktop::ScreenshotWriter writer(folder, nullptr);
    for (auto _ : state) {
        writer.write(frame, kWidth, kHeight);   // the copy the window makes of its frame
        state.PauseTiming();
        writer.waitUntilIdle();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ShotEncodedOnTheMainThread)->Iterations(kShots)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotHandedToTheWriter)->Iterations(kShots)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const TimesReporter& times) {
        auto inPlace = times.seconds("BM_ShotEncodedOnTheMainThread");
        auto handed = times.seconds("BM_ShotHandedToTheWriter");
        if (!inPlace || !handed) return;
        const double ratio = *handed / *inPlace;
        const bool met = ratio <= 0.1 && *handed <= kFrameSeconds / 4;
        char ours[32], baseline[48], goal[48];
        std::snprintf(ours, sizeof ours, "%.2f ms", *handed * 1e3);
        std::snprintf(baseline, sizeof baseline, "%.2f ms (encoded in place)", *inPlace * 1e3);
        std::snprintf(goal, sizeof goal, "<= 0.1x and <= %.1f ms", kFrameSeconds / 4 * 1e3);
        printTableRow("screenshot stall on the main thread, 1080x1920, mean of " + std::to_string(kShots), ours,
                      baseline, ratio, goal, met);
    });
}
