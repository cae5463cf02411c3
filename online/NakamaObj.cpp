/*
 * Turns asynchronous calls to a game server into notifications that a listener reads from the
 * node's own fields. Login creates the client and starts the tick; the session stored on success
 * opens the storage calls and Connect, which adds the realtime client that matchmaking and match
 * data need. Callbacks driven by the tick store what later calls use, such as session, ticket and
 * matchId, and then go through SetEvent. Teardown runs in reverse: Logout calls Disconnect, which
 * calls LeaveMatch, so each step still has the object it needs.
 */
#include "online/NakamaObj.h"

#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "online/OnlineSettings.h"

namespace {

const char* const kEventName = "NAKAMAOBJ_EVENT";
const char* const kTickKey = "NakamaObj::GetTick";
constexpr float kTickInterval = 0.05f;

// Building a std::string from a null pointer is undefined, so null arguments become empty strings
// here.
std::string text(const char* s) { return s ? s : ""; }

// The key and the object must be the same pair that Login gave to schedule, or the tick would go
// on.
void stopTicking(NakamaObj* obj) {
    // A node may outlive the Director at shutdown; then nothing is scheduled any more.
    if (engine::Director* director = engine::Director::getInstanceIfAlive())
        director->getScheduler()->unschedule(kTickKey, obj);
}

}  // namespace

NakamaObj* NakamaObj::create() { return engine::createWithInit<NakamaObj>(); }

NakamaObj::NakamaObj() {
    parameters.serverKey = TAVOMI_NAKAMA_SERVER_KEY;
    parameters.host = TAVOMI_NAKAMA_HOST;
    parameters.port = TAVOMI_NAKAMA_PORT;
    parameters.ssl = TAVOMI_NAKAMA_SSL;
}

NakamaObj::~NakamaObj() { Logout(); }

// A null host or key falls back to the built-in value. Login hands the parameters over when it
// creates the client, so call this first.
void NakamaObj::SetServerInfo(const char* host, int port, const char* key, bool ssl) {
    parameters.host = host ? host : TAVOMI_NAKAMA_HOST;
    parameters.port = port;
    parameters.serverKey = key ? key : TAVOMI_NAKAMA_SERVER_KEY;
    parameters.ssl = ssl;
}

void NakamaObj::Login(const char* id, const char* username, bool create) {
    if (session) return;
    client = Nakama::createDefaultClient(parameters);
    client->authenticateDevice(
        text(id), text(username), create, {},
        [this](Nakama::NSessionPtr s) {
            session = s;
            SetEvent(1, 0, s->getUsername().c_str(), nullptr);
        },
        [this](const Nakama::NError& e) { SetEvent(2, int(e.code), e.message.c_str(), nullptr); });
    // The reply callbacks run from GetTick, so ticking has to start now and not after the login
    // has succeeded.
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { GetTick(dt); }, this, kTickInterval,
                                                              false, kTickKey);
}

// Only the name is passed; accountUpdateBody leaves unset fields out of the request. With null
// callbacks, neither success nor failure raises an event.
void NakamaObj::UpdateUserName(const char* name) {
    if (!session) return;
    client->updateAccount(session, text(name), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          nullptr, nullptr);
}

void NakamaObj::ReadStorageObject(const char* collection, const char* key) {
    if (!session) return;
    client->readStorageObjects(session, {{text(collection), text(key), session->getUserId()}},
                               [this](const Nakama::NStorageObjectList& objects) {
                                   // One event per object: an empty list raises none, and a failed
                                   // read is silent too.
                                   for (const Nakama::NStorageObject& o : objects) SetEvent(14, 0, o.value.c_str(), nullptr);
                               },
                               nullptr);
}

void NakamaObj::WriteStorageObject(const char* collection, const char* key, const char* value) {
    if (!session) return;
    Nakama::NStorageObjectWrite write;
    write.collection = text(collection);
    write.key = text(key);
    write.value = text(value);
    // Other players may read the object, but only its owner may write it.
    write.permissionRead = Nakama::NStoragePermissionRead::Public;
    write.permissionWrite = Nakama::NStoragePermissionWrite::Owner;
    client->writeStorageObjects(session, {write}, nullptr, nullptr);
}

void NakamaObj::Logout() {
    if (!session) return;
    stopTicking(this);
    // Must come before the resets below: leaving the match and closing the socket still need the
    // realtime client.
    Disconnect();
    session.reset();
    client.reset();
}

