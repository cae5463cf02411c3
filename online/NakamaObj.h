// NakamaObj: the game's client for its game server. It logs in with a device id, renames the
// account, reads and writes the player's storage objects, and plays realtime matches found by
// the server's matchmaker. Whatever comes back is posted as the notification "NAKAMAOBJ_EVENT"
// with this object; the listener reads eventCode, eventValue, eventText and eventData:
//
//   1 logged in (text: user name)          2 login failed (value: error code, text: message)
//   3 realtime socket open                 4 realtime error (value: code, text: message)
//   5 realtime socket closed (value: close code, text: reason)
//   6 chat message (value: code, text: "sender: content")
//   7 matchmaker ticket (text: ticket)     8 match found (value: players, text: match id)
//   9 match joined (text: match id)       10 player joined (text: user id)
//  11 player left (text: user id)         13 match data (value: op code, text: data, data: sender id)
//  14 storage object read (text: value)
//
// Network work happens only in GetTick, which the engine's scheduler calls every 0.05 s from
// Login until Logout; so every event is raised on the main thread, inside a tick.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "online/nakama/Nakama.h"

class NakamaObj : public engine::Node {
public:
    static NakamaObj* create();
    NakamaObj();
    ~NakamaObj() override;

    // Session and storage.
    void SetServerInfo(const char* host, int port, const char* key, bool ssl);  // null key: the built-in one
    void Login(const char* id, const char* username, bool create);
    void UpdateUserName(const char* name);
    void ReadStorageObject(const char* collection, const char* key);
    void WriteStorageObject(const char* collection, const char* key, const char* value);
    void Logout();

    // Realtime.
    void Connect();
    void Disconnect();
    void GetMatchmakerTicket(int minCount, int maxCount, const char* query,
                             std::map<std::string, std::string>* properties);
    void SendMatchData(int opCode, const char* data, bool echo);
    void LeaveMatch();

    void GetTick(float dt);
    void SetEvent(int code, int value, const char* text, const char* data);

    std::map<std::string, Nakama::NUserPresence> presences;  // players who joined the current match
    int32_t eventCode = 0;
    int32_t eventValue = 0;
    std::string eventData;
    std::string eventText;
    std::string ticket;
    Nakama::NClientParameters parameters;
    Nakama::NClientPtr client;
    Nakama::NRtClientPtr rtClient;
    std::shared_ptr<Nakama::NRtDefaultClientListener> listener;
    Nakama::NSessionPtr session;
    std::string matchId;
    Nakama::NMatchmakerMatchedPtr matched;

private:
    void onMatchmakerMatched(const Nakama::NMatchmakerMatchedPtr& result);
    void onMatchPresence(const Nakama::NMatchPresenceEvent& event);
};
