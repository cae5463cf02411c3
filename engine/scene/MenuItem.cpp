/*
 * Items react to what a menu tells them: selected() and unselected() as a touch enters and leaves,
 * activate() on release. The base class keeps the state and the callback and does the hit test
 * against the content size. The label item shows selection by a zoom action, the sprite item by
 * making one of its child images visible. The image item only builds sprites from files or frames
 * and hands them to the sprite item.
 */
#include "engine/scene/MenuItem.h"

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- MenuItem ---

MenuItem* MenuItem::create(const MenuCallback& callback) {
    MenuItem* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = callback;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (or its menu); keep both alive until it returns.
    retain();
    // Runs from a copy, so a change to callback_ during the call does not touch the one that is
    // running.
    MenuCallback callback = callback_;
    callback(this);
    release();
}

bool MenuItem::containsWorldPoint(const Vec2& world) const {
    // Tested in the item's own space, so its position, scale and rotation and those of its
    // ancestors count. An item enlarged by the selection zoom therefore has a larger touch area
    // too.
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
}

// --- MenuItemLabel ---

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    MenuItemLabel* item = new (std::nothrow) MenuItemLabel();
    if (item && item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label_) removeChild(label_, true);
    label_ = label;
    if (!label) return;
    // With its lower left corner on the item's origin, the label fills exactly the rectangle that
    // the content size below describes.
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(0, 0);
    addChild(label);
    setContentSize(label->getContentSize());
}

void MenuItemLabel::activate() {
    if (!isEnabled()) return;
    // Menu::onTouchEnded() calls unselected() first, which starts a zoom back. It is cut short
    // here, so the callback sees the item at its resting scale.
    stopActionByTag(kZoomActionTag);
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!isEnabled()) return;
    MenuItem::selected();
    // While a zoom runs, the present scale is somewhere in between, so the stored originalScale_
    // is kept. Reading 1.1 half-way back to 1 would make 1.1 the new resting scale, and quick
    // repeated touches would make the item grow.
    if (Action* zoom = getActionByTag(kZoomActionTag)) {
        stopAction(zoom);
    } else {
        originalScale_ = getScale();
    }
    Action* zoomIn = ScaleTo::create(0.1f, originalScale_ * kZoom);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn);
}

void MenuItemLabel::unselected() {
    if (!isEnabled()) return;
    MenuItem::unselected();
    // Both zooms carry the same tag, so starting one ends the other and two actions do not compete
    // for the scale.
    stopActionByTag(kZoomActionTag);
    Action* zoomOut = ScaleTo::create(0.1f, originalScale_);
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Colours are swapped only on a real change. Disabling twice would otherwise save the disabled
    // colour as enabledColor_ and lose the original.
    if (enabled != isEnabled()) {
        if (!enabled) {
            enabledColor_ = getColor();
            setColor(disabledColor_);
        } else {
            setColor(enabledColor_);
        }
    }
    MenuItem::setEnabled(enabled);
}

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const MenuCallback& callback) {
    MenuItemSprite* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithImages(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled,
                                    const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Setting the image already in the slot has to stop here, because removeChild() could drop the
    // last reference to it before it is added again.
    if (image == slot) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    showImages();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Only the normal image sets the size; selected and disabled images of other sizes leave the
    // touch area alone.
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemSprite::showImages() {
    // The normal image is the fallback: a disabled item without a disabled image shows it, even
    // while selected.
    Node* shown = normal_;
    if (!isEnabled() && disabled_) shown = disabled_;
    else if (isEnabled() && isSelected() && selectedImage_) shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_}) {
        if (image) image->setVisible(image == shown);
    }
}

void MenuItemSprite::selected() {
    // The base call comes first because showImages() reads the state it sets; unselected() and
    // setEnabled() keep the same order.
    MenuItem::selected();
    showImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    showImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    showImages();
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create() { return create("", "", "", nullptr); }

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    MenuItemImage* item = new (std::nothrow) MenuItemImage();
    if (item && item->initWithFiles(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                                  const std::string& disabledImage, const MenuCallback& callback) {
    Node* images[3] = {nullptr, nullptr, nullptr};
    const std::string* files[3] = {&normalImage, &selectedImage, &disabledImage};
    for (int i = 0; i < 3; ++i) {
        // An empty name leaves its slot null, which is allowed. A name that is given but does not
        // load fails the whole item.
        if (files[i]->empty()) continue;
        images[i] = Sprite::create(*files[i]);
        if (!images[i]) return false;
    }
    return initWithImages(images[0], images[1], images[2], callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A null frame keeps the current image, whereas setNormalImage(nullptr) would clear the slot.
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

}  // namespace engine
