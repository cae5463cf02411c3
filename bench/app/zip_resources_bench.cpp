// The resource archive overlay against minizip's own read loop, in the same run.
//
// Reading: every member of a 4 MiB archive (48 members of 16 to 176 KiB, half text-like and
// well compressible, half random), read whole through the engine's file utility with the
// archive registered in memory, against minizip opening and reading each member of the same
// bytes in directory order (its own inflate and checksum). Goal: overlay <= 1.1x minizip.
// The encrypted archive is read too; Debian's minizip cannot decrypt, so it has no baseline of
// its own and is shown against the plain minizip loop.
//
// Lookup: the full path of a name already resolved (the engine's cache), against a bare hash
// map find with a string copy. Goal: <= 200 ns.
//
// Every benchmark runs seven times; the ratios printed at the end compare medians.
#include "bench/support/TimesReporter.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ArchiveSettings.h"
#include "app/ZipFileUtils.h"
#include "tests/app/zip/InfoZip.h"
#include "tests/support/TempFolder.h"

namespace {

struct Corpus {
    std::vector<ziptest::Entry> entries;
    std::string plainZip;
    std::string encryptedZip;
};

std::string TextLike(std::mt19937& rng, size_t bytes) {
    const char* const words[] = {"<key>", "frame", "</key>", "<integer>", "rect", "{{0,0},{16,16}}",
                                 "p_12_3.png", "rotated", "<false/>", "\n\t"};
    std::string text;
    while (text.size() < bytes) text += words[rng() % 10];
    text.resize(bytes);
    return text;
}

std::string Random(std::mt19937& rng, size_t bytes) {
    std::string data(bytes, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    return data;
}

const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus made;
        std::mt19937 rng(7);
        for (int i = 0; i < 48; ++i) {
            const size_t bytes = (16u + 32u * static_cast<size_t>(i % 6)) << 10;
            made.entries.push_back({"Data/TavomiData/m" + std::to_string(i) + ".bin",
                                    i % 2 ? Random(rng, bytes) : TextLike(rng, bytes)});
        }
        made.plainZip = ziptest::makeZip(made.entries);
        made.encryptedZip = ziptest::makeZip(made.entries, {kArchivePassword, false});
        return made;
    }();
    return corpus;
}

// A ZipFileUtils with one archive registered in memory, names resolved once.
class Overlay {
public:
    explicit Overlay(const std::string& archive) {
        files_ = new ZipFileUtils();
        engine::FileUtils::setInstance(files_);
        files_->setDefaultResourceRootPath(root_.path());
        files_->setPopupNotify(false);
        files_->setSearchPaths({"Data", "Data/TavomiData", "Data/fonts"});
        root_.write("Resources.zip", archive);
        ok_ = files_->addZipResource("Resources.zip", kArchivePassword, true);
        for (const ziptest::Entry& entry : TheCorpus().entries) {
            names_.push_back(entry.name.substr(5));   // as the game asks: "TavomiData/..."
            ok_ = ok_ && files_->getFileSize(names_.back()) == static_cast<long>(entry.contents.size());
        }
    }
    ~Overlay() { engine::FileUtils::setInstance(nullptr); }

