// Image decoding, the texture cache, renderer lifetimes and sprite sheets.
#include <gtest/gtest.h>

#include <new>

#include "RenderTestSupport.h"
#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

using engine::Color4B;
using engine::FileUtils;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;

// Fixture for tests that read real files. Each test gets its own temporary folder and engine
// context. Members are destroyed in reverse order, so the engine goes first, while the folder
// object still exists.
class TextureFilesTest : public ::testing::Test {
protected:
    TempFolder dir;
    engine::EngineContext engine;
    void SetUp() override {
        useDesktopMedia(engine);
        // The temporary folder is the whole search path, so a bare name like "img.png" can be
        // found only there.
        FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
};

// The colour formula encodes each pixel's position, so swapped channels, flipped rows or colours
// multiplied by alpha would all show. At x 2, y 1 it gives red 200, green 200, blue 7 and alpha
// 255 - 120 = 135; multiplied by alpha, red would be about 106 instead.
TEST_F(TextureFilesTest, PngDecodesToStraightRgbaTopRowFirst) {
    ASSERT_TRUE(rendertest::writeImage(dir.file("img.png"), 3, 2, [](int x, int y) {
        return Color4B(uint8_t(x * 100), uint8_t(y * 200), 7, uint8_t(255 - x * 60));
    }));
    Texture2D* t = TextureCache::getInstance()->addImage("img.png");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getPixelsWide(), 3);
    ASSERT_EQ(t->getPixelsHigh(), 2);
    const std::vector<uint8_t>& p = t->getPixels();
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 4), (std::vector<uint8_t>{0, 0, 7, 255}));
    // Rows are 3 pixels wide with 4 bytes each, so this is (3 + 2) * 4 = 20, the start of the last
    // of the 24 bytes' six pixels.
    size_t last = (1 * 3 + 2) * 4;   // x 2, y 1
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + last, p.begin() + last + 4),
              (std::vector<uint8_t>{200, 200, 7, 135}));
}

// Covers the cache's identity rule (one file, one texture, whichever name asks for it), its null
// results, and who holds a reference at each stage.
TEST_F(TextureFilesTest, CacheLoadsEachFileOnceAndRefusesWhatIsNotAnImage) {
    ASSERT_TRUE(rendertest::writeImage(dir.file("a.png"), 1, 1, [](int, int) { return Color4B(); }));
    ASSERT_TRUE(rendertest::writeText(dir.file("junk.png"), "this is not a picture"));
    TextureCache* cache = TextureCache::getInstance();

    Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->addImage(dir.file("a.png")), a) << "relative and full names are one file";
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    // Undecodable content, a file that does not exist and an empty name all end in null, and the
    // failed lookup leaves no entry under its key.
    EXPECT_EQ(cache->addImage("junk.png"), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);

    // Our own reference keeps the texture readable after the cache lets go of it below.
    a->retain();
    // Draining settles releases still pending in the pool, so the count that follows shows lasting
    // owners only.
    engine::AutoreleasePool::current()->drain();
    EXPECT_EQ(a->getReferenceCount(), 2u) << "held by the cache and by us";
    cache->removeAllTextures();
    // Clearing the cache gives up exactly one reference, leaving ours, which the release at the
    // end balances.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    a->release();
}

