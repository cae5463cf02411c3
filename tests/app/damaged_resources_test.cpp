// Resources that are too large, damaged or hostile: each is refused without being read past its
// limit, and a log line says which file and why.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ArchiveSettings.h"
#include "app/ZipFileUtils.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/backend/headless/Screenshot.h"
#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRenderer.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/TempFolder.h"
#include "text/LocalizedString.h"

namespace {

namespace fs = std::filesystem;
namespace limits = engine::limits;

class DamagedResources : public ::testing::Test {
protected:
    engine::EngineContext engine;
    void SetUp() override {
        files()->setDefaultResourceRootPath(data.path());
        files()->setSearchPaths({"Data"});
        logged.clear();
        engine::installSdlMedia(engine);
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::text::closeFonts();
        LocalizedString::Destroy();
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

    // A file of `bytes` bytes that takes no room on disk.
    std::string sparse(const std::string& relative, uintmax_t bytes) {
        const std::string path = data.write(relative, "");
        // Callers ask for a limit plus one, the smallest size that must be refused.
        fs::resize_file(path, bytes);
        return path;
    }
    // Writes a real PNG of uniform pixels, four bytes each: 2 x 2 takes 16. A failed write is an
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::string png(const std::string& relative, int width, int height) {
        const std::string path = data.path() + relative;
        fs::create_directories(fs::path(path).parent_path());
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 128);
        EXPECT_TRUE(engine::writePng(path, pixels.data(), width, height));
        return path;
    }
    // Writes a format 2 sheet with a single 1 x 1 frame. `textureName` goes into the XML
    // unescaped, so it must not contain markup characters.
    std::string sheet(const std::string& relative, const std::string& textureName) {
        return data.write(relative,
                          "<plist><dict><key>frames</key><dict><key>a.png</key><dict>"
                          "<key>frame</key><string>{{0,0},{1,1}}</string><key>offset</key><string>{0,0}</string>"
                          "<key>sourceSize</key><string>{1,1}</string></dict></dict>"
                          "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                          "<key>textureFileName</key><string>" + textureName + "</string></dict></dict></plist>");
    }

    TempFolder data;
    TempFolder outside;
    std::vector<std::string> logged;
};

// Only the header of a PNG: it claims `side` x `side` pixels and holds none.
std::string pngHeaderClaiming(uint32_t side) {
    std::string header("\x89PNG\r\n\x1a\n", 8);
    // The length, 13, counts only the chunk's data: width, height, 8 bits per channel, RGBA and
    // three zero method bytes. Numbers go high byte first, so a side of 30000 (0x7530) becomes 00
    // 00 75 30.
    const uint8_t ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R',
                            uint8_t(side >> 24), uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side),
                            uint8_t(side >> 24), uint8_t(side >> 16), uint8_t(side >> 8), uint8_t(side),
                            8, 6, 0, 0, 0};
    header.append(reinterpret_cast<const char*>(ihdr), sizeof ihdr);
    // A PNG checksum covers the chunk's type and data but not its length field, hence 17 of the 21
    // bytes. With a wrong one, a decoder could refuse the file for that instead of its size.
    const uLong crc = crc32(0, ihdr + 4, sizeof ihdr - 4);
    for (int shift = 24; shift >= 0; shift -= 8) header += char((crc >> shift) & 0xff);
    return header;
}

bool loadsImage(const std::string& name) { return engine::TextureCache::getInstance()->addImage(name) != nullptr; }
bool loadsSheet(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name);
}

