// RxnTitleLayer: the title, the hub of the game. The localized logo over a pale green backdrop;
// two play buttons (one per button set), credits, the leaderboard, a language button opening a
// grid of the six languages, and a line at the bottom fading through the credit lines.
// Building it selects the stored language and its font, so every later scene speaks it.
#pragma once

#include "engine/scene/Layer.h"
#include "ui/SimpleButton.h"

namespace engine {
class Label;
}

class RxnTitleLayer : public engine::Layer {
public:
    static RxnTitleLayer* create();
    ~RxnTitleLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void onPressBtn1(engine::Ref* sender, XControlEvent kind);      // the X set
    void onPressBtn2(engine::Ref* sender, XControlEvent kind);      // the P set
    void onPressBtn3(engine::Ref* sender, XControlEvent kind);      // credits
    void onPressBtnRank(engine::Ref* sender, XControlEvent kind);   // leaderboard
    void onPressBtnLang(engine::Ref* sender, XControlEvent kind);   // opens the language grid
    // No button calls these three.
    void onPressBtnSoloMode(engine::Ref* sender, XControlEvent kind);
    void onPressBtnBackTopmenu(engine::Ref* sender, XControlEvent kind);
    void onPressBtnBattleMode(engine::Ref* sender, XControlEvent kind);

    void onPressLang(int index);
    void onPressMode(int mode);
    void cb_txtroll();

    bool isLangMenuOpen() const { return langMenuOpen; }
    int getTextRollIndex() const { return textRollIndex; }

private:
    using Handler = void (RxnTitleLayer::*)(engine::Ref*, XControlEvent);
    SimpleButton* addSpriteButton(engine::Node* parent, const char* frameName, float x, float y,
                                  SimpleButton::Callback onRelease);
    SimpleButton::Callback bind(Handler handler);

    engine::Label* textRoll = nullptr;
    engine::Node* modeMenu = nullptr;
    engine::Node* langMenu = nullptr;
    engine::Node* mainMenu = nullptr;
    bool langMenuOpen = false;
    int textRollIndex = 0;
};