TEST_F(TextureFilesTest, WithoutADecoderNoPictureLoadsAndTheLogSaysWhy) {
    ASSERT_TRUE(rendertest::writeImage(dir.file("a.png"), 1, 1, [](int, int) { return Color4B(); }));
    std::vector<std::string> logged;
    // The sink captures a local vector by reference, so it has to be taken out again before this
    // test body ends; the fixture's engine lives longer than the vector.
    engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    // Replaces the decoder that SetUp installed. The file itself is valid, so the missing decoder
    // is the sole reason for the failure.
    engine.installImageDecoder(nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("a.png"), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("no image decoder"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("a.png"), std::string::npos) << logged[0];

    useDesktopMedia(engine);
    // The same name is asked for again once a decoder is back. If the cache had remembered the
    // earlier failure, this would still be null.
    EXPECT_NE(TextureCache::getInstance()->addImage("a.png"), nullptr) << "not kept as damaged";
    engine::setLogSink(nullptr);
    // Still one line: the successful load logged nothing.
    EXPECT_EQ(logged.size(), 1u);
}

// One texture is used with three renderers in turn, the first of which is destroyed while the
// texture lives on. A handle kept from an earlier renderer would mean nothing to the next, so
// every move needs a new upload.
TEST(Texture2DLifetime, TextureOutlivesTheRendererItWasUploadedTo) {
    engine::EngineContext engine;
    Texture2D* t = Texture2D::createWithPixels(1, 1, {255, 0, 0, 255});
    ASSERT_NE(t, nullptr);
    // Holds the texture across the renderer scopes, independently of the autorelease pool.
    t->retain();
    {
        auto first = engine::createSoftwareRenderer(4, 4);
        EXPECT_NE(t->backendTexture(*first), 0u);
    }
    // A second renderer (possibly at the same address) gets its own upload.
    auto second = engine::createSoftwareRenderer(4, 4);
    engine::TextureId id = t->backendTexture(*second);
    ASSERT_NE(id, 0u);
    // Changes the filtering after the first renderer has gone, while the second one holds the
    // current upload.
    t->setAliasTexParameters();
    EXPECT_FALSE(t->isAntiAliased());
    engine::NullRenderer null;
    EXPECT_NE(t->backendTexture(null), 0u);   // moves to the null renderer
    // The texture is let go while the null renderer, its latest home, is still alive.
    t->release();
    engine::AutoreleasePool::current()->drain();
    // A 2x2 RGBA picture needs 2 * 2 * 4 = 16 bytes; three are given, so no texture is made.
    EXPECT_EQ(Texture2D::createWithPixels(2, 2, {1, 2, 3}), nullptr) << "size does not match";
}

// What is asked of a renderer, kept where the renderer's going cannot take it.
struct Tally {
    // One counter for each overridden call: uploads, texture destructions and filter changes.
    int created = 0, destroyed = 0, filtered = 0;
};
class TallyRenderer : public engine::NullRenderer {
public:
    // Keeps a reference, so the tally must outlive the renderer that counts into it.
    explicit TallyRenderer(Tally& tally) : tally_(tally) {}
    engine::TextureId createTexture(int width, int height, const uint8_t* rgba) override {
        ++tally_.created;
        // Forwarded to the base class to get a usable id, which the test requires to be non-zero.
        // The other two overrides only count.
        return NullRenderer::createTexture(width, height, rgba);
    }
    void destroyTexture(engine::TextureId) override { ++tally_.destroyed; }
    void setTextureLinear(engine::TextureId, bool) override { ++tally_.filtered; }

private:
    Tally& tally_;
};

// Reusing one address shows whether the texture tracks a renderer's lifetime or merely compares
// pointers. By pointer alone, the second renderer would pass for the first and get no upload,
// leaving its created count at 0.
TEST(Texture2DLifetime, ARendererThatHasGoneIsNeverCalledAndOneAtItsAddressGetsItsOwnUpload) {
    engine::EngineContext engine;
    Texture2D* t = Texture2D::createWithPixels(1, 1, {255, 0, 0, 255});
    ASSERT_NE(t, nullptr);
    t->retain();
    // Separate tallies show which of the two renderers received a call, even though they share an
    // address.
    Tally gone, next;
    // Both renderers in the same storage, one after the other: the texture cannot tell them
    // apart by address.
    alignas(TallyRenderer) unsigned char storage[sizeof(TallyRenderer)];
    auto* first = new (storage) TallyRenderer(gone);
    ASSERT_NE(t->backendTexture(*first), 0u);
    // Ends the renderer's life without giving up its storage, which the next placement new then
    // fills.
    first->~TallyRenderer();

    // With the first renderer gone this must only change the texture's own setting. A call through
    // the old pointer would raise the first tally's filter count to 2.
    t->setAliasTexParameters();   // nobody to tell
    auto* second = new (storage) TallyRenderer(next);
    // The test's precondition: unless the addresses match as base pointers, the checks below would
    // not prove anything about address reuse.
    ASSERT_EQ(static_cast<engine::Renderer*>(second), static_cast<engine::Renderer*>(first));
    EXPECT_NE(t->backendTexture(*second), 0u);
    EXPECT_NE(t->backendTexture(*second), 0u);   // the upload is kept
    // Must come before the second renderer is destroyed, because dropping the last reference is
    // what makes the texture hand its upload back, counted once in the second tally.
    t->release();
    engine::AutoreleasePool::current()->drain();
    EXPECT_EQ(gone.created, 1);
    // The first renderer was destroyed with the upload still in it, so it never gets a destroy
    // call, not even when the texture itself goes.
    EXPECT_EQ(gone.destroyed, 0);
    EXPECT_EQ(gone.filtered, 1) << "only the upload's own filtering";
    EXPECT_EQ(next.created, 1);
    EXPECT_EQ(next.destroyed, 1);
    // Objects made by placement new are not destroyed with their storage, so this is called by
    // hand, after the texture has finished with the renderer.
    second->~TallyRenderer();
}

// The same lifetime rule seen from a scene node: the sprite keeps its texture while the renderers
// beneath it come and go.
TEST(Texture2DLifetime, ASpriteOutlivesItsRendererAndDrawsInTheNext) {
    engine::EngineContext engine;
    Texture2D* blue = Texture2D::createWithPixels(1, 1, {0, 0, 255, 255});
    ASSERT_NE(blue, nullptr);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(blue);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    // With the anchor at the corner, a scale of 4 stretches the 1x1 texture over the whole 4x4
    // frame, so the pixel sampled at (2, 2) lies well inside it.
    sprite->setScale(4);
    for (int frame = 0; frame < 2; ++frame) {
        // Each pass destroys its renderer at the end, so the second pass can draw blue only if the
        // texture is uploaded again.
        auto renderer = engine::createSoftwareRenderer(4, 4);
        EXPECT_COLOR_NEAR(rendertest::drawAlone(*renderer, sprite).at(2, 2), Color4B(0, 0, 255, 255))
            << "renderer " << frame;
    }
    sprite->release();   // and its texture with it, after both renderers
    engine::AutoreleasePool::current()->drain();
}

// A sheet in a subfolder with frames of every shape the packer writes.
const char* kSheetFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>plain.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{4,2}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{4,2}}</string>
            <key>sourceSize</key><string>{4,2}</string>
        </dict>
        <key>turned.png</key>
        <dict>
            <key>frame</key><string>{{4, 0}, {3, 2}}</string>
            <key>offset</key><string>{1,-1}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{7,6}</string>
        </dict>
        <key>broken.png</key>
        <dict>
            <key>frame</key><string>{{1,2},{3}}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet.png</string>
        <key>size</key><string>{8,4}</string>
    </dict>
