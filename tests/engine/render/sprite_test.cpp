// Sprites, sheet frames, nine-slice sprites and bar progress indicators, drawn and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Texture2D;
using engine::Vec2;
using rendertest::Frame;

// Builds sprites, nine-slice sprites and progress bars over small textures made in code, draws one
// node at a time with the software renderer and checks the frame read back by single pixels, by
// counts and by the box around a colour. Node positions count y up from the bottom while frame
// rows count down from the top, so on the 24-row frame a node spanning y 4 to 19 fills rows 5 to
// 20. Exact counts rely on nearest filtering, which the tests set on the texture before drawing.
const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);
const Color4B kClear(0, 0, 0, 0);

// The tests use this to tell background from drawn pixels, so a test colour must lie further from
// black than the tolerance of `near`.
bool isBlack(Color4B c) { return rendertest::near(c, kBlack); }

Texture2D* textureOf(int w, int h, const rendertest::PixelFn& fn) {
    return Texture2D::createWithPixels(w, h, rendertest::makePixels(w, h, fn));
}

class SpriteDrawTest : public ::testing::Test {
protected:
    // Declared before the renderer, so it is constructed first and destroyed last.
    engine::EngineContext engine;
    // The expected pixels in the tests are worked out for this size; a new height would shift
    // every row, as nodes are placed from the bottom.
    std::unique_ptr<engine::SoftwareRenderer> renderer = engine::createSoftwareRenderer(40, 24);
    void SetUp() override { useDesktopMedia(engine); }
    Frame draw(engine::Node* node) { return rendertest::drawAlone(*renderer, node); }
};

TEST_F(SpriteDrawTest, ColourAndOpacityTintTheTexels) {
    Texture2D* white = textureOf(2, 2, [](int, int) { return kWhite; });
    white->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(white);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    // Scaled about its centre at (10, 12), the sprite covers x 6 to 14 and rows 8 to 16, ends
    // excluded. The checks below take the first and last pixel inside and a neighbour just outside
    // each.
    sprite->setScale(4);   // 8 x 8 pixels around the position
    sprite->setPosition(10, 12);
    sprite->setColor(Color3B(255, 128, 0));
    Frame f = draw(sprite);
    EXPECT_COLOR_NEAR(f.at(6, 8), Color4B(255, 128, 0, 255));
    EXPECT_COLOR_NEAR(f.at(13, 15), Color4B(255, 128, 0, 255));
    EXPECT_TRUE(isBlack(f.at(5, 8)));
    EXPECT_TRUE(isBlack(f.at(14, 15)));
    EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return !isBlack(c); }), 64);

    // Over black the tint is scaled by 128 / 255: 255 gives 128, and 128 gives 64.
    sprite->setOpacity(128);
    f = draw(sprite);
    EXPECT_COLOR_NEAR(f.at(10, 12), Color4B(128, 64, 0, 255));
    sprite->setOpacity(0);
    f = draw(sprite);
    EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return !isBlack(c); }), 0);
}

TEST_F(SpriteDrawTest, FlippingMirrorsThePictureInPlace) {
    // Red top-left, green top-right, blue bottom-left, white bottom-right.
    Texture2D* quads = textureOf(2, 2, [](int x, int y) { return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : kWhite); });
    quads->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(quads);
    sprite->setScale(4);
    sprite->setPosition(20, 12);   // covers x 16..24, y 8..16 of the frame
    // The flips asked for, and the colours then seen in the top left and bottom right quarters.
    // Two opposite corners are enough to tell the four states apart.
    struct Case {
        bool x, y;
        Color4B topLeft, bottomRight;
    } cases[] = {
        {false, false, kRed, kWhite},
        {true, false, kGreen, kBlue},
        {false, true, kBlue, kGreen},
        {true, true, kWhite, kRed},
    };
    for (const Case& c : cases) {
        sprite->setFlippedX(c.x);
        sprite->setFlippedY(c.y);
        Frame f = draw(sprite);
        EXPECT_COLOR_NEAR(f.at(17, 9), c.topLeft) << "flip " << c.x << c.y;
        EXPECT_COLOR_NEAR(f.at(23, 15), c.bottomRight) << "flip " << c.x << c.y;
        // The pixels just left and right of the sprite stay black, so a flip that moved the
        // picture sideways would fail here.
        EXPECT_TRUE(isBlack(f.at(15, 9)));
        EXPECT_TRUE(isBlack(f.at(24, 15)));
    }
}

