/*
 * Builds the title in the stored language and leads from it to the other scenes. init selects the
 * texts and font first, then hangs the controls on separate menu nodes, so a whole group can be
 * shown or hidden at once. The play buttons set the shared RxnGame's mode before moving on, and
 * that mode later decides which score table RxnLevelLayer shows. Choosing a flag stores and saves
 * the language, then goes to the title again. Meanwhile a repeating action changes the line at the
 * bottom through cb_txtroll.
 */
#include "scenes/RxnTitleLayer.h"

#include <cstdlib>
#include <utility>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "combat/SceneActions.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

RxnTitleLayer* RxnTitleLayer::create() { return engine::createWithInit<RxnTitleLayer>(); }

RxnTitleLayer::~RxnTitleLayer() = default;

// The callback keeps a bare `this`, so it must not be called after the layer is gone.
SimpleButton::Callback RxnTitleLayer::bind(Handler handler) {
    return [this, handler](engine::Ref* sender, XControlEvent kind) { (this->*handler)(sender, kind); };
}

// Makes a button that takes its size from its picture, with the picture's lower left corner on the
// button's own, so the tap area and the face coincide. x and y give the button's centre within
// `parent`. Returns null, with nothing added, when the button cannot be created; when only the
// picture is missing, the button is still placed.
SimpleButton* RxnTitleLayer::addSpriteButton(engine::Node* parent, const char* frameName, float x, float y,
                                             SimpleButton::Callback onRelease) {
    SimpleButton* button = SimpleButton::create();
    engine::Sprite* face = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!button) return nullptr;
    if (face) {
        button->setContentSize(face->getContentSize());
        button->addChild(face);
        face->setScale(1.0f);
        face->setAnchorPoint(engine::Vec2(0, 0));
        face->setPosition(0, 0);
    }
    parent->addChild(button);
    button->setScale(1.0f, 1.0f);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(x, y);
    button->setCallback(XTouchUpInside, std::move(onRelease));
    return button;
}

bool RxnTitleLayer::init() {
    if (!Layer::init()) return false;
    removeAllChildren();
    const int L = sharedGame()->lang;

    LocalizedString* texts = LocalizedString::Share();
    // Language before font, because the font's name is itself looked up in the language's texts.
    // Both come before the first label, since labels take their text as they are created.
    texts->SetLocalized(kLanguages[L].langKey);
    SetFont(texts->GetString("FontName", -1).c_str());
    SwitchBgm(music_title);

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    const float q = playfieldMargins().q;

    cacheSpriteFrame(tpnametitle);
    if (engine::Sprite* backdrop = createSharpBox(W, H, 0, 0, 0, 0, 128, 255, 192, 255)) addChild(backdrop);
    sharedGame()->ui_logo(this, 1, 1, 0.5f * W, 0.5f * H + q + 48, 0.5f, 0.5f, false);

    cacheSpriteFrame(tpnameui);
    cacheSpriteFrame(tpnameui2);
    if (engine::SpriteFrame* frame = getSpriteFrame("btn_x4.png"))
        if (frame->getTexture()) frame->getTexture()->setAliasTexParameters();

    mainMenu = engine::Node::create();
    addChild(mainMenu);
    mainMenu->setScale(1.0f, 1.0f);
    mainMenu->setAnchorPoint(engine::Vec2(0, 0));
    mainMenu->setPosition(0, 0);

    // One row per text button: the key of its caption, its size, its font size, the height of its
    // centre and the handler its release calls. The x is the middle of the screen for all three.
    struct TextButton {
        const char* key;
        float w, h, fontSize, y;
        Handler handler;
    } textButtons[] = {
        {"txtModeX", 90, 24, 50, 0.5f * H, &RxnTitleLayer::onPressBtn1},
        {"txtModeP", 90, 24, 50, 0.5f * H - 30, &RxnTitleLayer::onPressBtn2},
        {"Credit", 50, 20, 45, 0.5f * H - 62, &RxnTitleLayer::onPressBtn3},
    };
    for (const TextButton& b : textButtons) {
        std::string text = texts->GetString(b.key, -1);
        SimpleButton* button = LO_createBtn(b.w, b.h, 255, 255, 255, text.c_str(), b.fontSize, 0.2f, 0.2f, 255, 255, 255);
        if (!button) continue;
        mainMenu->addChild(button);
        button->setScale(1.0f, 1.0f);
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        button->setPosition(0.5f * W, b.y);
        button->setCallback(XTouchUpInside, bind(b.handler));
    }
    addSpriteButton(mainMenu, "btn_rank.png", W - 14, q + 18, bind(&RxnTitleLayer::onPressBtnRank));
    if (SimpleButton* language = addSpriteButton(mainMenu, kLanguages[L].langpng, 14, q + 18, bind(&RxnTitleLayer::onPressBtnLang)))
        if (engine::Sprite* globe = engine::Sprite::createWithSpriteFrameName("lang_globe.png")) {
            // On the flag's top right corner: the flag alone is a guess.
            globe->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            globe->setPosition(language->getContentSize().width - 1, language->getContentSize().height - 1);
            language->addChild(globe);
        }

    modeMenu = engine::Node::create();
    addChild(modeMenu);
    modeMenu->setScale(1.0f, 1.0f);
    modeMenu->setAnchorPoint(engine::Vec2(0, 0));
    modeMenu->setPosition(0, 0);

    langMenu = engine::Node::create();
    addChild(langMenu);
    langMenu->setScale(1.0f, 1.0f);
    langMenu->setAnchorPoint(engine::Vec2(0, 0));
    langMenu->setPosition(0, 0);
    // The flags in rows of three, in the table's order, from the top.
    for (int index = 0; index < kLanguageCount; ++index) {
        // Index 4, for example, gives c = 1 and r = 1: the middle column of the second row, at x =
        // 0.5 * W and y = q + 50. Index 0 lies 32 to the left of the middle and 25 higher.
        const int c = index % 3, r = index / 3;
        addSpriteButton(langMenu, kLanguages[index].langpng, 0.5f * W + 32 * c - 32, q + 75 - 25 * r,
                        [this, index](engine::Ref*, XControlEvent) { onPressLang(index); });
    }
    langMenu->setVisible(false);
    langMenuOpen = false;

    textRoll = LO_createLabel(textrolls[0], 30, 0.2f, engine::Color3B(0, 0, 0), 255);
    if (textRoll) {
        // One round takes 1.7 seconds: 0.1 to fade in, 1.5 to stand, 0.1 to fade out. The callback
        // comes last, while the line is invisible, so the text is never seen to jump. The repeat
        // count is the largest int, which in practice means for as long as the title is shown.
        textRoll->runAction(engine::Repeat::create(
            engine::Sequence::create(engine::FadeIn::create(0.1f), engine::DelayTime::create(1.5f),
                                     engine::FadeOut::create(0.1f),
                                     ActionCallBack::create(this, [this] { cb_txtroll(); })),
            2147483647u));
        addChild(textRoll);
        textRoll->setPosition(0.5f * W, q + 2);
        textRoll->setAnchorPoint(engine::Vec2(0.5f, 0));
    }

    scheduleUnseenUpdate();   // it only moves the random sequence on
    ObjCalls::AdsBannerVisibled(false);
    setKeyboardEnabled(true);
    return true;
}

