#include "app/RxnGame.h"

#include <algorithm>
#include <cassert>
#include <string>

#include <strings.h>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/services/UserDefault.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/Transition.h"

namespace {

GameState* g_state = nullptr;

constexpr RxnGameField kFields[kRxnGameFieldCount] = {
    {"mode", offsetof(RxnGame, mode), 0, 0, 1, false},
    {"level", offsetof(RxnGame, level), 0, 0, 4, false},
    {"character", offsetof(RxnGame, character), 0, 0, 15, false},
    {"pendingScore", offsetof(RxnGame, pendingScore), 0, 0, INT32_MAX, false},
    {"lastScore", offsetof(RxnGame, lastScore), 0, 0, INT32_MAX, false},
    {"lang", offsetof(RxnGame, lang), 0, 0, kLanguageCount - 1, true},
    {"coin", offsetof(RxnGame, coin), 0, 0, INT32_MAX, true},
    {"hisym", offsetof(RxnGame, hisym), 5, 0, INT32_MAX, true},
    {"hichr", offsetof(RxnGame, hichr), 5, 0, INT32_MAX, true},
    {"unlock", offsetof(RxnGame, unlock), 16, 0, 9, true},
};

// The stored key of an entry: the name, and the index of a table entry ("hisym3").
std::string keyOf(const RxnGameField& field, int index) {
    return field.count ? field.name + std::to_string(index) : field.name;
}

// What a first start holds: nothing, but the first fighter is owned from the start.
int32_t firstStartValue(const RxnGameField& field, int index) {
    return field.offset == offsetof(RxnGame, unlock) && index == 0 ? 1 : 0;
}

// The game's language for a locale, or -1 when it speaks none of the six. Simplified Chinese is
// not the traditional script the game writes.
int languageOfLocale(const engine::Locale& locale) {
    static const char* const kCodes[kLanguageCount] = {"zh", "en", "ja", "ko", "th", "vi"};
    for (int index = 0; index < kLanguageCount; ++index) {
        if (strcasecmp(locale.language.c_str(), kCodes[index]) != 0) continue;
        if (index == 0)
            for (const char* simplified : {"CN", "SG", "Hans"})
                if (strcasecmp(locale.country.c_str(), simplified) == 0) return -1;
        return index;
    }
    return -1;
}

// Before the player has ever picked one: the first of the device's languages the game speaks.
int firstLanguageOfDevice() {
    for (const engine::Locale& locale : engine::preferredLocales())
        if (int index = languageOfLocale(locale); index >= 0) return index;
    return 0;
}

}  // namespace

const RxnGameField (&rxnGameFields())[kRxnGameFieldCount] { return kFields; }

void installGameState(GameState* state) { g_state = state; }

void registerScene(GameScene scene, SceneBuilder build) {
    if (g_state) g_state->builders[static_cast<int>(scene)] = build;
}

RxnGame* sharedGame() {
    if (!g_state) {
        assert(!"sharedGame() with no game context");
        engine::log("RxnGame: no game context holds a game state");
        return nullptr;
    }
    if (!g_state->loaded) {
        g_state->loaded = true;
        g_state->record.load();
    }
    return &g_state->record;
}

RxnGame* peekSharedGame() { return g_state && g_state->loaded ? &g_state->record : nullptr; }

void RxnGame::load() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const RxnGameField& field : kFields) {
        if (!field.stored) continue;
        int32_t* slot = field.slot(*this);
        for (int i = 0; i < std::max(field.count, 1); ++i) {
            const int32_t fresh = firstStartValue(field, i);
            const int32_t value = store->getIntegerForKey(keyOf(field, i).c_str(), fresh);
            // The game never writes a value out of its field's range: one there is damage, and
            // the first start's value is the one safe reading of it.
            slot[i] = value < field.min || value > field.max ? fresh : value;
        }
    }
    // Before the player has ever picked a language, the device's.
    if (!store->hasKey("lang")) lang = firstLanguageOfDevice();
}