</dict>
</plist>
)";

// Two texture names are given and only the "real" one exists, so loading succeeds only if that one
// is preferred. The alias is a second name for the same frame.
const char* kSheetFormat3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>three.png</key><dict>
      <key>aliases</key><array><string>three_alias.png</string></array>
      <key>spriteOffset</key><string>{0.5,-1.5}</string>
      <key>spriteSize</key><string>{2,3}</string>
      <key>spriteSourceSize</key><string>{4,6}</string>
      <key>textureRect</key><string>{{1,1},{2,3}}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>3</integer>
    <key>realTextureFileName</key><string>sheet.png</string>
    <key>textureFileName</key><string>no-such.png</string>
  </dict>
</dict></plist>)";

// Has no metadata, hence neither a format number nor a texture name, and spells each rectangle out
// as separate numbers. The negative original width checks that the sign is dropped: -3 is read as
// 3.
const char* kSheetFormat0 = R"(<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>zero.png</key><dict>
      <key>x</key><integer>2</integer><key>y</key><integer>1</integer>
      <key>width</key><integer>3</integer><key>height</key><integer>2</integer>
      <key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>
      <key>originalWidth</key><integer>-3</integer><key>originalHeight</key><integer>2</integer>
    </dict>
  </dict>
</dict></plist>)";

