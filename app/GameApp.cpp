#include "app/GameApp.h"

#include <cstdio>
#include <memory>
#include <new>

#include "app/InitWorld.h"
#include "app/ArchiveSettings.h"
#include "app/ZipFileUtils.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace {

std::unique_ptr<GameApp> g_app;
GameData* g_gameData = nullptr;

}  // namespace

engine::Size designSizeForFrame(const engine::Size& frame) {
    float w = frame.width, h = frame.height;
    float rxnw = 120;
    float rxnh = 120 / w * h;
    if (rxnh < 224) {
        rxnh = 224;
        rxnw = 224 / h * w;
        if (rxnw > 140) rxnw = 140;
    }
    return {rxnw, rxnh};
}

GameApp::~GameApp() = default;

void GameApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create("Tavomi");
        director->setOpenGLView(view);
    }
    engine::Size design = designSizeForFrame(view->getFrameSize());
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::SHOW_ALL);

    director->setDisplayStats(false);
    director->setContentScaleFactor(1.0f);
    director->setAnimationInterval(1.0f / 60);
    // The Director's frame loop is the fixed-step loop the game's timing relies on.

    ZipFileUtils* files = ZipFileUtils::getInstance();
    files->setSearchPaths({"Data", "Data/TavomiData", "Data/fonts"});
    // A missing or damaged archive just means every resource comes from the loose folders.
    files->addZipResource("Resources.zip", kArchivePassword, true);

    director->runWithScene(InitWorld::scene());
    return true;
}

void GameApp::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void GameApp::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

void startGameApp() {
    std::fprintf(stderr, "main: Tavomi native start\n");
    g_app.reset();
    g_app.reset(new (std::nothrow) GameApp());
}

GameApp* runningGameApp() { return g_app.get(); }

void stopGameApp() { g_app.reset(); }

GameData* GameData::share() {
    Create();
    return g_gameData;
}

bool GameData::Create() {
    if (!g_gameData) g_gameData = new GameData();
    return true;
}

void GameData::Destroy() {
    delete g_gameData;
    g_gameData = nullptr;
}
