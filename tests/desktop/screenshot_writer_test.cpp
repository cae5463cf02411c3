/*
 * Hands raw RGBA pictures to a ScreenshotWriter in a temporary folder, then checks the names it
 * gives, the files on disk and what it reports. write() returns a shot's path, while the outcome
 * arrives through the callback from recorder(), which appends to reports under the mutex. The
 * tests therefore read reports after waitUntilIdle() or once the writer is destroyed. Pixels are
 * checked by decoding the PNG with readPng() and building the same pattern() again.
 */
#include "desktop/ScreenshotWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

// A picture whose every pixel says where it is.
std::vector<uint8_t> pattern(int width, int height, uint8_t blue) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            // The casts keep the low eight bits: column 39 gives 273, stored as 17. As 7 and 5
            // share no factor with 256, columns or rows less than 256 apart differ, so a shifted
            // picture fails the comparison.
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 5);
            p[2] = blue;
            p[3] = 255;
        }
    return rgba;
}

std::vector<uint8_t> readPng(const std::string& path, int& width, int& height) {
    SDL_Surface* image = IMG_Load(path.c_str());
    if (!image) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(image);
    if (!rgba) return {};
    width = rgba->w;
    height = rgba->h;
    std::vector<uint8_t> out;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows may be padded, so they are found by pitch and copied without the padding, which
        // gives the tight layout pattern() makes.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

class ScreenshotWriterTest : public ::testing::Test {
protected:
    desktop::ScreenshotWriter::Report recorder() {
        return [this](const std::string& path, bool written) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.emplace_back(path, written);
        };
    }
    TempFolder folder;
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> reports;
};

TEST_F(ScreenshotWriterTest, ShotsInOneSecondGetNamesOfTheirOwnAndHoldTheirPixels) {
    std::vector<std::string> paths;
    {
        desktop::ScreenshotWriter writer(folder.path(), recorder());
        for (uint8_t blue : {10, 20, 30}) paths.push_back(writer.write(pattern(40, 30, blue), 40, 30));
        writer.waitUntilIdle();
        ASSERT_EQ(reports.size(), 3u);
    }
    const std::regex name("screenshot-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.png");
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(reports[i], std::make_pair(paths[i], true));
        const std::filesystem::path path(paths[i]);
        EXPECT_EQ(path.parent_path().string() + "/", folder.path());
        EXPECT_TRUE(std::regex_match(path.filename().string(), name)) << path;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(paths[i], paths[j]);
        int w = 0, h = 0;
        EXPECT_EQ(readPng(paths[i], w, h), pattern(40, 30, uint8_t(10 * (i + 1)))) << path;
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
    }
}

TEST_F(ScreenshotWriterTest, ANameAlreadyOnDiskIsNeverWrittenOver) {
    desktop::ScreenshotWriter writer(folder.path(), recorder());
    const std::string first = writer.write(pattern(4, 4, 1), 4, 4);
    writer.waitUntilIdle();
    // Another writer (the next start) finds the first file and keeps clear of it.
    desktop::ScreenshotWriter next(folder.path(), recorder());
    const std::string second = next.write(pattern(4, 4, 2), 4, 4);
    next.waitUntilIdle();
    EXPECT_NE(first, second);
    int w = 0, h = 0;
    // Different names alone would not prove it: blue still being 1 shows that the second shot left
    // the first file's contents alone.
    EXPECT_EQ(readPng(first, w, h), pattern(4, 4, 1));
}

TEST_F(ScreenshotWriterTest, ShotsStillWaitingAreWrittenBeforeItStops) {
    std::vector<std::string> paths;
    {
        desktop::ScreenshotWriter writer(folder.path(), recorder());
        // There is no waitUntilIdle() here: leaving the scope must itself finish the queue. At
        // 600,000 bytes a picture, some shots are likely to be waiting still.
        for (int i = 0; i < 4; ++i) paths.push_back(writer.write(pattern(300, 500, uint8_t(i)), 300, 500));
    }
    EXPECT_EQ(reports.size(), 4u);
    for (const std::string& path : paths) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST_F(ScreenshotWriterTest, AShotThatCannotBeWrittenIsReportedSo) {
    desktop::ScreenshotWriter writer(folder.path() + "no/such/folder/", recorder());
    const std::string path = writer.write(pattern(4, 4, 1), 4, 4);
    desktop::ScreenshotWriter sized(folder.path(), recorder());
    // Sixteen pixels are 64 bytes but 5 x 4 needs 80, so this shot must fail, yet still get a path
    // and a report.
    const std::string wrongSize = sized.write(pattern(4, 4, 1), 5, 4);
    writer.waitUntilIdle();
    sized.waitUntilIdle();
    // Two writers share reports and may finish in either order, so both lists are sorted before
    // they are compared.
    std::sort(reports.begin(), reports.end());
    auto expected = std::vector<std::pair<std::string, bool>>{{path, false}, {wrongSize, false}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reports, expected);
    EXPECT_FALSE(std::filesystem::exists(wrongSize));
}

}  // namespace