// A 3 x 2 picture whose six pixels all differ, for telling orientations apart.
Color4B picturePixel(int x, int y) { return Color4B(uint8_t(40 + 80 * x), uint8_t(60 + 150 * y), uint8_t(200 - 60 * x), 255); }

TEST_F(SpriteDrawTest, RotatedAndTrimmedSheetFramesDrawLikeThePlainPicture) {
    // Sheet 8 x 4: the picture plain at (0,0); stored turned clockwise (2 wide, 3 high) at (4,0).
    Texture2D* sheet = textureOf(8, 4, [](int x, int y) {
        if (x < 3 && y < 2) return picturePixel(x, y);
        // The inverse of the clockwise turn: sheet column and row give the upright pixel. Sheet
        // (5, 0) holds picture (0, 0), its top left now at the top right, and sheet (4, 2) holds
        // picture (2, 1).
        if (x >= 4 && x < 6 && y < 3) return picturePixel(y, 1 - (x - 4));
        return kClear;
    });
    sheet->setAliasTexParameters();
    SpriteFrame* plain = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 3, 2));
    // The rectangle gives the upright size, 3 x 2, although the turned picture takes 2 x 3 texels
    // of the sheet.
    SpriteFrame* turned = SpriteFrame::createWithTexture(sheet, Rect(4, 0, 3, 2), true);
    // The same turned picture, trimmed out of a 7 x 6 original, 1 right and 1 down of centre.
    SpriteFrame* trimmed = SpriteFrame::createWithTexture(sheet, Rect(4, 0, 3, 2), true, Vec2(1, -1), Size(7, 6));

    // Makes a new sprite each time, so no flip or tint carries over. Anchored at its bottom left
    // and never positioned, it sits in the frame's bottom left corner.
    auto render = [&](SpriteFrame* frame, bool flipX, bool flipY, Color3B tint) {
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(3);
        sprite->setFlippedX(flipX);
        sprite->setFlippedY(flipY);
        sprite->setColor(tint);
        return draw(sprite);
    };
    Frame a = render(plain, false, false, Color3B::WHITE);
    // The picture fills x 0..9, y 18..24 of the frame (bottom left, 3 frame pixels a texel).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Samples the middle of each 3 x 3 block: texel (2, 1) is read at (7, 22).
            EXPECT_COLOR_NEAR(a.at(x * 3 + 1, 18 + y * 3 + 1), picturePixel(x, y)) << x << "," << y;
        }
    // A turned frame draws exactly like the plain one, however it is flipped or tinted.
    for (int flips = 0; flips < 4; ++flips) {
        // The two low bits of `flips` run through the four combinations; the tint joins in only at
        // the last, with both flips on.
        bool fx = flips & 1, fy = flips & 2;
        Color3B tint = flips == 3 ? Color3B(255, 128, 64) : Color3B::WHITE;
        // Compares the whole frames byte for byte, with no tolerance.
        EXPECT_EQ(render(plain, fx, fy, tint).rgba, render(turned, fx, fy, tint).rgba) << "flips " << flips;
    }
    // The comparison above would also hold if both frames ignored their flips, so this checks one
    // against the picture itself: the top left block must show the texel from the top right.
    Frame mirrored = render(turned, true, false, Color3B::WHITE);
    EXPECT_COLOR_NEAR(mirrored.at(1, 19), picturePixel(2, 0));

    Sprite* big = Sprite::createWithSpriteFrame(trimmed);
    // A trimmed frame reports its original size, so anchoring and layout work as if nothing had
    // been cut away.
    EXPECT_EQ(big->getContentSize(), Size(7, 6));
    big->setAnchorPoint(Vec2(0, 0));
    big->setScale(3);
    Frame c = draw(big);
    // Trimmed part: x 3..6, y 1..3 of the original (y up) -> frame x 9..18, y 15..21.
    rendertest::Box ink = rendertest::boxOf(c, [](Color4B p) { return !isBlack(p); });
    // Centred, the 3 x 2 part would start at ((7 - 3) / 2, (6 - 2) / 2) = (2, 2); the offset (1,
    // -1) moves it to (3, 1). Three times that gives x 9 to 18, and y 3 to 9 up from the bottom is
    // rows 15 to 21. The box's x1 and y1 lie one past the last pixel.
    EXPECT_EQ(ink.x0, 9);
    EXPECT_EQ(ink.x1, 18);
    EXPECT_EQ(ink.y0, 15);
    EXPECT_EQ(ink.y1, 21);
    EXPECT_COLOR_NEAR(c.at(10, 16), picturePixel(0, 0));
}

