/*
 * Lays out a fixed column of credit lines and two buttons each time the scene is entered. onEnter
 * clears the layer, pairs each text line with the style entry of the same index, and measures the
 * lines from the top of the playfield and the buttons from its bottom. addButton ties a button to
 * a member function, which plays a click and then either leaves for the title or asks for the
 * maker's other apps. The layer adds no data members of its own.
 */
#include "scenes/RxnCreditLayer.h"

#include <string>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "content_settings.h"
#include "engine/core/Director.h"
#include "engine/services/AudioEngine.h"
#include "engine/scene/Label.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace {

// The names are content of the app: the same lines in every language.
const char* const kCreditLines[RxnCreditLayer::kLineCount] = TAVOMI_CONTENT_CREDIT_LINES;

const engine::Color3B kHeading(192, 192, 192);
const engine::Color3B kSection(160, 160, 128);
const engine::Color3B kTitle(0, 192, 192);
const engine::Color3B kName(255, 255, 255);

struct LineStyle {
    float offset;   // below the top of the playfield
    int fontSize;
    const engine::Color3B* color;
    float scaleX;
};

// Entry i styles text line i, so both tables must keep the same order and length. A missing entry
// would be zero-filled, and onEnter dereferences its colour pointer.
const LineStyle kLineStyles[RxnCreditLayer::kLineCount] = {
    {-2, 50, &kHeading, 0.2f},   {-16, 25, &kSection, 0.2f},
    {-25, 30, &kTitle, 0.2f},    {-32, 40, &kName, 0.2f},
    {-45, 30, &kTitle, 0.2f},    {-52, 40, &kName, 0.2f},
    {-65, 30, &kTitle, 0.2f},    {-72, 40, &kName, 0.2f},
    {-85, 30, &kTitle, 0.2f},    {-92, 40, &kName, 0.2f},
    {-104, 25, &kName, 0.18f},   // the music source note, narrowed to fit
    {-114, 25, &kSection, 0.2f}, {-120, 40, &kName, 0.2f},
    {-130, 40, &kName, 0.2f},    {-144, 25, &kSection, 0.2f},
    {-150, 40, &kName, 0.2f},
};

}  // namespace

RxnCreditLayer* RxnCreditLayer::create() { return engine::createWithInit<RxnCreditLayer>(); }

RxnCreditLayer::~RxnCreditLayer() = default;

SimpleButton* RxnCreditLayer::addButton(const char* key, float x, float y, Handler handler) {
    std::string text = LocalizedString::Share()->GetString(key, -1);
    SimpleButton* button = LO_createBtn(50, 18, 255, 255, 255, text.c_str(), 40, 0.2f, 0.2f, 255, 255, 255);
    if (!button) return nullptr;
    addChild(button);
    button->setScale(1.0f, 1.0f);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(x, y);
    button->setCallback(XTouchUpInside,
                        [this, handler](engine::Ref* sender, XControlEvent kind) { (this->*handler)(sender, kind); });
    return button;
}

void RxnCreditLayer::onEnter() {
    Layer::onEnter();
    // Without this a second entry would stack new lines and buttons on the old ones.
    removeAllChildren();
    SwitchBgm(music_title);
    engine::AudioEngine::getInstance()->preloadEffect(sfx_click);

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    const auto [m, q] = playfieldMargins();

    for (int i = 0; i < kLineCount; ++i) {
        const LineStyle& style = kLineStyles[i];
        engine::Label* line = LO_createLabel(kCreditLines[i], style.fontSize, 0.2f, *style.color, 255);
        if (!line) continue;
        // Changes the width alone: 0.18 instead of 0.2 makes a line ten per cent narrower at the
        // same height.
        line->setScaleX(style.scaleX);
        line->setAnchorPoint(engine::Vec2(0.5f, 1));
        // The anchor is the top centre, so the offset places a line's upper edge: with H 480 and q
        // 20, an offset of -25 gives 435.
        line->setPosition(0.5f * W, H - q + style.offset);
        addChild(line);
    }

    if (SimpleButton* ok = addButton("txtOk", 0.25f * W, m + 18, &RxnCreditLayer::onPressOK))
        ok->setRole(ButtonRole::Back);
    addButton("txtMoreGame", 0.75f * W, m + 18, &RxnCreditLayer::onPressMoregame);

    // The banner is asked for only when the bottom margin exceeds 10; the buttons sit at m + 18
    // and so rise with that margin.
    ObjCalls::AdsBannerVisibled(m > 10);
}

void RxnCreditLayer::onPressOK(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    sharedGame()->goTitle();
}

void RxnCreditLayer::onPressMoregame(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    ObjCalls::ShowMoreApps();
}
