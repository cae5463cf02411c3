// The background as the window shows it: the frozen frame dimmed with "paused" over it, drawn at
// once although no frame runs, and gone with the foreground.
#include <memory>
#include <vector>

#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/scene/Label.h"
#include "shell/Launcher.h"
#include "shell/PausedCue.h"
#include "tests/support/GameHarness.h"

namespace {

class PausedCueTest : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        renderer = engine::createSoftwareRenderer(designW * 5, designH * 5);
        director()->setRenderer(renderer.get());
        show(engine::LayerColor::create(engine::Color4B(240, 200, 40, 255)));
    }
    void TearDown() override {
        director()->setRenderer(nullptr);
        GameHarness::TearDown();
    }
    // Pixels of the last drawn frame: how many are near white, and the colour at (x, y).
    struct Picture {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
        int whitish() const {
            int count = 0;
            for (size_t i = 0; i < rgba.size(); i += 4) count += rgba[i] > 220 && rgba[i + 1] > 220 && rgba[i + 2] > 220;
            return count;
        }
    };
    Picture picture() {
        Picture p;
        EXPECT_TRUE(renderer->readPixels(p.rgba, p.width, p.height));
        return p;
    }

    std::unique_ptr<engine::SoftwareRenderer> renderer;
    shell::Launcher launcher{shell::Options{}};
};

TEST_F(PausedCueTest, TheBackgroundDimsTheFrozenFrameAndWritesPausedOverIt) {
    const Picture playing = picture();
    EXPECT_EQ(playing.whitish(), 0);
    const uint64_t frames = director()->getTotalFrames();

    launcher.enterBackground();
    EXPECT_EQ(director()->getTotalFrames(), frames);   // drawn without a frame
    const Picture paused = picture();
    const uint8_t* corner = paused.at(5, 5);
    EXPECT_LT(corner[0], 140);   // the yellow, dimmed
    EXPECT_GT(corner[0], 60);    // but still there
    EXPECT_GT(paused.whitish(), 200);   // the word
    auto* cue = dynamic_cast<shell::PausedCue*>(director()->getOverlay());
    ASSERT_NE(cue, nullptr);
    bool hasText = false;
    for (engine::Node* child : cue->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) hasText = label->getString() == "paused";
    EXPECT_TRUE(hasText);

    launcher.enterForeground();
    EXPECT_EQ(director()->getOverlay(), nullptr);
    step(1);
    EXPECT_EQ(picture().rgba, playing.rgba);
}

}  // namespace
