// EngineContext: the services made in order and ended in reverse with nothing left behind, a
// clean start for every context, and a failed making unwound.
#include "engine/core/EngineContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/backend/headless/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextRenderer.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace {

using engine::EngineContext;
using Service = EngineContext::Service;

// Takes an EngineContext through its whole life and asks isAlive which services exist at each
// point: one more after each step of the making, none after the end or a failed making, the full
// set again in the next context. kAll lists the services in the order the tests expect them to be
// made, so a prefix of it is the expected state part-way through, and aliveNow() filters that
// list. The fixture gives each test a temporary folder. Tests that need it point the engine there
// after the context is made, because a new context does not keep the folder of an earlier one.
constexpr Service kAll[] = {Service::Files,        Service::Settings,      Service::Audio,   Service::Textures,
                            Service::SpriteFrames, Service::Notifications, Service::Director};
// The loops below would pass without looking at every service if kAll fell short of kServiceCount,
// so a mismatch stops the build.
static_assert(std::size(kAll) == EngineContext::kServiceCount);

// The result is in kAll order whatever the order of making; that order only shows when this is
// called again after each step.
std::vector<Service> aliveNow() {
    std::vector<Service> alive;
    for (Service service : kAll)
        if (EngineContext::isAlive(service)) alive.push_back(service);
    return alive;
}

// Comparing text lets a failed EXPECT_EQ print which services differ.
std::vector<std::string> names(const std::vector<Service>& services) {
    std::vector<std::string> out;
    for (Service service : services) out.push_back(engine::serviceName(service));
    return out;
}

// As a game layer does: it listens while on stage and stops its music when it leaves, and notes
// which of those services were still there at that moment.
class StageNode : public engine::Node {
public:
    static StageNode* create() { return engine::createWithInit<StageNode>(); }
    void onEnter() override {
        engine::Node::onEnter();
        // Registered under `this`, the same key by which onExit removes it. The callback is empty
        // because only the registration matters.
        engine::NotificationCenter::getInstance()->addObserver(this, [](engine::Ref*) {}, "coins", nullptr);
    }
    void onExit() override {
        // getInstanceIfAlive asks without the debug stop that getInstance makes for a missing
        // service, so the flag is recorded before the lines below rely on the services.
        servicesAtExit = engine::NotificationCenter::getInstanceIfAlive() && engine::AudioEngine::getInstanceIfAlive() &&
                         engine::TextureCache::getInstanceIfAlive();
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        engine::AudioEngine::getInstance()->stopBackgroundMusic();
        engine::Node::onExit();
    }
    // Static so that the test can read it after the context has ended without touching the node.
    static inline bool servicesAtExit = false;
};

class EngineContextTest : public ::testing::Test {
protected:
    // A member of the fixture outlives the contexts made in a test body, so the folder is still
    // there while they end.
    TempFolder dir;
    void SetUp() override { useDesktopMedia(); }
};

TEST_F(EngineContextTest, EachServiceIsMadeAfterTheOnesBeforeItAndBeforeTheRest) {
    std::vector<std::vector<Service>> aliveAtEach;
    // The callback runs inside the constructor, once a service has been made, so the list it fills
    // has to exist before the context.
    EngineContext context([&](Service) { aliveAtEach.push_back(aliveNow()); });
    // Stops on a wrong count, since with more snapshots than services kAll + i + 1 would run past
    // the array.
    ASSERT_EQ(aliveAtEach.size(), std::size(kAll));
    // Snapshot i must hold exactly the first i + 1 services: after Audio, i = 2, that is Files,
    // Settings and Audio.
    for (size_t i = 0; i < aliveAtEach.size(); ++i)
        EXPECT_EQ(names(aliveAtEach[i]), names(std::vector<Service>(kAll, kAll + i + 1))) << "after service " << i;
}

