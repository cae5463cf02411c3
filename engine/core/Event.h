// Events handed to listeners: touches and keys.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    // Stops the event from reaching the listeners after the current one.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the scene-graph listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* target) { currentTarget_ = target; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::TOUCH), code_(code), touches_(std::move(touches)) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        KEY_NONE,
        KEY_BACK,       // the phone's back button
        KEY_ESCAPE,
        KEY_ENTER,
        KEY_SPACE,
        KEY_BACKSPACE,
        KEY_TAB,
        KEY_MENU,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
        KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    };

    EventKeyboard(KeyCode key, bool pressed) : Event(Type::KEYBOARD), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

    // "A".."Z", "0".."9", "back", "escape", "enter", "space", "backspace", "tab", "menu", "left",
    // "right", "up", "down" (case-insensitive); KEY_NONE for anything else.
    static KeyCode keyCodeFromName(const std::string& name);
    static std::string nameOfKeyCode(KeyCode key);

private:
    KeyCode key_;
    bool pressed_;
};

}  // namespace engine
