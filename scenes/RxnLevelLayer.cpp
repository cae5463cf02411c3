/*
 * Shows the level select as a column of buttons with a best score beneath each, and turns a tap
 * into a run. onEnter clears the layer and rebuilds it from the shared RxnGame, so a score changed
 * since the last visit shows up. The pointers kept in levelBtn are how onPressBtn tells which
 * level was tapped. It stores that level in RxnGame and then calls goPlay, while back calls
 * goPickChar.
 */
#include "scenes/RxnLevelLayer.h"

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

RxnLevelLayer* RxnLevelLayer::create() { return engine::createWithInit<RxnLevelLayer>(); }

RxnLevelLayer::~RxnLevelLayer() = default;

std::string RxnLevelLayer::levelCaption(const std::string& format, int level) {
    std::string caption = int2str(level + 1, format.c_str());
    // Cut by letters, never inside one: a UTF-8 letter's continuation bytes are 10xxxxxx.
    size_t letters = 0;
    for (size_t i = 0; i < caption.size(); ++i) {
        if ((static_cast<unsigned char>(caption[i]) & 0xC0) == 0x80) continue;
        // Here i is the first byte of the 25th letter, so the cut keeps 24 whole letters. With 30
        // two-byte letters that happens at i = 48; a caption of 24 letters or fewer is returned
        // whole.
        if (++letters > kCaptionMaxChars) return caption.substr(0, i);
    }
    return caption;
}

void RxnLevelLayer::onEnter() {
    SwitchBgm(music_select);
    Layer::onEnter();
    removeAllChildren();
    // The old buttons went with removeAllChildren, so their pointers must go too. A slot whose
    // button cannot be created below then stays null.
    for (SimpleButton*& button : levelBtn) button = nullptr;
    RxnGame* game = sharedGame();

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    const float m = playfieldMargins().m;

    if (engine::Sprite* backdrop = createSharpBox(W, H, 0, 0, 0, 0, 96, 160, 200, 255)) addChild(backdrop);

    LocalizedString* texts = LocalizedString::Share();
    if (engine::Label* heading =
            LO_createLabel(texts->GetString("txtPickLevel", -1), 60, 0.2f, engine::Color3B(255, 64, 0), 255)) {
        heading->setAnchorPoint(engine::Vec2(0.5f, 1));
        heading->setPosition(W / 2, H - m / 2 - 6);
        addChild(heading);
    }

    // Each button set keeps its own best scores.
    const int32_t* best = game->mode == 0 ? game->hichr : game->hisym;
    // Both loops count down from y0 in steps of 30, so change them together. The third row lies at
    // H / 2 + m / 2, the first 60 above it and the fifth 60 below.
    const float y0 = H / 2 + m / 2 + 60;
    for (int i = 0; i < kLevelCount; ++i) {
        const float y = y0 - 30 * i;
        if (engine::Label* hi = LO_createLabel(int2str(best[i], "Hi: %8d"), 40, 0.2f, engine::Color3B(255, 255, 255), 255)) {
            // Anchored by the right edge, so scores of different widths line up on the right.
            hi->setAnchorPoint(engine::Vec2(1, 0.5f));
            hi->setPosition(W / 2 + 36, y - 14);
            addChild(hi);
        }
    }
    for (int i = 0; i < kLevelCount; ++i) {
        std::string caption = levelCaption(texts->GetString("txtLevel", -1), i);
        SimpleButton* button = LO_createBtn(80, 20, 255, 255, 255, caption.c_str(), 45, 0.2f, 0.2f, 255, 255, 255);
        if (!button) continue;
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        button->setPosition(W / 2, y0 - 30 * i);
        addChild(button);
        button->setCallback(XTouchUpInside, [this](engine::Ref* sender, XControlEvent kind) { onPressBtn(sender, kind); });
        levelBtn[i] = button;
    }

    std::string backText = texts->GetString("txtBack", -1);
    if (SimpleButton* back = LO_createBtn(46, 18, 255, 255, 255, backText.c_str(), 45, 0.2f, 0.2f, 255, 255, 255)) {
        back->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        back->setPosition(W / 2, m + 14);
        addChild(back);
        back->setRole(ButtonRole::Back);
        back->setCallback(XTouchUpInside,
                          [this](engine::Ref* sender, XControlEvent kind) { onPressBtnBack(sender, kind); });
    }

    ObjCalls::AdsBannerVisibled(m > 10);
}

void RxnLevelLayer::onPressBtn(engine::Ref* sender, XControlEvent) {
    for (int level = 0; level < kLevelCount; ++level) {
        // A null sender would equal a slot left null by onEnter, so it is ruled out first.
        if (!sender || levelBtn[level] != sender) continue;
        PlaySfx(sfx_click);
        RxnGame* game = sharedGame();
        game->level = level;
        game->goPlay();
        return;
    }
}

void RxnLevelLayer::onPressBtnBack(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    sharedGame()->goPickChar();
}
