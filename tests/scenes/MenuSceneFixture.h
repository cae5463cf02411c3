// The menu scenes on the generated data: its sheets, fonts and language table, a recording
// audio backend, the bridge's call log, and the game state at its first-start values.
#pragma once

#include <SDL_ttf.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "engine/backend/headless/RecordingAudio.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/Transition.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "tests/support/SceneHarness.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"
#include "ui/SimpleButton.h"

class MenuScene : public SceneHarness {
protected:
    // The visible size is the design size; the scenes lay out against it.
    void setDesignSize(float w, float h) {
        director()->getView()->setDesignResolutionSize(w, h, engine::ResolutionPolicy::ShowAll);
    }

public:
    static std::vector<std::string> texts(engine::Node* root) {
        std::vector<std::string> out;
        for (engine::Label* label : nodesOf<engine::Label>(root)) out.push_back(label->getString());
        return out;
    }
    // The button centred on `at`, or null.
    static SimpleButton* buttonAt(engine::Node* root, const engine::Vec2& at) {
        for (SimpleButton* button : nodesOf<SimpleButton>(root))
            if (centre(button).distanceSquared(at) < 1e-6f) return button;
        return nullptr;
    }
    static std::string text(const char* key) { return LocalizedString::Share()->GetString(key, -1); }
    static engine::Vec2 centre(const engine::Node* node) {
        engine::Rect box = node->getWorldBoundingBox();
        return engine::Vec2(box.getMidX(), box.getMidY());
    }
    // The caption of a framed button.
    static std::string caption(engine::Node* button) {
        std::vector<engine::Label*> labels = nodesOf<engine::Label>(button);
        return labels.empty() ? std::string() : labels.front()->getString();
    }
    static SimpleButton* buttonWithRole(engine::Node* root, ButtonRole role) {
        for (SimpleButton* button : nodesOf<SimpleButton>(root))
            if (button->getRole() == role) return button;
        return nullptr;
    }
protected:
    void tapAt(const engine::Vec2& at) { tap(at.x, at.y); }

    // Paths of the effects played since the last look.
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const engine::AudioRecord& r : audio->take())
            if (r.op == "playEffect" && r.path) out.push_back(*r.path);
        return out;
    }
    std::vector<std::string> musicCalls() {
        std::vector<std::string> out;
        for (const engine::AudioRecord& r : audio->take())
            if (r.op == "playBackgroundMusic" || r.op == "stopBackgroundMusic") out.push_back(r.op + " " + r.path.value_or(""));
        return out;
    }
    static std::vector<std::string> bridgeMethods() {
        std::vector<std::string> out;
        for (const std::string& call : ObjCalls::takeCallLog()) out.push_back(call);
        return out;
    }

    // The layer of the running scene once any fade is over.
    template <typename T>
    T* sceneLayerAfterFade() {
        step(40);
        engine::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildrenCount() != 1) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()[0]);
    }
    bool fading() const { return dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()) != nullptr; }

    // Every letter of every label under `root` has a glyph in the label's font (no empty boxes).
    static void expectRealGlyphs(engine::Node* root, const std::string& where) {
        ASSERT_EQ(TTF_WasInit() > 0 || TTF_Init() == 0, true);
        for (engine::Label* label : nodesOf<engine::Label>(root)) {
            ASSERT_FALSE(label->isSystemFont()) << where;
            TTF_Font* font = TTF_OpenFont(label->getFontName().c_str(), 40);
            ASSERT_NE(font, nullptr) << where << ": " << label->getFontName();
            for (char32_t letter : decode(label->getString()))
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, letter))
                    << where << ": no glyph U+" << std::hex << unsigned(letter) << " in \"" << label->getString() << "\"";
            TTF_CloseFont(font);
        }
    }
    static std::vector<char32_t> decode(const std::string& utf8) {
        std::vector<char32_t> out;
        for (size_t i = 0; i < utf8.size();) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
            for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        }
        return out;
    }

};
