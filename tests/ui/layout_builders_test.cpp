/*
 * Checks the helper functions that build labels, buttons, boxes and sprites, and the integer
 * formatting used for captions. Each test calls a builder directly and inspects the returned
 * node's size, scale, position and children, without running a scene. The fixture writes a
 * one-pixel image and a small sprite sheet to a temporary folder and selects a font file, but
 * leaves the sheet unloaded. Tests that need frames call cacheSpriteFrame() first, and others use
 * its absence to see what the builders do when a frame is missing.
 */
#include "ui/LayoutBuilders.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/headless/Screenshot.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/GameHarness.h"
#include "ui/SimpleButton.h"

namespace {

namespace fs = std::filesystem;

// Needs DejaVu Sans installed at this path. SetUp makes it the current font, and the menu button
// builders get it as an argument.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A resource folder with "pixel.png" and a sheet holding a 64 x 24 "btn9_b.png".
class Builders : public GameHarness {
protected:
    // The files are written first and the search root is set afterwards, so that lookups by bare
    // name find them in this folder.
    void SetUp() override {
        GameHarness::SetUp();
        dir = fs::temp_directory_path() / ("tavomi-builders-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::vector<uint8_t> white(4, 255);
        ASSERT_TRUE(engine::writePng((dir / "pixel.png").string(), white.data(), 1, 1));
        // 64 * 24 pixels of 4 bytes each, all opaque white. The frame in the sheet covers the
        // whole image.
        std::vector<uint8_t> frame(64 * 24 * 4, 255);
        ASSERT_TRUE(engine::writePng((dir / "frames.png").string(), frame.data(), 64, 24));
        writeFile("frames.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>btn9_b.png</key><dict><key>frame</key><string>{{0,0},{64,24}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><false/>
<key>sourceColorRect</key><string>{{0,0},{64,24}}</string><key>sourceSize</key><string>{64,24}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer>
<key>textureFileName</key><string>frames.png</string><key>size</key><string>{64,24}</string></dict>
</dict></plist>)");
        files()->setDefaultResourceRootPath(dir.string());
        files()->setSearchPaths({""});
        files()->purgeCachedEntries();
        SetFont(kFont);
    }
    // Frames and textures are dropped so that a test which expects a missing frame does not find
    // one loaded by the test before it.
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        GameHarness::TearDown();
        fs::remove_all(dir);
    }
    void writeFile(const char* name, const std::string& text) {
        ASSERT_TRUE(files()->writeStringToFile(text, (dir / name).string())) << name;
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    // Gives the first label among the direct children, or null, which is how a test notices that a
    // builder left the text out.
    static engine::Label* labelOf(engine::Node* parent) {
        for (engine::Node* child : parent->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) return label;
        return nullptr;
    }

    fs::path dir;
};

// The current font decides the kind of label. A font file gives text without antialiasing, "0"
// selects the system font with antialiasing, and any other string is taken as a path, so "00"
// gives null because no such file can be opened.
TEST_F(Builders, LabelsFollowTheCurrentFont) {
    engine::Label* sharp = LO_createLabel("Ready", 50, 0.2f, engine::Color3B(0, 255, 255), 128);
    ASSERT_NE(sharp, nullptr);
    EXPECT_FALSE(sharp->isSystemFont());
    EXPECT_FALSE(sharp->isAntiAliased());
    EXPECT_FLOAT_EQ(sharp->getScaleX(), 0.2f);
    EXPECT_FLOAT_EQ(sharp->getScaleY(), 0.2f);
    EXPECT_EQ(sharp->getOpacity(), 128);
    EXPECT_EQ(sharp->getColor(), engine::Color3B(0, 255, 255));

    SetFont("0");
    engine::Label* system = LO_createLabel("Ready", 50, 0.2f, engine::Color3B(255, 255, 255), 255);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isSystemFont());
    EXPECT_TRUE(system->isAntiAliased());

