// Glyph rendering with SDL_ttf and system fonts through fontconfig, and without either.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextRenderer.h"

namespace {

using engine::TextImage;
using engine::TextStyle;
namespace text = engine::text;

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLoma = "/usr/share/fonts/truetype/tlwg/Loma.ttf";
// Tone marks over tall consonants and upper vowels: only Thai shaping places them right.
const char* kThai = "\xe0\xb8\x9b\xe0\xb9\x88\xe0\xb8\x97\xe0\xb8\xb5\xe0\xb9\x88\xe0\xb8\x99\xe0\xb8\xb5\xe0\xb9\x88"
                    "\xe0\xb8\x9b\xe0\xb8\xb5\xe0\xb9\x89\xe0\xb8\x9d\xe0\xb8\xb1\xe0\xb9\x88\xe0\xb8\x87";

// Adds up the alpha bytes at 3, 7, 11 and so on: a clear pixel adds 0, a full one 255, so 255 *
// 100 stands for the ink of a hundred opaque pixels.
long inkOf(const TextImage& image) {
    long sum = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) sum += image.rgba[i];
    return sum;
}

// The same text straight from SDL_ttf with a given script, as RGBA.
TextImage referenceRender(const char* font, int size, const char* utf8, const char* script) {
    TextImage out;
    EXPECT_EQ(TTF_Init(), 0);
    TTF_Font* f = TTF_OpenFont(font, size);
    EXPECT_NE(f, nullptr);
    // The font is opened afresh for each call, so no script from an earlier text is left on it.
    // The script must be set before rendering, as it decides how the glyphs are shaped.
    TTF_SetFontScriptName(f, script);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, utf8, SDL_Color{255, 255, 255, 255}, 0);
    // RGBA32 puts the bytes in the order R, G, B, A whatever the machine's byte order, so the
    // result compares directly with what text::render returns.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    out.width = rgba->w;
    out.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows lie pitch bytes apart and may end in padding, so only the w * 4 bytes of pixels are
        // copied.
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.rgba.insert(out.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    TTF_CloseFont(f);
    TTF_Quit();
    return out;
}

class TextRenderTest : public ::testing::Test {
protected:
    engine::EngineContext engine_;   // made before the set-up, ended after the tear-down
    void SetUp() override { useDesktopMedia(); }
    void TearDown() override { text::closeFonts(); }
};

TEST_F(TextRenderTest, LatinTextHasWhiteGlyphsOnTransparency) {
    TextStyle style;
    style.fontSize = 40;
    TextImage image;
    ASSERT_TRUE(text::render(kDejaVu, "Ready", style, image));
    EXPECT_GT(image.width, 80);
    EXPECT_GT(image.height, 30);
    int opaque = 0, clear = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        if (image.rgba[i + 3] == 255) {
            ++opaque;
            EXPECT_EQ(image.rgba[i], 255);   // white: the label's colour tints it
        }
        // Pixels of partial alpha on the glyph edges count as neither opaque nor clear.
        clear += image.rgba[i + 3] == 0;
    }
    EXPECT_GT(opaque, 200);
    EXPECT_GT(clear, opaque);

    TextImage bigger;
    style.fontSize = 80;
    ASSERT_TRUE(text::render(kDejaVu, "Ready", style, bigger));
    // Twice the font size should give about twice the width; asking for half as much again leaves
    // room for rounding.
    EXPECT_GT(bigger.width, image.width * 3 / 2);
}

TEST_F(TextRenderTest, ThaiIsShapedAsThaiEvenAfterLatinTextInTheSameFont) {
    TextStyle style;
    style.fontSize = 60;
    TextImage latin, thai;
    ASSERT_TRUE(text::render(kLoma, "Loma", style, latin));   // leaves the font set for Latin
    ASSERT_TRUE(text::render(kLoma, kThai, style, thai));
    EXPECT_STREQ(text::scriptOf(kThai), "Thai");

    // Both references use the same font, size and text, so only the script differs. If they came
    // out alike, a render with the wrong script would pass the comparison unseen.
    TextImage shaped = referenceRender(kLoma, 60, kThai, "Thai");
    TextImage asLatin = referenceRender(kLoma, 60, kThai, "Latn");
    ASSERT_NE(shaped.rgba, asLatin.rgba) << "the fixture must be a text whose shaping shows";
    EXPECT_EQ(thai.width, shaped.width);
    EXPECT_EQ(thai.rgba, shaped.rgba);
}

TEST_F(TextRenderTest, WrappingBreaksLinesWithinTheWidth) {
    TextStyle style;
    style.fontSize = 30;
    TextImage one, wrapped, broken;
    ASSERT_TRUE(text::render(kDejaVu, "one two three four", style, one));
    // Half the single line's width forces at least two lines; the 4 pixels of slack allow for line
    // spacing that isn't exactly a lone line's height.
    style.wrapWidth = one.width / 2;
    ASSERT_TRUE(text::render(kDejaVu, "one two three four", style, wrapped));
    EXPECT_LE(wrapped.width, style.wrapWidth);
    EXPECT_GE(wrapped.height, one.height * 2 - 4);
    // No width limit now, so the second line comes from the newline alone.
    style.wrapWidth = 0;
    ASSERT_TRUE(text::render(kDejaVu, "one\ntwo", style, broken));
    EXPECT_GE(broken.height, one.height * 2 - 4);
}

