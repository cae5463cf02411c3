/*
 * Builds a box that slides in, reports one button press to a delegate and slides out, and a
 * waiting variant without buttons. For a message box, init adds the panel, its labels and the
 * menu, then starts the slide; a pressed item leads to alertFunc, which picks the delegate call by
 * the item's tag and then starts the exit. Children are looked up by tag rather than kept in
 * fields, and a disabled menu marks a box that is already leaving.
 */
#include "ui/AlertBox.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace {

constexpr float kSlideSeconds = 0.2f;
// Text is laid out at size 45 and shown at a fifth of it, so it appears at size 9.
constexpr float kTextScale = 0.2f;
constexpr float kFontSize = 45;

engine::Size designSize() { return engine::Director::getInstance()->designSize(); }

// The number itself is stored in the pointer's bits, so the result must never be dereferenced,
// only cast back.
void* asUserData(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

}  // namespace

AlertBox* AlertBox::create(const char* title, const char* message, int tag, AlertBoxDelegate* delegate,
                           AlertType type, engine::TextHAlignment alignment) {
    return engine::createWithInit<AlertBox>(title, message, tag, delegate, type, alignment);
}

void AlertBox::addPanel() {
    const engine::Size design = designSize();
    engine::LayerColor* panel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), design.width, design.height * 0.5f);
    // A missing panel is tolerated: init then skips the title and message, but still adds the
    // buttons, which hang on the box through the menu.
    if (!panel) return;
    panel->setAnchorPoint(engine::Vec2(0, 0));
    panel->setPosition(0, 0);
    addChild(panel, 0, kPanelTag);
}

bool AlertBox::init(const char* title, const char* text, int tag, AlertBoxDelegate* listener, AlertType type,
                    engine::TextHAlignment alignment) {
    if (!Layer::init()) return false;
    delegate = listener;
    alertType = type;
    // A std::string must not be built from null, so null becomes empty and the message label is
    // skipped below.
    message = text ? text : "";
    setTag(tag);

    engine::Director* director = engine::Director::getInstance();
    const engine::Size design = director->designSize();
    const float q = playfieldMargins().q;

    addPanel();
    engine::Node* panel = getChildByTag(kPanelTag);
    const engine::Size panelSize = panel ? panel->getContentSize() : engine::Size();

    if (panel && !message.empty()) {
        // The text box is measured in font pixels: the panel less a 5-unit margin each side,
        // once the 0.2 scale is applied.
        const engine::Size box((panelSize.width - 10) / kTextScale, 0);
        // On a panel 480 wide the text box is (480 - 10) / 0.2 = 2350 wide, which shows as 470
        // units after scaling.
        engine::Label* label = engine::Label::createWithTTF(message, fontname1, kFontSize, box, alignment,
                                                            engine::TextVAlignment::Top);
        if (label) {
            label->setScale(kTextScale);
            // strlen counts bytes, so a single character encoded in several bytes also counts as a
            // title.
            const bool titled = title && std::strlen(title) >= 2;
            label->setPosition(0.5f * panelSize.width, 0.5f * panelSize.height + (titled ? 0 : 50));
            panel->addChild(label);
        }
    }
    if (panel && title) {
        if (engine::Label* label = engine::Label::createWithSystemFont(title, fontname1, kFontSize)) {
            label->setScale(kTextScale);
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            label->setPosition(0.5f * panelSize.width, panelSize.height - 84);
            panel->addChild(label);
        }
    }

    // Both items are made whatever the type; the switch below adds the ones that are shown.
    auto makeItem = [this](const char* key, int itemTag) {
        const std::string caption = LocalizedString::Share()->GetString(key, -1);
        engine::Node* face = LO_createLabel(50, 20, 255, 255, 255, caption.c_str(), kFontSize, kTextScale,
                                            kTextScale, 255, 255, 255);
        engine::MenuItemLabel* item =
            engine::MenuItemLabel::create(face, [this](engine::Ref* sender) { alertFunc(sender); });
        if (item) item->setTag(itemTag);
        return item;
    };
    engine::MenuItem* ok = makeItem("btn_ok", kOkItemTag);
    engine::MenuItem* cancel = makeItem("btn_cancel", kCancelItemTag);
    engine::Menu* menu = engine::Menu::create();
    if (!menu) return false;
    const float row = q + 25;
    // A value outside the enum adds no item, yet the empty menu still joins the box, so GetMenu
    // finds it and the exit slide works.
    switch (alertType) {
        case AlertOkCancel:
            if (cancel) {
                menu->addChild(cancel);
                cancel->setPosition(0.5f * design.width - 30, row);
            }
            if (ok) {
                menu->addChild(ok);
                ok->setPosition(0.5f * design.width + 30, row);
            }
            break;
        case AlertOkOnly:
            if (ok) {
                menu->addChild(ok);
                ok->setPosition(0.5f * design.width, row);
            }
            break;
        case AlertCancelOnly:
            if (cancel) {
                menu->addChild(cancel);
                cancel->setPosition(0.5f * design.width, row);
            }
            break;
        case AlertCloseOnly:
            if (cancel) {
                menu->addChild(cancel);
                // The new tag makes alertFunc call onAlertClose instead of onAlertCancel.
                cancel->setTag(kCloseItemTag);   // left at the menu's origin
            }
            break;
    }
    // With the menu at the origin, item positions are box coordinates: at a design width of 480
    // the Cancel and OK pair stands at 210 and 270.
    menu->setPosition(0, 0);
    addChild(menu, 0, kMenuTag);

    setUserData(asUserData(tag));
    // Starts one full design height down: at height 320 the panel's top edge is at -160, out of
    // view, and the box rises to 0.
    setPosition(0, -design.height);
    runAction(engine::MoveTo::create(kSlideSeconds, engine::Vec2(0, 0)));
    return true;
}