TEST_F(EngineContextTest, EndingAPlayingEngineLeavesNoInstanceBehind) {
    ASSERT_TRUE(rendertest::writeImage(dir.file("hero.png"), 2, 2, [](int, int) { return engine::Color4B(9, 9, 9, 255); }));
    StageNode::servicesAtExit = false;
    {
        EngineContext context;
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        // Not flushed, so the context ends with a settings change still unsaved.
        engine::UserDefault::getInstance()->setIntegerForKey("coins", 3);
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudio>());
        engine::Director* director = engine::Director::getInstance();
        director->setView(engine::View::createWithFrameSize("test", {720, 1280}));
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(StageNode::create());
        // The bare name is found because dir was made the search path above.
        engine::Sprite* hero = engine::Sprite::createWithTexture(engine::TextureCache::getInstance()->addImage("hero.png"));
        ASSERT_NE(hero, nullptr);
        // Five seconds long while only one frame is run, so the action is still going when the
        // context ends.
        hero->runAction(engine::MoveBy::create(5, engine::Vec2(10, 0)));
        scene->addChild(hero);
        director->runWithScene(scene);
        // runWithScene only takes effect in a frame; without this one the scene would not be
        // running and onEnter would not have registered the observer.
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
    }
    // True needs both that onExit ran during the ending and that notifications, audio and textures
    // were alive then. A scene dropped without leaving the stage would leave the flag false.
    EXPECT_TRUE(StageNode::servicesAtExit) << "the scene left the stage after a service it uses had gone";
    EXPECT_EQ(names(aliveNow()), std::vector<std::string>{});
}

TEST_F(EngineContextTest, EveryContextStartsCleanWhateverCameBefore) {
    ASSERT_TRUE(rendertest::writeImage(dir.file("hero.png"), 1, 1, [](int, int) { return engine::Color4B(); }));
    const std::string hero = dir.file("hero.png");
    int heard = 0;
    // Leaves a mark in every service; the settings file gets one saved entry and one unsaved.
    auto markEverything = [&] {
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
        engine::UserDefault::getInstance()->setIntegerForKey("saved", 1);
        // A failed ASSERT returns from this lambda only; the test is marked as failed but goes on
        // to the second context.
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
        engine::UserDefault::getInstance()->setIntegerForKey("unsaved", 2);
        engine::AudioEngine::getInstance()->setMuted(true);
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudio>());
        ASSERT_NE(engine::TextureCache::getInstance()->addImage(hero), nullptr);
        // Nothing here removes this observer, so only the end of the context can. It refers to
        // heard, which is declared outside both contexts.
        engine::NotificationCenter::getInstance()->addObserver(nullptr, [&](engine::Ref*) { ++heard; }, "coins", nullptr);
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop();
    };
    {
        // Ends with this block, so a mark found by the next context came either from the settings
        // file or from a service that was not cleared.
        EngineContext gone;
        markEverything();
    }
    {
        EngineContext context;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        EXPECT_NE(files->getWritablePath(), dir.path());
        // A freshly constructed FileUtils supplies the default paths, so they need not be spelled
        // out here.
        EXPECT_EQ(files->getSearchPaths(), engine::FileUtils().getSearchPaths());
        // The folder is chosen again before the settings are asked for. "saved" was flushed and
        // comes back as 1; "unsaved" comes back as 0, which also shows that ending a context does
        // not flush.
        files->setWritablePath(dir.path());
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("saved"), 1) << "read again from the file";
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("unsaved"), 0);
        EXPECT_FALSE(engine::AudioEngine::getInstance()->isMuted());
        EXPECT_EQ(engine::AudioEngine::getInstance()->getBackend(), nullptr);
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(hero), nullptr);
        // Posts the name observed in the first context; heard would become 1 if that observer had
        // lived on.
        engine::NotificationCenter::getInstance()->postNotification("coins");
        EXPECT_EQ(heard, 0);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
        EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), 0u);
    }
}

// Asking for a service with no context is a slip of the caller's: a debug build stops on it, a
// release one says which service it was and makes nothing.
TEST_F(EngineContextTest, NoServiceIsMadeOutsideAContext) {
    const std::vector<std::pair<const char*, std::function<const void*()>>> asks = {
        {"FileUtils", [] { return engine::FileUtils::getInstance(); }},
        {"UserDefault", [] { return engine::UserDefault::getInstance(); }},
        {"AudioEngine", [] { return engine::AudioEngine::getInstance(); }},
        {"TextureCache", [] { return engine::TextureCache::getInstance(); }},
        {"SpriteFrameCache", [] { return engine::SpriteFrameCache::getInstance(); }},
        {"NotificationCenter", [] { return engine::NotificationCenter::getInstance(); }},
        {"Director", [] { return engine::Director::getInstance(); }},
    };
    for (const auto& [name, ask] : asks) {
        SCOPED_TRACE(name);
        const void* got = nullptr;
        // In a debug build the statement runs in a child process, so got stays null here whatever
        // happens there. In a release build it runs in this process, and the null check below then
        // tests what ask() returned.
        EXPECT_DEBUG_DEATH(got = ask(), "without an engine context");
        EXPECT_EQ(got, nullptr);
    }
    EXPECT_EQ(names(aliveNow()), std::vector<std::string>{});
    EngineContext context;
    // The same calls must succeed now, which shows that the missing context was the reason for the
    // refusals.
    for (const auto& [name, ask] : asks) EXPECT_NE(ask(), nullptr) << name;
}

