// The realtime client: envelopes over the WebSocket transport, answers matched to requests by
// their cid, and listener calls queued for the rest of the tick.
#include "online/nakama/RtClient.h"

#include <map>

#include "online/nakama/CallbackQueue.h"
#include "online/nakama/Codec.h"

namespace Nakama {
namespace {

using Clock = std::chrono::steady_clock;
using codec::RtMessage;

// A request is filed in pending_ under its cid and leaves it once: through answer(),
// expireRequests() or failPending(). Socket handlers change the state and queue calls but run no
// caller code themselves, so a callback can connect, disconnect or send without disturbing a poll
// or a loop over pending_. While state_ is not Closed, transport_ is set; the sending methods rely
// on that.
class RtClient : public NRtClientInterface {
public:
    explicit RtClient(const Endpoint& endpoint) : endpoint_(endpoint) {}

    void tick() override {
        if (ticking_) return;  // a callback that ticks again
        ticking_ = true;
        if (transport_) transport_->poll();
        // Comes after the poll, so an answer read in this tick still counts even if its deadline
        // has just passed.
        expireRequests();
        // A callback may release this client, so the member is touched again only when run()
        // returns true.
        if (callbacks_.run()) ticking_ = false;
    }

    void setListener(NRtClientListenerInterface* listener) override { listener_ = listener; }

    void connect(NSessionPtr session, bool createStatus, NRtClientProtocol) override {
        // The old socket goes first, and its requests fail with it, because their answers cannot
        // arrive on the new one. Without a session the client is left Closed and with no
        // transport.
        transport_.reset();
        failPending("the socket was replaced");
        if (!session) {
            state_ = State::Closed;
            return notify([](NRtClientListenerInterface& l) { l.onError({RtErrorCode::ConnectFailed, "no session", {}}); });
        }
        state_ = State::Opening;
        transport_ = std::make_unique<WsTransport>(endpoint_, handlers());
        // The token travels in the query string, so it is URL-encoded to keep its characters from
        // being read as separators.
        transport_->open("/ws?lang=en&status=" + std::string(createStatus ? "true" : "false") +
                         "&format=json&token=" + codec::urlEncode(session->getAuthToken()));
    }

    bool isConnected() const override { return state_ == State::Open; }

    void disconnect() override {
        if (!transport_) return;
        transport_->close();
        // An open socket stays Open until the closed handler runs, which also queues onDisconnect.
        if (state_ == State::Opening) state_ = State::Closed;  // gave up before it opened: no events
        failPending("disconnected");
    }

    void addMatchmaker(const std::optional<int32_t>& minCount, const std::optional<int32_t>& maxCount,
                       const std::optional<std::string>& query, const NStringMap& stringProperties,
                       const NStringDoubleMap& numericProperties, std::function<void(const NMatchmakerTicket&)> success,
                       RtErrorCallback error) override {
        std::string cid = nextCid();
        request(cid,
                codec::matchmakerAddMessage(cid, minCount, maxCount, query, stringProperties, numericProperties),
                RtMessage::Kind::MatchmakerTicket, error, [success](RtMessage& m) -> std::function<void()> {
                    // The ticket is copied into the callback, because the message it came from is
                    // gone by the time the callback runs.
                    return [success, ticket = std::get<NMatchmakerTicket>(m.payload)] { if (success) success(ticket); };
                });
    }

    void joinMatchByToken(const std::string& token, std::function<void(const NMatch&)> success,
                          RtErrorCallback error) override {
        std::string cid = nextCid();
        request(cid, codec::matchJoinByTokenMessage(cid, token), RtMessage::Kind::Match, error,
                [success](RtMessage& m) -> std::function<void()> {
                    return [success, match = std::get<NMatch>(m.payload)] { if (success) success(match); };
                });
    }

