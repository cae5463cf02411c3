/*
 * Puts a fresh level select layer on screen, reads or taps its labels and buttons, and checks what
 * the shared game holds afterwards. The game outlives the layers, so a test sets the mode, scores
 * or level it needs before creating one. Sound effects recorded so far are read and dropped before
 * a tap, so the next reading shows that tap's click alone. Captions are tried directly through
 * levelCaption with odd translations, and once through a whole language table.
 */
#include <filesystem>
#include <fstream>

#include "scenes/RxnLevelLayer.h"
#include "scenes/RxnPickCharLayer.h"
#include "tests/scenes/MenuSceneFixture.h"

namespace {

using Level = MenuScene;

// Level i's button sits at H/2 + m/2 + 60 - 30i: on the default 126 x 224 design, m = 17.
engine::Vec2 levelAt(int i) { return engine::Vec2(63, 112 + 8.5f + 60 - 30 * i); }

// The "Hi" labels, top to bottom.
std::vector<std::string> highScores(engine::Node* layer) {
    // Keeps the order of texts(), since the scores are compared by position. rfind from position 0
    // can match only at the front of a text.
    std::vector<std::string> out;
    for (const std::string& t : MenuScene::texts(layer))
        if (t.rfind("Hi:", 0) == 0) out.push_back(t);
    return out;
}

TEST_F(Level, EachButtonSetShowsItsOwnHighScores) {
    RxnGame* game = sharedGame();
    // The two arrays differ at every level, so reading the wrong one for a mode fails. After "Hi:
    // " a score fills at least eight places: 42 gets six spaces, while the ten digits of
    // 2147483647 run past the width uncut.
    const int x[5] = {42, 0, 7, 0, 2147483647}, p[5] = {0, 99999999, 0, 5, 0};
    for (int i = 0; i < 5; ++i) game->hisym[i] = x[i], game->hichr[i] = p[i];
    struct Case {
        int mode;
        std::vector<std::string> shown;
    } cases[] = {
        {1, {"Hi:       42", "Hi:        0", "Hi:        7", "Hi:        0", "Hi: 2147483647"}},
        {0, {"Hi:        0", "Hi: 99999999", "Hi:        0", "Hi:        5", "Hi:        0"}},
    };
    for (const Case& c : cases) {
        // Mode 1 is expected to show hisym and mode 0 hichr; it has to be set before the layer is
        // built.
        game->mode = c.mode;
        auto* layer = RxnLevelLayer::create();
        present(layer);
        EXPECT_EQ(highScores(layer), c.shown) << "mode " << c.mode;
        // Right-aligned under the right half of its level's button.
        for (engine::Label* label : nodesOf<engine::Label>(layer)) {
            if (label->getString().rfind("Hi:", 0) != 0) continue;
            EXPECT_NEAR(label->getWorldBoundingBox().getMaxX(), 63 + 36, 1e-3);
        }
    }
}

TEST_F(Level, EveryLevelButtonSetsItsLevelAndStartsTheRun) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        // No button stands for -1, so the level found after the tap must have been written by it,
        // level 0 included.
        sharedGame()->level = -1;
        auto* layer = RxnLevelLayer::create();
        present(layer);
        SimpleButton* button = buttonAt(layer, levelAt(level));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(caption(button), "Level " + std::to_string(level + 1));
        effects();
        tapAt(levelAt(level));
        EXPECT_EQ(effects(), std::vector<std::string>{sfx_click});
        EXPECT_EQ(sharedGame()->level, level);
        // One frame lets the fade begin; the 40 after the check give it time to play before the
        // next round.
        step(1);
        EXPECT_TRUE(fading());   // on its way to the run
        step(40);
    }
}

TEST_F(Level, ALevelCaptionIsSafeWhateverTheTranslationHolds) {
    const std::string long40(40, 'L');
    std::string cjk30;
    // Each of these letters takes three bytes in UTF-8, so the limit must count letters, not
    // bytes. The row that uses them needs kCaptionMaxChars to be at most 30; from 31 on, the
    // number would show too.
    for (int i = 0; i < 30; ++i) cjk30 += "關";
    struct Case {
        std::string format, caption;
    } cases[] = {
        {"Level %d", "Level 3"},
        {"第 %d 關", "第 3 關"},
        {"Level", "Level"},             // no number at all: the text alone
        {"%d - %d", "3"},               // two numbers asked for, one given: the plain number
        {"Level %s", "3"},              // not an integer conversion
        {"%n", "3"},
        {"%5.1f", "3"},
        {"100%% %d", "100% 3"},
        {"", ""},
        {long40 + " %d", std::string(RxnLevelLayer::kCaptionMaxChars, 'L')},
        // Cut between letters, never inside one.
        {cjk30 + "%d", cjk30.substr(0, 3 * RxnLevelLayer::kCaptionMaxChars)},
    };
    for (const Case& c : cases) EXPECT_EQ(RxnLevelLayer::levelCaption(c.format, 2), c.caption) << c.format;
}

// A translation table whose level caption asks for a string and runs far too long.
TEST_F(Level, ABadCaptionInTheTableStillGivesFiveButtons) {
    namespace fs = std::filesystem;
    fs::path dir = userDir / "bad-texts";
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the table is complete on
    // disk before it is loaded.
    std::ofstream(dir / "lang.csv") << "Key,0\nKey,English\nFontName,tavomi-en.ttf\n"
                                       "txtLevel,%s and %n then a caption far too long for any button %d\n";
    // The test's own folder comes first, so its lang.csv is found ahead of the game's.
    engine::FileUtils::getInstance()->setSearchPaths({dir.string(), "Data", "Data/TavomiData", "Data/fonts"});
    engine::FileUtils::getInstance()->purgeCachedEntries();
    ASSERT_TRUE(LocalizedString::Create("lang.csv"));
    useLanguage(1);

    auto* layer = RxnLevelLayer::create();
    present(layer);
    for (int level = 0; level < 5; ++level) {
        SimpleButton* button = buttonAt(layer, levelAt(level));
        ASSERT_NE(button, nullptr);
        // The conversions do not fit one integer, so the caption falls back to the bare number:
        // level 0 reads "1".
        EXPECT_EQ(caption(button), std::to_string(level + 1));
    }
}

TEST_F(Level, BackIsTheBackButtonAndLeadsToCharacterSelect) {
    auto* layer = RxnLevelLayer::create();
    present(layer);
    SimpleButton* back = buttonWithRole(layer, ButtonRole::Back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(caption(back), text("txtBack"));
    EXPECT_NEAR(centre(back).y, 17 + 14, 1e-3);
    effects();
    tapAt(centre(back));
    EXPECT_EQ(effects(), std::vector<std::string>{sfx_click});
    EXPECT_NE(sceneLayerAfterFade<RxnPickCharLayer>(), nullptr);
}

}  // namespace