// A rasteriser that counts the fonts it has open.
class CountingRasterizer : public engine::text::FontRasterizer {
public:
    explicit CountingRasterizer(int& open) : open_(open) {}
    std::unique_ptr<engine::text::Font> open(const std::vector<uint8_t>&, int, std::string&) override {
        return std::make_unique<CountedFont>(open_);
    }

private:
    struct CountedFont : engine::text::Font {
        // Up in the constructor and down in the destructor, so the counter is the number of living
        // fonts, whoever drops them.
        explicit CountedFont(int& open) : open_(open) { ++open_; }
        ~CountedFont() override { --open_; }
        bool render(const std::string&, const char*, int, engine::TextHAlignment, engine::TextImage&) override {
            return false;
        }
        int& open_;
    };
    int& open_;
};

TEST_F(EngineContextTest, EndingAContextClosesTheFontsItsRunOpened) {
    dir.write("face.ttf", "any bytes: the counting rasteriser opens them all");
    int open = 0;
    // Installed once for both runs: ending a context closes the fonts but leaves the rasteriser in
    // place, so the second run can count to 2 again.
    engine::text::setFontRasterizer(std::make_unique<CountingRasterizer>(open));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        {
            EngineContext context;
            EXPECT_TRUE(engine::text::canOpen(dir.file("face.ttf"), 12));
            // The same file at another size is a second font, and a font opened by canOpen stays
            // open after the call, hence the 2.
            EXPECT_TRUE(engine::text::canOpen(dir.file("face.ttf"), 20));
            EXPECT_EQ(open, 2);
        }
        EXPECT_EQ(open, 0);
    }
    // The rasteriser refers to the local counter, so it has to be replaced before the test
    // returns.
    engine::text::setFontRasterizer(nullptr);
}

TEST_F(EngineContextTest, TheSettingsAreReadFromTheFolderChosenAfterTheContextWasMade) {
    {
        EngineContext first;
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        engine::UserDefault::getInstance()->setIntegerForKey("coins", 7);
        ASSERT_TRUE(engine::UserDefault::getInstance()->flush());
    }
    EngineContext context;
    // Set only now, with the context already made: settings read during the making would have come
    // from another folder and missed the 7.
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("coins"), 7);
    EXPECT_EQ(engine::UserDefault::getInstance()->getFilePath(), dir.file(engine::UserDefault::kFileName));
}

TEST_F(EngineContextTest, AFailedMakingEndsWhatWasMadeAndLeavesTheWayOpen) {
    for (Service failing : kAll) {
        SCOPED_TRACE(engine::serviceName(failing));
        std::vector<Service> made;
        auto failAt = [&](Service service) {
            // The service is already made when the callback hears of it, so the failing one is
            // itself among those to be ended.
            made.push_back(service);
            if (service == failing) throw std::runtime_error("no room");
        };
        // No context object exists after the throw, so nothing is left for the test to end: the
        // services must be gone by the next lines.
        EXPECT_THROW(EngineContext context(failAt), std::runtime_error);
        // The making stops at the failure: for Audio, made holds Files, Settings and Audio.
        EXPECT_EQ(made.back(), failing);
        EXPECT_EQ(names(aliveNow()), std::vector<std::string>{});
        // Would be refused if the failed context still counted as living. It ends with this round
        // of the loop, before the next failure is tried.
        EngineContext after;
        EXPECT_EQ(aliveNow().size(), std::size(kAll));
    }
}

TEST_F(EngineContextTest, ASecondContextWhileOneLivesIsRefusedAndTouchesNothing) {
    EngineContext context;
    engine::FileUtils::getInstance()->setSearchPaths({dir.path()});
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A copy, so a later change to the paths inside files would show in the comparison.
    const std::vector<std::string> paths = files->getSearchPaths();
    EXPECT_THROW(EngineContext second, std::logic_error);
    EXPECT_EQ(engine::FileUtils::getInstance(), files);
    EXPECT_EQ(files->getSearchPaths(), paths);
    // Shows that the paths compared above are the ones set in this test and not the defaults.
    EXPECT_EQ(paths.front(), dir.path());
    // A refusal must not unwind like a failed making does, because these services belong to the
    // first context.
    EXPECT_EQ(aliveNow().size(), std::size(kAll));
}

}  // namespace
