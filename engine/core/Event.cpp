#include "engine/core/Event.h"

#include <cctype>

namespace engine {
namespace {

using KeyCode = EventKeyboard::KeyCode;

struct NamedKey {
    const char* name;
    KeyCode key;
};

const NamedKey kNamedKeys[] = {
    {"back", KeyCode::KEY_BACK},          {"escape", KeyCode::KEY_ESCAPE},
    {"enter", KeyCode::KEY_ENTER},        {"space", KeyCode::KEY_SPACE},
    {"backspace", KeyCode::KEY_BACKSPACE}, {"tab", KeyCode::KEY_TAB},
    {"menu", KeyCode::KEY_MENU},          {"left", KeyCode::KEY_LEFT_ARROW},
    {"right", KeyCode::KEY_RIGHT_ARROW},  {"up", KeyCode::KEY_UP_ARROW},
    {"down", KeyCode::KEY_DOWN_ARROW},
};

std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

KeyCode EventKeyboard::keyCodeFromName(const std::string& name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (c - '0'));
    }
    std::string wanted = lowered(name);
    for (const NamedKey& named : kNamedKeys) {
        if (wanted == named.name) return named.key;
    }
    return KeyCode::KEY_NONE;
}

std::string EventKeyboard::nameOfKeyCode(KeyCode key) {
    int code = static_cast<int>(key);
    if (key >= KeyCode::KEY_A && key <= KeyCode::KEY_Z) {
        return std::string(1, static_cast<char>('A' + (code - static_cast<int>(KeyCode::KEY_A))));
    }
    if (key >= KeyCode::KEY_0 && key <= KeyCode::KEY_9) {
        return std::string(1, static_cast<char>('0' + (code - static_cast<int>(KeyCode::KEY_0))));
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) return named.name;
    }
    return "none";
}

}  // namespace engine
