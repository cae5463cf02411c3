// Labels: TrueType and system fonts, outline, wrapping, alignment and glyph filtering.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Label.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::Vec2;
using rendertest::Frame;

// Renders labels through the software renderer and judges them by their reported sizes and by the
// pixels they leave. The fixture sets up fonts and a 320 x 160 frame, and each test makes labels,
// changes them and usually draws them alone to count or box the inked pixels. Exact glyph shapes
// are never compared, because the checks use bounds, ratios and rough counts. Labels have to be
// released before the fonts are closed, which the tear-down sees to.
const char* kThai = "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5";   // "hello"

// Alpha is ignored because the cleared background is itself opaque. The test holds only on a black
// clear; on white every pixel would count as ink.
bool inked(Color4B c) { return c.r > 0 || c.g > 0 || c.b > 0; }

class LabelTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    std::unique_ptr<engine::SoftwareRenderer> renderer = engine::createSoftwareRenderer(320, 160);
    void SetUp() override {
        useDesktopMedia();
        // Lets the tests name "DejaVuSans.ttf" without a folder, so they need that font installed
        // at this path.
        engine::FileUtils::getInstance()->setSearchPaths({"/usr/share/fonts/truetype/dejavu"});
    }
    // The order matters: draining the pool lets the labels go first, then the fonts are closed,
    // and the search path is reset so that it does not leak into later tests.
    void TearDown() override {
        engine::AutoreleasePool::current().drain();
        engine::text::closeFonts();
        engine::FileUtils::getInstance()->setSearchPaths({});
    }
    // Uses the default opaque black clear, which inked() depends on.
    Frame draw(engine::Node* node) { return rendertest::drawAlone(*renderer, node); }
};

TEST_F(LabelTest, TrueTypeLabelSizesItselfToItsTextAndTintsItsGlyphs) {
    Label* label = Label::createWithTTF("1P - 000000", "DejaVuSans.ttf", 50);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isSystemFont());
    EXPECT_EQ(label->getString(), "1P - 000000");
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getContentSize(), label->getTexture()->getContentSize());
    EXPECT_GT(label->getContentSize().width, 200);
    EXPECT_GT(label->getContentSize().height, 40);

    label->setColor(Color3B(0, 255, 255));
    label->setAnchorPoint(Vec2(0, 0));
    label->setScale(0.5f);
    Frame f = draw(label);
    rendertest::Box ink = rendertest::boxOf(f, inked);
    ASSERT_FALSE(ink.empty());
    // The content size does not include the node's scale, so the bound is halved here by hand. The
    // extra pixel allows for an edge that falls between pixels.
    EXPECT_LE(ink.x1 - ink.x0, int(label->getContentSize().width * 0.5f) + 1);
    // Tinting multiplies the glyph colour by the label colour, so a red of 0 must remove red even
    // from the soft glyph edges.
    EXPECT_EQ(f.count(0, 0, 320, 160, [](Color4B c) { return c.r > 0; }), 0) << "cyan: no red at all";
    EXPECT_GT(f.count(0, 0, 320, 160, [](Color4B c) { return c.g == 255 && c.b == 255; }), 50);

    float oneWidth = label->getContentSize().width;
    label->setString("1P - 000000 1P");
    EXPECT_GT(label->getContentSize().width, oneWidth);
    // Empty text drops the texture and collapses the size to 0 x 0, and the label must still be
    // drawable, leaving the frame black.
    label->setString("");
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(draw(label).count(0, 0, 320, 160, inked), 0);
}

// A missing file, an empty font name and a size of 0 all make the factory return null, so callers
// have to check the result.
TEST_F(LabelTest, MissingFontsGiveNoLabel) {
    EXPECT_EQ(Label::createWithTTF("text", "NoSuchFont.ttf", 30), nullptr);
    EXPECT_EQ(Label::createWithTTF("text", "", 30), nullptr);
    EXPECT_EQ(Label::createWithTTF("text", "DejaVuSans.ttf", 0), nullptr);
    // A label may start empty (its text comes later).
    Label* empty = Label::createWithTTF("", "DejaVuSans.ttf", 40);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    empty->setString("3x2");
    EXPECT_GT(empty->getContentSize().width, 0);
}

TEST_F(LabelTest, SystemFontLabelsShowThaiAndEveryOtherScript) {
    for (const char* text : {kThai, "Play", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",
                             "\xe7\xb9\x81\xe9\xab\x94", "\xe3\x81\xb2\xe3\x82\x89"}) {
        Label* label = Label::createWithSystemFont(text, "0", 40);
        ASSERT_NE(label, nullptr) << text;
        EXPECT_TRUE(label->isSystemFont());
        label->setAnchorPoint(Vec2(0, 0));
        Frame f = draw(label);
        // The label is left white on black, so red above 128 means a pixel more than half covered.
        // Asking for over 60 of them tells real glyphs from a blank result, but does not prove
        // that the glyphs are the right ones.
        EXPECT_GT(f.count(0, 0, 320, 160, [](Color4B c) { return c.r > 128; }), 60) << text;
    }
    // "00" is a font name, not the default: an unknown family still finds a face.
    EXPECT_NE(Label::createWithSystemFont("Play", "00", 40), nullptr);
    EXPECT_NE(Label::createWithSystemFont("Play", "", 40), nullptr);
}

