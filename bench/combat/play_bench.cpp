// The play scene at its busiest: nine enemies queued for a nine-key prompt, the full HUD (score,
// lives, both bars) and rage on, so the aura blinks and the bar and label flash every step.
//
// One fixed step without drawing and one frame drawn by the software renderer at 1080 x 1920,
// each printed as a share of the 1/60 s step (goals: at most 0.5 % for the step, 25 % for the
// drawn frame) and against the same work on an empty scene, measured in the same run.
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Assets.h"
#include "app/GameContext.h"
#include "app/RxnGame.h"
#include "bench/support/TimesReporter.h"
#include "combat/RxnPlayLayer.h"
#include "engine/backend/headless/RecordingAudio.h"
#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/core/View.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Scene.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace {

constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr int kFrameW = 1080, kFrameH = 1920;

}  // namespace

// The Director on a 1080 x 1920 frame (a 126 x 224 design), fed by a manual clock, running
// either the play scene set up as above or an empty scene.
class PlayStage {
public:
    explicit PlayStage(bool busy) {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        engine::View* view = engine::View::createWithFrameSize("bench", engine::Size(kFrameW, kFrameH));
        view->setDesignResolutionSize(126, 224, engine::ResolutionPolicy::ShowAll);
        director->setView(view);
        director->setClock(&clock_);
        director->setRenderer(nullptr);
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudio>());
        engine::Scene* scene = engine::Scene::create();
        if (busy) {
            RxnGame* game = sharedGame();
            game->mode = 1;
            game->level = 1;
            game->character = 0;
            game->unlock[0] = 3;
            layer_ = RxnPlayLayer::create();
            scene->addChild(layer_);
        }
        director->runWithScene(scene);
        frame();
        if (busy) busiest();
    }
    ~PlayStage() {
        engine::Director::getInstance()->setRenderer(nullptr);
        engine::Director::destroyInstance();
        engine::AutoreleasePool::current()->drain();
    }
    int steps() const { return layer_ ? layer_->view_.frameCount : 0; }
    bool ready() const {
        if (!layer_) return true;
        const RxnPlayView& view = layer_->view_;
        return layer_->rules_.seqLen == 9 && view.enemyQueue.count() == 9 && layer_->rules_.rageOn &&
               view.livesLabel && view.rageBar && view.promptBar;
    }
    // A drawn frame is measured as drawn whether it changed or not.
    void setRenderer(engine::Renderer* renderer) {
        engine::Director::getInstance()->setRenderer(renderer);
        engine::Director::getInstance()->setDrawOnlyChanges(false);
    }
    // One frame of exactly one fixed step.
    void frame() {
        clock_.advance(engine::Director::kDefaultAnimationInterval);
        engine::Director::getInstance()->mainLoop();
    }

private:
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // First prompt answered with the rage bar all but full, so rage starts; then a prompt of
    // nine keys. Rage and the prompt's time are made to last for as long as the benchmark runs.
    void busiest() {
        RxnPlayRules& rules = layer_->rules_;
        frames(180);
        rules.rageValue = rules.rageMax - 0.01f;
        layer_->onPressBtn(rules.seq[0]);
        rules.rageValue = 1e9f;
        rules.singlesLeft = 0;
        rules.score = 49;
        frames(29);   // the enemy is knocked out (its draws made); the next prompt is one step off
        // Nine keys, then the game's own draws again.
        rules.draw = [first = true]() mutable {
            if (!first) return std::rand();
            first = false;
            return 8;
        };
        frame();
        rules.timeLeft = rules.timeLimit = 1e9f;
        frames(120);   // the queue has walked to its places
    }

    engine::ManualClock clock_;
    RxnPlayLayer* layer_ = nullptr;
};

namespace {

void prepareContent() {
    engine::installSdlMedia(*engine::EngineContext::current());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(TAVOMI_BENCH_DATA_DIR);
    files->setSearchPaths({"Data", "Data/TavomiData", "Data/fonts"});
    // The game state is read from a folder of this run, never the player's own settings.
    const std::string userDir = "/tmp/tavomi-bench-" + std::to_string(::getpid()) + "/";
    files->createDirectory(userDir);
    files->setWritablePath(userDir);
    LocalizedString::Create("lang.csv");
    LocalizedString::Share()->SetLocalized(kLanguages[1].langKey);
    SetFont(LocalizedString::Share()->GetString("FontName", -1).c_str());
}

void BM_PlayStep(benchmark::State& state) {
    PlayStage stage(state.range(0) == 1);
    if (!stage.ready()) {
        state.SkipWithError("the nine-key prompt did not come");
        return;
    }
    const int before = stage.steps();
    for (auto _ : state) stage.frame();
    state.counters["steps"] = double(stage.steps() - before) / double(state.iterations());
}

void BM_PlayDrawnFrame(benchmark::State& state) {
    PlayStage stage(state.range(0) == 1);
    std::unique_ptr<engine::SoftwareRenderer> renderer = engine::createSoftwareRenderer(kFrameW, kFrameH);
    if (!renderer || !stage.ready()) {
        state.SkipWithError("no renderer or no nine-key prompt");
        return;
    }
    stage.setRenderer(renderer.get());
    stage.frame();   // uploads the sheets
    for (auto _ : state) stage.frame();
    stage.setRenderer(nullptr);
}

constexpr int kRepetitions = 7;   // the goals are read from the median
BENCHMARK(BM_PlayStep)->Arg(0)->Arg(1)->ArgName("busy")->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_PlayDrawnFrame)->Arg(0)->Arg(1)->ArgName("busy")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    engine::EngineContext engine;
    GameContext game;
    prepareContent();
    return runBenchmarks(argc, argv, [](const TimesReporter& times) {
        struct Line {
            const char* name;
            const char* what;
            double goalPercent;
        } lines[] = {{"BM_PlayStep", "fixed step, no drawing", 0.5},
                     {"BM_PlayDrawnFrame", "software-drawn frame 1080x1920", 25}};
        for (const Line& line : lines) {
            auto busy = times.seconds(std::string(line.name) + "/busy:1");
            if (!busy) continue;
            const double percent = *busy / kBudgetSeconds * 100;
            auto empty = times.seconds(std::string(line.name) + "/busy:0");
            auto ratio = times.ratio(std::string(line.name) + "/busy:1", std::string(line.name) + "/busy:0");
            char ours[64], baseline[64], goal[64];
            std::snprintf(ours, sizeof ours, "%.3f %% of 1/60 s", percent);
            std::snprintf(baseline, sizeof baseline, "%.3f %% (empty scene)", empty ? *empty / kBudgetSeconds * 100 : 0);
            std::snprintf(goal, sizeof goal, "<= %g %% of 1/60 s", line.goalPercent);
            printTableRow(std::string("play scene, ") + line.what + ", median of " + std::to_string(kRepetitions), ours,
                          baseline, ratio ? *ratio : 0, goal, percent <= line.goalPercent);
        }
    });
}
