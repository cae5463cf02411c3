#include "app/RxnGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>

#include "app/Assets.h"
#include "combat/RxnPlayLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/services/DeviceLocale.h"
#include "engine/services/UserDefault.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/Transition.h"
#include "scenes/RxnCreditLayer.h"
#include "scenes/RxnDoorLayer.h"
#include "scenes/RxnLevelLayer.h"
#include "scenes/RxnPickCharLayer.h"
#include "scenes/RxnTitleLayer.h"

namespace {

RxnGame* g_game = nullptr;

struct Key {
    char text[16];
};

Key key(const char* format, int index) {
    Key k;
    std::snprintf(k.text, sizeof k.text, format, index);
    return k;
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

RxnGame* sharedGame() {
    if (!g_game) {
        // A plain record: zero every field, then read the stored ones.
        RxnGame* game = static_cast<RxnGame*>(::operator new(sizeof(RxnGame)));
        std::memset(static_cast<void*>(game), 0, sizeof(RxnGame));
        game->load();
        g_game = game;
    }
    return g_game;
}

RxnGame* peekSharedGame() { return g_game; }

void RxnGame::load() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (int i = 0; i < 5; ++i) {
        hisym[i] = store->getIntegerForKey(key("hisym%d", i).text, 0);
        hichr[i] = store->getIntegerForKey(key("hichr%d", i).text, 0);
    }
    for (int i = 0; i < 16; ++i) unlock[i] = store->getIntegerForKey(key("unlock%d", i).text, i == 0 ? 1 : 0);
    coin = std::max(0, store->getIntegerForKey("coin", 0));
    lang = store->hasKey("lang") ? store->getIntegerForKey("lang", 0) : firstLanguageOfDevice();
    // The game never writes a language past the last one; a stored value out of range is
    // damage, and the default language is the one safe reading of it.
    if (lang < 0 || lang >= kLanguageCount) lang = 0;
}

void RxnGame::save() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (int i = 0; i < 5; ++i) {
        store->setIntegerForKey(key("hisym%d", i).text, hisym[i]);
        store->setIntegerForKey(key("hichr%d", i).text, hichr[i]);
    }
    for (int i = 0; i < 16; ++i) store->setIntegerForKey(key("unlock%d", i).text, unlock[i]);
    store->setIntegerForKey("coin", coin);
    store->setIntegerForKey("lang", lang);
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

void RxnGame::goBattle() {}
void RxnGame::goBattleInfo() {}

// --- navigation ---------------------------------------------------------------------------

namespace {

// Builds the scene's layer only once it is sure to be shown: building one runs its set-up (music,
// banner), which a change that is refused must not do.
template <typename TargetLayer>
void goToLayer() {
    // One way out of a scene: while a change is on its way, another is not even started.
    if (engine::Director::getInstance()->isChangingScene()) return;
    // A scene that cannot be built must not strand the player: fall back to the title, and if
    // even that fails stay where we are, which is still a live screen.
    engine::Layer* layer = TargetLayer::create();
    if (!layer) layer = RxnTitleLayer::create();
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

void RxnGame::goTitle() { goToLayer<RxnTitleLayer>(); }
void RxnGame::goCredit() { goToLayer<RxnCreditLayer>(); }
void RxnGame::goPickChar() { goToLayer<RxnPickCharLayer>(); }
void RxnGame::goPickLevel() { goToLayer<RxnLevelLayer>(); }
void RxnGame::goPlay() { goToLayer<RxnPlayLayer>(); }
void RxnGame::goDoor() { goToLayer<RxnDoorLayer>(); }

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