void NakamaObj::Connect() {
    if (!session) return;
    // setListener takes a raw pointer, so this member is what keeps the listener alive while the
    // realtime client uses it.
    listener = std::make_shared<Nakama::NRtDefaultClientListener>();
    listener->setConnectCallback([this] { SetEvent(3, 0, "", nullptr); });
    listener->setDisconnectCallback([this](const Nakama::NRtClientDisconnectInfo& info) {
        SetEvent(5, info.code, info.reason.c_str(), nullptr);
    });
    listener->setErrorCallback([this](const Nakama::NRtError& e) { SetEvent(4, int(e.code), e.message.c_str(), nullptr); });
    listener->setChannelMessageCallback([this](const Nakama::NChannelMessage& m) {
        SetEvent(6, m.code, (m.username + ": " + m.content).c_str(), nullptr);
    });
    listener->setMatchmakerMatchedCallback([this](Nakama::NMatchmakerMatchedPtr m) { onMatchmakerMatched(m); });
    listener->setMatchPresenceCallback([this](const Nakama::NMatchPresenceEvent& e) { onMatchPresence(e); });
    listener->setMatchDataCallback([this](const Nakama::NMatchData& d) {
        // Going through c_str() cuts the data at its first zero byte, as eventText is read as
        // plain text.
        std::string upToZero(d.data.c_str());
        // Keeps the low 32 bits of the 64-bit op code: 4294967301 (2^32 + 5) arrives as 5.
        SetEvent(13, int32_t(uint32_t(uint64_t(d.opCode))), upToZero.c_str(), d.presence.userId.c_str());
    });
    rtClient = client->createRtClient(Nakama::DEFAULT_PORT);
    rtClient->setListener(listener.get());
    rtClient->connect(session, true, Nakama::NRtClientProtocol::Protobuf);
}

void NakamaObj::Disconnect() {
    if (!rtClient) return;
    // Comes first because LeaveMatch can tell the server only while rtClient exists.
    LeaveMatch();
    rtClient->disconnect();
    rtClient.reset();
}

void NakamaObj::GetMatchmakerTicket(int minCount, int maxCount, const char* query,
                                    std::map<std::string, std::string>* properties) {
    if (!session || !rtClient) return;
    rtClient->addMatchmaker(minCount, maxCount, text(query), properties ? *properties : Nakama::NStringMap{}, {},
                            [this](const Nakama::NMatchmakerTicket& t) {
                                ticket = t.ticket;
                                SetEvent(7, 0, ticket.c_str(), nullptr);
                            },
                            nullptr);
}

// Event 8 goes out before the join is requested, so its listener can still call it off by
// disconnecting. The token wins when both it and a match id are present.
void NakamaObj::onMatchmakerMatched(const Nakama::NMatchmakerMatchedPtr& result) {
    matched = result;
    SetEvent(8, int(result->users.size()), result->matchId.c_str(), nullptr);
    presences.clear();
    if (!rtClient) return;  // the listener of event 8 disconnected
    auto joined = [this](const Nakama::NMatch& match) {
        // matchId stays empty until the join is confirmed, so LeaveMatch does nothing before that.
        matchId = match.matchId;
        SetEvent(9, 0, matchId.c_str(), nullptr);
    };
    // A relayed match comes as a token; a match the server runs comes as its id.
    if (!result->token.empty() || result->matchId.empty())
        rtClient->joinMatchByToken(result->token, joined, nullptr);
    else
        rtClient->joinMatch(result->matchId, {}, joined, nullptr);
}

void NakamaObj::onMatchPresence(const Nakama::NMatchPresenceEvent& event) {
    for (const Nakama::NUserPresence& p : event.joins) {
        // The map changes before the event, so a listener sees the new state. emplace keeps the
        // existing entry when the user id is already there, yet event 10 is still posted.
        presences.emplace(p.userId, p);
        SetEvent(10, 0, p.userId.c_str(), nullptr);
    }
    for (const Nakama::NUserPresence& p : event.leaves) {
        presences.erase(p.userId);
        SetEvent(11, 0, p.userId.c_str(), nullptr);
    }
}

void NakamaObj::SendMatchData(int opCode, const char* data, bool echo) {
    if (!rtClient) return;
    std::string bytes = text(data);
    rtClient->sendMatchData(matchId, int64_t(opCode), bytes, {});
    // The echo is raised at once on the caller's stack, not from a tick.
    if (echo) SetEvent(13, opCode, bytes.c_str(), session ? session->getUserId().c_str() : "");
}

void NakamaObj::LeaveMatch() {
    // An empty matchId means no joined match, which makes repeated calls harmless.
    if (matchId.empty()) return;
    if (rtClient) rtClient->leaveMatch(matchId, nullptr, nullptr);
    matchId.clear();
    matched.reset();
    presences.clear();
}

void NakamaObj::GetTick(float) {
    retain();  // a listener may release this node from inside an event
    if (client) client->tick();
    // Tested after the first tick, since a callback run there may have called Disconnect.
    if (rtClient) rtClient->tick();
    release();
}

// The fields hold just the latest event. A listener that triggers another one, for example through
// an echoed send, must copy what it needs first.
void NakamaObj::SetEvent(int code, int value, const char* text, const char* data) {
    eventCode = code;
    eventValue = value;
    eventText = text ? text : "";
    eventData = data ? data : "";
    engine::NotificationCenter::getInstance()->postNotification(kEventName, this);
}
