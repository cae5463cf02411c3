// AlertBox: a modal message box over the lower half of the screen. A black panel with an
// optional title, a message and up to two buttons slides up into view, swallows every touch
// that reaches it, tells its delegate which button was pressed, then slides away and removes
// itself (up after OK, down after Cancel or close). CreateWaitting makes a waiting box instead:
// a ticking spinner and an optional line of text, no buttons, modal until its owner removes it.
//
// Children by tag: kPanelTag the panel (title and message labels are the panel's children),
// kSpinnerTag the spinner of a waiting box, kMenuTag the button menu of a message box. The
// menu draws above the box, so its buttons get touches before the box's own swallowing.
// Main thread only.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/scene/TextRenderer.h"

namespace engine {
class Menu;
}

class AlertBox;

// Told which button of an AlertBox was pressed, while the box is still on screen. Every
// operation does nothing by default; a listener overrides the ones it cares about. Boxes never
// own their delegate (hence no public destructor).
class AlertBoxDelegate {
public:
    virtual void onAlertOk(AlertBox*) {}
    virtual void onAlertCancel(AlertBox*) {}
    virtual void onAlertClose(AlertBox*) {}

protected:
    ~AlertBoxDelegate() = default;
};

// The buttons of a box; any other value gives a box without buttons (hence the full int range).
enum AlertType : int {
    AlertOkCancel = 0,
    AlertOkOnly = 1,
    AlertCancelOnly = 2,
    AlertCloseOnly = 3,   // one close button (the Cancel item) centred on the bottom left corner
};

class AlertBox : public engine::Layer, public AlertBoxDelegate {
public:
    static constexpr int kPanelTag = 1000;
    static constexpr int kSpinnerTag = 1001;
    static constexpr int kMenuTag = 1002;
    // Tags of the menu items, as alertFunc reads them.
    static constexpr int kOkItemTag = 0;
    static constexpr int kCancelItemTag = 1;
    static constexpr int kCloseItemTag = 2;

    // A message box, autoreleased, sliding in. `title` may be null (the message then sits 50
    // units higher, as it does for a title shorter than two characters); a null or empty
    // `message` shows no message. `tag` becomes the box's tag and user data.
    static AlertBox* create(const char* title, const char* message, int tag, AlertBoxDelegate* delegate,
                            AlertType type, engine::TextHAlignment alignment);
    // A waiting box, not autoreleased: the caller holds its one reference and releases it once
    // the box is off the screen. Null only when out of memory.
    static AlertBox* CreateWaitting(int tag, const char* text);

    using engine::Layer::init;
    bool init(const char* title, const char* message, int tag, AlertBoxDelegate* delegate, AlertType type,
              engine::TextHAlignment alignment);

    // Every button's callback: tells the delegate, then the box leaves. Presses after the first
    // are ignored.
    void alertFunc(engine::Ref* sender);

    // The spinner of a waiting box, else null.
    engine::Node* GetDLG();
    // The button menu of a message box, else null.
    engine::Menu* GetMenu();

    void onEnter() override;
    void onExit() override;
    // Claims every touch that reaches the box; the swallowing keeps it from the scene below.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    void addPanel();

    AlertType alertType = AlertOkCancel;
    AlertBoxDelegate* delegate = nullptr;   // not owned, may be null
    std::string message;
};
