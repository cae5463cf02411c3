// What every menu scene shares: the banner rule, the music rule and its texts in all six
// languages.
#include <functional>

#include "scenes/RxnCreditLayer.h"
#include "scenes/RxnLevelLayer.h"
#include "scenes/RxnPickCharLayer.h"
#include "tests/scenes/MenuSceneFixture.h"

namespace {

using MenuRules = MenuScene;

// One menu scene under test. create is a function rather than a finished layer, so each round of a
// loop builds a fresh scene under the height, track or language just set.
struct SceneKind {
    const char* name;
    std::function<engine::Layer*()> create;
    const char* track;                  // its music
    std::vector<const char*> keys;      // the texts it takes from the language table
};

// Built once, on the first call, and shared by the tests below, so a row added here puts its scene
// under all three rules.
const std::vector<SceneKind>& sceneKinds() {
    static const std::vector<SceneKind> kinds = {
        {"character select", [] { return RxnPickCharLayer::create(); }, music_select, {"txtPickChr", "txtBack"}},
        {"level select", [] { return RxnLevelLayer::create(); }, music_select, {"txtPickLevel", "txtBack"}},
        {"credits", [] { return RxnCreditLayer::create(); }, music_title, {"txtOk", "txtMoreGame"}},
    };
    return kinds;
}

TEST_F(MenuRules, TheBannerShowsOnlyWhenThePlayfieldLeavesMoreThanTenUnitsAboveAndBelow) {
    // The limit lies between 212 and 210, so the two middle rows pin it down more closely than the
    // outer ones.
    struct Case {
        float height;
        bool banner;
    } cases[] = {{224, true}, {212, true}, {210, false}, {200, false}};
    for (const SceneKind& kind : sceneKinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " at height " + std::to_string(c.height));
            setDesignSize(126, c.height);
            // The result is dropped on purpose: this empties the record, so the list read after
            // present() holds this scene's calls alone.
            bridgeMethods();
            present(kind.create());
            std::vector<std::string> calls = bridgeMethods();
            std::string expected = std::string("{\"method\":\"onAdmobVisibled\",\"sig\":\"(Z)V\",\"args\":[") +
                                   (c.banner ? "true" : "false") + "]}";
            // Comparing the whole list also fails a scene that calls twice, or one that stays
            // silent instead of sending false.
            EXPECT_EQ(calls, std::vector<std::string>{expected});
        }
    }
}

TEST_F(MenuRules, MusicSwitchesOnlyWhenTheTrackChanges) {
    for (const SceneKind& kind : sceneKinds()) {
        for (const char* before : {music_title, music_select, music_door}) {
            SCOPED_TRACE(std::string(kind.name) + " after " + before);
            // Setting last_bgm by hand stands for the scene shown before; take() then drops the
            // calls recorded so far.
            last_bgm = before;
            audio->take();
            present(kind.create());
            std::vector<std::string> expected;
            // Credits after music_title expects no call at all, while character select after
            // music_title expects the stop and then the play, in that order.
            if (std::string(before) != kind.track)
                expected = {"stopBackgroundMusic ", std::string("playBackgroundMusic ") + kind.track};
            EXPECT_EQ(musicCalls(), expected);
            EXPECT_EQ(last_bgm, kind.track);
        }
    }
}

TEST_F(MenuRules, EverySceneSpeaksEachLanguageInRealGlyphs) {
    // 1 + i % 9 gives 1 to 9 in the first nine slots and 1 to 7 in the other seven, so no slot
    // stays at zero.
    for (int i = 0; i < 16; ++i) sharedGame()->unlock[i] = 1 + i % 9;   // every fighter and badge
    for (int language = 0; language < kLanguageCount; ++language) {
        useLanguage(language);
        for (const SceneKind& kind : sceneKinds()) {
            std::string where = std::string(kind.name) + " in " + kLanguages[language].langKey;
            SCOPED_TRACE(where);
            engine::Layer* layer = kind.create();
            present(layer);
            std::vector<std::string> shown = texts(layer);
            for (const char* key : kind.keys) {
                std::string translated = text(key);
                EXPECT_NE(translated, key);   // a text of the table, not the key standing in
                EXPECT_NE(std::find(shown.begin(), shown.end(), translated), shown.end()) << key;
            }
            // Only the file name is compared. Without a slash rfind() gives npos, and npos + 1
            // wraps to 0, which keeps the whole name.
            for (engine::Label* label : nodesOf<engine::Label>(layer))
                EXPECT_EQ(label->getFontName().substr(label->getFontName().rfind('/') + 1), text("FontName"));
            expectRealGlyphs(layer, where);
        }
    }
}

}  // namespace