TEST_F(SpriteDrawTest, NearestAndLinearFilteringOfASprite) {
    Texture2D* redBlue = textureOf(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; });
    Sprite* sprite = Sprite::createWithTexture(redBlue);
    // Two texels by one become 32 x 8 pixels, 16 columns for each colour.
    sprite->setScale(16, 8);
    sprite->setPosition(20, 12);
    auto mixed = [](Color4B c) { return c.r > 20 && c.b > 20; };
    redBlue->setAliasTexParameters();
    Frame sharp = draw(sprite);
    // The filter belongs to the texture, so the same sprite is drawn again and only the sampling
    // differs.
    redBlue->setAntiAliasTexParameters();
    Frame smooth = draw(sprite);
    EXPECT_EQ(sharp.count(0, 0, 40, 24, mixed), 0);
    EXPECT_EQ(sharp.count(0, 0, 40, 24, [](Color4B c) { return c.r > 250; }), 16 * 8);
    // The blend runs between the texels' centres, 16 columns apart. Its ends are too pure to count
    // as mixed, so the test asks for more than 8 columns' worth.
    EXPECT_GT(smooth.count(0, 0, 40, 24, mixed), 8 * 8);
}

TEST_F(SpriteDrawTest, SpritesFromFilesAndFrameNames) {
    TempFolder dir;
    // The search paths belong to the shared `FileUtils`, so the test empties them again at its
    // end, before the folder goes.
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    ASSERT_TRUE(rendertest::writeImage(dir.file("pixel.png"), 1, 1, [](int, int) { return kWhite; }));
    Sprite* box = Sprite::create("pixel.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentSize(), Size(1, 1));
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);

    auto* cache = engine::SpriteFrameCache::getInstance();
    // The frame is made without a name; the one it is added under is what `getName` returns below.
    cache->addSpriteFrame(SpriteFrame::createWithTexture(box->getTexture(), Rect(0, 0, 1, 1)), "dot.png");
    Sprite* dot = Sprite::createWithSpriteFrameName("dot.png");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->getSpriteFrame()->getName(), "dot.png");
    dot->setSpriteFrame("missing.png");   // ignored
    EXPECT_EQ(dot->getSpriteFrame()->getName(), "dot.png");

    // Another part of the texture: the content follows the rectangle.
    Sprite* part = Sprite::createWithTexture(textureOf(8, 8, [](int x, int) { return x < 4 ? kRed : kBlue; }));
    // With nearest filtering the red column beside the rectangle cannot blend into its left edge.
    part->getTexture()->setAliasTexParameters();
    part->setTextureRect(Rect(4, 0, 4, 2));
    EXPECT_EQ(part->getContentSize(), Size(4, 2));
    EXPECT_EQ(part->getTextureRect(), Rect(4, 0, 4, 2));
    part->setAnchorPoint(Vec2(0, 0));
    part->setScale(2);
    Frame blue = draw(part);
    // The 4 x 2 part at twice its size is 8 x 4 pixels, all from the blue half.
    EXPECT_EQ(blue.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, kBlue); }), 8 * 4);
    EXPECT_EQ(blue.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, kRed); }), 0);

    // A box: one white pixel stretched and tinted, anchored at its bottom left.
    box->setAnchorPoint(Vec2(0, 0));
    // The picture is a single pixel, so the scale is the box's size, here the whole frame.
    box->setScale(40, 24);
    box->setColor(Color3B(40, 40, 40));
    Frame f = draw(box);
    EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, Color4B(40, 40, 40, 255)); }), 40 * 24);
    engine::FileUtils::getInstance()->setSearchPaths({});
}

// 9 x 9 frame: 3 x 3 red corners, green edges, blue centre.
Texture2D* nineSliceTexture() {
    Texture2D* t = textureOf(9, 9, [](int x, int y) {
        // Columns and rows 0 to 2 and 6 to 8 are edges. A texel on both counts is a corner, on one
        // an edge, on neither the centre.
        bool edgeX = x < 3 || x >= 6, edgeY = y < 3 || y >= 6;
        return edgeX && edgeY ? kRed : (edgeX || edgeY) ? kGreen : kBlue;
    });
    t->setAliasTexParameters();
    return t;
}