    bool ok() const { return ok_; }
    ZipFileUtils* files() const { return files_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    TempFolder root_;
    ZipFileUtils* files_ = nullptr;
    std::vector<std::string> names_;
    bool ok_ = false;
};

void ReadAllThroughOverlay(benchmark::State& state, const std::string& archive) {
    Overlay overlay(archive);
    if (!overlay.ok()) {
        state.SkipWithError("archive not readable");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& name : overlay.names()) {
            engine::Data data = overlay.files()->getDataFromFile(name);
            bytes += data.size();
            benchmark::DoNotOptimize(data.bytes());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_OverlayReadAll(benchmark::State& state) { ReadAllThroughOverlay(state, TheCorpus().plainZip); }
void BM_OverlayReadAllEncrypted(benchmark::State& state) {
    ReadAllThroughOverlay(state, TheCorpus().encryptedZip);
}

// minizip's own loop: open, read, close (checksum) each member in directory order.
void BM_MinizipReadAll(benchmark::State& state) {
    const std::string& zip = TheCorpus().plainZip;
    unzFile archive = zipreader::openMemory(reinterpret_cast<const uint8_t*>(zip.data()), zip.size());
    if (!archive) {
        state.SkipWithError("archive not readable");
        return;
    }
    size_t bytes = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int step = unzGoToFirstFile(archive); step == UNZ_OK; step = unzGoToNextFile(archive)) {
            unz_file_info64 info{};
            unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
            std::vector<uint8_t> data(static_cast<size_t>(info.uncompressed_size));
            unzOpenCurrentFile(archive);
            const int got = unzReadCurrentFile(archive, data.data(), static_cast<unsigned>(data.size()));
            ok = ok && unzCloseCurrentFile(archive) == UNZ_OK && got == static_cast<int>(data.size());
            bytes += data.size();
            benchmark::DoNotOptimize(data.data());
        }
    }
    unzClose(archive);
    if (!ok) state.SkipWithError("minizip read failed");
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_CachedFullPath(benchmark::State& state) {
    Overlay overlay(TheCorpus().encryptedZip);
    const std::string& name = overlay.names()[5];
    for (auto _ : state) {
        std::string path = overlay.files()->fullPathForFilename(name);
        benchmark::DoNotOptimize(path.data());
    }
}

void BM_HashMapFindAndCopy(benchmark::State& state) {
    std::unordered_map<std::string, std::string> paths;
    for (const ziptest::Entry& entry : TheCorpus().entries) paths[entry.name.substr(5)] = entry.name;
    const std::string name = TheCorpus().entries[5].name.substr(5);
    for (auto _ : state) {
        std::string path = paths.find(name)->second;
        benchmark::DoNotOptimize(path.data());
    }
}

// Repeated, and compared by their medians, so a busy machine moves both sides alike.
constexpr int kRepetitions = 7;
BENCHMARK(BM_OverlayReadAll)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_OverlayReadAllEncrypted)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_MinizipReadAll)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_CachedFullPath)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_HashMapFindAndCopy)->Repetitions(kRepetitions)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [](const TimesReporter& times) {
        auto ratio = [&](const char* label, const char* measured, const char* baseline) {
            if (auto r = times.ratio(measured, baseline)) std::printf("%s: %.2fx\n", label, *r);
        };
        ratio("overlay read-all / minizip read-all (goal <= 1.1)", "BM_OverlayReadAll", "BM_MinizipReadAll");
        ratio("encrypted overlay read-all / plain minizip read-all", "BM_OverlayReadAllEncrypted", "BM_MinizipReadAll");
        ratio("cached full path / hash map find and copy", "BM_CachedFullPath", "BM_HashMapFindAndCopy");
        auto ms = [](std::optional<double> seconds) { return std::to_string(seconds.value_or(0) * 1e3) + " ms"; };
        if (auto r = times.ratio("BM_OverlayReadAll", "BM_MinizipReadAll"))
            printTableRow("resource archive read-all, median of " + std::to_string(kRepetitions),
                          ms(times.seconds("BM_OverlayReadAll")), ms(times.seconds("BM_MinizipReadAll")) + " (minizip)",
                          *r, "<= 1.1x", *r <= 1.1);
        if (auto lookup = times.seconds("BM_CachedFullPath")) {
            const auto map = times.seconds("BM_HashMapFindAndCopy");
            printTableRow("cached full path lookup, median of " + std::to_string(kRepetitions),
                          std::to_string(*lookup * 1e9) + " ns",
                          std::to_string(map.value_or(0) * 1e9) + " ns (hash map find and copy)",
                          map ? *lookup / *map : 0, "<= 200 ns", *lookup <= 200e-9);
        }
    });
}
