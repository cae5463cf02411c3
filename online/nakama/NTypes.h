// Plain data of our Nakama client: connection parameters, errors, storage objects and the
// realtime messages (match, matchmaker, presence, chat). Field names follow the server's JSON
// fields in camelCase; a field the server leaves out keeps its default here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Nakama {

using NStringMap = std::map<std::string, std::string>;
using NStringDoubleMap = std::map<std::string, double>;
using NBytes = std::string;  // raw bytes, not necessarily text

// A port of -1 stands for the server's standard port.
constexpr int32_t DEFAULT_PORT = -1;
constexpr int32_t STANDARD_SERVER_PORT = 7350;

struct NClientParameters {
    std::string serverKey;           // sent as the user name of HTTP Basic authentication
    std::string host = "127.0.0.1";
    int32_t port = DEFAULT_PORT;
    bool ssl = false;                // HTTPS and WSS, peer certificate checked against the system store
    int32_t timeoutMs = 10000;       // per request, and for opening the realtime socket
};

// Status codes of the server's error bodies (the gRPC scale). Failures on our side of the wire
// use the same scale: no connection is Unavailable, no answer in time is DeadlineExceeded, a
// reply we cannot read is Internal, an oversized reply is ResourceExhausted.
enum class ErrorCode : int32_t {
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    Unauthenticated = 16,
};

struct NError {
    std::string message;
    ErrorCode code = ErrorCode::Unknown;
};
using ErrorCallback = std::function<void(const NError&)>;

// ---- Storage ----

enum class NStoragePermissionRead : int32_t { None = 0, Owner = 1, Public = 2 };
enum class NStoragePermissionWrite : int32_t { None = 0, Owner = 1 };

struct NReadStorageObjectId {
    std::string collection;
    std::string key;
    std::string userId;  // the owner; empty for objects owned by the server
};

struct NStorageObjectWrite {
    std::string collection;
    std::string key;
    std::string value;                   // JSON object text
    std::optional<std::string> version;  // absent: unconditional; "*": only if absent; else the expected hash
    std::optional<NStoragePermissionRead> permissionRead;
    std::optional<NStoragePermissionWrite> permissionWrite;
};

struct NStorageObject {
    std::string collection;
    std::string key;
    std::string userId;
    std::string value;
    std::string version;
    NStoragePermissionRead permissionRead = NStoragePermissionRead::None;
    NStoragePermissionWrite permissionWrite = NStoragePermissionWrite::None;
    std::string createTime;  // RFC 3339, as the server sent it
    std::string updateTime;
};
using NStorageObjectList = std::vector<NStorageObject>;

struct NStorageObjectAck {
    std::string collection;
    std::string key;
    std::string version;
    std::string userId;
};
using NStorageObjectAcks = std::vector<NStorageObjectAck>;

// ---- Realtime ----

struct NUserPresence {
    std::string userId;
    std::string sessionId;
    std::string username;
    bool persistence = false;
    std::string status;
};

struct NMatchmakerUser {
    NUserPresence presence;
    NStringMap stringProperties;
    NStringDoubleMap numericProperties;
};

struct NMatchmakerTicket {
    std::string ticket;
};

// The matchmaker's proposal: either a token (a match relayed by the server) or a match id.
struct NMatchmakerMatched {
    std::string ticket;
    std::string matchId;
    std::string token;
    std::vector<NMatchmakerUser> users;
    NMatchmakerUser self;
};
using NMatchmakerMatchedPtr = std::shared_ptr<NMatchmakerMatched>;

struct NMatch {
    std::string matchId;
    bool authoritative = false;
    std::string label;
    int32_t size = 0;
    std::vector<NUserPresence> presences;  // the others already in the match
    NUserPresence self;
};

struct NMatchData {
    std::string matchId;
    NUserPresence presence;  // the sender
    int64_t opCode = 0;
    NBytes data;
    bool reliable = false;
};

struct NMatchPresenceEvent {
    std::string matchId;
    std::vector<NUserPresence> joins;
    std::vector<NUserPresence> leaves;
};

struct NChannelMessage {
    std::string channelId;
    std::string messageId;
    int32_t code = 0;
    std::string senderId;
    std::string username;
    std::string content;  // JSON object text
    std::string createTime;
    std::string updateTime;
    bool persistent = false;
    std::string roomName;
    std::string groupId;
    std::string userIdOne;
    std::string userIdTwo;
};

// Codes of realtime errors. The server's own are 0 and up; ours are negative.
enum class RtErrorCode : int32_t {
    ConnectFailed = -1,        // the socket could not be opened, or is not open
    TransportError = -2,       // an unreadable message, or no answer in time
    RuntimeException = 0,
    UnrecognizedPayload = 1,
    MissingPayload = 2,
    BadInput = 3,
    MatchNotFound = 4,
    MatchJoinRejected = 5,
    RuntimeFunctionNotFound = 6,
    RuntimeFunctionException = 7,
};

struct NRtError {
    RtErrorCode code = RtErrorCode::RuntimeException;
    std::string message;
    NStringMap context;
};
using RtErrorCallback = std::function<void(const NRtError&)>;

struct NRtClientDisconnectInfo {
    uint16_t code = 0;    // the WebSocket close code; 1006 when the connection just dropped
    std::string reason;
    bool remote = false;  // true when the server closed or the connection was lost
};

}  // namespace Nakama
