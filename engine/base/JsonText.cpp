/*
 * Appends JSON strings and numbers to the caller's text, leaving what is already there. Strings
 * are decoded and re-encoded character by character, which is what replaces malformed bytes.
 */
#include "engine/base/JsonText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Utf8.h"

namespace engine::json {

void appendString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = utf8::next(text, i);
        switch (cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (cp < 0x20) {
                    out += "\\u00";
                    out += kHex[cp >> 4];
                    out += kHex[cp & 0xF];
                } else {
                    utf8::append(out, cp);
                }
        }
    }
    out += '"';
}

void appendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // Nine significant digits identify any float, so the last try always reads back. 16777216
    // fails at 6 digits (1.67772e+07) and at 7, and succeeds at 8.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    out += text;
}

}  // namespace engine::json
