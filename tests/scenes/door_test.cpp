#include "scenes/RxnDoorLayer.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "combat/RxnChar.h"
#include "combat/RxnPlayLayer.h"
#include "engine/backend/headless/RecordingAudio.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "scenes/RxnTitleLayer.h"
#include "tests/support/SceneHarness.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace {

int64_t fixedClock() { return 100000; }

std::string textOf(engine::Node* node) {
    std::vector<engine::Label*> labels = nodesOf<engine::Label>(node);
    return labels.empty() ? std::string() : labels.front()->getString();
}

// What rand() % 16 gives after srand(seed), `count` draws.
std::vector<int> drawsOf(unsigned seed, int count) {
    std::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(std::rand() % 16);
    return draws;
}

// The first seed whose first draws are what a case needs.
unsigned seedWhere(const std::function<bool(const std::vector<int>&)>& wanted, int count) {
    for (unsigned seed = 1; seed < 200000; ++seed)
        if (wanted(drawsOf(seed, count))) return seed;
    ADD_FAILURE() << "no seed gives the draws wanted";
    return 1;
}

// The door scene on the generated content, in English, with a fresh game: fighter 0 only,
// no coins. Audio and the shell's calls are recorded.
class DoorScene : public SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        ObjCalls::setClock(fixedClock);
        ObjCalls::lastInterstitialTime = 0;
    }
    void TearDown() override {
        ObjCalls::setClock(nullptr);
        SceneHarness::TearDown();
    }

    // A run of `score` closed with `coinsBefore` coins, as the play scene leaves it.
    RxnDoorLayer* enterAfterRun(int coinsBefore, int score) {
        game->coin = coinsBefore + score;
        game->pendingScore = game->lastScore = score;
        return enter();
    }
    RxnDoorLayer* enter() {
        RxnDoorLayer* layer = RxnDoorLayer::create();
        present(layer);
        return layer;
    }
    void seconds(float s) { step(static_cast<int>(s * 60 + 0.5f)); }

    // Effects played over the next `frames` steps, each with the step it was heard in (1-based).
    struct Heard {
        int step;
        std::string path;
    };
    std::vector<Heard> listen(int frames) {
        std::vector<Heard> heard;
        for (int i = 1; i <= frames; ++i) {
            step(1);
            for (const engine::AudioRecord& r : audio->take())
                if (r.op == "playEffect") heard.push_back({i, *r.path});
        }
        return heard;
    }
    static int count(const std::vector<Heard>& heard, const char* path) {
        int n = 0;
        for (const Heard& h : heard) n += h.path == path;
        return n;
    }
    static std::vector<int> stepsOf(const std::vector<Heard>& heard, const char* path) {
        std::vector<int> steps;
        for (const Heard& h : heard)
            if (h.path == path) steps.push_back(h.step);
        return steps;
    }

    static std::vector<SimpleButton*> buttons(engine::Node* layer) { return nodesOf<SimpleButton>(layer); }
    // The labels of the layer itself, in the order added: score, progress, count.
    static std::string layerLabel(RxnDoorLayer* layer, size_t index) {
        std::vector<engine::Label*> labels;
        for (engine::Node* child : layer->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) labels.push_back(label);
        return index < labels.size() ? labels[index]->getString() : "";
    }
    static std::string progressText(RxnDoorLayer* layer) { return layerLabel(layer, 1); }
    static std::string countText(RxnDoorLayer* layer) { return layerLabel(layer, 2); }
    static float barPercent(RxnDoorLayer* layer) {
        std::vector<engine::ProgressTimer*> bars = nodesOf<engine::ProgressTimer>(layer);
        return bars.empty() ? -1 : bars.front()->getPercentage();
    }
    std::vector<std::string> shellCalls(const char* method) {
        std::vector<std::string> found;
        for (const std::string& call : ObjCalls::takeCallLog())
            if (call.find(std::string("\"") + method + "\"") != std::string::npos) found.push_back(call);
        return found;
    }
    // The layer of the running scene once a scene change has ended.
    template <typename T>
    T* runningLayer() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()[0]);
    }

    // From entering to the exit buttons after a break: 2.0 s, the count, 3.1 s of knocking,
    // 1.8 s to the walk-in, 0.5 s to the buttons, and a little more.
    void playToExit(int score) { seconds(2.0f + score / 60.0f + 3.1f + 1.8f + 0.5f + 0.3f); }

};

