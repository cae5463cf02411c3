// Sessions read from the server's token payload.
#include <ctime>

#include "online/nakama/Base64.h"
#include "online/nakama/JsonFields.h"
#include "online/nakama/NSessionInterface.h"

namespace Nakama {
namespace {

class DefaultSession : public NSessionInterface {
public:
    DefaultSession(std::string token, std::string refreshToken, std::string userId, std::string username,
                   int64_t expireTime, bool created)
        : token_(std::move(token)), refreshToken_(std::move(refreshToken)), userId_(std::move(userId)),
          username_(std::move(username)), expireTime_(expireTime), created_(created) {}

    const std::string& getAuthToken() const override { return token_; }
    const std::string& getRefreshToken() const override { return refreshToken_; }
    const std::string& getUserId() const override { return userId_; }
    const std::string& getUsername() const override { return username_; }
    bool isCreated() const override { return created_; }
    int64_t getExpireTime() const override { return expireTime_; }
    // The second named by exp already counts as expired: with an expireTime_ of 1000, a clock
    // reading of 999 passes and 1000 does not. Both sides are whole seconds, and the device's own
    // clock decides.
    bool isExpired() const override { return int64_t(std::time(nullptr)) >= expireTime_; }

private:
    std::string token_, refreshToken_, userId_, username_;
    int64_t expireTime_;
    bool created_;
};

}  // namespace

NSessionPtr restoreSession(const std::string& token, const std::string& refreshToken, bool created) {
    // The payload is the part between the first two dots. In "aa.bbb.c" first is 2 and second is
    // 6, so substr(3, 3) takes "bbb". When there is no dot at all, npos is carried over into
    // second, and the one test below covers both cases.
    size_t first = token.find('.');
    size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos) return nullptr;
    std::optional<std::string> payload = base64Decode(std::string_view(token).substr(first + 1, second - first - 1));
    if (!payload) return nullptr;
    Json claims = parseJson(*payload);
    FieldReader r(claims);
    std::string userId = r.string("uid");
    std::string username = r.string("usn");
    r.stringMap("vrs");  // read only to check it
    int64_t expires = r.int64("exp");
    // Callers must test the result, because null stands for a malformed token, rejected claims or
    // a missing user id alike. An empty username or refresh token does not stop the session from
    // being made.
    if (!r.ok() || userId.empty()) return nullptr;
    return std::make_shared<DefaultSession>(token, refreshToken, std::move(userId), std::move(username), expires,
                                            created);
}

}  // namespace Nakama