    void joinMatch(const std::string& matchId, const NStringMap& metadata, std::function<void(const NMatch&)> success,
                   RtErrorCallback error) override {
        std::string cid = nextCid();
        request(cid, codec::matchJoinMessage(cid, matchId, metadata), RtMessage::Kind::Match, error,
                [success](RtMessage& m) -> std::function<void()> {
                    return [success, match = std::get<NMatch>(m.payload)] { if (success) success(match); };
                });
    }

    void leaveMatch(const std::string& matchId, std::function<void()> success, RtErrorCallback error) override {
        std::string cid = nextCid();
        // The answer to a leave carries no data, so the Empty kind alone counts as success.
        request(cid, codec::matchLeaveMessage(cid, matchId), RtMessage::Kind::Empty, error,
                [success](RtMessage&) -> std::function<void()> {
                    return [success] { if (success) success(); };
                });
    }

    void sendMatchData(const std::string& matchId, int64_t opCode, const NBytes& data,
                       const std::vector<NUserPresence>& presences) override {
        // Match data has no cid and no error callback, so the listener is told of the drop. While
        // the socket is Opening the data is handed to the transport.
        if (state_ == State::Closed) {
            return notify([](NRtClientListenerInterface& l) {
                l.onError({RtErrorCode::ConnectFailed, "the socket is not open; match data dropped", {}});
            });
        }
        transport_->send(codec::matchDataSendMessage(matchId, opCode, data, presences));
    }

private:
    // Closed covers never connected, failed and ended; requests made then fail without being sent.
    // Opening already accepts them.
    enum class State { Closed, Opening, Open };
    using ReplyReader = std::function<std::function<void()>(RtMessage&)>;
    // What is needed to finish a request: the kind of answer that counts as success, the reader
    // that turns it into a callback, and the error callback for every other outcome.
    struct Pending {
        RtMessage::Kind expected;
        RtErrorCallback error;
        ReplyReader read;
        Clock::time_point deadline;
    };

    // The handlers capture this, so the transport that holds them must not outlive the client.
    WsTransport::Handlers handlers() {
        WsTransport::Handlers h;
        h.opened = [this] {
            state_ = State::Open;
            notify([](NRtClientListenerInterface& l) { l.onConnect(); });
        };
        h.failed = [this](std::string reason) {
            state_ = State::Closed;
            // Queued before onError, so callers see their own requests fail before the listener
            // hears about the socket.
            failPending("the socket could not be opened");
            notify([reason](NRtClientListenerInterface& l) { l.onError({RtErrorCode::ConnectFailed, reason, {}}); });
        };
        h.message = [this](std::string payload, bool text) { receive(payload, text); };
        h.closed = [this](uint16_t code, std::string reason, bool remote) {
            state_ = State::Closed;
            failPending("the socket closed");
            NRtClientDisconnectInfo info{code, std::move(reason), remote};
            notify([info](NRtClientListenerInterface& l) { l.onDisconnect(info); });
        };
        return h;
    }

    void receive(const std::string& payload, bool text) {
        if (!text) return notifyUnreadable("a binary message from the server");
        RtMessage m = codec::readRtMessage(payload);
        // A cid marks an answer, and this is checked before the kind: an error carrying a cid goes
        // to its request's callback, and one without goes to the listener.
        if (!m.cid.empty()) return answer(m);
        switch (m.kind) {
            case RtMessage::Kind::Unreadable: return notifyUnreadable("an unreadable message from the server");
            case RtMessage::Kind::Error:
                // The payload is copied into the queued call, since m ends with this function.
                return notify([e = std::get<NRtError>(m.payload)](NRtClientListenerInterface& l) { l.onError(e); });
            case RtMessage::Kind::MatchmakerMatched:
                return notify([p = std::get<NMatchmakerMatchedPtr>(m.payload)](NRtClientListenerInterface& l) {
                    l.onMatchmakerMatched(p);
                });
            case RtMessage::Kind::MatchPresence:
                return notify([e = std::get<NMatchPresenceEvent>(m.payload)](NRtClientListenerInterface& l) {
                    l.onMatchPresence(e);
                });
            case RtMessage::Kind::MatchData:
                return notify([d = std::get<NMatchData>(m.payload)](NRtClientListenerInterface& l) { l.onMatchData(d); });
            case RtMessage::Kind::ChannelMessage:
                return notify([c = std::get<NChannelMessage>(m.payload)](NRtClientListenerInterface& l) {
                    l.onChannelMessage(c);
                });
            default: return;  // pushes we do not follow
        }
    }

