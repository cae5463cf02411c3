// The realtime half of our Nakama client: one WebSocket to the server's /ws, carrying the
// envelope protocol of matchmaking, relayed matches, presences and chat.
//
// Wire format: we always speak the JSON form of the envelope protocol, in text frames. The
// protocol value Protobuf is accepted for the callers' sake but gets the same JSON socket; no
// Protobuf is spoken.
//
// Like the REST client, all work happens in tick(), and every listener and request callback runs
// inside it, on the calling thread. Requests made while the socket is still opening wait for it.
// A request that gets no answer within the client's time-out fails with TransportError.
// Pushes other than match data, match presences, matchmaker results and chat messages
// (notifications, status, stream and channel presences) are read and ignored.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/nakama/NSessionInterface.h"
#include "online/nakama/NTypes.h"

namespace Nakama {

enum class NRtClientProtocol { Protobuf = 0, Json = 1 };

class NRtClientListenerInterface {
public:
    virtual ~NRtClientListenerInterface() = default;

    virtual void onConnect() {}
    virtual void onDisconnect(const NRtClientDisconnectInfo&) {}
    virtual void onError(const NRtError&) {}  // failed opening, unreadable pushes, error pushes
    virtual void onChannelMessage(const NChannelMessage&) {}
    virtual void onMatchmakerMatched(NMatchmakerMatchedPtr) {}
    virtual void onMatchPresence(const NMatchPresenceEvent&) {}
    virtual void onMatchData(const NMatchData&) {}
};

// A listener whose callbacks are replaceable functions; an empty one ignores its event.
class NRtDefaultClientListener : public NRtClientListenerInterface {
public:
    void setConnectCallback(std::function<void()> cb) { connect_ = std::move(cb); }
    void setDisconnectCallback(std::function<void(const NRtClientDisconnectInfo&)> cb) { disconnect_ = std::move(cb); }
    void setErrorCallback(std::function<void(const NRtError&)> cb) { error_ = std::move(cb); }
    void setChannelMessageCallback(std::function<void(const NChannelMessage&)> cb) { channelMessage_ = std::move(cb); }
    void setMatchmakerMatchedCallback(std::function<void(NMatchmakerMatchedPtr)> cb) { matched_ = std::move(cb); }
    void setMatchPresenceCallback(std::function<void(const NMatchPresenceEvent&)> cb) { presence_ = std::move(cb); }
    void setMatchDataCallback(std::function<void(const NMatchData&)> cb) { matchData_ = std::move(cb); }

    void onConnect() override { if (connect_) connect_(); }
    void onDisconnect(const NRtClientDisconnectInfo& info) override { if (disconnect_) disconnect_(info); }
    void onError(const NRtError& error) override { if (error_) error_(error); }
    void onChannelMessage(const NChannelMessage& m) override { if (channelMessage_) channelMessage_(m); }
    void onMatchmakerMatched(NMatchmakerMatchedPtr m) override { if (matched_) matched_(std::move(m)); }
    void onMatchPresence(const NMatchPresenceEvent& e) override { if (presence_) presence_(e); }
    void onMatchData(const NMatchData& d) override { if (matchData_) matchData_(d); }

private:
    std::function<void()> connect_;
    std::function<void(const NRtClientDisconnectInfo&)> disconnect_;
    std::function<void(const NRtError&)> error_;
    std::function<void(const NChannelMessage&)> channelMessage_;
    std::function<void(NMatchmakerMatchedPtr)> matched_;
    std::function<void(const NMatchPresenceEvent&)> presence_;
    std::function<void(const NMatchData&)> matchData_;
};

class NRtClientInterface {
public:
    virtual ~NRtClientInterface() = default;

    virtual void tick() = 0;

    // The client only refers to the listener; its owner keeps it alive.
    virtual void setListener(NRtClientListenerInterface* listener) = 0;

    // Opens the socket: onConnect on success, onError (ConnectFailed) when it cannot be opened.
    // Once open, its end is reported by onDisconnect.
    virtual void connect(NSessionPtr session, bool createStatus,
                         NRtClientProtocol protocol = NRtClientProtocol::Json) = 0;
    virtual bool isConnected() const = 0;
    // Closes the socket after the messages already queued; once it had opened, onDisconnect
    // follows with 1000. Pending requests fail with ConnectFailed.
    virtual void disconnect() = 0;

    virtual void addMatchmaker(const std::optional<int32_t>& minCount, const std::optional<int32_t>& maxCount,
                               const std::optional<std::string>& query, const NStringMap& stringProperties,
                               const NStringDoubleMap& numericProperties,
                               std::function<void(const NMatchmakerTicket&)> success,
                               RtErrorCallback error) = 0;
    virtual void joinMatchByToken(const std::string& token, std::function<void(const NMatch&)> success,
                                  RtErrorCallback error) = 0;
    virtual void joinMatch(const std::string& matchId, const NStringMap& metadata,
                           std::function<void(const NMatch&)> success, RtErrorCallback error) = 0;
    virtual void leaveMatch(const std::string& matchId, std::function<void()> success,
                            RtErrorCallback error) = 0;
    // No answer comes; an empty presence list addresses everyone else in the match.
    virtual void sendMatchData(const std::string& matchId, int64_t opCode, const NBytes& data,
                               const std::vector<NUserPresence>& presences = {}) = 0;
};
using NRtClientPtr = std::shared_ptr<NRtClientInterface>;

}  // namespace Nakama