void RxnTitleLayer::onExit() {
    unscheduleUpdate();
    Layer::onExit();
}

// Each update takes one number from the same std::rand sequence that RxnPickCharLayer draws its
// slide delays from, and drops it.
void RxnTitleLayer::update(float dt) {
    Layer::update(dt);
    // The game's random sequence moves on while the title is shown.
    (void)std::rand();
}

// Mode 1 makes the level select read its best scores from hisym; onPressBtn2 sets mode 0, which
// reads hichr. The mode is set before the scene change in both.
void RxnTitleLayer::onPressBtn1(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    sharedGame()->mode = 1;
    sharedGame()->goPickChar();
}

void RxnTitleLayer::onPressBtn2(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    sharedGame()->mode = 0;
    sharedGame()->goPickChar();
}

void RxnTitleLayer::onPressBtn3(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    sharedGame()->goCredit();
}

void RxnTitleLayer::onPressBtnRank(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    ObjCalls::ShowLeaderboard();
}

void RxnTitleLayer::onPressBtnLang(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    // The main menus take the old value of langMenuOpen and the grid takes the new one, so the
    // flip must stay between them. Starting closed, the old value false hides mainMenu and
    // modeMenu, the flag becomes true, and the grid appears.
    if (mainMenu) mainMenu->setVisible(langMenuOpen);
    if (modeMenu) modeMenu->setVisible(langMenuOpen);
    langMenuOpen = !langMenuOpen;
    if (langMenu) langMenu->setVisible(langMenuOpen);
}

void RxnTitleLayer::onPressBtnSoloMode(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    if (mainMenu) mainMenu->setVisible(false);
    if (modeMenu) modeMenu->setVisible(true);
}

void RxnTitleLayer::onPressBtnBackTopmenu(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    if (mainMenu) mainMenu->setVisible(true);
    if (modeMenu) modeMenu->setVisible(false);
}

void RxnTitleLayer::onPressBtnBattleMode(engine::Ref*, XControlEvent) {}

// Handles a tap on a flag, where `index` is its row in kLanguages. An index outside the table
// plays the click and leaves the language alone. goTitle comes last, once the new language is
// selected and saved, because init reads game->lang to choose its texts, font and flag.
void RxnTitleLayer::onPressLang(int index) {
    PlaySfx(sfx_click);
    if (index < 0 || index >= kLanguageCount) return;
    RxnGame* game = sharedGame();
    game->lang = index;
    LocalizedString* texts = LocalizedString::Share();
    texts->SetLocalized(kLanguages[game->lang].langKey);
    SetFont(texts->GetString("FontName", -1).c_str());
    game->save();
    game->goTitle();
}

void RxnTitleLayer::onPressMode(int mode) {
    PlaySfx(sfx_click);
    sharedGame()->mode = mode;
    sharedGame()->goPickChar();
}

void RxnTitleLayer::cb_txtroll() {
    ++textRollIndex;
    if (textRoll) textRoll->setString(textrolls[textRollIndex % 7]);
}