TEST_F(DoorScene, CountLengthsFollowTheStepSizes) {
    struct Case {
        int points, steps;
    } cases[] = {
        {50, 50},     // one by one
        {51, 49},     // one step of 3, then 48 of 1
        {1000, 160},  // 12 x 17, 56 x 9, 28 x 7, 16 x 3, 48 x 1
        {2000, 202},  // 13 x 39 first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        RxnDoorLayer* layer = enterAfterRun(0, c.points);
        std::vector<Heard> heard = listen(120 + c.steps + 30);
        std::vector<int> ticks = stepsOf(heard, sfx_click);
        ASSERT_EQ(static_cast<int>(ticks.size()), c.steps);
        // One tick per update step, without a gap, from 2.0 s after entering.
        EXPECT_EQ(ticks.back() - ticks.front() + 1, c.steps);
        EXPECT_EQ(ticks.front(), 120);
        EXPECT_EQ(countText(layer), "0");
        EXPECT_EQ(progressText(layer), std::to_string(c.points) + "/50");
    }
}

TEST_F(DoorScene, ARunThatReachesThePriceFillsTheBarAndKnocks) {
    RxnDoorLayer* layer = enterAfterRun(30, 40);
    EXPECT_EQ(progressText(layer), "30/50");
    EXPECT_FLOAT_EQ(barPercent(layer), 60);
    EXPECT_EQ(countText(layer), "40");
    std::vector<int> ticks = stepsOf(listen(160), sfx_click);
    ASSERT_EQ(ticks.size(), 40u);
    EXPECT_EQ(progressText(layer), "70/50");
    EXPECT_FLOAT_EQ(barPercent(layer), 100);   // above the price shows a full bar

    // Knocks 0.8, 1.3 and 1.6 s after the last tick, the burst at 3.1 s.
    std::vector<Heard> heard = listen(200);
    std::vector<int> knocks = stepsOf(heard, sfx_doorhit), bursts = stepsOf(heard, sfx_doorbreak);
    ASSERT_EQ(knocks.size(), 3u);
    ASSERT_EQ(bursts.size(), 1u);
    const int lastTick = ticks.back() - 160;
    EXPECT_EQ(knocks[0] - lastTick, 48);
    EXPECT_EQ(knocks[1] - lastTick, 78);
    EXPECT_EQ(knocks[2] - lastTick, 96);
    EXPECT_EQ(bursts[0] - lastTick, 186);
    EXPECT_TRUE(buttons(layer).empty()) << "no input before the exit";
}