    SetFont("00");   // a font path, not the system font: it does not exist
    EXPECT_EQ(LO_createLabel("Ready", 50, 0.2f, engine::Color3B(), 255), nullptr);
}

TEST_F(Builders, FramedButtonNarrowsWideTextOnly) {
    cacheSpriteFrame("frames.plist");
    // Measures the caption at scale 1 with the same font size as the button below, since the
    // narrowing depends on the unscaled width. The test means something only if the text is too
    // wide, hence the check that 0.2 * cw exceeds 80.
    engine::Label* probe = LO_createLabelBold("A rather long caption here", 50, 1.0f, engine::Color3B(), 255);
    ASSERT_NE(probe, nullptr);
    double cw = probe->getContentSize().width;
    ASSERT_GT(cw * 0.2, 80.0);

    SimpleButton* button = LO_createBtn(90, 24, 255, 255, 255, "A rather long caption here", 50, 0.2f, 0.2f, 255, 255, 255);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), engine::Size(90, 24));
    ASSERT_EQ(button->getChildrenCount(), 2u);
    auto* frame = dynamic_cast<engine::Scale9Sprite*>(button->getChildren()[0]);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), engine::Size(90, 24));
    engine::Label* label = labelOf(button);
    ASSERT_NE(label, nullptr);
    // A 90 wide button leaves 90 - 10 = 80 for its text. With cw = 500, for example, the text
    // would be 100 wide at 0.2, so the x scale drops to 80 / 500 = 0.16 while the y scale stays
    // 0.2.
    EXPECT_FLOAT_EQ(label->getScaleX(), static_cast<float>(80 / cw));
    EXPECT_FLOAT_EQ(label->getScaleY(), 0.2f);
    EXPECT_EQ(label->getPosition(), engine::Vec2(45, 12));
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

    // Text exactly w - 10 wide after scaling keeps its scale.
    float exactWidth = static_cast<float>(cw * 0.2 + 10);
    SimpleButton* exact = LO_createBtn(exactWidth, 24, 255, 255, 255, "A rather long caption here", 50, 0.2f, 0.2f, 255,
                                       255, 255);
    EXPECT_FLOAT_EQ(labelOf(exact)->getScaleX(), 0.2f);
}

// This overload of LO_createLabel() takes a size first and returns the frame, with the text as its
// child; the shorter one returns the bare label.
TEST_F(Builders, FramedLabelPutsTheTextInTheFrame) {
    cacheSpriteFrame("frames.plist");
    engine::Scale9Sprite* framed = LO_createLabel(50, 20, 255, 255, 255, "OK", 45, 0.2f, 0.2f, 255, 255, 255);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getContentSize(), engine::Size(50, 20));
    ASSERT_NE(labelOf(framed), nullptr);
    EXPECT_EQ(labelOf(framed)->getString(), "OK");
}

// A button can do without either part, and keeps its size when the text is missing. The framed
// label is different: the frame is the node it returns, so without a frame there is nothing to
// give back and the result is null.
TEST_F(Builders, MissingFrameOrFontStillGivesAHarmlessButton) {
    // No sheet loaded: a button with its text and no frame.
    SimpleButton* noFrame = LO_createBtn(90, 24, 255, 255, 255, "Play", 50, 0.2f, 0.2f, 255, 255, 255);
    ASSERT_NE(noFrame, nullptr);
    EXPECT_EQ(noFrame->getChildrenCount(), 1u);
    EXPECT_EQ(LO_createLabel(50, 20, 255, 255, 255, "OK", 45, 0.2f, 0.2f, 255, 255, 255), nullptr);

    cacheSpriteFrame("frames.plist");
    SetFont("");
    SimpleButton* noFont = LO_createBtn(90, 24, 255, 255, 255, "Play", 50, 0.2f, 0.2f, 255, 255, 255);
    ASSERT_NE(noFont, nullptr);
    EXPECT_EQ(noFont->getChildrenCount(), 1u);   // the frame alone
    EXPECT_EQ(noFont->getContentSize(), engine::Size(90, 24));
}

// The bounding box includes the scale, so this holds whatever the size of the texture behind the
// sprite. The colour checked is the 128, 255, 192 in the middle of the argument list.
TEST_F(Builders, SharpBoxCoversTheScreen) {
    engine::Sprite* box = createSharpBox(126, 224, 0, 0, 0, 0, 128, 255, 192, 255);
    ASSERT_NE(box, nullptr);
    engine::Rect bounds = box->getBoundingBox();
    EXPECT_EQ(bounds, engine::Rect(0, 0, 126, 224));
    EXPECT_EQ(box->getColor(), engine::Color3B(128, 255, 192));
}

