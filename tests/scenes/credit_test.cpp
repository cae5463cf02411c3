/*
 * Checks the credits screen by presenting a RxnCreditLayer in the headless harness and reading its
 * nodes back. One test compares the text, colour, scale and position of the credit lines; the
 * other two tap the buttons below them and look at the sounds, the bridge calls and the running
 * scene. The sound and bridge logs are emptied before a tap, so what is read afterwards comes from
 * that tap.
 */
#include "content_settings.h"
#include "scenes/RxnCreditLayer.h"
#include "scenes/RxnTitleLayer.h"
#include "tests/scenes/MenuSceneFixture.h"

namespace {

using Credit = MenuScene;

TEST_F(Credit, SixteenLinesInTheirOrderAndColours) {
    auto* layer = RxnCreditLayer::create();
    present(layer);
    std::vector<engine::Label*> lines;
    // Direct children only, which keeps the captions nested inside the buttons out of the count.
    for (engine::Node* child : layer->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) lines.push_back(label);
    const std::vector<std::string> expected = TAVOMI_CONTENT_CREDIT_LINES;
    ASSERT_EQ(lines.size(), expected.size());
    const engine::Color3B heading(192, 192, 192), section(160, 160, 128), title(0, 192, 192), name(255, 255, 255);
    // Indexed in step with the expected texts, so a line added to or removed from the content
    // needs its colour here too.
    const engine::Color3B colours[16] = {heading, section, title, name,    title, name,    title, name,
                                         title,   name,    name,  section, name,  name,    section, name};
    // A quarter of the height left over beside 190: 34 / 4 = 8.5, which puts the first top at 224
    // - 8.5 - 2 = 213.5 and the last at 65.5.
    const float q = (224 - 190) / 4.0f;
    float previousTop = 1e9f;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]->getString(), expected[i]);
        EXPECT_EQ(lines[i]->getColor(), colours[i]);
        EXPECT_FLOAT_EQ(lines[i]->getScaleY(), 0.2f);
        EXPECT_FLOAT_EQ(lines[i]->getScaleX(), i == 10 ? 0.18f : 0.2f);   // the source note is narrowed
        // Centred, hanging from its place, each below the one before.
        engine::Rect box = lines[i]->getWorldBoundingBox();
        EXPECT_NEAR(box.getMidX(), 63, 1e-3);
        EXPECT_LT(box.getMaxY(), previousTop);
        EXPECT_LE(box.getMaxY(), 224 - q - 2 + 1e-3);
        previousTop = box.getMaxY();
    }
    EXPECT_EQ(lines[0]->getWorldBoundingBox().getMaxY(), 224 - q - 2);
    EXPECT_EQ(lines[15]->getWorldBoundingBox().getMaxY(), 224 - q - 150);
}

TEST_F(Credit, OkIsTheBackButtonAndLeadsToTheTitle) {
    auto* layer = RxnCreditLayer::create();
    present(layer);
    SimpleButton* ok = buttonWithRole(layer, ButtonRole::Back);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(caption(ok), text("txtOk"));
    EXPECT_NEAR(centre(ok).x, 0.25f * 126, 1e-3);
    EXPECT_NEAR(centre(ok).y, 17 + 18, 1e-3);
    effects();
    tapAt(centre(ok));
    EXPECT_EQ(effects(), std::vector<std::string>{sfx_click});
    EXPECT_NE(sceneLayerAfterFade<RxnTitleLayer>(), nullptr);
}

TEST_F(Credit, MoreGamesOpensTheStoreEachTimeAndStays) {
    auto* layer = RxnCreditLayer::create();
    engine::Scene* scene = present(layer);
    // Works out to (94.5, 35); buttonAt accepts a centre only within about 0.001 of it.
    const engine::Vec2 more(0.75f * 126, 17 + 18);
    SimpleButton* button = buttonAt(layer, more);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(caption(button), text("txtMoreGame"));
    EXPECT_EQ(button->getRole(), ButtonRole::None);
    effects();
    bridgeMethods();
    tapAt(more);
    tapAt(more);
    // As long as the wait for a fade elsewhere, so a scene change begun by either tap would show
    // below.
    step(40);
    EXPECT_EQ(effects(), (std::vector<std::string>{sfx_click, sfx_click}));
    int storeCalls = 0;
    for (const std::string& call : bridgeMethods()) storeCalls += call.find("\"onCallOpenUrl\"") != std::string::npos;
    EXPECT_EQ(storeCalls, 2);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

}  // namespace
