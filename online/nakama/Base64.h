// Base64 as the server speaks it: bytes fields go out in the standard padded alphabet and may
// come back in either alphabet, padded or not; tokens use the URL-safe alphabet unpadded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Nakama {

std::string base64Encode(std::string_view bytes);     // standard alphabet, padded
std::string base64UrlEncode(std::string_view bytes);  // URL-safe alphabet, unpadded
// Either alphabet, with or without padding; nullopt on any other character or a bad length.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace Nakama