TEST_F(SpriteDrawTest, NineSliceStretchesEdgesAndCentreAndKeepsItsCorners) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(nineSliceTexture(), Rect(0, 0, 9, 9));
    // An empty rectangle stands for insets of a third each way, 9 / 3 = 3, so both rounds must
    // give the same picture.
    for (Rect insets : {Rect(3, 3, 3, 3), Rect()}) {   // given, and the default thirds
        engine::Scale9Sprite* nine = engine::Scale9Sprite::createWithSpriteFrame(frame, insets);
        ASSERT_NE(nine, nullptr);
        EXPECT_EQ(nine->getCapInsets(), Rect(3, 3, 3, 3));
        nine->setPreferredSize(Size(30, 15));
        nine->setAnchorPoint(Vec2(0, 0));
        nine->setPosition(5, 4);   // frame x 5..35, y 5..20
        Frame f = draw(nine);
        // The corners are the only red, so the box around it is also the outline of the whole
        // sprite.
        rendertest::Box red = rendertest::boxOf(f, [](Color4B c) { return rendertest::near(c, kRed); });
        EXPECT_EQ(red.x0, 5);
        EXPECT_EQ(red.x1, 35);
        EXPECT_EQ(red.y0, 5);
        EXPECT_EQ(red.y1, 20);
        EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, kRed); }), 4 * 9)
            << "four corners of 3 x 3, unstretched";
        // Inside the 3-pixel corners the centre is 30 - 6 = 24 wide and 15 - 6 = 9 high. Red, blue
        // and green add up to 36 + 216 + 198 = 450, the full 30 x 15, so nothing is left
        // uncovered.
        EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, kBlue); }), 24 * 9);
        EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, kGreen); }),
                  2 * 24 * 3 + 2 * 9 * 3);
        EXPECT_COLOR_NEAR(f.at(7, 7), kRed);
        EXPECT_COLOR_NEAR(f.at(33, 18), kRed);
        EXPECT_COLOR_NEAR(f.at(20, 6), kGreen);
        EXPECT_COLOR_NEAR(f.at(6, 12), kGreen);
        EXPECT_COLOR_NEAR(f.at(20, 12), kBlue);
    }
}

// A framed button stretched with nearest filtering at the game's scale: its nine pieces meet
// edge to edge, so no pixel of the background shows through between them, and no texel from
// beside the frame in its sheet (background-coloured here) bleeds in.
TEST(NineSliceSeams, AStretchedFrameShowsNoBackgroundBetweenItsPieces) {
    engine::EngineContext engine;
    const Color4B magenta(255, 0, 255, 255);
    const engine::Rect inSheet(20, 30, 64, 24);
    Texture2D* sheet = textureOf(128, 64, [&](int x, int y) {
        int fx = x - int(inSheet.origin.x), fy = y - int(inSheet.origin.y);
        // Surrounds the frame in the sheet with the colour the renderer clears to below, so a
        // texel taken from outside counts as background just as a gap does.
        if (fx < 0 || fy < 0 || fx >= 64 || fy >= 24) return magenta;
        if (fx < 2 || fx >= 62 || fy < 2 || fy >= 22) return Color4B(20, 30, 90, 255);
        return fy % 6 < 3 ? Color4B(200, 180, 60, 255) : Color4B(230, 210, 90, 255);
    });
    sheet->setAliasTexParameters();
    SpriteFrame* frame = SpriteFrame::createWithTexture(sheet, inSheet);
    auto renderer = engine::createSoftwareRenderer(560, 160);
    ASSERT_TRUE(renderer);
    struct Case {
        float scale, x, y;
    } cases[] = {{5.714286f, 1.3f, 2.1f}, {6.0f, 0.45f, 0.7f}, {5.3f, 2.77f, 1.01f}, {6.13f, 0.2f, 0.33f}};
    for (const Case& c : cases) {
        engine::Scale9Sprite* nine = engine::Scale9Sprite::createWithSpriteFrame(frame, Rect(5, 5, 54, 14));
        ASSERT_NE(nine, nullptr);
        // Only the width stretches: between the caps of 5 the middle grows from 54 to 80, while
        // the height keeps the frame's 24.
        nine->setContentSize(Size(90, 24));
        nine->setAnchorPoint(Vec2(0, 0));
        nine->setScale(c.scale);
        nine->setPosition(c.x, c.y);
        Frame f = rendertest::drawAlone(*renderer, nine, magenta);
        // Matches exactly, without `near`, since both untouched pixels and texels from beside the
        // frame have precisely this colour.
        auto isBackground = [&](Color4B p) { return p == magenta; };
        rendertest::Box box = rendertest::boxOf(f, [&](Color4B p) { return !isBackground(p); });
        // Fractional edges land on whole pixels, so the size may be one off. This also keeps the
        // seam check from passing on an empty box.
        EXPECT_NEAR(box.x1 - box.x0, 90 * c.scale, 1) << c.scale;
        EXPECT_NEAR(box.y1 - box.y0, 24 * c.scale, 1) << c.scale;
        EXPECT_EQ(f.count(box.x0, box.y0, box.x1, box.y1, isBackground), 0) << "seams at scale " << c.scale;
    }
    engine::AutoreleasePool::current()->drain();
}