TEST_F(DamagedResources, AreRefusedWithALineNamingThem) {
    struct Case {
        const char* name;
        std::function<std::string()> make;   // the file, as the log line must name it
        std::function<bool()> load;
        const char* why;
    };
    // The sheet without its texture returns the texture's path through the comma operator, because
    // the log must name the missing picture, not the sheet. The font of random bytes is opened at
    // two sizes: both must fail, yet the check below allows one matching line for the pair.
    const Case cases[] = {
        {"sheet over its limit", [&] { return sparse("Data/big.plist", limits::kSheetFileBytes + 1); },
         [] { return loadsSheet("big.plist"); }, "too large"},
        {"sheet that is no property list", [&] { return data.write("Data/bad.plist", "<plist><dict>"); },
         [] { return loadsSheet("bad.plist"); }, "cannot be used"},
        {"sheet without its texture", [&] { return sheet("Data/lost.plist", "lost.png"), data.path() + "Data/lost.png"; },
         [] { return loadsSheet("lost.plist"); }, "no file found"},
        {"image over its limit", [&] { return sparse("Data/big.png", limits::kImageFileBytes + 1); },
         [] { return loadsImage("big.png"); }, "too large"},
        {"image of random bytes", [&] { return data.write("Data/bad.png", "GIF89a, or so it says"); },
         [] { return loadsImage("bad.png"); }, "not a PNG"},
        {"PNG one pixel too wide", [&] { return png("Data/wide.png", limits::kImageSide + 1, 1); },
         [] { return loadsImage("wide.png"); }, "not a PNG of at most 8192"},
        {"PNG one pixel too high", [&] { return png("Data/high.png", 1, limits::kImageSide + 1); },
         [] { return loadsImage("high.png"); }, "not a PNG of at most 8192"},
        {"PNG header claiming 30000 x 30000", [&] { return data.write("Data/claim.png", pngHeaderClaiming(30000)); },
         [] { return loadsImage("claim.png"); }, "not a PNG of at most 8192"},
        {"font over its limit", [&] { return sparse("Data/big.ttf", limits::kFontFileBytes + 1); },
         [] { return engine::text::canOpen("big.ttf", 20); }, "too large"},
        {"font of random bytes", [&] { return data.write("Data/bad.ttf", std::string(4096, 'x')); },
         [] { return engine::text::canOpen("bad.ttf", 20) || engine::text::canOpen("bad.ttf", 30); },
         "not a font"},
        {"language table over its limit", [&] { return sparse("Data/lang.csv", limits::kTextFileBytes + 1); },
         [] { return LocalizedString::Create("lang.csv"); }, "too large"},
        {"archive over its limit", [&] { return sparse("Resources.zip", limits::kArchiveFileBytes + 1); },
         [] { return ZipFileUtils::getInstance()->addZipResource("Resources.zip", kArchivePassword, true); },
         "too large"},
        {"archive that is no ZIP", [&] { return data.write("Resources.zip", "PK but nothing more"); },
         [] { return ZipFileUtils::getInstance()->addZipResource("Resources.zip", kArchivePassword, true); },
         "not a readable archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp() once and runs TearDown() after the body, so each case
        // first closes the previous round. The files in `data` stay.
        TearDown();
        SetUp();
        const std::string path = c.make();
        EXPECT_FALSE(c.load());
        std::vector<std::string> why;
        for (const std::string& line : logged)
            if (line.find(c.why) != std::string::npos) why.push_back(line);
        // Other lines may be logged too, but exactly one must give the reason. ASSERT ends the
        // test otherwise, since why[0] is read next.
        ASSERT_EQ(why.size(), 1u) << ::testing::PrintToString(logged);
        EXPECT_NE(why[0].find(fs::path(path).filename().string()), std::string::npos) << why[0];
    }
}

// The accepting side of the limit that the wide and high cases exceed by one pixel.
TEST_F(DamagedResources, APngAtTheSideLimitStillLoads) {
    png("Data/edge.png", limits::kImageSide, 1);
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("edge.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), limits::kImageSide);
    EXPECT_TRUE(logged.empty());
}

// A sheet's texture name is bytes from the sheet: it must not reach a picture outside the data.
TEST_F(DamagedResources, SheetTexturesOutsideTheDataAreNeverOpened) {
    // path() ends in a separator, so parent_path() only drops that and filename() gives the
    // folder's own name: "/tmp/x/" becomes "/tmp/x", then "x".
    const std::string outsideName = fs::path(outside.path()).parent_path().filename().string();
    const std::string secret = png("../" + outsideName + "/secret.png", 2, 2);
    // Seen from Data, the first step up reaches the root of `data`, the second the parent it must
    // share with `outside`.
    const std::string up = "../../" + outsideName + "/secret.png";
    fs::create_directories(data.path() + "Data");
    ASSERT_TRUE(fs::exists(data.path() + "Data/" + up));   // the way up is real
    // A climbing name, the path png() returned, and a name that goes down before it climbs, which
    // a look at its first part alone would let through.
    for (const std::string& name : {up, secret, std::string("sub/../../") + up}) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        sheet("Data/evil.plist", name);
        EXPECT_FALSE(loadsSheet("evil.plist"));
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(secret), nullptr);
        // One line in all: the refusal is reported once, and nothing else is.
        ASSERT_EQ(logged.size(), 1u) << ::testing::PrintToString(logged);
        EXPECT_NE(logged[0].find("outside its folder"), std::string::npos) << logged[0];
    }
    // A name below the sheet's folder is fine.
    png("Data/sheets/ok.png", 1, 1);
    // Without this case, a loader that refused every texture would pass.
    sheet("Data/good.plist", "sheets/ok.png");
    EXPECT_TRUE(loadsSheet("good.plist"));
}

}  // namespace
