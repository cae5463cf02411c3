/*
 * Builds and checks tokens of the form header.payload.signature, where the signature is an
 * HMAC-SHA256 over the text of the first two parts and the dot between them. Signing and checking
 * share one header text and one digest helper. A check works inward: dots and header, then
 * signature, and the claims are parsed only once the signature holds.
 */
#include "tools/nakama-test-server/Jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "online/nakama/Base64.h"

namespace testserver {
namespace {

std::string hmacSha256(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), out, &length);
    // The length is passed on because a digest may contain zero bytes.
    return std::string(reinterpret_cast<char*>(out), length);
}

const std::string& header() {
    static const std::string h = Nakama::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    return h;
}

// Only the form the server writes: unpadded URL-safe base64, whose decoding encodes back to the
// very same text (no padding, no '+' or '/', no stray low bits).
std::optional<std::string> decodeStrictly(std::string_view text) {
    std::optional<std::string> bytes = Nakama::base64Decode(text);
    if (!bytes || Nakama::base64UrlEncode(*bytes) != text) return std::nullopt;
    return bytes;
}

}  // namespace

std::string signJwt(const Nakama::Json& claims, const std::string& key) {
    std::string signedPart = header() + "." + Nakama::base64UrlEncode(Nakama::dumpJson(claims));
    return signedPart + "." + Nakama::base64UrlEncode(hmacSha256(key, signedPart));
}

std::optional<Nakama::Json> verifyJwt(const std::string& token, const std::string& key, int64_t now) {
    size_t first = token.find('.');
    // Without a first dot npos is passed on, since npos + 1 would wrap to 0 and search from the
    // start.
    size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos || token.substr(0, first) != header()) return std::nullopt;
    std::string expected = hmacSha256(key, token.substr(0, second));
    std::optional<std::string> signature = decodeStrictly(std::string_view(token).substr(second + 1));
    // Sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both sides.
    if (!signature || signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    std::optional<std::string> payload = decodeStrictly(std::string_view(token).substr(first + 1, second - first - 1));
    if (!payload) return std::nullopt;
    Nakama::Json claims = Nakama::parseJson(*payload);
    Nakama::FieldReader r(claims);
    int64_t expires = r.int64("exp");
    // With "exp" 100 a token passes at 99 and fails at 100.
    if (!r.ok() || expires <= now) return std::nullopt;
    return claims;
}

}  // namespace testserver
