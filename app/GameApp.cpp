#include "app/GameApp.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "app/InitWorld.h"
#include "app/ArchiveSettings.h"
#include "app/ZipFileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"

namespace {

// Where the resources are: the loose folders under the resource root, and the archive over them.
const char* const kSearchPaths[] = {"Data", "Data/TavomiData", "Data/fonts"};
constexpr const char* kArchiveName = "Resources.zip";

}  // namespace

bool holdsGameData(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_regular_file(fs::path(root) / kArchiveName, error)) return true;
    for (const char* folder : kSearchPaths) {
        const fs::path path = fs::path(root) / folder;
        if (fs::is_directory(path, error) && !fs::is_empty(path, error)) return true;
    }
    return false;
}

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

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::View* view = director->getView();
    if (!view) {
        view = engine::View::create("Tavomi");
        director->setView(view);
    }
    engine::Size design = designSizeForFrame(view->getFrameSize());
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::ShowAll);

    director->setAnimationInterval(1.0f / 60);
    // The Director's frame loop is the fixed-step loop the game's timing relies on.

    ZipFileUtils* files = ZipFileUtils::getInstance();
    files->setSearchPaths({std::begin(kSearchPaths), std::end(kSearchPaths)});
    // A missing or damaged archive just means every resource comes from the loose folders; the
    // file utility or the archive reader has already said what kept it out.
    if (!files->addZipResource(kArchiveName, kArchivePassword, true))
        engine::logDebug("GameApp: no %s; every resource comes from the loose folders", kArchiveName);

    director->runWithScene(InitWorld::scene());
    return true;
}

void GameApp::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void GameApp::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

// The shell owns the one application object it gets from here.
std::unique_ptr<engine::Application> CreateGameApp() { return std::make_unique<GameApp>(); }
