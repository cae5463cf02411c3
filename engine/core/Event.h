// Events handed to listeners: touches and keys.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard };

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
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::Touch), code_(code), touches_(std::move(touches)) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
public:
    enum class KeyCode {
        None,
        Back,       // the phone's back button
        Escape,
        Enter,
        Space,
        Backspace,
        Tab,
        Menu,
        LeftArrow,
        RightArrow,
        UpArrow,
        DownArrow,
        Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
        A, B, C, D, E, F, G, H, I, J, K, L, M,
        N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    };

    EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

    // "A".."Z", "0".."9", "back", "escape", "enter", "space", "backspace", "tab", "menu", "left",
    // "right", "up", "down" (case-insensitive); None for anything else.
    static KeyCode keyCodeFromName(const std::string& name);
    static std::string nameOfKeyCode(KeyCode key);

private:
    KeyCode key_;
    bool pressed_;
};

}  // namespace engine
