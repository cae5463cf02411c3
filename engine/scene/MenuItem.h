// Menu items: nodes a Menu makes touchable. A touch that begins on an item selects it, moving
// off and on again unselects and reselects it, and lifting the finger on it activates it: the
// callback gets the item (read its tag to tell items apart). A disabled item takes no touch.
//
// MenuItemLabel shows any node (usually a label or a framed label) and zooms it to 1.2 while
// selected; disabled, it is tinted grey. MenuItemSprite shows one of three nodes by state
// (normal, selected, disabled; missing ones fall back to normal); MenuItemImage makes them from
// image files or sprite frames.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    MenuItem() = default;
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);

    virtual void activate();      // runs the callback when enabled
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }

    // Whether a point in world space (design units) falls on the item.
    bool containsWorldPoint(const Vec2& world) const;

private:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

class MenuItemLabel : public MenuItem {
public:
    static constexpr int kZoomActionTag = 0x4D454E55;   // "MENU"
    static constexpr float kZoom = 1.2f;

    MenuItemLabel() = default;
    static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);
    bool initWithLabel(Node* label, const MenuCallback& callback);

    // The shown node becomes this item's child, anchored at its bottom left; the item takes its size.
    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    Node* label_ = nullptr;   // a child
    float originalScale_ = 1;
    Color3B enabledColor_;
    Color3B disabledColor_{126, 126, 126};
};

class MenuItemSprite : public MenuItem {
public:
    MenuItemSprite() = default;
    // Null images are allowed (a missing selected or disabled image shows the normal one).
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    bool initWithImages(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Node*& slot, Node* image);
    void showImages();

    Node* normal_ = nullptr;          // children
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    MenuItemImage() = default;
    static MenuItemImage* create();   // no images yet
    // Image files; an empty name gives no image of that state. Null when a named file cannot be
    // loaded.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage,
                                 const MenuCallback& callback = nullptr);
    bool initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disabledImage, const MenuCallback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

}  // namespace engine
