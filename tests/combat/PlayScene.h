// The play scene on the generated content, in English, with a fresh game (fighter 0 with one
// life, no coins, no high scores), driven step by step. Audio and the shell's calls are
// recorded; presses are touches on the real buttons.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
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
#include "engine/scene/SpriteFrame.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "tests/support/SceneHarness.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"
#include "ui/SimpleButton.h"

inline std::string frameOf(const engine::Sprite* sprite) {
    return sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getName() : std::string();
}

class PlayScene : public SceneHarness {
protected:
    static constexpr int kFirstPromptStep = 180;   // 3 s after entering

    void SetUp() override {
        SceneHarness::SetUp();
        std::srand(1);
    }

    // A run of `level` with the button set `mode` and `lives` for fighter 0, entered now.
    RxnPlayLayer* enter(int level, int mode = 1, int lives = 1) {
        game->level = level;
        game->mode = mode;
        game->character = 0;
        game->unlock[0] = lives;
        layer = RxnPlayLayer::create();
        if (!director()->getRunningScene()) {
            show(layer);
            return layer;
        }
        // A later run of the same test replaces the scene, as the game does.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        director()->replaceScene(scene);
        step(1);
        return layer;
    }
    // The same, up to its first prompt.
    RxnPlayLayer* play(int level, int mode = 1, int lives = 1) {
        enter(level, mode, lives);
        step(kFirstPromptStep);
        return layer;
    }
    void seconds(float s) { step(static_cast<int>(std::lround(s * 60))); }

    // The rules' next draws are `table`, then rand() again.
    void nextDraws(std::vector<int> table) {
        rules().draw = [table, next = size_t(0)]() mutable { return next < table.size() ? table[next++] : std::rand(); };
    }
    // The next prompt drawn from `longest` lengths gets `keys` keys (no single-key run owed).
    void nextPromptHas(int keys, int longest) {
        ASSERT_LE(keys, longest);
        rules().singlesLeft = 0;
        nextDraws({keys - 1});
    }

    // A finger on an answer button (0..3 = A, B, X, Y) or the back button.
    SimpleButton* button(ButtonRole role) {
        for (SimpleButton* b : nodesOf<SimpleButton>(layer))
            if (b->getRole() == role) return b;
        return nullptr;
    }
    static ButtonRole answer(int index) {
        const ButtonRole roles[4] = {ButtonRole::AnswerA, ButtonRole::AnswerB, ButtonRole::AnswerX, ButtonRole::AnswerY};
        return roles[index];
    }
    engine::Vec2 centreOf(ButtonRole role) {
        engine::Rect box = button(role)->getWorldBoundingBox();
        return engine::Vec2(box.getMidX(), box.getMidY());
    }
    void fingerDown(int index) {
        engine::Vec2 at = centreOf(answer(index));
        down(at.x, at.y);
    }
    void fingerUp(int index) {
        engine::Vec2 at = centreOf(answer(index));
        up(at.x, at.y);
    }
    void press(int index) {
        fingerDown(index);
        fingerUp(index);
    }
    void pressRight() { press(rules().seq[rules().seqIdx]); }
    void pressWrong() { press((rules().seq[rules().seqIdx] + 1) % 4); }
    void pressBack() {
        engine::Vec2 at = centreOf(ButtonRole::Back);
        tap(at.x, at.y);
    }
    // Every key of the current prompt answered right, then on to the next prompt.
    void answerPrompt() {
        while (rules().seqIdx < rules().seqLen) pressRight();
        seconds(0.5f);
    }
    // Steps until the fighter is hit and loses a life, at most `limit`.
    int stepsUntilHit(int limit = 200) {
        const int before = rules().lives;
        for (int i = 1; i <= limit; ++i) {
            step(1);
            if (rules().lives < before) return i;
        }
        ADD_FAILURE() << "the fighter was never hit";
        return -1;
    }

    // The knocked-out copies flying off in the backdrop.
    std::vector<RxnChar*> fliers() {
        std::vector<RxnChar*> out;
        for (RxnChar* c : nodesOf<RxnChar>(view().background))
            if (c->act == 3) out.push_back(c);
        return out;
    }
    int effectsOf(const std::vector<engine::AudioRecord>& heard, const char* path) {
        int count = 0;
        for (const engine::AudioRecord& r : heard)
            if (r.op == "playEffect" && r.path == std::string(path)) ++count;
        return count;
    }
    int bridgeCalls(const std::vector<std::string>& log, const std::string& method) {
        int count = 0;
        for (const std::string& line : log)
            if (line.find("\"method\":\"" + method + "\"") != std::string::npos) ++count;
        return count;
    }
    // The layer of the running scene once any scene change has finished.
    template <typename T>
    T* runningLayer() {
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()[0]);
    }

    // The run's rules and what it shows, to set up a moment of a run and look at it.
    RxnPlayRules& rules() { return layer->rules_; }
    RxnPlayView& view() { return layer->view_; }
    // The exit pending after the last life, as the layer's own timed step makes it.
    void closeRun() { layer->leave(); }

    RxnPlayLayer* layer = nullptr;
};
