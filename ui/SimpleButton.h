// The game's touch nodes and its button.
//
// TouchNode registers its own one-by-one touch listener (swallowing, scene-graph priority) while
// it is in the running scene and forwards the phases to four virtual handlers; moves of less
// than one design unit are ignored. TouchGuard claims a touch only when the node and all its
// ancestors are visible and the touch lies in its content rectangle (edges included).
// SimpleButton grows to 1.1 while pressed and calls the callback stored for each event kind. It
// is pressed by one touch at a time: other fingers on it meanwhile are not claimed.
#pragma once

#include <functional>
#include <typeinfo>

#include "engine/scene/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}

// Button event kinds, each with a callback slot of SimpleButton's.
enum XControlEvent {
    XTouchDown = 4,
    XTouchUpInside = 5,
    XTouchUpOutside = 6,
    XTouchCancel = 7,
};

class TouchNode : public engine::Node {
public:
    ~TouchNode() override;
    void onEnter() override;
    void onExit() override;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    bool preTouchBegan(engine::Touch* touch, engine::Event* event);
    void preTouchMoved(engine::Touch* touch, engine::Event* event);
    void preTouchEnded(engine::Touch* touch, engine::Event* event);
    void preTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:

    engine::EventListenerTouchOneByOne* touchListener = nullptr;   // retained while registered
    float lastTouchX = 0, lastTouchY = 0;                           // world space
};

class TouchGuard : public TouchNode {
public:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // `point` in this node's space: inside when 0 <= x <= width and 0 <= y <= height.
    bool isPointInside(const engine::Vec2& point) const;
};

// What a button stands for beyond the screen: a phone's back key, or a desktop key or gamepad
// button that presses it. Scenes set it; shells find buttons by it, never by their pictures.
enum class ButtonRole { None, AnswerA, AnswerB, AnswerX, AnswerY, Back };

class SimpleButton final : public TouchGuard {
public:
    using Callback = std::function<void(engine::Ref* sender, XControlEvent kind)>;
    static constexpr int kSlotCount = XTouchCancel - XTouchDown + 1;

    static SimpleButton* create();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void setRole(ButtonRole role) { role_ = role; }
    ButtonRole getRole() const { return role_; }

    // Stores `callback` for event kind `kind`; an empty callable clears the slot, another kind is ignored.
    void setCallback(XControlEvent kind, Callback callback);
    // Runs on a release inside, before the XTouchUpInside callback.
    void setReleaseInsideAction(std::function<void()> action) { releaseInside_ = std::move(action); }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onExit() override;

private:
    void showPressed(bool pressed);
    void fire(XControlEvent kind);

    bool highlighted_ = false;
    bool pressed_ = false;   // a touch holds the button
    bool enabled_ = true;
    ButtonRole role_ = ButtonRole::None;
    Callback slots_[kSlotCount];
    std::function<void()> releaseInside_;
};

// `node` when it is a button, else null: a dynamic_cast at the price of one type compare (the
// class is final), for the walks over every node of the scene that the shells make each frame.
inline SimpleButton* asButton(engine::Node* node) {
    return node && typeid(*node) == typeid(SimpleButton) ? static_cast<SimpleButton*>(node) : nullptr;
}
inline const SimpleButton* asButton(const engine::Node* node) { return asButton(const_cast<engine::Node*>(node)); }