void AlertBox::alertFunc(engine::Ref* sender) {
    engine::Menu* menu = GetMenu();
    if (menu && !menu->isEnabled()) return;   // already leaving
    // The delegate may take the box off its parent; it must live until this returns.
    retain();
    // Stays false for a sender that is no node or has an unknown tag; no delegate call is made
    // then, but the box still leaves, downwards.
    bool confirmed = false;
    if (auto* item = dynamic_cast<engine::Node*>(sender)) {
        switch (item->getTag()) {
            case kOkItemTag:
                if (delegate) delegate->onAlertOk(this);
                confirmed = true;
                break;
            case kCancelItemTag:
                if (delegate) delegate->onAlertCancel(this);
                break;
            case kCloseItemTag:
                if (delegate) delegate->onAlertClose(this);
                break;
            default:
                break;
        }
    }
    // Cleared only after the delegate call, so the delegate can still tell boxes apart by tag;
    // from here a search for the old tag no longer finds the leaving box.
    setTag(-1);
    setUserData(asUserData(-1));
    if (!menu || !getParent()) {
        // Nothing to slide (or the delegate already took the box away).
        removeFromParentAndCleanup(true);
    } else {
        // This is the state tested on entry; without it a second press during the exit would call
        // the delegate again and restart the slide.
        menu->setEnabled(false);
        // A press during the slide-in leaves from where the box is.
        stopAllActions();
        // The distance is relative to the current position: with height 320, Cancel at rest ends
        // at -320, and Cancel pressed at -100 ends at -420.
        const float distance = confirmed ? designSize().height : -designSize().height;
        const engine::Vec2 at = getPosition();
        runAction(engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2(at.x, at.y + distance)),
                                           engine::RemoveSelf::create(true)));
    }
    // This may drop the last reference and destroy the box, so no member may be touched after it.
    release();
}

AlertBox* AlertBox::CreateWaitting(int tag, const char* text) {
    AlertBox* box = new (std::nothrow) AlertBox();
    if (!box) return nullptr;
    // Only the base layer is set up, so a waiting box has no delegate or menu and appears in place
    // without a slide.
    if (!box->Layer::init()) {
        box->release();
        return nullptr;
    }
    box->setTag(tag);
    box->addPanel();

    const engine::Size design = designSize();
    if (engine::Sprite* spinner = CreateSpriteA("connecting.png")) {
        // A quarter of the height is the middle of the panel, which covers the lower half: at
        // height 320, y is 80 and the text below sits at 110.
        spinner->setPosition(0.5f * design.width, 0.25f * design.height);
        spinner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        spinner->setScale(0.5f);
        // A quarter turn every half second.
        spinner->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RotateBy::create(0, 90))));
        box->addChild(spinner, 0, kSpinnerTag);
    }
    if (text && *text) {
        if (engine::Label* label = engine::Label::createWithSystemFont(text, "", 20)) {
            label->setPosition(0.5f * design.width, 0.5f * design.height - 50);
            // Added to the box itself, not the panel, so the text does not depend on the panel
            // having been made.
            box->addChild(label);
        }
    }
    return box;
}

engine::Node* AlertBox::GetDLG() { return getChildByTag(kSpinnerTag); }

engine::Menu* AlertBox::GetMenu() { return dynamic_cast<engine::Menu*>(getChildByTag(kMenuTag)); }

void AlertBox::onEnter() {
    // Touch handling is switched on at entry and off again in onExit, so a box claims touches only
    // while it is on stage.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    Layer::onEnter();
}

void AlertBox::onExit() {
    setTouchEnabled(false);
    Layer::onExit();
}

bool AlertBox::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void AlertBox::onTouchEnded(engine::Touch*, engine::Event*) {}