TEST_F(DoorScene, ACountShortOfThePriceOffersOkAndReplayAndAsksForOneAd) {
    RxnDoorLayer* layer = enterAfterRun(10, 20);
    EXPECT_EQ(progressText(layer), "10/50");
    EXPECT_EQ(layer->getPrizeFighter(), nullptr);
    shellCalls("onCB_HasCache");
    std::vector<Heard> heard = listen(120 + 20 + 10);
    EXPECT_EQ(count(heard, sfx_click), 20);
    EXPECT_EQ(progressText(layer), "30/50");
    EXPECT_EQ(count(heard, sfx_doorhit), 0);
    EXPECT_EQ(shellCalls("onCB_HasCache").size(), 1u) << "one interstitial request";

    std::vector<SimpleButton*> exits = buttons(layer);
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_EQ(textOf(exits[0]), "OK");
    EXPECT_EQ(textOf(exits[1]), "Replay");
    EXPECT_EQ(exits[0]->getRole(), ButtonRole::Back);   // a back key leaves as OK does
    EXPECT_FLOAT_EQ(exits[0]->getPositionX(), 0.25f * designW);
    EXPECT_FLOAT_EQ(exits[1]->getPositionX(), 0.75f * designW);
    EXPECT_FLOAT_EQ(exits[0]->getPositionY(), (designH - 190) / 2 + 30);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(exits[0]->getScaleX(), 1);   // opened sideways

    struct Case {
        const char* name;
        float x;
        bool toTitle;
    } cases[] = {{"OK", 0.25f * designW, true}, {"Replay", 0.75f * designW, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->pendingScore = game->lastScore = 20;
        layer = enter();
        seconds(2.0f + 0.5f);
        tap(c.x, (designH - 190) / 2 + 30);
        EXPECT_EQ(game->pendingScore, 0);
        EXPECT_EQ(game->lastScore, 0);
        EXPECT_EQ(game->coin, 30) << "nothing spent";
        seconds(0.6f);
        if (c.toTitle)
            EXPECT_NE(runningLayer<RxnTitleLayer>(), nullptr);
        else
            EXPECT_NE(runningLayer<RxnPlayLayer>(), nullptr);
    }
}

TEST_F(DoorScene, PrizeDraws) {
    const int L = -1, O = -2;   // a draw of a locked / an owned fighter (by the case's unlocks)
    struct Case {
        const char* name;
        std::vector<int> owned;     // unlock values of fighters 0, 1, ...
        std::vector<int> pattern;   // what the first draws must be: a fighter, L or O
        int prizeDraw;              // which draw is the prize
    } cases[] = {
        {"fresh game, a locked fighter at once", {1}, {L}, 0},
        {"fresh game, fighter 0 first: the second draw", {1}, {0, L}, 1},
        {"fresh game, fighter 0 twice: fighter 0 again", {1}, {0, 0}, 1},
        {"a second win exists: an owned fighter, then a once-won one", {2, 1}, {0, 1}, 1},
        {"a second win exists: past a twice-won fighter to the third draw", {2, 1}, {1, 0}, 2},
        {"three owned, none twice: an owned fighter comes first", {1, 1, 1}, {L, L, O}, 2},
        {"three owned, eight locked draws: the ninth whatever it is", {1, 1, 1}, {L, L, L, L, L, L, L, L, L}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(game->unlock), 0, sizeof game->unlock);
        for (size_t i = 0; i < c.owned.size(); ++i) game->unlock[i] = c.owned[i];
        auto fits = [&](const std::vector<int>& draws) {
            for (size_t i = 0; i < c.pattern.size(); ++i) {
                const int u = game->unlock[draws[i]];
                if (c.pattern[i] == L ? u != 0 : c.pattern[i] == O ? u == 0 : draws[i] != c.pattern[i]) return false;
            }
            return true;
        };
        const unsigned seed = seedWhere(fits, static_cast<int>(c.pattern.size()));
        const std::vector<int> draws = drawsOf(seed, c.prizeDraw + 2);
        std::srand(seed);
        RxnDoorLayer* layer = enterAfterRun(50, 0);
        EXPECT_EQ(layer->getPrizeIndex(), draws[c.prizeDraw]);
        // The draw after the prize is still to come: the scene took exactly its draws.
        EXPECT_EQ(std::rand() % 16, draws.back());
    }
}

TEST_F(DoorScene, AWinUnlocksPaysSavesAndShowsItsCount) {
    struct Case {
        const char* name;
        int ownedAll;            // 0: a fresh game; else every fighter at this count
        std::vector<int> draws;  // the first draws wanted (fresh game)
        int coinsBefore, unlockAfter, price;
        const char* badge;       // null: a first win shows none
    } cases[] = {
        {"a new fighter", 0, {5}, 40, 1, 50, nullptr},
        {"fighter 0 drawn twice", 0, {0, 0}, 40, 2, 50, "x2"},
        {"a tenth win stays at nine", 9, {}, 190, 9, 200, "x9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 16; ++i) game->unlock[i] = c.ownedAll ? c.ownedAll : i == 0;
        const unsigned seed = c.draws.empty() ? 1 : seedWhere([&](const std::vector<int>& d) { return d == c.draws; },
                                                              static_cast<int>(c.draws.size()));
        std::srand(seed);
        game->character = 0;
        RxnDoorLayer* layer = enterAfterRun(c.coinsBefore, 20);
        const int prize = layer->getPrizeIndex();
        if (!c.draws.empty()) {
            EXPECT_EQ(prize, c.draws.back());
        }
        shellCalls("onCB_HasCache");
        audio->take();
        playToExit(20);

        EXPECT_EQ(game->character, prize);
        EXPECT_EQ(game->unlock[prize], c.unlockAfter);
        EXPECT_EQ(game->coin, c.coinsBefore + 20 - c.price);
        EXPECT_TRUE(shellCalls("onCB_HasCache").empty()) << "no ad after a break";
        // The stored settings, read back as a new process would.
        engine::UserDefault::destroyInstance();
        RxnGame stored;
        std::memset(static_cast<void*>(&stored), 0, sizeof stored);
        stored.load();
        EXPECT_EQ(stored.coin, game->coin);
        EXPECT_EQ(0, std::memcmp(stored.unlock, game->unlock, sizeof stored.unlock));

        RxnChar* fighter = layer->getPrizeFighter();
        ASSERT_NE(fighter, nullptr);
        EXPECT_FLOAT_EQ(fighter->getPositionY(), 34);   // stepped out of the doorway
        seconds(1.0f);
        std::vector<engine::Label*> badges = nodesOf<engine::Label>(fighter);
        std::vector<Heard> heard;
        for (const engine::AudioRecord& r : audio->take())
            if (r.op == "playEffect") heard.push_back({0, *r.path});
        if (!c.badge) {
            EXPECT_TRUE(badges.empty());
            EXPECT_EQ(count(heard, sfx_rage), 0);
            continue;
        }
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_EQ(badges[0]->getString(), c.badge);
        EXPECT_EQ(badges[0]->getOutlineSize(), 4);
        EXPECT_EQ(badges[0]->getOpacity(), 255);
        EXPECT_FLOAT_EQ(badges[0]->getScale(), 0.2f);
        EXPECT_EQ(count(heard, sfx_rage), 1);
    }
}

TEST_F(DoorScene, PriceRisesAfterTheFourthAndTheEighthFighter) {
    struct Case {
        int owned, before, after;
    } cases[] = {{3, 50, 100}, {7, 100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        std::memset(static_cast<void*>(game->unlock), 0, sizeof game->unlock);
        for (int i = 0; i < c.owned; ++i) game->unlock[i] = 1;
        game->unlock[0] = 2;   // a second win: the first draw of a locked fighter is the prize
        const int owned = c.owned;
        std::srand(seedWhere([owned](const std::vector<int>& d) { return d[0] >= owned; }, 1));
        RxnDoorLayer* layer = enterAfterRun(c.before, 30);
        EXPECT_EQ(progressText(layer), std::to_string(c.before) + "/" + std::to_string(c.before));
        playToExit(30);
        EXPECT_EQ(game->getUnlockCharCount(), c.owned + 1);
        EXPECT_EQ(progressText(layer), std::to_string(30) + "/" + std::to_string(c.after));
        EXPECT_EQ(layer->getDoorCost(), c.after);
    }
}

TEST_F(DoorScene, AfterABreakOkOpensTheNextDoorOnlyWhileTheCoinsCoverIt) {
    struct Case {
        const char* name;
        int coinsBefore;
        const char* press;     // "OK" or "Replay"
        bool nextDoor;
    } cases[] = {
        {"coins for another door", 60, "OK", true},
        {"too few coins left: OK to the title", 20, "OK", false},
        {"too few coins left: replay with the fighter just won", 20, "Replay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(game->unlock), 0, sizeof game->unlock);
        game->unlock[0] = 1;
        game->character = 0;
        std::srand(seedWhere([](const std::vector<int>& d) { return d[0] != 0; }, 1));
        RxnDoorLayer* layer = enterAfterRun(c.coinsBefore, 40);
        playToExit(40);
        const int prize = layer->getPrizeIndex();
        std::vector<SimpleButton*> exits = buttons(layer);
        ASSERT_EQ(exits.size(), c.nextDoor ? 1u : 2u);
        if (c.nextDoor) {
            EXPECT_FLOAT_EQ(exits[0]->getPositionX(), 0.5f * designW);
        }
        SimpleButton* pressed = nullptr;
        for (SimpleButton* b : exits)
            if (textOf(b) == c.press) pressed = b;
        ASSERT_NE(pressed, nullptr);
        EXPECT_EQ(pressed->getRole(), textOf(pressed) == "OK" ? ButtonRole::Back : ButtonRole::None);
        audio->take();
        tap(pressed->getPositionX(), pressed->getPositionY());
        seconds(0.6f);

        EXPECT_EQ(game->pendingScore, 0);
        EXPECT_EQ(game->character, prize);
        if (c.nextDoor) {
            RxnDoorLayer* next = runningLayer<RxnDoorLayer>();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(game->lastScore, 40);
            EXPECT_EQ(layerLabel(next, 0), "1P - 000040");
            for (const engine::AudioRecord& r : audio->take())
                EXPECT_NE(r.op, "playBackgroundMusic") << "the door music plays on";
            // Nothing to count: the knocking starts 2.0 s after entering, 0.8 s later the first knock.
            std::vector<Heard> heard = listen(3 * 60);
            EXPECT_EQ(count(heard, sfx_click), 0);
            std::vector<int> knocks = stepsOf(heard, sfx_doorhit);
            ASSERT_FALSE(knocks.empty());
            // The new scene is entered as the fade starts, one step after the tap.
            EXPECT_EQ(36 + knocks[0], 1 + 168);
        } else {
            EXPECT_EQ(game->lastScore, 0);
            if (std::string(c.press) == "Replay")
                EXPECT_NE(runningLayer<RxnPlayLayer>(), nullptr);
            else
                EXPECT_NE(runningLayer<RxnTitleLayer>(), nullptr);
        }
    }
}

TEST_F(DoorScene, EnteringPlaysTheDoorMusicAndShowsTheBanner) {
    enterAfterRun(0, 10);
    std::vector<engine::AudioRecord> calls = audio->take();
    int started = 0;
    for (const engine::AudioRecord& r : calls)
        if (r.op == "playBackgroundMusic") {
            ++started;
            EXPECT_EQ(*r.path, music_door);
            EXPECT_EQ(*r.loop, true);
        }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(shellCalls("onAdmobVisibled"), (std::vector<std::string>{
                                                 "{\"method\":\"onAdmobVisibled\",\"sig\":\"(Z)V\",\"args\":[true]}"}));
}

// One door half on its own: motion, gravity, removal and shaking, with the shake's random
// offsets taken across then up.
TEST_F(DoorScene, ADoorHalfFliesShakesAndGoes) {
    engine::Node* parent = engine::Node::create();
    parent->retain();
    RxnDoor door;
    door.sprite = engine::Sprite::create();
    parent->addChild(door.sprite);
    door.sprite->setPosition(10, 20);

    door.speedX = 1;
    door.speedY = 5;
    door.gravity = -1;
    door.update();
    EXPECT_EQ(door.sprite->getPosition(), engine::Vec2(11, 24));
    door.update();
    EXPECT_EQ(door.sprite->getPosition(), engine::Vec2(12, 27));

    door.speedX = door.speedY = door.gravity = 0;
    door.setshake(3);
    // A seed whose two offsets differ, so that their order shows.
    unsigned seed = 0;
    int a = 0, b = 0;
    do {
        std::srand(++seed);
        a = 2 * (std::rand() % 2) - 1;
        b = 2 * (std::rand() % 2) - 1;
    } while (a == b);
    std::srand(seed);
    door.update();
    EXPECT_EQ(door.sprite->getPosition(), engine::Vec2(12.0f + a, 27.0f + b));
    door.setshake(2);   // knocked again mid-shake: the same rest position
    door.update();
    door.update();
    EXPECT_EQ(door.shakeSteps, 0);
    EXPECT_EQ(door.sprite->getPosition(), engine::Vec2(12, 27));

    door.removeSteps = 2;
    door.update();
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    door.update();
    EXPECT_EQ(door.sprite, nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    door.setshake(3);
    door.update();   // nothing left to move
    parent->release();
}

// The knocks and the burst take their random values in the stated order, checked against the
// C library's own sequence from the same seed.
TEST_F(DoorScene, KnocksAndTheBurstDrawInTheirOrder) {
    RxnDoorLayer* layer = enterAfterRun(50, 0);
    auto raw = [](unsigned seed, int count) {
        std::srand(seed);
        std::vector<int> r;
        for (int i = 0; i < count; ++i) r.push_back(std::rand());
        return r;
    };

    std::vector<int> r = raw(11, 2);
    std::srand(11);
    layer->cb_shakedoor();
    EXPECT_EQ(layer->getDoor(0).shakeSteps, r[0] % 4 + 5);
    EXPECT_EQ(layer->getDoor(1).shakeSteps, r[1] % 4 + 5);
    seconds(0.2f);   // the shake runs out

    r = raw(12, 6);
    std::srand(12);
    layer->cb_breakdoor();
    const RxnDoor& left = layer->getDoor(0);
    const RxnDoor& right = layer->getDoor(1);
    EXPECT_FLOAT_EQ(left.speedX, (r[1] % 6 + 8) * -0.1f);
    EXPECT_FLOAT_EQ(left.speedY, (r[2] % 80 + 90) * 0.1f);
    EXPECT_FLOAT_EQ(right.speedX, (r[4] % 6 + 8) * 0.1f);
    EXPECT_FLOAT_EQ(right.speedY, (r[5] % 80 + 90) * 0.1f);
    EXPECT_FLOAT_EQ(left.gravity, -0.6f);
    EXPECT_EQ(left.removeSteps, 180);
    ASSERT_NE(left.sprite, nullptr);
    EXPECT_FLOAT_EQ(left.sprite->getScale(), 1.2f);
    seconds(1.0f);
    ASSERT_NE(left.sprite, nullptr);
    ASSERT_NE(right.sprite, nullptr);
    EXPECT_FLOAT_EQ(left.sprite->getRotation(), -static_cast<float>(3 * (r[0] % 360) + 540));
    EXPECT_FLOAT_EQ(right.sprite->getRotation(), static_cast<float>(3 * (r[3] % 360) + 540));
    EXPECT_NEAR(left.sprite->getScale(), 1.2f * 1.8f, 1e-4);
    seconds(2.1f);
    EXPECT_EQ(left.sprite, nullptr) << "gone 3 s after the break";
    EXPECT_EQ(right.sprite, nullptr);
}

}  // namespace
