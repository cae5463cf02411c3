/*
 * Brackets one run of the game: the constructor clears leftovers, installs the state record and
 * fills its scene table, and the destructor detaches it again.
 */
#include "app/GameContext.h"

#include <stdexcept>

#include "combat/RxnPlayLayer.h"
#include "platform/ObjCalls.h"
#include "scenes/RxnCreditLayer.h"
#include "scenes/RxnDoorLayer.h"
#include "scenes/RxnLevelLayer.h"
#include "scenes/RxnPickCharLayer.h"
#include "scenes/RxnTitleLayer.h"
#include "text/LocalizedString.h"

namespace {

bool g_contextAlive = false;

template <typename SceneLayer>
engine::Layer* build() {
    return SceneLayer::create();
}

void endSingletons() {
    LocalizedString::Destroy();
    ObjCalls::resetBridge();
}

}  // namespace

GameContext::GameContext() {
    // Thrown before anything is touched, so the living context keeps its state.
    if (g_contextAlive) throw std::logic_error("one game context at a time");
    g_contextAlive = true;
    endSingletons();
    // Must precede the registrations: registerScene() drops a builder when no state is installed.
    installGameState(&state_);
    registerScene(GameScene::Title, build<RxnTitleLayer>);
    registerScene(GameScene::Credit, build<RxnCreditLayer>);
    registerScene(GameScene::PickChar, build<RxnPickCharLayer>);
    registerScene(GameScene::PickLevel, build<RxnLevelLayer>);
    registerScene(GameScene::Play, build<RxnPlayLayer>);
    registerScene(GameScene::Door, build<RxnDoorLayer>);
}

GameContext::~GameContext() {
    // state_ is destroyed after this body, so the shared pointer to it is cleared first.
    installGameState(nullptr);
    endSingletons();
    g_contextAlive = false;
}
