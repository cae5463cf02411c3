// Test fixture for the engine core: the engine harness with a 720 x 1280 frame showing a
// 126 x 224 design, and a recording renderer for the tests that look at drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineHarness.h"

namespace engine_test {

// One animation interval as the Director counts it (1/60 s in float).
constexpr double kStep = engine::Director::kDefaultAnimationInterval;

// Keeps the triangles it is given, one record per draw call.
class RecordingRenderer : public engine::Renderer {
public:
    struct Draw {
        engine::TextureId texture;
        std::vector<engine::Vertex> vertices;
    };
    std::vector<Draw> draws;
    int frames = 0;

    engine::TextureId createTexture(int, int, const uint8_t*) override { return ++lastTexture_; }
    void destroyTexture(engine::TextureId) override {}
    void setTextureLinear(engine::TextureId, bool) override {}
    int frameWidth() const override { return width_; }
    int frameHeight() const override { return height_; }
    void setFrameSize(int width, int height) override {
        width_ = width;
        height_ = height;
    }
    void beginFrame(engine::Color4B) override {
        draws.clear();
        ++frames;
    }
    void drawTriangles(engine::TextureId texture, const engine::Vertex* vertices, int vertexCount,
                       const int*, int) override {
        draws.push_back({texture, std::vector<engine::Vertex>(vertices, vertices + vertexCount)});
    }
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

private:
    engine::TextureId lastTexture_ = 0;
    int width_ = 0, height_ = 0;
};

class EngineTest : public EngineHarness {
protected:
    EngineTest() { frameSize = {720, 1280}; }

    // n frames of one step each.
    void steps(int n) { step(n); }
    // Runs `scene` and the frame that makes it current (one step).
    void runScene(engine::Scene* scene) {
        director()->runWithScene(scene);
        frame(0);
    }
    uint64_t stepCount() { return director()->getTotalSteps(); }
    // The start-up frame leaves the game one step ahead of real time (the accumulator at minus
    // one interval); a frame of two intervals then leaves nothing owed either way.
    void settle() {
        frame(0);
        frame(2 * kStep);
    }
};

}  // namespace engine_test