void RxnGame::save() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (const RxnGameField& field : kFields) {
        if (!field.stored) continue;
        const int32_t* slot = field.slot(*this);
        for (int i = 0; i < std::max(field.count, 1); ++i) store->setIntegerForKey(keyOf(field, i).c_str(), slot[i]);
    }
    // The game plays on either way: the progress stays in memory and the next save point tries
    // again. The store has logged why.
    if (!store->flush()) engine::log("RxnGame: progress not saved; it is kept until the game ends");
}

int RxnGame::getUnlockCharCount() const {
    return static_cast<int>(std::count_if(std::begin(unlock), std::end(unlock), [](int32_t u) { return u > 0; }));
}

bool RxnGame::isCharUnlock2() const {
    return std::any_of(std::begin(unlock), std::end(unlock), [](int32_t u) { return u > 1; });
}

int getunlockscore() {
    int owned = sharedGame()->getUnlockCharCount();
    return owned < 4 ? 50 : owned < 8 ? 100 : 200;
}

// --- navigation ---------------------------------------------------------------------------

namespace {

// Builds the scene's layer only once it is sure to be shown: building one runs its set-up (music,
// banner), which a change that is refused must not do.
void goToScene(GameScene target) {
    // One way out of a scene: while a change is on its way, another is not even started.
    if (engine::Director::getInstance()->isChangingScene() || !g_state) return;
    // A scene that cannot be built must not strand the player: fall back to the title, and if
    // even that fails stay where we are, which is still a live screen.
    auto build = [](GameScene scene) -> engine::Layer* {
        SceneBuilder builder = g_state->builders[static_cast<int>(scene)];
        return builder ? builder() : nullptr;
    };
    engine::Layer* layer = build(target);
    if (!layer) layer = build(GameScene::Title);
    if (layer) RxnGame::goSceneWithLayer(layer);
}

}  // namespace

engine::Scene* RxnGame::sceneWithLayer(engine::Layer* layer) {
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

engine::Scene* RxnGame::goSceneWithLayer(engine::Layer* layer) {
    // The scene being left still runs its timers and actions through the fade: a second change
    // from it (or a second tap in the frame of the first) would cut the fade short and build
    // yet another scene. The first change stands.
    if (engine::Director::getInstance()->isChangingScene()) {
        // A layer that will never be shown must not keep itself alive through its own actions.
        if (layer && !layer->isRunning()) layer->cleanup();
        return nullptr;
    }
    engine::Scene* scene = sceneWithLayer(layer);
    if (!scene) return nullptr;
    engine::TransitionFade* fade = engine::TransitionFade::create(0.5f, scene);
    if (!fade) return nullptr;
    engine::Director::getInstance()->replaceScene(fade);
    return scene;
}

void RxnGame::goTitle() { goToScene(GameScene::Title); }
void RxnGame::goCredit() { goToScene(GameScene::Credit); }
void RxnGame::goPickChar() { goToScene(GameScene::PickChar); }
void RxnGame::goPickLevel() { goToScene(GameScene::PickLevel); }
void RxnGame::goPlay() { goToScene(GameScene::Play); }
void RxnGame::goDoor() { goToScene(GameScene::Door); }

void RxnGame::ui_logo(engine::Node* parent, float scaleX, float scaleY, float x, float y, float anchorX,
                      float anchorY, bool antiAlias) {
    const char* frameName = (lang == 0 || lang == 2) ? "logo_c.png" : "logo_e.png";
    engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!logo || !parent) return;
    if (engine::Texture2D* texture = logo->getTexture()) {
        if (antiAlias)
            texture->setAntiAliasTexParameters();
        else
            texture->setAliasTexParameters();
    }
    parent->addChild(logo);
    logo->setScaleX(scaleX);
    logo->setScaleY(scaleY);
    logo->setAnchorPoint(engine::Vec2(anchorX, anchorY));
    logo->setPosition(x, y);
}
