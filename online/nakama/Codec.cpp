/*
 * Translates between the client's types and the JSON text of the server's REST and realtime
 * interfaces. The builders leave optional fields out of the text when they are unset, and the
 * readers pull all fields through a FieldReader before asking its ok() once, so a reply is taken
 * whole or refused whole. Realtime text goes through readRtMessage, which picks the message type
 * by the key present in the envelope and returns a kind with its matching payload. Nothing is kept
 * between calls.
 */
#include "online/nakama/Codec.h"

#include "online/nakama/Base64.h"
#include "online/nakama/JsonFields.h"

namespace Nakama::codec {
namespace {

NUserPresence readPresence(FieldReader r) {
    NUserPresence p;
    p.userId = r.string("user_id");
    p.sessionId = r.string("session_id");
    p.username = r.string("username");
    p.persistence = r.boolean("persistence");
    p.status = r.string("status");
    return p;
}

// Takes the reader by reference and derives one for each array item, so the caller checks the
// outcome on its own reader after the last read.
std::vector<NUserPresence> readPresences(FieldReader& r, const char* key) {
    std::vector<NUserPresence> out;
    for (const Json& item : r.array(key)) out.push_back(readPresence(r.element(item)));
    return out;
}

NMatchmakerUser readMatchmakerUser(FieldReader r) {
    NMatchmakerUser u;
    u.presence = readPresence(r.object("presence"));
    u.stringProperties = r.stringMap("string_properties");
    u.numericProperties = r.numberMap("numeric_properties");
    return u;
}

// Carries just what identifies a recipient; persistence and status are not sent, and the name only
// when it is known.
Json presenceJson(const NUserPresence& p) {
    Json j = Json::object();
    j["user_id"] = p.userId;
    j["session_id"] = p.sessionId;
    if (!p.username.empty()) j["username"] = p.username;
    return j;
}

// The fallback for error replies whose body names no code of its own; a status not listed becomes
// Unknown.
ErrorCode codeForHttpStatus(int status) {
    switch (status) {
        case 400: return ErrorCode::InvalidArgument;
        case 401: return ErrorCode::Unauthenticated;
        case 403: return ErrorCode::PermissionDenied;
        case 404: return ErrorCode::NotFound;
        case 409: return ErrorCode::AlreadyExists;
        case 429: return ErrorCode::ResourceExhausted;
        case 500: return ErrorCode::Internal;
        case 501: return ErrorCode::Unimplemented;
        case 503: return ErrorCode::Unavailable;
        case 504: return ErrorCode::DeadlineExceeded;
        default: return ErrorCode::Unknown;
    }
}

// Sets kind and payload together, so a kind always comes with its own payload type. When a field
// was bad, the result stays Unreadable with no payload but keeps the cid, so it can still be tied
// to its request.
template <typename T>
RtMessage message(RtMessage::Kind kind, std::string cid, T payload, bool ok) {
    RtMessage m;
    m.cid = std::move(cid);
    if (!ok) return m;  // Unreadable
    m.kind = kind;
    m.payload = std::move(payload);
    return m;
}

}  // namespace

std::string urlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a UTF-8 letter becomes several escapes: "é" gives "%C3%A9". The
    // unsigned type keeps c >> 4 within 0 to 15, a valid index into hex.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The separator turns from "?" to "&" once a parameter is written: create true with the name "a b"
// ends in "?create=true&username=a%20b". With the name alone it starts with "?". A name that is
// set but empty is still sent, as "username=".
std::string deviceAuthTarget(const std::optional<std::string>& username, const std::optional<bool>& create) {
    std::string target = "/v2/account/authenticate/device";
    char sep = '?';
    if (create) {
        target += sep;
        target += *create ? "create=true" : "create=false";
        sep = '&';
    }
    if (username) {
        target += sep;
        target += "username=" + urlEncode(*username);
    }
    return target;
}

std::string deviceAuthBody(const std::string& id, const NStringMap& vars) {
    // The double braces matter: a list of key and value pairs becomes an object, while a single
    // pair of braces would make an array of two strings.
    Json body = {{"id", id}};
    if (!vars.empty()) body["vars"] = vars;
    return dumpJson(body);
}

NSessionPtr readSession(const std::string& body) {
    Json json = parseJson(body);
    FieldReader r(json);
    std::string token = r.string("token");
    std::string refresh = r.string("refresh_token");
    bool created = r.boolean("created");
    // Asked after the last read, so a bad value in any of the three fields gives null and not a
    // half-filled session.
    if (!r.ok()) return nullptr;
    return restoreSession(token, refresh, created);
}

std::string accountUpdateBody(const std::optional<std::string>& username, const std::optional<std::string>& displayName,
                              const std::optional<std::string>& avatarUrl, const std::optional<std::string>& langTag,
                              const std::optional<std::string>& location, const std::optional<std::string>& timezone) {
    // Starts as an object so that a call with no field set sends "{}" and not "null". Unset and
    // empty differ: an unset field is absent from the body, while an empty string is sent as an
    // empty value.
    Json body = Json::object();
    if (username) body["username"] = *username;
    if (displayName) body["display_name"] = *displayName;
    if (avatarUrl) body["avatar_url"] = *avatarUrl;
    if (langTag) body["lang_tag"] = *langTag;
    if (location) body["location"] = *location;
    if (timezone) body["timezone"] = *timezone;
    return dumpJson(body);
}

std::string storageWriteBody(const std::vector<NStorageObjectWrite>& objects) {
    // An explicit array, so that no objects gives "[]" and not "null".
    Json list = Json::array();
    for (const auto& o : objects) {
        Json j = {{"collection", o.collection}, {"key", o.key}, {"value", o.value}};
        // The version goes along only if the caller set one, and the permissions are sent as their
        // numeric values.
        if (o.version) j["version"] = *o.version;
        if (o.permissionRead) j["permission_read"] = int32_t(*o.permissionRead);
        if (o.permissionWrite) j["permission_write"] = int32_t(*o.permissionWrite);
        list.push_back(std::move(j));
    }
    return dumpJson(Json{{"objects", std::move(list)}});
}

std::optional<NStorageObjectAcks> readStorageAcks(const std::string& body) {
    Json json = parseJson(body);
    FieldReader r(json);
    NStorageObjectAcks acks;
    for (const Json& item : r.array("acks")) {
        FieldReader a = r.element(item);
        // Values are placed by position, so their order must follow the member order of the ack
        // type.
        acks.push_back({a.string("collection"), a.string("key"), a.string("version"), a.string("user_id")});
    }
    // One bad entry refuses the whole list; the caller never gets a part of it.
    if (!r.ok()) return std::nullopt;
    return acks;
}

std::string storageReadBody(const std::vector<NReadStorageObjectId>& ids) {
    Json list = Json::array();
    for (const auto& id : ids) {
        Json j = {{"collection", id.collection}, {"key", id.key}};
        // An empty user id means none was given, so the key is left out.
        if (!id.userId.empty()) j["user_id"] = id.userId;
        list.push_back(std::move(j));
    }
    return dumpJson(Json{{"object_ids", std::move(list)}});
}

std::optional<NStorageObjectList> readStorageObjects(const std::string& body) {
    Json json = parseJson(body);
    FieldReader r(json);
    NStorageObjectList objects;
    for (const Json& item : r.array("objects")) {
        FieldReader o = r.element(item);
        NStorageObject obj;
        obj.collection = o.string("collection");
        obj.key = o.string("key");
        obj.userId = o.string("user_id");
        obj.value = o.string("value");
        obj.version = o.string("version");
        // The permissions arrive as numbers, the same form storageWriteBody sends.
        obj.permissionRead = NStoragePermissionRead(o.int32("permission_read"));
        obj.permissionWrite = NStoragePermissionWrite(o.int32("permission_write"));
        obj.createTime = o.string("create_time");
        obj.updateTime = o.string("update_time");
        objects.push_back(std::move(obj));
    }
    if (!r.ok()) return std::nullopt;
    return objects;
}

// Fills in an answer from the HTTP status first and lets the body improve on it. A 404 with an
// HTML page stays NotFound with "HTTP status 404".
NError readErrorReply(int httpStatus, const std::string& body) {
    NError error;
    error.code = codeForHttpStatus(httpStatus);
    error.message = "HTTP status " + std::to_string(httpStatus);
    Json json = parseJson(body);
    if (!json.is_object()) return error;
    FieldReader r(json);
    int32_t code = r.int32("code");
    // The text may come under either key; "message" is preferred when both exist.
    std::string message = r.has("message") ? r.string("message") : r.string("error");
    if (!r.ok()) return error;
    // A code of 0 or an empty message says nothing useful, so the value from the HTTP status
    // stays.
    if (code != 0) error.code = ErrorCode(code);
    if (!message.empty()) error.message = message;
    return error;
}

// The cid is the caller's label for the request; readRtMessage hands back the one found in a
// reply, which lets the two be paired.
std::string matchmakerAddMessage(const std::string& cid, const std::optional<int32_t>& minCount,
                                 const std::optional<int32_t>& maxCount, const std::optional<std::string>& query,
                                 const NStringMap& stringProperties, const NStringDoubleMap& numericProperties) {
    Json add = Json::object();
    if (minCount) add["min_count"] = *minCount;
    if (maxCount) add["max_count"] = *maxCount;
    if (query) add["query"] = *query;
    if (!stringProperties.empty()) add["string_properties"] = stringProperties;
    if (!numericProperties.empty()) add["numeric_properties"] = numericProperties;
    return dumpJson(Json{{"cid", cid}, {"matchmaker_add", std::move(add)}});
}

// Uses the same "match_join" envelope as matchJoinMessage, with a token in place of the match id.
std::string matchJoinByTokenMessage(const std::string& cid, const std::string& token) {
    return dumpJson(Json{{"cid", cid}, {"match_join", {{"token", token}}}});
}

std::string matchJoinMessage(const std::string& cid, const std::string& matchId, const NStringMap& metadata) {
    Json join = {{"match_id", matchId}};
    if (!metadata.empty()) join["metadata"] = metadata;
    return dumpJson(Json{{"cid", cid}, {"match_join", std::move(join)}});
}

std::string matchLeaveMessage(const std::string& cid, const std::string& matchId) {
    return dumpJson(Json{{"cid", cid}, {"match_leave", {{"match_id", matchId}}}});
}

// Has no cid, so no reply can be paired with it. The op code travels as a string because a JSON
// number may lose precision beyond 2^53, and the data as Base64 because JSON text cannot hold
// arbitrary bytes: op code 5 with "M" gives "5" and "TQ==".
std::string matchDataSendMessage(const std::string& matchId, int64_t opCode, const NBytes& data,
                                 const std::vector<NUserPresence>& presences) {
    Json list = Json::array();
    for (const auto& p : presences) list.push_back(presenceJson(p));
    Json send = {{"match_id", matchId}, {"op_code", std::to_string(opCode)}, {"data", base64Encode(data)},
                 {"presences", std::move(list)}};
    return dumpJson(Json{{"match_data_send", std::move(send)}});
}

RtMessage readRtMessage(const std::string& text) {
    using Kind = RtMessage::Kind;
    Json json = parseJson(text);
    FieldReader envelope(json);
    std::string cid = envelope.string("cid");
    // Here even the cid cannot be relied on, so the result is Unreadable with an empty cid.
    if (!envelope.ok()) return {};

    // The checks run in a fixed order and the first known key decides, so an error wins over
    // whatever else the envelope holds.
    if (envelope.has("error")) {
        FieldReader e = envelope.object("error");
        NRtError error;
        error.code = RtErrorCode(e.int32("code"));
        error.message = e.string("message");
        error.context = e.stringMap("context");
        // It is the envelope's ok() that is asked, after the nested reads, and not that of the
        // reader e.
        return message(Kind::Error, cid, std::move(error), envelope.ok());
    }
    if (envelope.has("matchmaker_ticket")) {
        NMatchmakerTicket ticket{envelope.object("matchmaker_ticket").string("ticket")};
        return message(Kind::MatchmakerTicket, cid, std::move(ticket), envelope.ok());
    }
    if (envelope.has("match")) {
        FieldReader m = envelope.object("match");
        NMatch match;
        match.matchId = m.string("match_id");
        match.authoritative = m.boolean("authoritative");
        match.label = m.string("label");
        match.size = m.int32("size");
        match.presences = readPresences(m, "presences");
        match.self = readPresence(m.object("self"));
        return message(Kind::Match, cid, std::move(match), envelope.ok());
    }
    if (envelope.has("matchmaker_matched")) {
        FieldReader m = envelope.object("matchmaker_matched");
        // Shared because the payload type is a shared pointer, so passing the result on does not
        // copy the user list.
        auto matched = std::make_shared<NMatchmakerMatched>();
        matched->ticket = m.string("ticket");
        matched->matchId = m.string("match_id");
        matched->token = m.string("token");
        for (const Json& item : m.array("users")) matched->users.push_back(readMatchmakerUser(m.element(item)));
        matched->self = readMatchmakerUser(m.object("self"));
        return message(Kind::MatchmakerMatched, cid, std::move(matched), envelope.ok());
    }
    if (envelope.has("match_presence_event")) {
        FieldReader m = envelope.object("match_presence_event");
        NMatchPresenceEvent event;
        event.matchId = m.string("match_id");
        // Joins and leaves stay separate lists, so the receiver chooses the order in which to
        // apply them.
        event.joins = readPresences(m, "joins");
        event.leaves = readPresences(m, "leaves");
        return message(Kind::MatchPresence, cid, std::move(event), envelope.ok());
    }
    if (envelope.has("match_data")) {
        FieldReader m = envelope.object("match_data");
        NMatchData data;
        data.matchId = m.string("match_id");
        data.presence = readPresence(m.object("presence"));
        data.opCode = m.int64("op_code");
        std::optional<std::string> bytes = base64Decode(m.string("data"));
        data.reliable = m.boolean("reliable");
        if (bytes) data.data = std::move(*bytes);
        // Data that is not valid Base64 makes the message Unreadable. has_value() is still true
        // after the move above, which empties the string but not the optional.
        return message(Kind::MatchData, cid, std::move(data), envelope.ok() && bytes.has_value());
    }
    if (envelope.has("channel_message")) {
        FieldReader m = envelope.object("channel_message");
        NChannelMessage msg;
        msg.channelId = m.string("channel_id");
        msg.messageId = m.string("message_id");
        msg.code = m.int32("code");
        msg.senderId = m.string("sender_id");
        msg.username = m.string("username");
        msg.content = m.string("content");
        msg.createTime = m.string("create_time");
        msg.updateTime = m.string("update_time");
        msg.persistent = m.boolean("persistent");
        msg.roomName = m.string("room_name");
        msg.groupId = m.string("group_id");
        msg.userIdOne = m.string("user_id_one");
        msg.userIdTwo = m.string("user_id_two");
        return message(Kind::ChannelMessage, cid, std::move(msg), envelope.ok());
    }
    // No known key was found. Any key besides "cid" makes it Unknown, as in
    // {"cid":"5","other":{}}, while {"cid":"5"} or {} falls through to Empty.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "cid") return message(Kind::Unknown, cid, std::monostate{}, true);
    return message(Kind::Empty, cid, std::monostate{}, true);
}

}  // namespace Nakama::codec
