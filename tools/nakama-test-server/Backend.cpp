#include "tools/nakama-test-server/Backend.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <sstream>

#include <openssl/evp.h>

#include "engine/base/Utf8.h"
#include "online/nakama/Base64.h"
#include "tools/nakama-test-server/Jwt.h"

namespace testserver {

using Nakama::dumpJson;
using Nakama::FieldReader;
using Nakama::Json;
using Nakama::parseJson;

namespace {

int64_t nowSeconds() { return int64_t(std::time(nullptr)); }

// UTC in whole seconds, so two storage writes within the same second carry the same update time.
std::string rfc3339Now() {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Gives two lower-case hex digits per digest byte, 32 characters for MD5. writeStorage uses it as
// the object's version, so writing the same value again leaves the version unchanged.
std::string md5Hex(const std::string& value) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(value.data(), value.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

// The HTTP status and the code inside the JSON body are separate numbers: an unknown path gives
// status 404 with code 5. A 401 also repeats its message for the WWW-Authenticate header.
HttpAnswer errorAnswer(int status, int code, const std::string& message) {
    HttpAnswer a;
    a.status = status;
    a.body = dumpJson(Json{{"code", code}, {"message", message}});
    if (status == 401) a.wwwAuthenticate = message;
    return a;
}

// Whole UTF-8: bytes that are not would show as U+FFFD, and distinct names alike.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        if (engine::utf8::next(s, i) == engine::utf8::kReplacement && i - start != 3) return false;
    }
    return true;
}

// Names and device ids: valid UTF-8 without whitespace or control characters, within length
// limits.
bool validName(const std::string& s, size_t minLength, size_t maxLength) {
    if (s.size() < minLength || s.size() > maxLength || !validUtf8(s)) return false;
    return std::none_of(s.begin(), s.end(), [](char c) { return uint8_t(c) <= 0x20 || uint8_t(c) == 0x7F; });
}

// A control command's number: decimal digits only (a sign only when `min` is negative), within
// [min, max].
std::optional<long long> wholeNumber(const std::string& text, long long min, long long max) {
    const size_t digits = !text.empty() && text[0] == '-' && min < 0 ? 1 : 0;
    if (text.size() == digits || text.size() - digits > 18 ||
        !std::all_of(text.begin() + long(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long long value = std::stoll(text);
    if (value < min || value > max) return std::nullopt;
    return value;
}

// The largest chat message push-big makes: far over a socket's frame limit, far under memory.
constexpr long long kMaxPushBytes = 64ll << 20;

// Drops each underscore and raises the character after it: "min_count" becomes "minCount".
// Protobuf's JSON form allows both spellings, so requests are checked against both.
std::string camelCase(const std::string& snake) {
    std::string out;
    bool upper = false;
    for (char c : snake) {
        if (c == '_') {
            upper = true;
        } else {
            out += upper ? char(std::toupper(uint8_t(c))) : c;
            upper = false;
        }
    }
    return out;
}

// A socket request's object with its fields in snake_case, or a discarded value when it holds a
// field the server does not know (which drops the socket, as on the real server).
Json strictFields(const Json& object, std::initializer_list<const char*> known) {
    if (!object.is_object()) return Json(Json::value_t::discarded);
    Json out = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char* name = nullptr;
        for (const char* k : known)
            if (it.key() == k || it.key() == camelCase(k)) name = k;
        if (!name) return Json(Json::value_t::discarded);
        // Both spellings are stored under the snake_case name, so the handlers need to look for
        // one only. If an object holds both, the one met later in the loop replaces the other.
        out[name] = it.value();
    }
    return out;
}

// Relayed match ids are a UUID and a dot.
bool validMatchId(const std::string& id) {
    // A UUID has 36 characters, and the dot makes 37.
    if (id.size() != 37 || id.back() != '.') return false;
    for (size_t i = 0; i < 36; ++i) {
        // The dashes split the UUID into groups of 8, 4, 4, 4 and 12 digits. The other places take
        // hex digits of either case.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? id[i] != '-' : !std::isxdigit(uint8_t(id[i]))) return false;
    }
    return true;
}

Json presenceJson(const SessionInfo& s) {
    return Json{{"user_id", s.userId}, {"session_id", s.sessionId}, {"username", s.username}};
}

// Takes up to `count` words off the front of a line and hands back what follows them. With a count
// of 1, "close u1 1001 bye now" gives "close" and the rest "u1 1001 bye now". Fewer words than
// asked for are no error here; callers check the size.
std::vector<std::string> words(const std::string& line, size_t count, std::string* rest) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (out.size() < count && in >> w) out.push_back(w);
    if (rest) {
        // If the words used up the whole line, the stream is at its end and getline leaves *rest
        // as it was, so callers must pass in an empty string.
        std::getline(in, *rest);
        // Only the one separating space goes; further spaces may belong to a payload and are kept.
        if (!rest->empty() && rest->front() == ' ') rest->erase(0, 1);
    }
    return out;
}

}  // namespace

// The keys are drawn anew for each Backend, so tokens from an earlier run do not verify. Session,
// refresh and match tokens each have their own key, which keeps one kind from being accepted in
// place of another.
Backend::Backend(Config config) : config_(std::move(config)), random_(std::random_device{}()) {
    for (std::string* key : {&encryptionKey_, &refreshKey_, &sessionKey_}) *key = makeUuid() + makeUuid();
}

// ---- REST ----

HttpAnswer Backend::handleHttp(const HttpRequestView& request) {
    const std::string& path = request.path;
    if (path == "/" && request.method == "GET") return {};
    if (path == "/v2/account/authenticate/device" && request.method == "POST") return authenticateDevice(request);
    if (path == "/v2/account/session/refresh" && request.method == "POST") return refreshSession(request);

    bool account = path == "/v2/account" && request.method == "PUT";
    bool storage = path == "/v2/storage" && (request.method == "PUT" || request.method == "POST");
    // A known path with the wrong method ends here too: GET on /v2/account is answered with 404.
    if (!account && !storage) return errorAnswer(404, 5, "Not Found");

    // The token is checked before the body is parsed, so a request with both a bad token and
    // broken JSON gets the 401.
    auto who = bearer(request.authorization, nowSeconds());
    if (auto* refused = std::get_if<HttpAnswer>(&who)) return *refused;
    Json body = parseJson(request.body);
    if (!body.is_object()) return errorAnswer(400, 3, "Unable to parse request body.");
    const Claims& claims = std::get<Claims>(who);
    if (account) return updateAccount(claims, body);
    return request.method == "PUT" ? writeStorage(claims, body) : readStorage(claims, body);
}

// Basic credentials have the form "user:password". The server key is the user part, and the
// password is not looked at. Without a colon, find gives npos and the whole text is compared.
bool Backend::serverKeyMatches(const std::string& authorization) const {
    static const std::string scheme = "Basic ";
    if (authorization.compare(0, scheme.size(), scheme) != 0) return false;
    std::optional<std::string> decoded = Nakama::base64Decode(authorization.substr(scheme.size()));
    if (!decoded) return false;
    return decoded->substr(0, decoded->find(':')) == config_.serverKey;
}

// Yields either the caller's claims or a finished 401 answer that the caller can return as it is.
std::variant<Backend::Claims, HttpAnswer> Backend::bearer(const std::string& authorization, int64_t now) {
    static const std::string scheme = "Bearer ";
    if (authorization.compare(0, scheme.size(), scheme) != 0) return errorAnswer(401, 16, "Auth token required");
    std::optional<Json> claims = verifyJwt(authorization.substr(scheme.size()), encryptionKey_, now);
    if (!claims) return errorAnswer(401, 16, "Auth token invalid");
    FieldReader r(*claims);
    // The username is the one from when the token was signed. After a rename in updateAccount an
    // older token still carries the former name, until refreshSession issues a new one from the
    // account.
    Claims c{r.string("uid"), r.string("usn"), r.stringMap("vrs")};
    // A good signature is not enough: the user must exist, because updateAccount looks the account
    // up with operator[], which would otherwise add an empty one.
    if (!r.ok() || !accounts_.count(c.userId)) return errorAnswer(401, 16, "Auth token invalid");
    return c;
}

// Builds the session token and the refresh token from the same claims; they differ in lifetime and
// in signing key. The "created" field appears only for a new account and is left out otherwise.
std::string Backend::sessionReply(const Account& account, const Nakama::NStringMap& vars, bool created) {
    int64_t now = nowSeconds();
    Json claims = {{"tid", makeUuid()}, {"uid", account.userId}, {"usn", account.username}, {"iat", now}};
    if (!vars.empty()) claims["vrs"] = vars;
    // Copied before "exp" is set, so that each token gets its own expiry.
    Json refresh = claims;
    claims["exp"] = now + config_.tokenLifetime;
    refresh["exp"] = now + config_.refreshLifetime;
    Json reply = {{"token", signJwt(claims, encryptionKey_)}, {"refresh_token", signJwt(refresh, refreshKey_)}};
    if (created) reply["created"] = true;
    return dumpJson(reply);
}

// Logs a device in and, unless told otherwise, makes an account the first time its id is seen. The
// username parameter matters only for a new account: a known device keeps the name it has.
HttpAnswer Backend::authenticateDevice(const HttpRequestView& request) {
    if (request.authorization.empty()) return errorAnswer(401, 16, "Server key required");
    if (!serverKeyMatches(request.authorization)) return errorAnswer(401, 16, "Server key invalid");
    Json body = parseJson(request.body);
    FieldReader r(body);
    std::string id = r.string("id");
    Nakama::NStringMap vars = r.stringMap("vars");
    if (!r.ok()) return errorAnswer(400, 3, "Unable to parse request body.");
    if (!validName(id, 10, 128)) return errorAnswer(400, 3, "Device ID invalid, must be 10-128 bytes.");

    auto q = request.query.find("create");
    // Only the exact text "false" turns creation off. A missing parameter or another value leaves
    // it on.
    bool create = q == request.query.end() || q->second != "false";
    auto u = request.query.find("username");
    std::string username = u == request.query.end() ? "" : u->second;
    if (!username.empty() && !validName(username, 1, 128))
        return errorAnswer(400, 3, "Username invalid, no spaces or control characters allowed.");

    auto known = userByDevice_.find(id);
    if (known != userByDevice_.end()) return {200, sessionReply(accounts_[known->second], vars, false), {}};
    if (!create) return errorAnswer(404, 5, "User account not found.");
    if (username.empty()) username = makeUsername();
    if (userByName_.count(username)) return errorAnswer(409, 6, "Username is already in use.");
    Account account{makeUuid(), username, id};
    // The three maps must change together: userByDevice_ and userByName_ hold user ids that have
    // to be keys of accounts_.
    accounts_[account.userId] = account;
    userByDevice_[id] = account.userId;
    userByName_[username] = account.userId;
    return {200, sessionReply(account, vars, true), {}};
}

// Trades a refresh token for a new pair of tokens. The account is looked up again, so the new
// tokens carry its current username and not the one in the old token.
HttpAnswer Backend::refreshSession(const HttpRequestView& request) {
    if (request.authorization.empty()) return errorAnswer(401, 16, "Server key required");
    if (!serverKeyMatches(request.authorization)) return errorAnswer(401, 16, "Server key invalid");
    Json body = parseJson(request.body);
    FieldReader r(body);
    std::string token = r.string("token");
    Nakama::NStringMap vars = r.stringMap("vars");
    if (!r.ok()) return errorAnswer(400, 3, "Unable to parse request body.");
    std::optional<Json> claims = verifyJwt(token, refreshKey_, nowSeconds());
    if (!claims) return errorAnswer(401, 16, "Refresh token invalid or expired.");
    FieldReader c(*claims);
    auto account = accounts_.find(c.string("uid"));
    if (!c.ok() || account == accounts_.end()) return errorAnswer(401, 16, "Refresh token invalid or expired.");
    // Variables sent with the request replace the old set as a whole. Only when none are sent do
    // those in the refresh token carry over.
    if (vars.empty()) vars = c.stringMap("vrs");
    return {200, sessionReply(account->second, vars, false), {}};
}

HttpAnswer Backend::updateAccount(const Claims& who, const Json& body) {
    FieldReader r(body);
    bool anything = false;
    for (const char* field : {"username", "display_name", "avatar_url", "lang_tag", "location", "timezone"})
        anything = anything || r.has(field) || r.has(camelCase(field).c_str());
    std::string username = r.has("username") ? r.string("username") : r.string("userName");
    if (!r.ok()) return errorAnswer(400, 3, "Unable to parse request body.");
    if (!anything) return errorAnswer(400, 3, "No fields to update.");
    if (username.empty()) return {};  // only fields the test server does not keep
    if (!validName(username, 1, 128))
        return errorAnswer(400, 3, "Username invalid, no spaces or control characters allowed.");
    auto holder = userByName_.find(username);
    // A user may send the name they already hold; only a name held by someone else is refused.
    if (holder != userByName_.end() && holder->second != who.userId)
        return errorAnswer(400, 3, "Username is already in use.");
    Account& account = accounts_[who.userId];
    // The old name has to go before the new one is entered. When both are the same, erasing last
    // would remove the entry just made.
    userByName_.erase(account.username);
    account.username = username;
    userByName_[username] = who.userId;
    return {};
}

HttpAnswer Backend::writeStorage(const Claims& who, const Json& body) {
    FieldReader r(body);
    struct Write {
        StorageKey key;
        StoredObject object;
        std::optional<std::string> version;
    };
    std::vector<Write> writes;
    for (const Json& item : r.array("objects")) {
        FieldReader o = r.element(item);
        Write w;
        w.key = {o.string("collection"), o.string("key"), who.userId};
        w.object.value = o.string("value");
        if (o.has("version")) w.version = o.string("version");
        w.object.permissionRead = o.has("permission_read") ? o.int32("permission_read") : 1;
        w.object.permissionWrite = o.has("permission_write") ? o.int32("permission_write") : 1;
        if (!r.ok()) return errorAnswer(400, 3, "Unable to parse request body.");
        if (std::get<0>(w.key).empty() || std::get<1>(w.key).empty())
            return errorAnswer(400, 3, "Invalid collection or key value supplied. They must be set.");
        if (!parseJson(w.object.value).is_object()) return errorAnswer(400, 3, "Value must be a JSON object.");
        if (w.object.permissionRead < 0 || w.object.permissionRead > 2)
            return errorAnswer(400, 3, "Invalid read permission supplied. It must be 0, 1 or 2.");
        if (w.object.permissionWrite < 0 || w.object.permissionWrite > 1)
            return errorAnswer(400, 3, "Invalid write permission supplied. It must be 0 or 1.");
        writes.push_back(std::move(w));
    }
    if (!r.ok()) return errorAnswer(400, 3, "Unable to parse request body.");
    if (writes.empty()) return errorAnswer(400, 3, "There must be at least one object to write.");

    for (const Write& w : writes) {  // all or nothing: every condition holds before anything is written
        auto existing = storage_.find(w.key);
        // Write permission 0: clients may not write it, its owner neither; only the server may.
        if (existing != storage_.end() && existing->second.permissionWrite == 0)
            return errorAnswer(400, 3, "Storage write rejected - permission denied.");
        if (!w.version) continue;
        bool ok = *w.version == "*" ? existing == storage_.end()
                                    : existing != storage_.end() && existing->second.version == *w.version;
        if (!ok) return errorAnswer(400, 3, "Storage write rejected - version check failed.");
    }
    Json acks = Json::array();
    std::string now = rfc3339Now();
    for (Write& w : writes) {
        StoredObject& stored = storage_[w.key];
        std::string created = stored.createTime.empty() ? now : stored.createTime;
        stored = std::move(w.object);
        stored.version = md5Hex(stored.value);
        stored.createTime = created;
        stored.updateTime = now;
        acks.push_back({{"collection", std::get<0>(w.key)}, {"key", std::get<1>(w.key)}, {"version", stored.version},
                        {"user_id", who.userId}, {"create_time", stored.createTime}, {"update_time", now}});
    }
    return {200, dumpJson(Json{{"acks", acks}}), {}};
}

// Objects that do not exist and objects the caller may not read are both left out without an
// error, so the reply can hold fewer objects than were asked for, and the client cannot tell the
// two cases apart.
HttpAnswer Backend::readStorage(const Claims& who, const Json& body) {
    FieldReader r(body);
    Json objects = Json::array();
    for (const Json& item : r.array("object_ids")) {
        FieldReader o = r.element(item);
        StorageKey key{o.string("collection"), o.string("key"), o.string("user_id")};
        // One unreadable id refuses the whole request: the loop ends here and the check after it
        // sends the 400.
        if (!r.ok()) break;
        auto found = storage_.find(key);
        if (found == storage_.end()) continue;
        const StoredObject& s = found->second;
        bool own = std::get<2>(key) == who.userId;
        // Read permission 2 opens an object to every user and 1 to its owner. With 0 even the
        // owner does not get it back.
        if (!(own ? s.permissionRead >= 1 : s.permissionRead == 2)) continue;
        Json j = {{"collection", std::get<0>(key)}, {"key", std::get<1>(key)}, {"value", s.value},
                  {"version", s.version}, {"create_time", s.createTime}, {"update_time", s.updateTime}};
        if (!std::get<2>(key).empty()) j["user_id"] = std::get<2>(key);
        // A permission of 0 is left out of the JSON. Only the write permission can be 0 here, as
        // the filter above has dropped objects with read permission 0.
        if (s.permissionRead) j["permission_read"] = s.permissionRead;
        if (s.permissionWrite) j["permission_write"] = s.permissionWrite;
        objects.push_back(std::move(j));
    }
    if (!r.ok()) return errorAnswer(400, 3, "Unable to parse request body.");
    if (objects.empty()) return {};
    return {200, dumpJson(Json{{"objects", objects}}), {}};
}

// ---- Realtime ----

std::variant<SessionInfo, HttpAnswer> Backend::admitSocket(const HttpRequestView& request) {
    auto format = request.query.find("format");
    if (format != request.query.end() && format->second != "json")
        return errorAnswer(400, 3, "Invalid format parameter; this server speaks only json.");
    std::string authorization = request.authorization;
    // The header takes precedence, and the query's token is used only without one. It is given the
    // same "Bearer " form so that bearer can check either.
    if (authorization.empty()) {
        auto token = request.query.find("token");
        if (token != request.query.end()) authorization = "Bearer " + token->second;
    }
    auto who = bearer(authorization, nowSeconds());
    // Whatever reason bearer gave, the socket's client sees this one message.
    if (std::holds_alternative<HttpAnswer>(who)) return errorAnswer(401, 16, "Missing or invalid token");
    const Claims& c = std::get<Claims>(who);
    // Each socket gets a session id of its own, which tells apart several sockets of the same
    // user.
    return SessionInfo{c.userId, c.username, makeUuid()};
}

// The pointer is kept but not owned. peers_, tickets_ and matches_ may all hold it, so the caller
// must call socketClosed before the peer is destroyed.
void Backend::socketOpened(SocketPeer* peer) { peers_.push_back(peer); }

// Removes each trace of a socket: its entry, its waiting tickets and its places in matches, whose
// other members are told. A peer that is not registered, or a second call, changes nothing.
void Backend::socketClosed(SocketPeer* peer) {
    auto it = std::find(peers_.begin(), peers_.end(), peer);
    if (it == peers_.end()) return;
    peers_.erase(it);
    tickets_.erase(std::remove_if(tickets_.begin(), tickets_.end(), [peer](const Ticket& t) { return t.peer == peer; }),
                   tickets_.end());
    // The ids are collected first because leaveMatch erases a match that becomes empty, which
    // would break a loop still running over matches_.
    std::vector<std::string> joined;
    for (const auto& [id, members] : matches_)
        if (std::count(members.begin(), members.end(), peer)) joined.push_back(id);
    for (const std::string& id : joined) leaveMatch(peer, id);
}

// An envelope holds one field whose name is the message kind, plus an optional text "cid" that the
// reply repeats. Each message adds one entry to its user's log, refused ones included, and the
// control command "received" shows that log.
void Backend::socketMessage(SocketPeer* peer, const std::string& payload, bool text) {
    std::vector<std::string>& log = receivedByUser_[peer->session.userId];
    Json envelope = text ? parseJson(payload) : Json(Json::value_t::discarded);
    if (!envelope.is_object()) {
        log.push_back("<malformed>");
        return dropMalformed(peer);
    }
    std::string cid;
    std::string kind;
    const Json* body = nullptr;
    // A second field besides "cid", or a "cid" that is not text, makes the whole envelope
    // malformed, so the order of the fields does not matter.
    for (auto it = envelope.begin(); it != envelope.end(); ++it) {
        if (it.key() == "cid" && it->is_string()) {
            cid = it->get<std::string>();
        } else if (kind.empty() && it.key() != "cid") {
            kind = it.key();
            body = &it.value();
        } else {
            log.push_back("<malformed>");
            return dropMalformed(peer);
        }
    }
    log.push_back(kind.empty() ? "<empty>" : kind);
    // An envelope with nothing but a "cid" gets an error reply before the socket is closed, unlike
    // one that is malformed.
    if (kind.empty()) {
        replyError(peer, cid, 2, "Missing or invalid payload");
        return dropMalformed(peer);
    }
    if (kind == "ping") return reply(peer, cid, Json{{"pong", Json::object()}});
    if (kind == "matchmaker_add") return onMatchmakerAdd(peer, cid, *body);
    if (kind == "match_join") return onMatchJoin(peer, cid, *body);
    // Match data is not acknowledged, so the cid is not passed on, and even its error reply goes
    // out without one.
    if (kind == "match_data_send") return onMatchDataSend(peer, *body);
    if (kind == "match_leave") return onMatchLeave(peer, cid, *body);
    dropMalformed(peer);  // everything this server does not implement
}

// The code 1000 is WebSocket's normal closure, so only the reason text tells the client that its
// message was refused.
void Backend::dropMalformed(SocketPeer* peer) { peer->closeWith(1000, "received malformed payload"); }

// Muting holds back only the answers sent through here. push does not look at the flag, so a muted
// socket still gets match data, presence events and matchmaker results.
void Backend::reply(SocketPeer* peer, const std::string& cid, Json message) {
    if (peer->muted) return;
    if (!cid.empty()) message["cid"] = cid;
    peer->sendText(dumpJson(message));
}

void Backend::replyError(SocketPeer* peer, const std::string& cid, int32_t code, const std::string& message) {
    Json error = {{"message", message}};
    if (code != 0) error["code"] = code;
    reply(peer, cid, Json{{"error", error}});
}

void Backend::push(SocketPeer* peer, const Json& message) { peer->sendText(dumpJson(message)); }

// Queues a ticket and tries at once to match it. A body of the wrong shape closes the socket,
// while bad counts, a bad query or too many tickets get an error reply and leave it open.
void Backend::onMatchmakerAdd(SocketPeer* peer, const std::string& cid, const Json& raw) {
    Json body = strictFields(raw, {"min_count", "max_count", "query", "string_properties", "numeric_properties",
                                   "count_multiple"});
    if (body.is_discarded()) return dropMalformed(peer);
    FieldReader r(body);
    Ticket t;
    t.peer = peer;
    t.minCount = r.int32("min_count");
    t.maxCount = r.int32("max_count");
    std::string query = r.string("query");
    t.strings = r.stringMap("string_properties");
    t.numbers = r.numberMap("numeric_properties");
    // Read only so that a value of the wrong type makes the check below fail; the number itself is
    // not used.
    r.int32("count_multiple");
    if (!r.ok()) return dropMalformed(peer);
    if (t.minCount < 2) return replyError(peer, cid, 3, "Invalid minimum count, must be >= 2");
    if (t.maxCount < t.minCount) return replyError(peer, cid, 3, "Invalid maximum count, must be >= minimum count");
    std::optional<Query> parsed = parseQuery(query);
    if (!parsed) return replyError(peer, cid, 3, "Invalid matchmaker query");
    t.query = std::move(*parsed);
    // A socket may have three tickets waiting, and a fourth is refused. The count goes by socket,
    // so a second socket of the same user has its own three.
    if (std::count_if(tickets_.begin(), tickets_.end(), [peer](const Ticket& k) { return k.peer == peer; }) >= 3)
        return replyError(peer, cid, 3, "Too many matchmaker tickets");
    t.id = makeUuid();
    tickets_.push_back(t);
    // The client must learn its ticket id before tryMatch runs, since that may at once send a
    // matchmaker_matched naming this ticket.
    reply(peer, cid, Json{{"matchmaker_ticket", {{"ticket", t.id}}}});
    tryMatch(tickets_.back());
}

// Matches at once, without the real server's interval: the newest ticket with the oldest
// waiting ones whose queries and counts agree with it and with each other.
void Backend::tryMatch(const Ticket& newest) {
    std::vector<const Ticket*> group{&newest};
    // `need` is the largest minimum in the group and `room` the smallest maximum. If the newest
    // ticket asks for 2 to 4 players and a waiting one for exactly 3, both become 3; the group of
    // two is then too small and both tickets go on waiting.
    int32_t need = newest.minCount, room = newest.maxCount;
    for (const Ticket& candidate : tickets_) {
        if (int32_t(group.size()) >= room) break;
        if (&candidate == &newest || int32_t(group.size()) + 1 > candidate.maxCount) continue;
        bool fits = std::all_of(group.begin(), group.end(), [&](const Ticket* member) {
            // Two sockets of one user are not matched with each other. Queries must agree in both
            // directions, and with each member already chosen, not only with the newest.
            return member->peer->session.userId != candidate.peer->session.userId &&
                   queryAccepts(member->query, candidate.strings, candidate.numbers) &&
                   queryAccepts(candidate.query, member->strings, member->numbers);
        });
        if (!fits) continue;
        group.push_back(&candidate);
        need = std::max(need, candidate.minCount);
        room = std::min(room, candidate.maxCount);
    }
    // Candidates are taken in queue order and not dropped again for a better combination. A group
    // that ends too small sends nothing, and its tickets wait for the next newcomer.
    if (int32_t(group.size()) < need) return;

    std::string matchId = makeUuid() + ".";
    // No match is stored yet. onMatchJoin makes it when the first player brings this token, which
    // expires after 30 seconds.
    std::string token = signJwt(Json{{"mid", matchId}, {"exp", nowSeconds() + 30}}, sessionKey_);
    auto entry = [](const Ticket* t) {
        Json e = {{"presence", presenceJson(t->peer->session)}};
        if (!t->strings.empty()) e["string_properties"] = t->strings;
        if (!t->numbers.empty()) e["numeric_properties"] = t->numbers;
        return e;
    };
    // Each player gets the same token and the same user list, in which they appear themselves;
    // "self" repeats the player's own entry.
    Json users = Json::array();
    for (const Ticket* t : group) users.push_back(entry(t));
    // Ids are copied because the erase below moves tickets about, so the pointers in `group` can
    // no longer be relied on while it runs. For the same reason the tickets are erased last.
    std::set<std::string> matchedIds;
    for (const Ticket* t : group) {
        push(t->peer, Json{{"matchmaker_matched", {{"ticket", t->id}, {"token", token}, {"users", users},
                                                   {"self", entry(t)}}}});
        matchedIds.insert(t->id);
    }
    tickets_.erase(std::remove_if(tickets_.begin(), tickets_.end(),
                                  [&](const Ticket& t) { return matchedIds.count(t.id) > 0; }),
                   tickets_.end());
}

// Enters a match by token or by id. With a token the match id comes from its "mid" claim and the
// request's match_id is ignored; without one, the match must already exist.
void Backend::onMatchJoin(SocketPeer* peer, const std::string& cid, const Json& raw) {
    Json body = strictFields(raw, {"match_id", "token", "metadata"});
    if (body.is_discarded()) return dropMalformed(peer);
    FieldReader r(body);
    std::string matchId = r.string("match_id");
    std::string token = r.string("token");
    r.stringMap("metadata");
    if (!r.ok()) return dropMalformed(peer);
    if (!token.empty()) {
        std::optional<Json> claims = verifyJwt(token, sessionKey_, nowSeconds());
        if (!claims) return replyError(peer, cid, 3, "Invalid match token");
        FieldReader c(*claims);
        matchId = c.string("mid");
        if (!c.ok() || !validMatchId(matchId)) return replyError(peer, cid, 3, "Invalid match token");
        // operator[] adds an empty match for the first player with the token and leaves the
        // members alone for those who follow.
        matches_[matchId];  // a token makes its match
    } else if (!validMatchId(matchId)) {
        return replyError(peer, cid, 3, "Invalid match ID");
    }
    auto match = matches_.find(matchId);
    if (match == matches_.end()) return replyError(peer, cid, 4, "Match not found");

    std::vector<SocketPeer*>& members = match->second;
    bool already = std::count(members.begin(), members.end(), peer) > 0;
    Json others = Json::array();
    for (SocketPeer* m : members)
        if (m != peer) others.push_back(presenceJson(m->session));
    Json reply_ = {{"match_id", matchId}, {"self", presenceJson(peer->session)}};
    if (!others.empty()) {
        reply_["size"] = others.size();
        reply_["presences"] = others;
    }
    // Joining again is answered like a first join, but the others are not told and the peer is not
    // listed twice.
    if (!already) {
        Json joined = {{"match_presence_event", {{"match_id", matchId}, {"joins", {presenceJson(peer->session)}}}}};
        // The others are told before the newcomer is added, so it does not receive its own join
        // event.
        for (SocketPeer* m : members) push(m, joined);
        members.push_back(peer);
    }
    reply(peer, cid, Json{{"match", reply_}});
}

// Passes data on to the sessions named in "presences" or, if none are named, to every member
// except the sender. A sender who names their own session gets the data back.
void Backend::onMatchDataSend(SocketPeer* peer, const Json& raw) {
    Json body = strictFields(raw, {"match_id", "op_code", "data", "presences", "reliable"});
    if (body.is_discarded()) return dropMalformed(peer);
    FieldReader r(body);
    std::string matchId = r.string("match_id");
    int64_t opCode = r.int64("op_code");
    // Decoding here and encoding again below means that text which is not valid base64 closes the
    // socket and is not relayed.
    std::optional<std::string> data = Nakama::base64Decode(r.string("data"));
    bool reliable = r.boolean("reliable");
    std::set<std::string> targets;
    for (const Json& item : r.array("presences")) {
        Json p = strictFields(item, {"user_id", "session_id", "username", "persistence", "status"});
        if (p.is_discarded()) return dropMalformed(peer);
        targets.insert(r.element(p).string("session_id"));
    }
    if (!r.ok() || !data) return dropMalformed(peer);
    if (!validMatchId(matchId)) return replyError(peer, "", 3, "Invalid match ID");
    auto match = matches_.find(matchId);
    // Data for a match that no longer exists is dropped without a reply, as the last other member
    // may have ended it just before.
    if (match == matches_.end()) return;
    const std::vector<SocketPeer*>& members = match->second;
    if (!std::count(members.begin(), members.end(), peer)) return;  // non-members are ignored

    Json out = {{"match_id", matchId}, {"presence", presenceJson(peer->session)}};
    // Protobuf's JSON form writes 64-bit integers as text, so op code 5 goes out as "5". Zero,
    // empty data and an unset "reliable" are left out.
    if (opCode != 0) out["op_code"] = std::to_string(opCode);
    if (!data->empty()) out["data"] = Nakama::base64Encode(*data);
    if (reliable) out["reliable"] = true;
    Json message = {{"match_data", out}};
    for (SocketPeer* m : members) {
        bool wanted = targets.empty() ? m != peer : targets.count(m->session.sessionId) > 0;
        if (wanted) push(m, message);
    }
}

// Leaving a match that does not exist, or that the peer is not in, is answered as a success too.
// The reply is an envelope that holds nothing but the cid.
void Backend::onMatchLeave(SocketPeer* peer, const std::string& cid, const Json& raw) {
    Json body = strictFields(raw, {"match_id"});
    if (body.is_discarded()) return dropMalformed(peer);
    FieldReader r(body);
    std::string matchId = r.string("match_id");
    if (!r.ok()) return dropMalformed(peer);
    if (!validMatchId(matchId)) return replyError(peer, cid, 3, "Invalid match ID");
    leaveMatch(peer, matchId);
    reply(peer, cid, Json::object());
}

// Serves both a leave request and a closed socket. The result tells whether the peer was a member.
bool Backend::leaveMatch(SocketPeer* peer, const std::string& matchId) {
    auto match = matches_.find(matchId);
    if (match == matches_.end()) return false;
    std::vector<SocketPeer*>& members = match->second;
    auto it = std::find(members.begin(), members.end(), peer);
    if (it == members.end()) return false;
    // Removed before the event goes out, so the one leaving is not told, which matters when its
    // socket has already closed.
    members.erase(it);
    Json left = {{"match_presence_event", {{"match_id", matchId}, {"leaves", {presenceJson(peer->session)}}}}};
    for (SocketPeer* m : members) push(m, left);
    // The last one out ends the match: a later join by id alone fails, while a match token that
    // has not expired makes it anew. This has to come last, since `members` lives inside the
    // erased entry.
    if (members.empty()) matches_.erase(match);
    return true;
}

// Returns a list of its own, so the loops in control do not depend on peers_ staying unchanged
// while they close or write to sockets.
std::vector<SocketPeer*> Backend::peersOf(const std::string& userId) const {
    std::vector<SocketPeer*> out;
    for (SocketPeer* p : peers_)
        if (p->session.userId == userId) out.push_back(p);
    return out;
}

// ---- Control ----

HttpMisbehaviour Backend::takeHttpMisbehaviour() { return std::exchange(nextHttp_, HttpMisbehaviour{}); }

std::string Backend::control(const std::string& line) {
    std::string rest;
    std::vector<std::string> w = words(line, 1, &rest);
    if (w.empty()) return "error empty command";
    const std::string& command = w[0];

    if (command == "account") {
        auto found = userByDevice_.find(rest);
        if (found == userByDevice_.end()) return "error unknown device";
        const Account& a = accounts_[found->second];
        return "ok " + a.userId + " " + a.username;
    }
    if (command == "storage") {
        std::vector<std::string> a = words(rest, 3, nullptr);
        if (a.size() != 3) return "error usage: storage USER COLLECTION KEY";
        auto found = storage_.find({a[1], a[2], a[0]});
        if (found == storage_.end()) return "error no such object";
        const StoredObject& s = found->second;
        return "ok " + std::to_string(s.permissionRead) + " " + std::to_string(s.permissionWrite) + " " + s.value;
    }
    if (command == "received") return "ok " + dumpJson(Json(receivedByUser_[rest]));
    if (command == "http-next") {
        std::string args;
        std::vector<std::string> a = words(rest, 1, &args);
        using K = HttpMisbehaviour::Kind;
        static const std::map<std::string, K> kinds = {{"hang", K::Hang},       {"drop", K::Drop},
                                                        {"garbage", K::Garbage}, {"huge", K::Huge},
                                                        {"partial", K::Partial}, {"status", K::Status}};
        if (a.empty() || !kinds.count(a[0])) return "error usage: http-next hang|drop|garbage|huge|partial|status";
        nextHttp_ = HttpMisbehaviour{kinds.at(a[0]), 0, {}};
        if (nextHttp_.kind == K::Status) {
            std::string body;
            std::vector<std::string> s = words(args, 1, &body);
            std::optional<long long> status = s.empty() ? std::nullopt : wholeNumber(s[0], 100, 599);
            if (!status) return "error usage: http-next status CODE BODY";
            nextHttp_.status = int(*status);
            nextHttp_.body = body;
        }
        return "ok";
    }

    // The remaining commands act on every open socket of one user.
    std::string args;
    std::vector<std::string> user = words(rest, 1, &args);
    if (user.empty()) return "error usage: " + command + " USER ...";
    std::vector<SocketPeer*> peers = peersOf(user[0]);
    std::string count = std::to_string(peers.size());
    if (command == "sockets") return "ok " + count;
    if (command == "push") {
        for (SocketPeer* p : peers) p->sendText(args);
        return "ok " + count;
    }
    if (command == "push-big") {
        std::optional<long long> bytes = wholeNumber(args, 0, kMaxPushBytes);
        if (!bytes) return "error usage: push-big USER BYTES (0.." + std::to_string(kMaxPushBytes) + ")";
        const size_t size = size_t(*bytes);
        std::string head = R"({"channel_message":{"channel_id":"big","content":")", tail = R"("}})";
        std::string text = head + std::string(size > head.size() + tail.size() ? size - head.size() - tail.size() : 0, 'x') + tail;
        for (SocketPeer* p : peers) p->sendText(text);
        return "ok " + count;
    }
    if (command == "close") {
        std::string reason;
        std::vector<std::string> c = words(args, 1, &reason);
        // The codes a close frame may carry from an application: 1000..4999.
        std::optional<long long> code = c.empty() ? std::optional<long long>(1000) : wholeNumber(c[0], 1000, 4999);
        if (!code) return "error usage: close USER CODE REASON (CODE 1000..4999)";
        for (SocketPeer* p : peers) p->closeWith(uint16_t(*code), reason);
        return "ok " + count;
    }
    if (command == "freeze") {
        for (SocketPeer* p : peers) p->freeze();
        return "ok " + count;
    }
    if (command == "mute") {
        for (SocketPeer* p : peers) p->muted = true;
        return "ok " + count;
    }
    return "error unknown command " + command;
}

// ---- Names ----

std::string Backend::makeUuid() {
    uint64_t hi = random_(), lo = random_();
    // Clears the first digit of the third group and sets it to 4: "a123" becomes "4123".
    hi = (hi & ~uint64_t(0xF000)) | 0x4000;                  // version 4
    // Sets the top two bits to binary 10, so the fourth group starts with 8, 9, a or b; an "f"
    // there becomes "b".
    lo = (lo & ~(uint64_t(0xC) << 60)) | (uint64_t(0x8) << 60);  // RFC 4122 variant
    char text[37];
    // The top 16 bits of `lo` make the fourth group and its lower 48 bits the last twelve digits.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32), unsigned(hi >> 16 & 0xFFFF),
                  unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

// Draws ten random lower-case letters and starts over while an account already has that name, so
// authenticateDevice's check for a taken name passes.
std::string Backend::makeUsername() {
    std::string name;
    do {
        name.clear();
        for (int i = 0; i < 10; ++i) name += char('a' + random_() % 26);
    } while (userByName_.count(name));
    return name;
}

}  // namespace testserver