// Adds an 8x4 sheet image in a subfolder. The property lists are written next to it by the tests,
// so a bare texture name has to be resolved against the list's own folder.
class SpriteSheetTest : public TextureFilesTest {
protected:
    void SetUp() override {
        TextureFilesTest::SetUp();
        // The folder has to exist before the image can be written into it.
        std::filesystem::create_directories(dir.file("sheets"));
        ASSERT_TRUE(rendertest::writeImage(dir.file("sheets/sheet.png"), 8, 4,
                                           [](int, int) { return Color4B(); }));
    }
};

// Follows one sheet from loading through lookup, geometry and reloading to removal. The turned
// frame carries most of the weight, being both rotated and trimmed.
TEST_F(SpriteSheetTest, Format2FramesWithRotationAndTrimmingBesideTheirTexture) {
    ASSERT_TRUE(rendertest::writeText(dir.file("sheets/ui.plist"), kSheetFormat2));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/ui.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("sheets/ui.plist"));

    SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(turned, nullptr);
    // Its rectangle gives a width but no height. Only that entry is lost; its neighbours still
    // load.
    EXPECT_EQ(cache->getSpriteFrameByName("broken.png"), nullptr) << "a broken entry is skipped";
    EXPECT_EQ(cache->getSpriteFrameByName("nothing.png"), nullptr);

    // The list says just "sheet.png", and the texture is found in the cache under the path beside
    // the list.
    EXPECT_EQ(plain->getTexture(), TextureCache::getInstance()->getTextureForKey("sheets/sheet.png"));
    EXPECT_EQ(turned->getTexture(), plain->getTexture()) << "one texture per sheet";
    EXPECT_EQ(plain->getRect(), engine::Rect(0, 0, 4, 2));
    EXPECT_FALSE(plain->isRotated());
    // The rectangle keeps the upright size, 3 wide and 2 high, although the picture fills 2 by 3
    // pixels of the sheet.
    EXPECT_EQ(turned->getRect(), engine::Rect(4, 0, 3, 2));
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(turned->getOffset(), engine::Vec2(1, -1));
    EXPECT_EQ(turned->getOriginalSize(), engine::Size(7, 6));
    // 3x2 trimmed picture centred in 7x6, then moved right 1 and down 1.
    EXPECT_EQ(turned->trimmedRectInOriginal(), engine::Rect(3, 1, 3, 2));

    // Stored turned clockwise in a 2-wide, 3-high region at (4,0): the picture's top-left
    // corner is the region's top-right corner, its bottom-left the region's top-left.
    float u, v;
    // Points are given in the upright picture with y up, so (0, 2) is its top-left corner. The
    // region spans x 4 to 6 on an 8-wide sheet, hence u = 6/8 at its right edge.
    turned->textureCoordsAt(0, 2, u, v);
    EXPECT_FLOAT_EQ(u, 6 / 8.0f);
    EXPECT_FLOAT_EQ(v, 0);
    turned->textureCoordsAt(0, 0, u, v);
    EXPECT_FLOAT_EQ(u, 4 / 8.0f);
    EXPECT_FLOAT_EQ(v, 0);
    // Moving 3 to the right in the picture moves 3 down in the sheet: v goes from 0 to 3/4 of its
    // height while u stays put.
    turned->textureCoordsAt(3, 0, u, v);
    EXPECT_FLOAT_EQ(u, 4 / 8.0f);
    EXPECT_FLOAT_EQ(v, 3 / 4.0f);

    // Loading again changes nothing; removing the sheet drops its frames.
    plain->retain();
    // Clears pending pool references, so that the count of 1 checked after the removal can only be
    // ours.
    engine::AutoreleasePool::current()->drain();
    EXPECT_TRUE(cache->addSpriteFramesWithFile("sheets/ui.plist"));
    // The same object comes back, so reloading does not replace frames that others may already
    // hold.
    EXPECT_EQ(cache->getSpriteFrameByName("plain.png"), plain);
    cache->removeSpriteFramesFromFile("sheets/ui.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("plain.png"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheets/ui.plist"));
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    plain->release();
}

