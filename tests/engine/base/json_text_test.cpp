// The call records' JSON: text always comes out as one valid JSON string, floats as the
// shortest text that reads back as the same float.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/base/JsonText.h"

namespace {

TEST(JsonTextTest, StringsAreQuotedEscapedAndMadeValidUtf8) {
    // The control-character row passes an explicit length because its text starts with NUL. In the
    // last row 0xC3 leads a two-byte character but a space follows, so it is replaced alone and
    // the space survives.
    const struct {
        std::string text, json;
    } cases[] = {
        {"", R"("")"},
        {"q\"b\\s", R"("q\"b\\s")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {"bad\xFF\xC3 end", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD end\""},
    };
    for (const auto& c : cases) {
        // The existing "x" must survive, which shows that the text is appended and not assigned.
        std::string out = "x";
        engine::json::appendString(out, c.text);
        EXPECT_EQ(out, "x" + c.json);
    }
}

TEST(JsonTextTest, FloatsAreShortAndExactAndNonNumbersAreNull) {
    // 16777217 is 2^24 + 1, which no float holds, so the literal is already 16777216. Infinity and
    // NaN have no JSON number form and become null.
    const struct {
        float value;
        const char* json;
    } cases[] = {
        {0.9f, "0.9"},
        {1.0f, "1"},
        {-0.25f, "-0.25"},
        {16777217.0f, "16777216"},
        {0.1f + 0.2f, "0.3"},
        {1.0f / 3.0f, "0.33333334"},
        {std::numeric_limits<float>::infinity(), "null"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases) {
        std::string out;
        engine::json::appendFloat(out, c.value);
        EXPECT_EQ(out, c.json) << c.value;
    }
}

}  // namespace
