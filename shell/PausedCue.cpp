#include "shell/PausedCue.h"

#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace shell {

PausedCue* PausedCue::create() { return engine::createWithInit<PausedCue>(); }

bool PausedCue::init() {
    if (!Node::init()) return false;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), size.width, size.height));
    // Drawn large and scaled down, as the game's own text, to half the screen's width.
    // In the game's language once its table is read; before (the logo) in English.
    std::string word = LocalizedString::Share()->GetStringCsv("txtPaused", -1);
    if (word.empty()) word = kText;
    engine::Label* text = LO_createLabel(word, 64, 1.0f, engine::Color3B(255, 255, 255), 255);
    if (!text) text = engine::Label::createWithSystemFont(kText, "", 64);   // no game font to hand
    if (text) {
        text->enableOutline(engine::Color4B(0, 0, 0, 255), 4);
        text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        text->setPosition(size.width / 2, size.height / 2);
        if (text->getContentSize().width > 0) text->setScale(size.width * 0.5f / text->getContentSize().width);
        addChild(text);
    }
    return true;
}

}  // namespace shell
