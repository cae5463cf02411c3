/*
 * Converts bytes to Base64 text and back. Both encoders share one routine and differ in alphabet
 * and padding, while the single decoder accepts either form.
 */
#include "online/nakama/Base64.h"

#include <cstdint>

namespace Nakama {
namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the uint8_t casts, a byte of 0x80 or more could be sign-extended and overwrite
        // its neighbours' bits.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and two give three: "M" (0x4D) splits into 19 and 16,
    // so "TQ", or "TQ==" when padded.
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        if (rest == 2) out += alphabet[v >> 6 & 63];
        if (pad) out.append(rest == 1 ? "==" : "=");
    }
    return out;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

std::string base64Encode(std::string_view bytes) { return encode(bytes, kStandard, true); }
std::string base64UrlEncode(std::string_view bytes) { return encode(bytes, kUrlSafe, false); }

std::optional<std::string> base64Decode(std::string_view text) {
    size_t end = text.size();
    // Padding is stripped only from a text of full groups; elsewhere "=" reaches sextet and fails
    // the decode.
    if (end % 4 == 0 && end >= 4) {
        if (text[end - 1] == '=') --end;
        if (text[end - 1] == '=') --end;
    }
    if (end % 4 == 1) return std::nullopt;  // one leftover character holds no whole byte
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        int v = sextet(text[i]);
        if (v < 0) return std::nullopt;
        acc = acc << 6 | uint32_t(v);
        bits += 6;
        // "TQ" collects 12 bits, 1232; shifting out the 4 spare ones gives 77, "M". Spare bits at
        // the end are dropped unchecked.
        if (bits >= 8) {
            bits -= 8;
            out += char(acc >> bits & 0xFF);
        }
    }
    return out;
}

}  // namespace Nakama
