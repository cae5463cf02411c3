// JsonText: the pieces of JSON the engine's call records are written with (the audio and Java
// bridge logs that scripts and tests read back), so every record quotes text the same way.
#pragma once

#include <string>
#include <string_view>

namespace engine::json {

// `text` as a quoted JSON string. Bytes that are not UTF-8 become U+FFFD, so the line is always
// valid JSON, and control characters are escaped.
void appendString(std::string& out, std::string_view text);

// The shortest number that reads back as the same float (0.9f prints as 0.9, not 0.899999976);
// null for infinities and NaN, which JSON has no words for.
void appendFloat(std::string& out, float value);

}  // namespace engine::json