TEST_F(SpriteSheetTest, Format3WithAliasesAndFormat0WithoutMetadata) {
    ASSERT_TRUE(rendertest::writeText(dir.file("sheets/three.plist"), kSheetFormat3));
    ASSERT_TRUE(rendertest::writeText(dir.file("sheets/sheet.plist"), kSheetFormat0));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/three.plist"));
    SpriteFrame* three = cache->getSpriteFrameByName("three.png");
    ASSERT_NE(three, nullptr);
    // An alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(cache->getSpriteFrameByName("three_alias.png"), three);
    EXPECT_EQ(three->getRect(), engine::Rect(1, 1, 2, 3));
    EXPECT_EQ(three->getOffset(), engine::Vec2(0.5f, -1.5f));
    EXPECT_EQ(three->getOriginalSize(), engine::Size(4, 6));

    // No metadata: the texture is the sheet's own name with ".png".
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/sheet.plist"));
    SpriteFrame* zero = cache->getSpriteFrameByName("zero.png");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getRect(), engine::Rect(2, 1, 3, 2));
    EXPECT_EQ(zero->getOriginalSize(), engine::Size(3, 2));
    // Both lists arrive at one cached texture by different routes: the first by its "real" name,
    // the second from its own name, sheet.plist becoming sheet.png.
    EXPECT_EQ(zero->getTexture(), three->getTexture());

    cache->removeSpriteFrames();
    // Clearing the frames must clear the aliases too, or the old name would still find a frame.
    EXPECT_EQ(cache->getSpriteFrameByName("three_alias.png"), nullptr);
}

TEST_F(SpriteSheetTest, UnreadableSheetsAddNothing) {
    // Each case fails at a different point: text that is not a property list, no frames, an
    // unknown format, a texture that does not exist, and an empty file. The text is a std::string
    // because one case is built by editing the format 2 sheet.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"notxml.plist", "{{{ not a property list"},
        {"noframes.plist", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"format9.plist", "<plist><dict><key>frames</key><dict><key>a.png</key><dict/></dict>"
                          "<key>metadata</key><dict><key>format</key><integer>9</integer></dict></dict></plist>"},
        {"notexture.plist", std::string(kSheetFormat2).replace(std::string(kSheetFormat2).find("sheet.png"), 9, "gone.png")},
        {"empty.plist", ""},
    };
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        ASSERT_TRUE(rendertest::writeText(dir.file(std::string("sheets/") + c.name), c.text));
        EXPECT_FALSE(cache->addSpriteFramesWithFile(std::string("sheets/") + c.name)) << c.name;
    }
    // A list that was never written, as opposed to the empty one above.
    EXPECT_FALSE(cache->addSpriteFramesWithFile("sheets/missing.plist"));
    // The sheet with the missing texture has a valid frame of this name, so null here shows that a
    // failed load leaves no frames behind.
    EXPECT_EQ(cache->getSpriteFrameByName("plain.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a.png"), nullptr);
}

}  // namespace
