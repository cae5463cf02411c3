// The client's side of the wire: request bodies and paths it sends, and readers of the
// server's replies and socket messages. Pure text in, text out; no I/O here.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "online/nakama/NSessionInterface.h"
#include "online/nakama/NTypes.h"

namespace Nakama::codec {

std::string urlEncode(const std::string& text);

// ---- REST ----

std::string deviceAuthTarget(const std::optional<std::string>& username, const std::optional<bool>& create);
std::string deviceAuthBody(const std::string& id, const NStringMap& vars);
// Null when the reply carries no readable token.
NSessionPtr readSession(const std::string& body);

std::string accountUpdateBody(const std::optional<std::string>& username, const std::optional<std::string>& displayName,
                              const std::optional<std::string>& avatarUrl, const std::optional<std::string>& langTag,
                              const std::optional<std::string>& location, const std::optional<std::string>& timezone);

std::string storageWriteBody(const std::vector<NStorageObjectWrite>& objects);
std::optional<NStorageObjectAcks> readStorageAcks(const std::string& body);
std::string storageReadBody(const std::vector<NReadStorageObjectId>& ids);
std::optional<NStorageObjectList> readStorageObjects(const std::string& body);

// The error of a reply with a status other than 2xx: the body's code and message when it has
// them, else a code from the HTTP status.
NError readErrorReply(int httpStatus, const std::string& body);

// ---- Realtime ----

std::string matchmakerAddMessage(const std::string& cid, const std::optional<int32_t>& minCount,
                                 const std::optional<int32_t>& maxCount, const std::optional<std::string>& query,
                                 const NStringMap& stringProperties, const NStringDoubleMap& numericProperties);
std::string matchJoinByTokenMessage(const std::string& cid, const std::string& token);
std::string matchJoinMessage(const std::string& cid, const std::string& matchId, const NStringMap& metadata);
std::string matchLeaveMessage(const std::string& cid, const std::string& matchId);
std::string matchDataSendMessage(const std::string& matchId, int64_t opCode, const NBytes& data,
                                 const std::vector<NUserPresence>& presences);

struct RtMessage {
    enum class Kind {
        Unreadable,         // not JSON, not an envelope, or a known message with bad fields
        Unknown,            // a message we do not handle
        Empty,              // a bare reply: {"cid":"5"}
        Error,
        MatchmakerTicket,
        Match,
        MatchmakerMatched,
        MatchPresence,
        MatchData,
        ChannelMessage,
    };
    Kind kind = Kind::Unreadable;
    std::string cid;
    std::variant<std::monostate, NRtError, NMatchmakerTicket, NMatch, NMatchmakerMatchedPtr, NMatchPresenceEvent,
                 NMatchData, NChannelMessage>
        payload;
};
RtMessage readRtMessage(const std::string& text);

}  // namespace Nakama::codec