TEST_F(SpriteDrawTest, NineSliceSmallerThanItsCornersShrinksThem) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(nineSliceTexture(), Rect(0, 0, 9, 9));
    engine::Scale9Sprite* nine = engine::Scale9Sprite::createWithSpriteFrame(frame, Rect(3, 3, 3, 3));
    // Two caps of 3 need 6, more than the 4 given, so each shrinks to 2 x 2. Four of those fill
    // all 16 pixels and leave no room for edges or centre.
    nine->setContentSize(Size(4, 4));
    nine->setAnchorPoint(Vec2(0, 0));
    Frame f = draw(nine);
    EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return rendertest::near(c, kRed); }), 16);
    EXPECT_EQ(f.count(0, 0, 40, 24, [](Color4B c) { return !isBlack(c) && !rendertest::near(c, kRed); }), 0);
    EXPECT_EQ(engine::Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteDrawTest, BarProgressCoversItsPercentageFromTheMidpoint) {
    Texture2D* white = textureOf(20, 4, [](int, int) { return kWhite; });
    white->setAliasTexParameters();
    engine::ProgressTimer* bar = engine::ProgressTimer::create(Sprite::createWithTexture(white));
    ASSERT_NE(bar, nullptr);
    bar->setType(engine::ProgressTimer::Type::Bar);
    // The bar grows from the midpoint, here the left edge, and the change rate lets the percentage
    // affect the width alone.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(10, 10);        // frame x 10..30, y 10..14
    bar->setColor(Color3B(64, 255, 160));
    auto lit = [](Color4B c) { return rendertest::near(c, Color4B(64, 255, 160, 255)); };

    struct Case {
        // `stored` is what the bar reports afterwards: values are held to 0 to 100, and one that
        // is not a number becomes 0.
        float set, stored;
        // The bar is 20 pixels wide from x 10, so 25 percent lights 5 columns, 10 to 15. Both are
        // 0 when nothing is lit, as the box is then empty.
        int x0, x1;   // lit columns of the frame
    } cases[] = {
        {50, 50, 10, 20}, {0, 0, 0, 0}, {100, 100, 10, 30}, {150, 100, 10, 30},
        {-5, 0, 0, 0}, {25, 25, 10, 15}, {std::nanf(""), 0, 0, 0},
    };
    for (const Case& c : cases) {
        bar->setPercentage(c.set);
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.stored);
        Frame f = draw(bar);
        rendertest::Box box = rendertest::boxOf(f, lit);
        EXPECT_EQ(box.x0, c.x0) << c.set;
        EXPECT_EQ(box.x1, c.x1) << c.set;
        // An unlit bar has no rows to check.
        if (c.x1 > c.x0) {
            EXPECT_EQ(box.y0, 10);
            EXPECT_EQ(box.y1, 14) << "the full height shows at any percentage";
            EXPECT_EQ(f.count(0, 0, 40, 24, lit), (c.x1 - c.x0) * 4);
        }
    }

    // From the right, and from the middle outwards.
    bar->setPercentage(50);
    // The percentage is not set again: moving the midpoint must by itself change the next drawing.
    // Half of 20 columns, counted from the right edge, is x 20 to 30.
    bar->setMidpoint(Vec2(1, 0.5f));
    rendertest::Box right = rendertest::boxOf(draw(bar), lit);
    EXPECT_EQ(right.x0, 20);
    EXPECT_EQ(right.x1, 30);
    // From the middle, x 20, the 10 lit columns spread 5 to each side.
    bar->setMidpoint(Vec2(0.5f, 0.5f));
    rendertest::Box middle = rendertest::boxOf(draw(bar), lit);
    EXPECT_EQ(middle.x0, 15);
    EXPECT_EQ(middle.x1, 25);
    EXPECT_EQ(engine::ProgressTimer::create(nullptr), nullptr);
}

}  // namespace