// The order of calls matters: before the sheet is loaded a name can only be found as an image
// file, and afterwards CreateSpriteA() uses the cached frame. A name found in neither place gives
// null.
TEST_F(Builders, SpritesFromFramesOrFiles) {
    EXPECT_EQ(getSpriteFrame("btn9_b.png"), nullptr);
    EXPECT_EQ(CreateSpriteA("nothing.png"), nullptr);
    ASSERT_NE(CreateSpriteA("pixel.png"), nullptr);   // the image file
    cacheSpriteFrame("frames.plist");
    engine::Sprite* fromFrame = CreateSpriteA("btn9_b.png");
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFrame->getSpriteFrame(), getSpriteFrame("btn9_b.png"));
    EXPECT_EQ(cacheTexture(""), nullptr);
    EXPECT_NE(cacheTexture("pixel.png"), nullptr);
}

TEST_F(Builders, MenuButtonsFitTheirContentToTheFace) {
    cacheSpriteFrame("frames.plist");
    engine::MenuItem* wide = CreateButton("btn9_b.png", "A caption far too wide", kFont, engine::Color3B(9, 9, 9), nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->getChildrenCount(), 1u);
    engine::Node* face = wide->getChildren()[0];
    auto* text = dynamic_cast<engine::Label*>(face->getChildByTag(100));
    ASSERT_NE(text, nullptr);
    // The text and 10 units of margin are shrunk together to the 64 wide face. A text 310 wide
    // gets 64 / 320 = 0.2 and ends up 62 wide. It is centred at (64 / 2, 24 / 2).
    EXPECT_FLOAT_EQ(text->getScale(), 64 / (text->getContentSize().width + 10));
    EXPECT_EQ(text->getPosition(), engine::Vec2(32, 12));
    EXPECT_EQ(text->getColor(), engine::Color3B(9, 9, 9));

    // Without a face the text is the item; an icon narrower than the face keeps its size.
    engine::MenuItem* bare = CreateButton("", "OK", kFont, engine::Color3B(), nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(dynamic_cast<engine::Label*>(bare->getChildByTag(100)), nullptr);
    engine::MenuItem* icon = CreateIconButton("btn9_b.png", "pixel.png", nullptr);
    ASSERT_NE(icon, nullptr);
    // The icon is 1 pixel wide, and 1 + 10 is well below 64. The scale only ever shrinks content,
    // so it stays 1.
    EXPECT_FLOAT_EQ(icon->getChildren()[0]->getChildByTag(100)->getScale(), 1.0f);
    EXPECT_EQ(CreateButton("", "", kFont, engine::Color3B(), nullptr), nullptr);

    engine::Node* holder = engine::Node::create();
    holder->setContentSize(engine::Size(40, 20));
    engine::Sprite* added = AddIcon(holder, "pixel.png", 7);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(holder->getChildByTag(7), added);
    EXPECT_EQ(added->getPosition(), engine::Vec2(20, 10));
    // A missing picture gives null, whereas the icon added above lands in the middle of its 40 x
    // 20 holder.
    EXPECT_EQ(AddIcon(holder, "missing.png", 8), nullptr);
    engine::Scale9Sprite* box = Create9Box("btn9_b.png", 100, 30);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentSize(), engine::Size(100, 30));
}

TEST_F(Builders, IntegerFormatting) {
    EXPECT_STREQ(int2str(7, nullptr), "7");
    EXPECT_STREQ(int2str(3, "x%d"), "x3");
    EXPECT_STREQ(int2str(12, "1P - %06d"), "1P - 000012");
    // Compares the pointers, not the text. The second call overwrites the result of the first, so
    // a caller must use or copy one string before asking for the next.
    EXPECT_EQ(int2str(1, "a"), int2str(2, "b"));   // one shared buffer
    // Formats that are not one integer conversion cannot reach printf.
    EXPECT_STREQ(int2str(5, "%s"), "5");
    // A second conversion would make printf read an argument that was never passed, so the plain
    // number is returned instead. In the next format "%%" prints a percent sign and takes no
    // argument, so it does not count as a conversion.
    EXPECT_STREQ(int2str(5, "%d %d"), "5");
    EXPECT_STREQ(int2str(5, "Level %d (100%%)"), "Level 5 (100%)");

    engine::Label* label = LO_createLabel("", 40, 0.2f, engine::Color3B(), 255);
    ASSERT_NE(label, nullptr);
    // Setting a label follows the same rule as int2str(): a format that is refused leaves the bare
    // number as the text.
    labelsetint(label, "x%d", 9);
    EXPECT_EQ(label->getString(), "x9");
    labelsetint(label, "%n", 9);
    EXPECT_EQ(label->getString(), "9");
}

}  // namespace
