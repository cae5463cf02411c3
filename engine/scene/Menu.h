// Menu: a layer that holds menu items and gives them touches.
//
// It claims a touch that begins on one of its enabled, visible items (front-most first) and
// swallows it, so nothing under the item hears it; touches elsewhere pass on. It ignores
// touches while it, or any ancestor, is hidden, or while it is disabled. Like a layer it covers
// the design area with its anchor ignored; created menus sit at the middle of the design area,
// so items at (0, 0) are centred.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class Menu : public Layer {
public:
    Menu() = default;
    static Menu* create();
    // Any number of items, added in order.
    template <typename... Items>
    static Menu* create(MenuItem* item, Items*... items) {
        return createWithArray({item, items...});
    }
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool initWithArray(const std::vector<MenuItem*>& items);
    bool init() override { return initWithArray({}); }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item under the touch being tracked, or null.
    MenuItem* getSelectedItem() const { return selectedItem_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

private:
    MenuItem* itemAt(const Vec2& world);
    void dropSelection();

    MenuItem* selectedItem_ = nullptr;   // the item under the tracked touch, if any
    bool tracking_ = false;              // a touch that began on an item is down
    bool enabled_ = true;
};

}  // namespace engine