    void answer(RtMessage& m) {
        auto it = pending_.find(m.cid);
        if (it == pending_.end()) return;  // the answer to a request that already timed out
        Pending p = std::move(it->second);
        // Removed before the outcome is queued, so a second answer with the same cid finds nothing
        // and is ignored.
        pending_.erase(it);
        if (m.kind == RtMessage::Kind::Error) return failLater(p.error, std::get<NRtError>(m.payload));
        // The readers take their type out of the payload with std::get, so the kind has to match
        // before one is called.
        if (m.kind != p.expected)
            return failLater(p.error, {RtErrorCode::TransportError, "malformed answer from the server", {}});
        callbacks_.push(p.read(m));
    }

    void request(const std::string& cid, std::string text, RtMessage::Kind expected, RtErrorCallback error,
                 ReplyReader read) {
        if (state_ == State::Closed)
            return failLater(error, {RtErrorCode::ConnectFailed, "the socket is not open", {}});
        // The clock starts now, even while the socket is still opening. With a time-out of 10000
        // ms, a request made 4 s before the socket opens has 6 s left for its answer.
        pending_[cid] = Pending{expected, std::move(error), std::move(read), Clock::now() + endpoint_.timeout};
        transport_->send(std::move(text));
    }

    // Walks all pending requests, since the map is sorted by cid as text ("10" before "2") and not
    // by deadline. A deadline equal to now counts as expired.
    void expireRequests() {
        auto now = Clock::now();
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second.deadline > now) {
                ++it;
                continue;
            }
            failLater(it->second.error, {RtErrorCode::TransportError, "no answer from the server in time", {}});
            it = pending_.erase(it);
        }
    }

    void failPending(const std::string& why) {
        // The errors are only queued here; run directly, a callback could add a request to the map
        // during the loop.
        for (auto& [cid, p] : pending_) failLater(p.error, {RtErrorCode::ConnectFailed, why, {}});
        pending_.clear();
    }

    void failLater(const RtErrorCallback& error, const NRtError& what) {
        if (error) callbacks_.push([error, what] { error(what); });
    }

    // The listener is looked up when the entry runs, not when it is queued. Events still waiting
    // therefore go to the listener set at that moment, and are dropped if it is null.
    void notify(std::function<void(NRtClientListenerInterface&)> call) {
        callbacks_.push([this, call = std::move(call)] {
            if (listener_) call(*listener_);
        });
    }

    void notifyUnreadable(const std::string& what) {
        notify([what](NRtClientListenerInterface& l) { l.onError({RtErrorCode::TransportError, what, {}}); });
    }

    // The first cid is "1", so a cid is not empty and cannot be confused with a push. The counter
    // is not reset by connect(), which keeps numbers from an earlier socket from being reused.
    std::string nextCid() { return std::to_string(++lastCid_); }

    Endpoint endpoint_;
    NRtClientListenerInterface* listener_ = nullptr;
    State state_ = State::Closed;
    std::map<std::string, Pending> pending_;
    uint64_t lastCid_ = 0;
    CallbackQueue callbacks_;
    // Last, so that it goes first: its closing handshake must not outlive what its handlers touch.
    std::unique_ptr<WsTransport> transport_;
    bool ticking_ = false;
};

}  // namespace

NRtClientPtr createWebSocketRtClient(const Endpoint& endpoint) { return std::make_shared<RtClient>(endpoint); }

}  // namespace Nakama
