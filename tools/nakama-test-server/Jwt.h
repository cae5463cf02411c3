// HS256 tokens as the server signs them: session and refresh tokens, and match tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "online/nakama/JsonFields.h"

namespace testserver {

std::string signJwt(const Nakama::Json& claims, const std::string& key);
// The claims of a token signed with key whose "exp" lies after now; nullopt otherwise.
std::optional<Nakama::Json> verifyJwt(const std::string& token, const std::string& key, int64_t now);

}  // namespace testserver
