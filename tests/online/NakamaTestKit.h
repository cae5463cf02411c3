// Clients of our Nakama library for the tests: logging in, a listener that records everything,
// and a player (client, session, socket) ticked as one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/nakama/Nakama.h"
#include "tests/online/TestServer.h"

namespace online_test {

// The default key of makeClient(), so the server has to be started with the same one. The load
// test hands this constant to --server-key.
constexpr const char* kTestKey = "testkey";

// The default time-out of 3 seconds is shorter than the 5 seconds tickUntil() waits, so a request
// that times out can still report its error before the wait ends.
inline Nakama::NClientPtr makeClient(uint16_t port, int timeoutMs = 3000, const std::string& key = kTestKey,
                                     const std::string& host = "127.0.0.1", bool ssl = false) {
    Nakama::NClientParameters p;
    p.serverKey = key;
    p.host = host;
    p.port = port;
    p.ssl = ssl;
    p.timeoutMs = timeoutMs;
    return Nakama::createDefaultClient(p);
}

// Counts instead of flags, so a callback that comes twice, or a success followed by an error,
// stays visible after done() has turned true.
struct Outcome {
    int successes = 0;
    int errors = 0;
    Nakama::NError error;
    bool done() const { return successes + errors > 0; }
};

// Returns null both when the server refuses the login and when tickUntil() runs out of patience.
// It ticks the client itself, so the caller needs no loop of its own.
inline Nakama::NSessionPtr login(Nakama::NClientInterface& client, const std::string& device,
                                 const std::string& username) {
    Nakama::NSessionPtr session;
    bool failed = false;
    client.authenticateDevice(device, username, true, {}, [&](Nakama::NSessionPtr s) { session = s; },
                              [&](const Nakama::NError&) { failed = true; });
    tickUntil([&] { client.tick(); }, [&] { return session || failed; });
    return session;
}

// Keeps events in arrival order, one list per kind, and clears nothing itself. The load test
// empties presences after reading them but walks data by index.
struct Recorder : Nakama::NRtClientListenerInterface {
    int connects = 0;
    std::vector<Nakama::NRtClientDisconnectInfo> disconnects;
    std::vector<Nakama::NRtError> errors;
    std::vector<Nakama::NMatchmakerMatchedPtr> matched;
    std::vector<Nakama::NMatchPresenceEvent> presences;
    std::vector<Nakama::NMatchData> data;
    std::vector<Nakama::NChannelMessage> chat;

    void onConnect() override { ++connects; }
    void onDisconnect(const Nakama::NRtClientDisconnectInfo& i) override { disconnects.push_back(i); }
    void onError(const Nakama::NRtError& e) override { errors.push_back(e); }
    void onChannelMessage(const Nakama::NChannelMessage& m) override { chat.push_back(m); }
    void onMatchmakerMatched(Nakama::NMatchmakerMatchedPtr m) override { matched.push_back(m); }
    void onMatchPresence(const Nakama::NMatchPresenceEvent& e) override { presences.push_back(e); }
    void onMatchData(const Nakama::NMatchData& d) override { data.push_back(d); }
};

// The socket is given the address of events, so a Player must stay at the same place in memory
// once it has joined.
struct Player {
    Nakama::NClientPtr client;
    Nakama::NSessionPtr session;
    Nakama::NRtClientPtr rt;
    Recorder events;

    // Either pointer may still be null: during login there is a client but no socket yet.
    void tick() {
        if (client) client->tick();
        if (rt) rt->tick();
    }
    // Logs in and opens the socket; false when either fails.
    bool join(uint16_t port, const std::string& device, const std::string& username, int timeoutMs = 3000) {
        client = makeClient(port, timeoutMs);
        session = login(*client, device, username);
        if (!session) return false;
        rt = client->createRtClient();
        // Set before connect(), so that the connect event cannot be missed.
        rt->setListener(&events);
        rt->connect(session, true);
        // An error ends the wait early; the count afterwards turns that into false, and also
        // rejects a second connect.
        return tickUntil([&] { tick(); }, [&] { return events.connects > 0 || !events.errors.empty(); }) &&
               events.connects == 1;
    }
};

}  // namespace online_test
