/*
 * Builds the logo scene and leads it on to the title without any input. init() calls LoadMenu(),
 * which starts one timed sequence, on the logo or on the layer itself when the image is missing.
 * Either sequence ends in menuCallbackNext(), which replaces the scene.
 */
#include "app/InitWorld.h"

#include "app/RxnGame.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "scenes/RxnTitleLayer.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

engine::Scene* InitWorld::scene() {
    engine::Scene* scene = engine::Scene::create();
    InitWorld* layer = InitWorld::create();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

InitWorld* InitWorld::create() { return engine::createWithInit<InitWorld>(); }

bool InitWorld::init() {
    if (!Layer::init()) return false;
    LoadMenu();
    return true;
}

void InitWorld::LoadMenu() {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float W = visible.width, H = visible.height;

    engine::LayerColor* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), W, H);
    white->setAnchorPoint(engine::Vec2(0, 0));
    white->setPosition(0, 0);
    addChild(white, 0, kBackgroundTag);

    engine::Sprite* logo = CreateSpriteA("Pellaro_logo.png");
    if (!logo) {
        // Without its logo the screen still has to lead on: go straight to the next scene.
        runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                           engine::CallFuncN::create([this](engine::Node*) { menuCallbackNext(this); })));
        // The 1.5 s wait equals the logo's 0.5 s fade plus its 1 s hold, so both paths leave at
        // the same time.
        return;
    }
    logo->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    logo->setPosition(0.5f * W, 0.5f * H);
    float bw = logo->getBoundingBox().size.width;
    // The scaled width, bw * W / (bw + 200), stays below W for any logo. With W = 120 and bw =
    // 100, 240 > 120 holds, the scale is 120 / 300 = 0.4 and the logo becomes 40 wide.
    if (bw + 140 > W) logo->setScale(W / (bw + 200));
    addChild(logo, 0, kLogoTag);
    // Must come before the sequence runs, so that the fade-in starts from an invisible logo.
    logo->setOpacity(0);
    logo->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.5f), engine::DelayTime::create(1.0f),
        engine::CallFuncN::create([this](engine::Node* sender) { menuCallbackNext(sender); })));
}

void InitWorld::menuCallbackNext(engine::Ref*) {
    // Comes before the title layer is created, so the localization service is there when that
    // layer sets itself up.
    LocalizedString::Create("lang.csv");
    engine::Scene* next = RxnGame::sceneWithLayer(RxnTitleLayer::create());
    // If the title layer could not be created, next is null and no scene change is requested.
    if (next) engine::Director::getInstance()->replaceScene(engine::TransitionCrossFade::create(0.5f, next));
}
