#include "scenes/RxnTitleLayer.h"

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace {

const char* const kShownKeys[] = {"txtModeX", "txtModeP",  "Credit",  "txtOk",      "txtMoreGame",
                                  "txtReplay", "txtPickLevel", "txtLevel", "txtBack", "txtPickChr",
                                  "btn_ok",    "btn_cancel"};

}  // namespace

RxnTitleLayer* RxnTitleLayer::create() { return engine::createWithInit<RxnTitleLayer>(); }

bool RxnTitleLayer::init() {
    if (!Layer::init()) return false;
    removeAllChildren();
    int lang = sharedGame()->lang;
    LocalizedString* texts = LocalizedString::Share();
    texts->SetLocalized(langKey[lang]);
    SetFont(texts->GetString("FontName", -1).c_str());
    SwitchBgm(music_title);

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float W = visible.width, H = visible.height;
    if (engine::Sprite* backdrop = createSharpBox(W, H, 0, 0, 0, 0, 128, 255, 192, 255)) addChild(backdrop);

    float y = H - 12;
    for (const char* key : kShownKeys) {
        std::string text = texts->GetString(key, -1);
        if (std::string(key) == "txtLevel") text = int2str(1, text.c_str());
        if (engine::Label* label = LO_createLabel(text, 40, 0.2f, engine::Color3B(0, 0, 0), 255)) {
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            label->setPosition(0.5f * W, y);
            addChild(label);
        }
        y -= 16;
    }
    ObjCalls::AdsBannerVisibled(false);
    return true;
}
