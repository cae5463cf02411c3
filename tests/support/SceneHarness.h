// A running engine on the generated game data for tests of scenes: the sheets, fonts and
// language table (English), a recording audio backend, and from the game context an empty bridge
// and the game state at its first-start values, loaded from a settings file of the test's own.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "engine/backend/headless/RecordingAudio.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Scene.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "tests/support/GameContextHarness.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

// Every node under `root` (itself included) that is a T, depth first.
template <typename T>
void collectNodes(engine::Node* node, std::vector<T*>& out) {
    if (auto* hit = dynamic_cast<T*>(node)) out.push_back(hit);
    for (engine::Node* child : node->getChildren()) collectNodes(child, out);
}
template <typename T>
std::vector<T*> nodesOf(engine::Node* root) {
    std::vector<T*> out;
    if (root) collectNodes(root, out);
    return out;
}

class SceneHarness : public GameContextHarness {
protected:
    void SetUp() override {
        GameContextHarness::SetUp();
        ::setenv("TAVOMI_NO_BROWSER", "1", 1);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(TAVOMI_TEST_DATA_DIR);
        files->setSearchPaths({"Data", "Data/TavomiData", "Data/fonts"});
        files->purgeCachedEntries();
        ASSERT_TRUE(LocalizedString::Create("lang.csv"));

        auto backend = std::make_unique<engine::RecordingAudio>();
        audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        audio->take();
        last_bgm.clear();

        game = sharedGame();
        useLanguage(1);
    }
    void TearDown() override {
        GameContextHarness::TearDown();
        last_bgm.clear();
    }

    // What the title does for the stored language: its column and its font.
    static void useLanguage(int language) {
        sharedGame()->lang = language;
        LocalizedString::Share()->SetLocalized(kLanguages[language].langKey);
        SetFont(LocalizedString::Share()->GetString("FontName", -1).c_str());
    }
    // Makes `layer` the running scene's only child, in place of any scene before it.
    engine::Scene* present(engine::Layer* layer) { return stage(layer, &engine::Director::replaceScene); }

    engine::RecordingAudio* audio = nullptr;
    RxnGame* game = nullptr;
};
