// The engine's frame budget: one fixed step of a scene of 500 sprites, each running an action
// sequence (scheduler, actions and per-step updates, no touches, nothing drawn), and one frame
// of the same scene drawn by the software renderer at 720 x 1280.
//
// Both are printed as a share of the 1/60 s step (goals: at most 1 % for the step, 25 % for the
// drawn frame) and against the same work on an empty scene, measured in the same run; the drawn
// frame also against SDL's own software renderer drawing the same scene into a surface.
#include <SDL.h>
#include "bench/support/TimesReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/core/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using namespace engine;

constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr int kSprites = 500;

// A 64 x 64 sheet of sixteen 12 x 12 pictures (with a transparent border, like packed art).
Texture2D* makeSheet() {
    std::vector<uint8_t> rgba(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int cell = (y / 16) * 4 + x / 16, cx = x % 16, cy = y % 16;
            if (cx < 1 || cy < 1 || cx > 12 || cy > 12) continue;
            uint8_t* p = &rgba[(y * 64 + x) * 4];
            p[0] = uint8_t(60 + cell * 12);
            p[1] = uint8_t(255 - cell * 10);
            p[2] = uint8_t((cx * 20) & 0xFF);
            p[3] = (cx + cy) % 5 == 0 ? 128 : 255;
        }
    Texture2D* sheet = Texture2D::createWithPixels(64, 64, std::move(rgba));
    sheet->setAliasTexParameters();
    return sheet;
}

// The Director running a 126 x 224 design on a 720 x 1280 frame, fed by a manual clock.
class Stage {
public:
    explicit Stage(int sprites) {
        Director* director = Director::getInstance();
        director->reset();
        View* view = View::createWithFrameSize("bench", Size(720, 1280));
        view->setDesignResolutionSize(126, 224, ResolutionPolicy::ShowAll);
        director->setView(view);
        director->setClock(&clock_);
        director->setRenderer(nullptr);
        Scene* scene = Scene::create();
        Texture2D* sheet = makeSheet();
        for (int i = 0; i < sprites; ++i) {
            int cell = i % 16;
            SpriteFrame* frame = SpriteFrame::createWithTexture(
                sheet, Rect(float(cell % 4 * 16 + 1), float(cell / 4 * 16 + 1), 12, 12));
            Sprite* sprite = Sprite::createWithSpriteFrame(frame);
            sprite->setPosition(float(6 + (i * 7) % 114), float(6 + (i * 13) % 212));
            sprite->setFlippedX(i % 2 == 1);
            float dx = (i % 3 - 1) * 8.0f;
            sprite->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(0.4f, Vec2(dx, 6)), ScaleTo::create(0.3f, 1.25f),
                FadeTo::create(0.2f, 160), TintTo::create(0.2f, 255, 200, 120),
                DelayTime::create(0.1f), MoveBy::create(0.4f, Vec2(-dx, -6)),
                ScaleTo::create(0.3f, 1.0f), FadeTo::create(0.2f, 255),
                TintTo::create(0.2f, 255, 255, 255))));
            scene->addChild(sprite);
        }
        director->runWithScene(scene);
        frame();
    }
    ~Stage() {
        Director::getInstance()->setRenderer(nullptr);
        Director::destroyInstance();
        AutoreleasePool::current().drain();
    }
    // A drawn frame is measured as drawn whether it changed or not.
    void setRenderer(Renderer* renderer) {
        Director::getInstance()->setRenderer(renderer);
        Director::getInstance()->setDrawOnlyChanges(false);
    }
    // One frame of exactly one fixed step.
    void frame() {
        clock_.advance(Director::kDefaultAnimationInterval);
        Director::getInstance()->mainLoop();
    }

private:
    ManualClock clock_;
};

void BM_Step(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    for (auto _ : state) stage.frame();
}

// Frames of the stage drawn by `renderer`, after one that uploads the sheet.
void drawFrames(benchmark::State& state, Stage& stage, Renderer* renderer) {
    if (!renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    stage.setRenderer(renderer);
    stage.frame();
    for (auto _ : state) stage.frame();
    stage.setRenderer(nullptr);
}

void BM_DrawnFrame(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    std::unique_ptr<SoftwareRenderer> renderer = createSoftwareRenderer(720, 1280);
    drawFrames(state, stage, renderer.get());
}

// The baseline: SDL's software renderer (batched) drawing into a 720 x 1280 surface.
void BM_DrawnFrameBySdl(benchmark::State& state) {
    Stage stage(int(state.range(0)));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        state.SkipWithError("no surface");
        return;
    }
    SdlRenderer::enableBatching();
    {
        std::unique_ptr<SdlRenderer> renderer = SdlRenderer::create(SDL_CreateSoftwareRenderer(surface));
        drawFrames(state, stage, renderer.get());
    }
    SDL_FreeSurface(surface);
}

constexpr int kRepetitions = 7;   // the goals are read from the median
BENCHMARK(BM_Step)->Arg(0)->Arg(kSprites)->ArgName("sprites")->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_DrawnFrame)->Arg(0)->Arg(kSprites)->ArgName("sprites")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_DrawnFrameBySdl)->Arg(kSprites)->ArgName("sprites")->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    EngineContext engine;
    return runBenchmarks(argc, argv, [](const TimesReporter& times) {
        struct Line {
            const char* name;
            const char* what;
            double goalPercent;
        } lines[] = {{"BM_Step", "fixed step, no drawing", 1}, {"BM_DrawnFrame", "software-drawn frame", 25}};
        const std::string busy = "/sprites:" + std::to_string(kSprites), empty = "/sprites:0";
        for (const Line& line : lines) {
            auto full = times.seconds(line.name + busy);
            if (!full) continue;
            const double percent = *full / kBudgetSeconds * 100;
            auto none = times.seconds(line.name + empty);
            auto ratio = times.ratio(line.name + busy, line.name + empty);
            char ours[64], baseline[64], goal[64];
            std::snprintf(ours, sizeof ours, "%.2f %% of 1/60 s", percent);
            std::snprintf(baseline, sizeof baseline, "%.2f %% (no sprites)", none ? *none / kBudgetSeconds * 100 : 0);
            std::snprintf(goal, sizeof goal, "<= %g %% of 1/60 s", line.goalPercent);
            printTableRow(std::string(line.what) + ", " + std::to_string(kSprites) + " sprites, median of " +
                              std::to_string(kRepetitions),
                          ours, baseline, ratio ? *ratio : 0, goal, percent <= line.goalPercent);
        }
        auto sdl = times.seconds("BM_DrawnFrameBySdl" + busy);
        auto faster = times.ratio("BM_DrawnFrameBySdl" + busy, "BM_DrawnFrame" + busy);
        if (sdl && faster)
            std::printf("%-24s %d sprites: %6.2f %% of the 1/60 s budget; ours is %.1fx faster\n",
                        "SDL software renderer", kSprites, *sdl / kBudgetSeconds * 100, *faster);
    });
}