TEST_F(TextRenderTest, OutlineSurroundsTheGlyphsInItsColour) {
    TextStyle style;
    style.fontSize = 40;
    TextImage plain, outlined;
    ASSERT_TRUE(text::render(kDejaVu, "x9", style, plain));
    style.outlineWidth = 4;
    style.outlineColor = engine::Color4B(0, 0, 0, 255);
    ASSERT_TRUE(text::render(kDejaVu, "x9", style, outlined));
    // An outline of 4 adds 4 pixels on each side, hence 8 in both directions.
    ASSERT_EQ(outlined.width, plain.width + 8);
    ASSERT_EQ(outlined.height, plain.height + 8);
    EXPECT_GT(inkOf(outlined), inkOf(plain) * 2);
    int white = 0, black = 0;
    for (size_t i = 0; i < outlined.rgba.size(); i += 4) {
        // Blended edge pixels are skipped, so red alone tells the glyph's white, 255, from the
        // outline's black, 0.
        if (outlined.rgba[i + 3] != 255) continue;
        white += outlined.rgba[i] == 255;
        black += outlined.rgba[i] == 0;
    }
    EXPECT_GT(white, 100) << "the glyphs stay white";
    EXPECT_GT(black, 100) << "a black rim around them";
}

TEST_F(TextRenderTest, NothingToRenderGivesFalse) {
    TextStyle style;
    TextImage image;
    EXPECT_FALSE(text::render(kDejaVu, "", style, image));
    EXPECT_TRUE(image.empty());
    EXPECT_FALSE(text::render("/no/such/font.ttf", "text", style, image));
    EXPECT_FALSE(text::render("", "text", style, image));
    // This path exists but holds no font, unlike the missing one above, so the failure has to come
    // from its contents.
    TempFolder dir;
    ASSERT_TRUE(rendertest::writeText(dir.file("fake.ttf"), "not a font"));
    EXPECT_FALSE(text::render(dir.file("fake.ttf"), "text", style, image));
}

TEST_F(TextRenderTest, WithoutTheirPlatformPartsTextsAndSystemFontsFailAndTheLogSaysSoOnce) {
    std::vector<std::string> logged;
    // The sink writes to a local vector, so it is taken away again before the ASSERT on the log,
    // which could leave the test early.
    engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    text::setFontRasterizer(nullptr);
    text::setSystemFonts(nullptr);
    TextStyle style;
    TextImage image;
    EXPECT_FALSE(text::canOpen(kDejaVu, 20));
    EXPECT_FALSE(text::render(kDejaVu, "Ready", style, image));
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(engine::Label::createWithTTF("Ready", kDejaVu, 20), nullptr);
    EXPECT_EQ(text::systemFontPath("0", "Ready"), "");
    EXPECT_EQ(text::systemFontPath(kDejaVu, "Ready"), kDejaVu) << "a font file by name needs no lookup";
    EXPECT_EQ(engine::Label::createWithSystemFont("Ready", "0", 20), nullptr);
    engine::setLogSink(nullptr);
    // canOpen, render and createWithTTF each went without the rasteriser above, yet a single line
    // is logged, and the failed system font lookups add none.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("no font rasteriser"), std::string::npos) << logged[0];

    useDesktopMedia();
    EXPECT_TRUE(text::render(kDejaVu, "Ready", style, image)) << "the font is not kept as damaged";
    EXPECT_FALSE(text::systemFontPath("0", "Ready").empty());
}

TEST_F(TextRenderTest, SystemFontCoversEachLanguagesScript) {
    struct Case {
        const char* text;
        const char* script;
    } cases[] = {
        {"Play", "Latn"},
        {"Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", "Latn"},          // Vietnamese
        {kThai, "Thai"},
        {"\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", "Hang"},      // Korean
        {"\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87", "Hani"},  // traditional Chinese
        {"\xe3\x81\xb2\xe3\x82\x89\xe3\x81\x8c\xe3\x81\xaa", "Hira"},  // Japanese
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(text::scriptOf(c.text), c.script) << c.text;
        std::string path = text::systemFontPath("0", c.text);
        ASSERT_FALSE(path.empty()) << c.text;
        TextStyle style;
        style.fontSize = 40;
        TextImage image;
        ASSERT_TRUE(text::render(path, c.text, style, image)) << c.text << " in " << path;
        EXPECT_GT(inkOf(image), 255L * 100) << c.text << " in " << path;
        // Every character has a real glyph in the chosen face (no missing-glyph boxes).
        EXPECT_EQ(TTF_Init(), 0);
        TTF_Font* font = TTF_OpenFont(path.c_str(), 20);
        ASSERT_NE(font, nullptr);
        for (const char* p = c.text; *p;) {
            Uint32 cp = 0;
            // The lead byte's top bits give the length: 0 for one byte, 110 for two, 1110 for
            // three, otherwise four.
            int len = (*p & 0x80) == 0 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : 4;
            // The mask keeps the lead byte's payload and drops the sign bits of a negative char;
            // each further byte adds six bits. For e1 ba bf, len is 3 and the mask 0x0F, giving 1,
            // then 0x7A, then 0x1EBF. The walk relies on well-formed UTF-8.
            cp = len == 1 ? Uint32(*p) : Uint32(*p) & (0xFF >> (len + 1));
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (Uint32(p[k]) & 0x3F);
            // Spaces and control characters need no visible glyph, so a face isn't failed over
            // them.
            if (cp > ' ') {
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << c.text << " U+" << std::hex << cp;
            }
            p += len;
        }
        TTF_CloseFont(font);
        // SDL_ttf counts its TTF_Init calls, so this undoes the one made in this round and leaves
        // the library up for the engine's own fonts.
        TTF_Quit();
    }
    // A font file by name is used as it is; an unknown family falls back to the default.
    EXPECT_EQ(text::systemFontPath(kDejaVu, "Play"), kDejaVu);
    EXPECT_FALSE(text::systemFontPath("No Such Family", "Play").empty());
}

}  // namespace
