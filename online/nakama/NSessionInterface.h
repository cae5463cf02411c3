// A logged-in session: the server's token and what it says about the user.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/nakama/NTypes.h"

namespace Nakama {

class NSessionInterface {
public:
    virtual ~NSessionInterface() = default;

    virtual const std::string& getAuthToken() const = 0;
    virtual const std::string& getRefreshToken() const = 0;
    virtual const std::string& getUserId() const = 0;
    virtual const std::string& getUsername() const = 0;
    virtual bool isCreated() const = 0;          // the account was made by this login
    virtual int64_t getExpireTime() const = 0;   // unix seconds
    virtual bool isExpired() const = 0;
};
using NSessionPtr = std::shared_ptr<NSessionInterface>;

// A session read from a token (an HS256 JWT whose payload carries uid, usn and exp). The
// signature is the server's business and is not checked. Null when the token is unreadable or
// carries no user id.
NSessionPtr restoreSession(const std::string& token, const std::string& refreshToken, bool created = false);

}  // namespace Nakama
