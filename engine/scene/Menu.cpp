/*
 * Turns one touch at a time into selecting and activating menu items. A touch beginning on an item
 * starts tracking, moves shift the selection to whatever item is under the finger, and lifting
 * activates the item selected at that moment. tracking_ stays true with a null selectedItem_ while
 * the finger is off the items, so sliding back on selects again.
 */
#include "engine/scene/Menu.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Touch.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size design = Director::getInstance()->designSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(design);
    setPosition(design.width / 2, design.height / 2);
    int z = 0;
    for (MenuItem* item : items) {
        // A null item uses up no z: {a, null, b} gives a 0 and b 1, so later items lie in front.
        if (item) addChild(item, z++);
    }
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

MenuItem* Menu::itemAt(const Vec2& world) {
    const std::vector<Node*>& children = getChildren();
    // Children are kept in drawing order, so walking backwards meets the front-most first. A
    // disabled or hidden item does not block one behind it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second finger is declined while one is tracked.
    if (!enabled_ || tracking_) return false;
    if (!isShownWithAncestors()) return false;
    selectedItem_ = itemAt(touch->getLocation());
    if (!selectedItem_) return false;
    selectedItem_->selected();
    tracking_ = true;
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!tracking_) return;
    MenuItem* now = itemAt(touch->getLocation());
    if (now == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = now;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // State is cleared before the callback runs, so if that takes the menu off the scene, onExit
    // finds nothing left to unselect.
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    tracking_ = false;
    if (!item) return;
    // The callback may remove this menu and the item from the scene.
    retain();
    item->retain();
    item->unselected();
    item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) { dropSelection(); }

void Menu::dropSelection() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    tracking_ = false;
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_) selectedItem_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Without this, tracking_ could stay set after the menu leaves mid-touch, and onTouchBegan
    // would refuse touches on its return.
    dropSelection();
    Layer::onExit();
}

}  // namespace engine
