/*
 * Builds the character select layer from a set of unlock counts and checks the grid it shows:
 * which pictures are lit, which carry a badge, and which have a button. Pictures are recognised by
 * their first animation frame, buttons by their place on the grid. Because the pictures slide in,
 * tests of their resting places step the clock first, while taps may come earlier. The rest follow
 * a tap through the shared game to the next scene.
 */
#include <map>

#include "engine/scene/Sprite.h"
#include "scenes/RxnLevelLayer.h"
#include "scenes/RxnPickCharLayer.h"
#include "scenes/RxnTitleLayer.h"
#include "tests/scenes/MenuSceneFixture.h"

namespace {

using PickChar = MenuScene;

// Where fighter k waits on the default 126 x 224 design.
engine::Vec2 home(int k) { return engine::Vec2(63 + 25 * (k % 4 - 1.5f), 116 + 36 * (1.5f - k / 4)); }

// The fighter pictures of the grid, by fighter.
std::map<int, engine::Sprite*> pictures(engine::Node* layer) {
    // Looks at direct children only. A sprite without a frame, or with one that is no fighter's
    // first, is left out, so other artwork on the layer does not count.
    std::map<int, engine::Sprite*> out;
    for (engine::Node* child : layer->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            for (int k = 0; k < 16; ++k)
                if (sprite->getSpriteFrame() && sprite->getSpriteFrame()->getName() == charframess[k][0]) out[k] = sprite;
    return out;
}

TEST_F(PickChar, OnlyWonFightersGetAButtonAndOnlyRepeatWinnersABadge) {
    struct Case {
        const char* name;
        std::map<int, int> unlock;            // fighter -> count; the rest 0
        std::map<int, std::string> badges;    // fighter -> badge text
    } cases[] = {
        {"first start", {{0, 1}}, {}},
        {"won again", {{0, 1}, {3, 2}, {5, 9}, {15, 1}}, {{3, "x2"}, {5, "x9"}}},
        // Damaged settings: a count below one is no fighter won, and the badge never promises
        // more than the nine lives a fighter can have.
        {"damaged counts", {{0, -4}, {2, 1}, {7, 12}}, {{7, "x9"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes all sixteen counts, zeros included, because the shared game still holds those of
        // the case before.
        for (int k = 0; k < 16; ++k) sharedGame()->unlock[k] = c.unlock.count(k) ? c.unlock.at(k) : 0;
        auto* layer = RxnPickCharLayer::create();
        ASSERT_NE(layer, nullptr);
        present(layer);
        step(60);   // every picture has slid home

        std::map<int, engine::Sprite*> grid = pictures(layer);
        // Keys can only be 0 to 15, so sixteen entries mean every fighter is there, and grid[k]
        // below never adds a null picture.
        ASSERT_EQ(grid.size(), 16u);
        for (int k = 0; k < 16; ++k) {
            engine::Sprite* picture = grid[k];
            EXPECT_NEAR(picture->getPositionX(), home(k).x, 1e-3) << k;
            EXPECT_NEAR(picture->getPositionY(), home(k).y, 1e-3) << k;
            bool won = c.unlock.count(k) && c.unlock.at(k) > 0;
            // Checks both directions at once: a fighter not won is dark, and a won one is not.
            EXPECT_EQ(picture->getColor() == engine::Color3B(24, 24, 24), !won) << k;
            std::vector<std::string> badge = texts(picture);
            if (c.badges.count(k)) {
                EXPECT_EQ(badge, std::vector<std::string>{c.badges.at(k)}) << k;
                EXPECT_EQ(nodesOf<engine::Label>(picture)[0]->getOutlineSize(), 4);
            } else {
                EXPECT_TRUE(badge.empty()) << k;
            }
        }
        // Compared as lists, so a missing or doubled button fails, and so does one out of fighter
        // order. With the damaged counts, -4 is skipped and the list is 2, 7.
        std::vector<int> withButton, expected;
        for (SimpleButton* button : nodesOf<SimpleButton>(layer)) {
            if (button->getRole() == ButtonRole::Back) continue;
            // The grid steps 25 across and 36 up, so this size leaves gaps of 5 and 4 between
            // neighbours.
            EXPECT_EQ(button->getContentSize(), engine::Size(20, 32));
            for (int k = 0; k < 16; ++k)
                if (centre(button).distanceSquared(home(k)) < 1e-6f) withButton.push_back(k);
        }
        for (const auto& [k, count] : c.unlock)
            if (count > 0) expected.push_back(k);
        EXPECT_EQ(withButton, expected);
    }
}

TEST_F(PickChar, PicturesSlideInFromTheLeftRightHandColumnsFirst) {
    for (int k = 0; k < 16; ++k) sharedGame()->unlock[k] = 1;
    auto* layer = RxnPickCharLayer::create();
    present(layer);
    std::map<int, engine::Sprite*> grid = pictures(layer);
    // Every picture is won here, yet fighter 0 still starts 100 units left of home; only the delay
    // per column sets the pictures apart.
    EXPECT_NEAR(grid[0]->getPositionX(), home(0).x - 100, 1e-3);
    step(12);   // 0.2 s: column 3 has set off (at most 0.207 s), column 0 not (at least 0.24 s)
    EXPECT_NEAR(grid[0]->getPositionX(), home(0).x - 100, 1e-3);
    // These come on top of the first 12 frames, 42 in all at 60 a second.
    step(30);   // 0.7 s: column 3 is home (0.207 + 0.3 s at the latest)
    EXPECT_NEAR(grid[3]->getPositionX(), home(3).x, 1e-3);
}

TEST_F(PickChar, PickingAFighterKeepsTheLevelAndOpensLevelSelect) {
    sharedGame()->unlock[6] = 3;
    // A level other than the first, so a scene that reset it to 0 would be noticed.
    sharedGame()->level = 3;
    present(RxnPickCharLayer::create());
    effects();
    // Fighter 6 is column 2 of row 1, at (75.5, 134).
    tapAt(home(6));   // the picture is still sliding in; its button already waits at home
    EXPECT_EQ(effects(), std::vector<std::string>{sfx_click});
    EXPECT_EQ(sharedGame()->character, 6);
    EXPECT_EQ(sharedGame()->level, 3);
    EXPECT_NE(sceneLayerAfterFade<RxnLevelLayer>(), nullptr);
}

TEST_F(PickChar, ADarkFighterCannotBePicked) {
    // Fighter 1 is given no count here, so the test relies on the fixture leaving that fighter
    // unwon.
    sharedGame()->character = 0;
    engine::Scene* scene = present(RxnPickCharLayer::create());
    // Lets the pictures come home first, so a tap without effect cannot be put down to the slide.
    step(60);
    effects();
    tapAt(home(1));
    // Gives a wrongly started fade time to replace the scene, which the last check would then see.
    step(40);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(sharedGame()->character, 0);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

TEST_F(PickChar, BackIsTheBackButtonAndLeadsToTheTitle) {
    auto* layer = RxnPickCharLayer::create();
    present(layer);
    SimpleButton* back = buttonWithRole(layer, ButtonRole::Back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(caption(back), text("txtBack"));
    // Half the design width of 126, so the button is centred.
    EXPECT_NEAR(centre(back).x, 63, 1e-3);
    EXPECT_NEAR(centre(back).y, 17 + 14, 1e-3);
    effects();
    tapAt(centre(back));
    EXPECT_EQ(effects(), std::vector<std::string>{sfx_click});
    EXPECT_NE(sceneLayerAfterFade<RxnTitleLayer>(), nullptr);
}

}  // namespace
