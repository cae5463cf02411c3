// The one UTF-8 reader: every malformed sequence reads as U+FFFD for one byte and the text after
// it still reads; what it writes reads back as itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Utf8.h"

namespace {

using engine::utf8::kReplacement;

// The bytes are a std::string and not a C string so that a case can contain NUL; the label is
// printed when a case fails.
struct DecodeCase {
    const char* what;
    std::string bytes;
    std::u32string characters;
};

TEST(Utf8Test, StrictDecodingReplacesEachBadByteAndKeepsTheRest) {
    const char32_t R = kReplacement;
    // A rejected lead byte consumes only itself, and the continuation bytes after it cannot start
    // a character, so each gives its own replacement: the overlong E0 80 AF yields three. The
    // stray continuation literal is split before "b" because b is a hex digit and would otherwise
    // join the \x80 escape.
    const DecodeCase cases[] = {
        {"empty", "", U""},
        {"ascii with a NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"the edges of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        {"an honest U+FFFD", "\xEF\xBF\xBD", {R}},
        {"stray continuation", "a\x80" "b", {U'a', R, U'b'}},
        {"lead bytes that start nothing", "\xF8\xFF\xFE", {R, R, R}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong NUL", "\xC1\x80", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"first surrogate", "\xED\xA0\x80", {R, R, R}},
        {"last surrogate", "\xED\xBF\xBF", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"truncated at the end", "ok\xE2\x82", {U'o', U'k', R, R}},
        {"lone lead at the end", "\xF0", {R}},
        {"cut short by a letter", "\xE2\x82z", {R, R, U'z'}},
    };
    for (const DecodeCase& c : cases) EXPECT_EQ(engine::utf8::decode(c.bytes), c.characters) << c.what;
}

TEST(Utf8Test, NextStepsOverOneCharacterOrOneBadByte) {
    // A whole euro sign, then the same character without its last byte. The first read moves the
    // index from 0 to 3; the second finds the sequence truncated and moves it by one, to 4, not to
    // the end.
    const std::string text = "\xE2\x82\xAC\xE2\x82";
    size_t i = 0;
    EXPECT_EQ(engine::utf8::next(text, i), U'\u20AC');
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(engine::utf8::next(text, i), kReplacement);
    EXPECT_EQ(i, 4u);
}

TEST(Utf8Test, WrittenCharactersReadBackAndUnwritableOnesBecomeTheReplacement) {
    // Mostly the edges where the encoded length changes: U+07FF is the last two-byte character,
    // U+0800 the first of three bytes and U+10000 the first of four. U+FFFD itself must also
    // survive as an ordinary character.
    for (char32_t cp : {U'\0', U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        std::string out;
        engine::utf8::append(out, cp);
        EXPECT_EQ(engine::utf8::decode(out), std::u32string(1, cp)) << std::hex << unsigned(cp);
    }
    // The first and last surrogates and the first value past U+10FFFF have no valid UTF-8 form.
    // Each is written as EF BF BD, the encoding of U+FFFD, so the output stays decodable.
    for (char32_t cp : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
        std::string out;
        engine::utf8::append(out, cp);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << unsigned(cp);
    }
}

}  // namespace
