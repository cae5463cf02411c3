/*
 * Turns key names into key codes and back, computing letters and digits from their place in the
 * enum and finding the other keys in one table that serves both directions.
 */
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
    {"back", KeyCode::Back},          {"escape", KeyCode::Escape},
    {"enter", KeyCode::Enter},        {"space", KeyCode::Space},
    {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},
    {"menu", KeyCode::Menu},          {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},  {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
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
        // Relies on A to Z being consecutive in KeyCode: "c" becomes 'C', 2 past 'A', which gives
        // KeyCode::A + 2. A single character that is neither letter nor digit falls through to the
        // table and ends as None.
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (c - '0'));
    }
    // Only the input is lowered, so the names in the table must be written in lower case.
    std::string wanted = lowered(name);
    for (const NamedKey& named : kNamedKeys) {
        if (wanted == named.name) return named.key;
    }
    return KeyCode::None;
}

std::string EventKeyboard::nameOfKeyCode(KeyCode key) {
    int code = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z) {
        return std::string(1, static_cast<char>('A' + (code - static_cast<int>(KeyCode::A))));
    }
    if (key >= KeyCode::Digit0 && key <= KeyCode::Digit9) {
        return std::string(1, static_cast<char>('0' + (code - static_cast<int>(KeyCode::Digit0))));
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) return named.name;
    }
    // KeyCode::None ends here, and "none" reads back as None because the table has no such name.
    return "none";
}

}  // namespace engine
