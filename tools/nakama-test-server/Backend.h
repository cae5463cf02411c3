// What the test server knows and does, apart from the network: accounts and tokens, storage,
// the matchmaker, relayed matches, and the test's control commands. The network layer hands it
// parsed HTTP requests and socket messages; it answers with replies and sends to socket peers.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "online/nakama/JsonFields.h"
#include "tools/nakama-test-server/Query.h"

namespace testserver {

struct HttpRequestView {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;  // decoded
    std::string authorization;
    std::string body;
};

struct HttpAnswer {
    int status = 200;
    std::string body = "{}";
    std::string wwwAuthenticate;  // set on 401
};

// What the next HTTP request (of any kind, socket upgrades included) gets instead of its answer.
struct HttpMisbehaviour {
    enum class Kind { None, Hang, Drop, Garbage, Huge, Partial, Status };
    Kind kind = Kind::None;
    int status = 0;
    std::string body;
};

struct SessionInfo {
    std::string userId;
    std::string username;
    std::string sessionId;
};

// One open realtime socket; the network layer implements it.
class SocketPeer {
public:
    virtual ~SocketPeer() = default;
    virtual void sendText(std::string text) = 0;
    // Sends a close frame; the network layer reports socketClosed once the socket is gone.
    virtual void closeWith(uint16_t code, std::string reason) = 0;
    // Stops reading the socket (so pings go unanswered) and drops what would be sent to it.
    virtual void freeze() = 0;

    SessionInfo session;
    bool muted = false;  // answers to its requests are dropped; pushes still go out
};

class Backend {
public:
    struct Config {
        std::string serverKey;
        int64_t tokenLifetime = 3600;  // seconds
        int64_t refreshLifetime = 7200;
    };
    explicit Backend(Config config);

    HttpAnswer handleHttp(const HttpRequestView& request);
    // The session a socket upgrade opens, or the answer that refuses it.
    std::variant<SessionInfo, HttpAnswer> admitSocket(const HttpRequestView& request);
    void socketOpened(SocketPeer* peer);
    void socketMessage(SocketPeer* peer, const std::string& payload, bool text);
    void socketClosed(SocketPeer* peer);

    // One control line of the test; the answer is one line, "ok ..." or "error ...".
    std::string control(const std::string& line);
    HttpMisbehaviour takeHttpMisbehaviour();

private:
    struct Account {
        std::string userId;
        std::string username;
        std::string deviceId;
    };
    struct Claims {
        std::string userId;
        std::string username;
        Nakama::NStringMap vars;
    };
    struct StoredObject {
        std::string value;
        std::string version;
        int32_t permissionRead = 1;
        int32_t permissionWrite = 1;
        std::string createTime;
        std::string updateTime;
    };
    struct Ticket {
        std::string id;
        SocketPeer* peer = nullptr;
        int32_t minCount = 2;
        int32_t maxCount = 2;
        Query query;
        Nakama::NStringMap strings;
        Nakama::NStringDoubleMap numbers;
    };
    using StorageKey = std::tuple<std::string, std::string, std::string>;  // collection, key, owner

    // REST
    HttpAnswer authenticateDevice(const HttpRequestView& request);
    HttpAnswer refreshSession(const HttpRequestView& request);
    HttpAnswer updateAccount(const Claims& who, const Nakama::Json& body);
    HttpAnswer writeStorage(const Claims& who, const Nakama::Json& body);
    HttpAnswer readStorage(const Claims& who, const Nakama::Json& body);
    std::variant<Claims, HttpAnswer> bearer(const std::string& authorization, int64_t now);
    bool serverKeyMatches(const std::string& authorization) const;
    std::string sessionReply(const Account& account, const Nakama::NStringMap& vars, bool created);

    // Realtime
    void onMatchmakerAdd(SocketPeer* peer, const std::string& cid, const Nakama::Json& body);
    void onMatchJoin(SocketPeer* peer, const std::string& cid, const Nakama::Json& body);
    void onMatchDataSend(SocketPeer* peer, const Nakama::Json& body);
    void onMatchLeave(SocketPeer* peer, const std::string& cid, const Nakama::Json& body);
    void tryMatch(const Ticket& newest);
    bool leaveMatch(SocketPeer* peer, const std::string& matchId);
    void reply(SocketPeer* peer, const std::string& cid, Nakama::Json message);
    void replyError(SocketPeer* peer, const std::string& cid, int32_t code, const std::string& message);
    void push(SocketPeer* peer, const Nakama::Json& message);
    void dropMalformed(SocketPeer* peer);
    std::vector<SocketPeer*> peersOf(const std::string& userId) const;

    std::string makeUuid();
    std::string makeUsername();

    Config config_;
    std::mt19937_64 random_;
    // Signing keys, new for every run: tokens live only as long as the server.
    std::string encryptionKey_, refreshKey_, sessionKey_;
    std::map<std::string, Account> accounts_;           // by user id
    std::map<std::string, std::string> userByDevice_;
    std::map<std::string, std::string> userByName_;
    std::map<StorageKey, StoredObject> storage_;
    std::vector<SocketPeer*> peers_;
    std::deque<Ticket> tickets_;
    std::map<std::string, std::vector<SocketPeer*>> matches_;  // relayed matches: members in join order
    std::map<std::string, std::vector<std::string>> receivedByUser_;  // message keys, for the tests
    HttpMisbehaviour nextHttp_;
};

}  // namespace testserver