TEST_F(LabelTest, OutlineGrowsTheLabelAndDrawsInItsOwnColour) {
    Label* label = Label::createWithTTF("x9", "DejaVuSans.ttf", 40);
    // Measured before the outline goes on, as the reference for both the growth and the return to
    // normal.
    Size plain = label->getContentSize();
    label->enableOutline(Color4B(0, 0, 0, 255), 4);
    EXPECT_EQ(label->getOutlineSize(), 4);
    // The rim is added on both sides of each axis, so a width of 4 adds 4 + 4 = 8 to the width and
    // to the height.
    EXPECT_EQ(label->getContentSize(), Size(plain.width + 8, plain.height + 8));
    label->setAnchorPoint(Vec2(0, 0));
    label->setColor(Color3B(255, 255, 0));
    // On white, the black rim shows; the glyphs are yellow.
    Frame f = rendertest::drawAlone(*renderer, label, Color4B(255, 255, 255, 255));
    EXPECT_GT(f.count(0, 0, 320, 160, [](Color4B c) { return c.r < 10 && c.g < 10 && c.b < 10; }), 100);
    EXPECT_GT(f.count(0, 0, 320, 160, [](Color4B c) { return c.r == 255 && c.g == 255 && c.b == 0; }), 50);
    label->disableOutline();
    EXPECT_EQ(label->getContentSize(), plain);
}

TEST_F(LabelTest, DimensionsWrapTheTextAndPlaceItByItsAlignments) {
    // Measuring the text on one line first keeps the test free of fixed font metrics: half that
    // width plus 10 is too narrow for the whole text and forces a wrap. The height of 0 passed
    // with it leaves the block free to grow.
    Label* line = Label::createWithTTF("one two three four", "DejaVuSans.ttf", 20);
    float lineWidth = line->getContentSize().width, lineHeight = line->getContentSize().height;
    Label* block = Label::createWithTTF("one two three four", "DejaVuSans.ttf", 20,
                                        Size(lineWidth / 2 + 10, 0), TextHAlignment::Left, TextVAlignment::Top);
    EXPECT_FLOAT_EQ(block->getContentSize().width, lineWidth / 2 + 10);
    EXPECT_GE(block->getContentSize().height, lineHeight * 2 - 2) << "wrapped onto two lines or more";

    // A small text in a 300 x 140 box: each alignment puts the ink in its corner or middle.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        int xPart, yPart;   // 0 left/top, 1 middle, 2 right/bottom of the frame
    } cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 0},
        {TextHAlignment::Center, TextVAlignment::Center, 1, 1},
        {TextHAlignment::Right, TextVAlignment::Bottom, 2, 2},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("ok", "DejaVuSans.ttf", 30, Size(300, 140), c.h, c.v);
        EXPECT_EQ(label->getContentSize(), Size(300, 140));
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(10, 10);   // the box covers frame x 10..310, y 10..150
        rendertest::Box ink = rendertest::boxOf(draw(label), inked);
        ASSERT_FALSE(ink.empty());
        int cx = (ink.x0 + ink.x1) / 2, cy = (ink.y0 + ink.y1) / 2;
        // Integer division sorts the centre into thirds of the frame: x 0 to 106 gives 0, 107 to
        // 213 gives 1, and 214 upwards gives 2.
        EXPECT_EQ(cx * 3 / 320, c.xPart) << "ink centre x " << cx;
        // Frame rows count from the top, so Top alignment gives 0 although the label's own y axis
        // points up. The cuts fall at rows 54 and 107.
        EXPECT_EQ(cy * 3 / 160, c.yPart) << "ink centre y " << cy;
    }
}

TEST_F(LabelTest, GlyphFilteringIsNearestOrLinearAndSurvivesNewText) {
    Label* label = Label::createWithTTF("Aa", "DejaVuSans.ttf", 20);
    EXPECT_TRUE(label->isAntiAliased());
    label->setAnchorPoint(Vec2(0, 0));
    // With the anchor and position at the origin and a frame height divisible by 4, each enlarged
    // texel lands exactly on the 4 x 4 grid that blockyRatio walks.
    label->setScale(4);
    // Nearest: every texel becomes a solid 4 x 4 block.
    auto blockyRatio = [](const Frame& f) {
        int blocks = 0, uniform = 0;
        for (int by = 0; by + 4 <= f.height; by += 4)
            for (int bx = 0; bx + 4 <= f.width; bx += 4) {
                Color4B first = f.at(bx, by);
                bool any = false, same = true;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        any = any || inked(f.at(x, y));
                        same = same && f.at(x, y) == first;
                    }
                // Blank blocks are trivially uniform; counting them would push the ratio towards 1
                // under either filter and hide the difference.
                if (!any) continue;
                ++blocks;
                uniform += same;
            }
        // The guard avoids dividing by zero when nothing was drawn, and the resulting 0.0 then
        // fails the check on the sharp drawing.
        return blocks ? double(uniform) / blocks : 0.0;
    };
    label->setAliasTexParameters();
    label->setString("Ab");   // a new texture keeps the filtering
    EXPECT_FALSE(label->getTexture()->isAntiAliased());
    double sharp = blockyRatio(draw(label));
    // Switches the same label and text back, so the filter is the only difference between the two
    // drawings.
    label->setAntiAliasTexParameters();
    double smooth = blockyRatio(draw(label));
    EXPECT_GT(sharp, 0.99);
    // Linear filtering blends neighbouring texels, so blocks near glyph edges hold several shades
    // and the share of uniform ones falls.
    EXPECT_LT(smooth, 0.9);
}

}  // namespace
