// Load on loopback: many of our clients, ticked from one thread, log in at once, are paired by
// the matchmaker and exchange match data through the test server. Every message must arrive
// exactly once, in the order it was sent, at the partner and nowhere else.
#include <iostream>

#include "tests/online/NakamaTestKit.h"

using namespace online_test;
using namespace Nakama;

namespace {

#ifdef TAVOMI_SANITIZED
// The sanitizers slow every client and the server several times over; on a small machine two
// hundred of them on one thread would test the silence timer instead of the messages.
constexpr int kClients = 50;
#else
constexpr int kClients = 200;
#endif
constexpr int kMessages = 100;
constexpr auto kDeadline = std::chrono::seconds(90);  // a bound against hanging, not a speed goal

struct LoadPlayer {
    Player player;
    std::string matchId;
    std::string partnerSeen;  // user id of the partner, once it is known to be in the match
    bool sent = false;
    std::map<std::string, std::vector<int>> received;  // sender -> sequence numbers in arrival order
    size_t dataRead = 0;
};

TEST(NakamaLoad, ManyClientsPairUpAndEveryMessageArrivesOnceAndInOrder) {
    TestServer server{{"--server-key", kTestKey}};
    ASSERT_TRUE(server.started());
    auto start = std::chrono::steady_clock::now();
    std::vector<LoadPlayer> players(kClients);
    auto tickAll = [&] {
        for (LoadPlayer& p : players) p.player.tick();
    };
    auto all = [&](const std::function<bool(LoadPlayer&)> test) {
        return std::all_of(players.begin(), players.end(), test);
    };

    // Everyone logs in at once.
    for (int i = 0; i < kClients; ++i) {
        Player& p = players[i].player;
        p.client = makeClient(server.port(), Nakama::NClientParameters{}.timeoutMs);  // the everyday time-out
        p.client->authenticateDevice("load-device-" + std::to_string(1000 + i), "load" + std::to_string(i), true, {},
                                     [&p](NSessionPtr s) { p.session = s; }, nullptr);
    }
    ASSERT_TRUE(tickUntil(tickAll, [&] { return all([](LoadPlayer& p) { return p.player.session != nullptr; }); },
                          kDeadline));

    // Everyone opens a socket and asks for a match of two.
    for (LoadPlayer& lp : players) {
        Player& p = lp.player;
        p.rt = p.client->createRtClient();
        p.rt->setListener(&p.events);
        p.rt->connect(p.session, true);
        p.rt->addMatchmaker(2, 2, std::string("*"), {}, {}, nullptr, nullptr);
    }

    // Join when matched; send once the partner is known to be in the match; collect the data.
    auto step = [&] {
        tickAll();
        for (LoadPlayer& lp : players) {
            Player& p = lp.player;
            if (!p.events.matched.empty() && lp.matchId.empty()) {
                lp.matchId = "joining";
                p.rt->joinMatchByToken(p.events.matched[0]->token,
                                       [&lp](const NMatch& m) {
                                           lp.matchId = m.matchId;
                                           if (!m.presences.empty()) lp.partnerSeen = m.presences[0].userId;
                                       },
                                       nullptr);
            }
            for (const NMatchPresenceEvent& e : p.events.presences)
                for (const NUserPresence& joined : e.joins) lp.partnerSeen = joined.userId;
            p.events.presences.clear();
            if (!lp.partnerSeen.empty() && !lp.sent && lp.matchId != "joining") {
                for (int seq = 0; seq < kMessages; ++seq) p.rt->sendMatchData(lp.matchId, 1, std::to_string(seq));
                lp.sent = true;
            }
            for (; lp.dataRead < p.events.data.size(); ++lp.dataRead) {
                const NMatchData& d = p.events.data[lp.dataRead];
                lp.received[d.presence.userId].push_back(std::stoi(d.data));
            }
        }
    };
    auto everyoneHasAll = [&] {
        return all([](LoadPlayer& lp) {
            size_t n = 0;
            for (const auto& [sender, seqs] : lp.received) n += seqs.size();
            return n >= size_t(kMessages);
        });
    };
    bool finished = tickUntil(step, everyoneHasAll, kDeadline);
    tickFor(step, std::chrono::milliseconds(200));  // anything extra would show up now
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[ load     ] " << kClients << " clients, " << kClients * kMessages << " messages in " << seconds
              << " s\n";
    ASSERT_TRUE(finished);

    std::vector<int> inOrder(kMessages);
    for (int i = 0; i < kMessages; ++i) inOrder[i] = i;
    std::map<std::string, std::string> matchOf;
    for (LoadPlayer& lp : players) matchOf[lp.player.session->getUserId()] = lp.matchId;
    for (LoadPlayer& lp : players) {
        const std::string me = lp.player.session->getUserId();
        EXPECT_TRUE(lp.player.events.errors.empty());
        for (const NRtClientDisconnectInfo& d : lp.player.events.disconnects)
            ADD_FAILURE() << me << " lost its socket: " << d.code << " " << d.reason;
        ASSERT_EQ(lp.received.size(), 1u) << me;  // one sender: the partner
        const auto& [sender, seqs] = *lp.received.begin();
        EXPECT_NE(sender, me);
        EXPECT_EQ(sender, lp.partnerSeen);
        EXPECT_EQ(matchOf[sender], lp.matchId);
        EXPECT_EQ(seqs, inOrder) << me;
    }
}

}  // namespace
