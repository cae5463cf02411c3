// Our realtime client against the test server: matchmaking, matches, errors, and a server that
// closes, stalls, floods or talks nonsense.
#include <set>
#include <thread>

#include "tests/online/NakamaTestKit.h"

using namespace online_test;
using namespace Nakama;

namespace {

// Plays two logged-in clients against a test server started afresh for each test. Requests are
// made on a player's rt object, and their answers and pushes are seen while ticking, so a test
// acts, ticks until a condition holds, then checks the replies and what the player's events
// recorded. Failures are staged through server.command, which tells the server to mute, freeze,
// push to or close a given user. The last test works without the fixture, because there the socket
// must fail to open at all.
class RealtimeTest : public ::testing::Test {
protected:
    TestServer server{{"--server-key", kTestKey}};
    Player alice, bob;

    void SetUp() override {
        ASSERT_TRUE(server.started());
        // The 500 goes with the silent-server test, which expects an unanswered request to last at
        // least 500 ms before it fails.
        ASSERT_TRUE(alice.join(server.port(), "device-rt-alice", "alice", 500));
        ASSERT_TRUE(bob.join(server.port(), "device-rt-bob01", "bob", 500));
    }
    void tick() {
        alice.tick();
        bob.tick();
    }
    // Ticks both players on each round, since one player's action often shows up as an event on
    // the other's socket. The result tells whether the condition was met.
    bool until(const std::function<bool()>& done) { return tickUntil([&] { tick(); }, done); }
    std::string id(const Player& p) const { return p.session->getUserId(); }

    // Both players matched and in the same match; returns its id.
    std::string matchUp() {
        // Expects a fixture in which neither player has been matched yet: the code below reads
        // matched[0] and takes any presence event of alice as bob's arrival, so leftovers from an
        // earlier match would mislead it. Every failure comes back as an empty string.
        for (Player* p : {&alice, &bob})
            p->rt->addMatchmaker(2, 2, std::string("*"), {}, {}, nullptr, nullptr);
        if (!until([&] { return !alice.events.matched.empty() && !bob.events.matched.empty(); })) return "";
        std::optional<NMatch> a, b;
        // Alice must be inside before bob joins. Then his arrival reaches her as a presence event,
        // which the last wait needs.
        alice.rt->joinMatchByToken(alice.events.matched[0]->token, [&](const NMatch& m) { a = m; }, nullptr);
        if (!until([&] { return a.has_value(); })) return "";
        bob.rt->joinMatchByToken(bob.events.matched[0]->token, [&](const NMatch& m) { b = m; }, nullptr);
        if (!until([&] { return b.has_value() && !alice.events.presences.empty(); })) return "";
        return a->matchId == b->matchId ? a->matchId : "";
    }
};

TEST_F(RealtimeTest, MatchmakingJoiningAndMatchDataBetweenTwoPlayers) {
    std::optional<NMatchmakerTicket> ticketA;
    NStringMap region{{"region", "eu"}};
    // Alice asks for region eu and bob carries it, while bob's query takes anyone, so the two
    // accept each other.
    alice.rt->addMatchmaker(2, 2, std::string("+properties.region:eu"), region, {{"skill", 10}},
                            [&](const NMatchmakerTicket& t) { ticketA = t; }, nullptr);
    bob.rt->addMatchmaker(2, 2, std::string("*"), region, {}, nullptr, nullptr);
    ASSERT_TRUE(until([&] { return ticketA && alice.events.matched.size() == 1 && bob.events.matched.size() == 1; }));
    const NMatchmakerMatched& m = *alice.events.matched[0];
    EXPECT_EQ(m.ticket, ticketA->ticket);
    EXPECT_FALSE(m.token.empty());
    // The match is offered by token and has no id yet; the id comes with the reply to
    // joinMatchByToken.
    EXPECT_TRUE(m.matchId.empty());
    ASSERT_EQ(m.users.size(), 2u);
    EXPECT_EQ(m.self.presence.userId, id(alice));
    EXPECT_EQ(m.self.stringProperties, region);
    EXPECT_EQ(m.self.numericProperties.at("skill"), 10);

    std::optional<NMatch> joinedA, joinedB;
    alice.rt->joinMatchByToken(m.token, [&](const NMatch& x) { joinedA = x; }, nullptr);
    ASSERT_TRUE(until([&] { return joinedA.has_value(); }));
    // The presences in a join reply are those already in the match, without the joiner: none for
    // alice, and just alice when bob follows.
    EXPECT_TRUE(joinedA->presences.empty());
    EXPECT_EQ(joinedA->self.userId, id(alice));
    EXPECT_EQ(joinedA->matchId.back(), '.');
    bob.rt->joinMatchByToken(bob.events.matched[0]->token, [&](const NMatch& x) { joinedB = x; }, nullptr);
    // Bob's reply and alice's presence event travel on different sockets and may come in either
    // order, so both are awaited.
    ASSERT_TRUE(until([&] { return joinedB && !alice.events.presences.empty(); }));
    EXPECT_EQ(joinedB->matchId, joinedA->matchId);
    ASSERT_EQ(joinedB->presences.size(), 1u);
    EXPECT_EQ(joinedB->presences[0].userId, id(alice));
    ASSERT_EQ(alice.events.presences[0].joins.size(), 1u);
    EXPECT_EQ(alice.events.presences[0].joins[0].userId, id(bob));

    // Bytes, zero bytes included, and a negative op code travel unchanged, to the other side only.
    const std::string bytes("a\0b\xff", 4);
    // The length 4 in the string above matters: without it the literal would end at its zero byte
    // and leave just "a". The last byte, 0xff, is not valid UTF-8, so the data cannot pass as
    // plain text either.
    alice.rt->sendMatchData(joinedA->matchId, -5, bytes);
    // 1 << 40 is 1099511627776, which needs more than 32 bits; cut down to 32 it would arrive as
    // 0. The empty payload must still produce an event.
    bob.rt->sendMatchData(joinedB->matchId, 1LL << 40, "");
    ASSERT_TRUE(until([&] { return !bob.events.data.empty() && !alice.events.data.empty(); }));
    EXPECT_EQ(bob.events.data[0].data, bytes);
    EXPECT_EQ(bob.events.data[0].opCode, -5);
    EXPECT_EQ(bob.events.data[0].presence.userId, id(alice));
    EXPECT_EQ(alice.events.data[0].opCode, 1LL << 40);
    EXPECT_EQ(alice.events.data[0].data, "");
    // Gives an echo to the sender or a second copy time to turn up before the counts are checked
    // again.
    tickFor([&] { tick(); }, std::chrono::milliseconds(50));
    EXPECT_EQ(alice.events.data.size(), 1u);
    EXPECT_EQ(bob.events.data.size(), 1u);

    bool left = false;
    alice.rt->leaveMatch(joinedA->matchId, [&] { left = true; }, nullptr);
    // The leave is bob's first presence event: alice was in the match before him, so she came with
    // his join reply and not as an event.
    ASSERT_TRUE(until([&] { return left && bob.events.presences.size() == 1; }));
    ASSERT_EQ(bob.events.presences[0].leaves.size(), 1u);
    EXPECT_EQ(bob.events.presences[0].leaves[0].userId, id(alice));
}

TEST_F(RealtimeTest, TheServersMatchmakerPairsOnlyPlayersWhoseQueriesAcceptEachOther) {
    // Alice needs region eu and a skill of at least 5. Bob has 9 but is in us, dan is in eu but
    // has 2, and carol with eu and 7 meets both.
    alice.rt->addMatchmaker(2, 2, std::string("+properties.region:eu +properties.skill:>=5"), {{"region", "eu"}},
                            {{"skill", 5}}, nullptr, nullptr);
    bob.rt->addMatchmaker(2, 2, std::string("*"), {{"region", "us"}}, {{"skill", 9}}, nullptr, nullptr);
    Player carol, dan;
    ASSERT_TRUE(carol.join(server.port(), "device-rt-carol", "carol"));
    ASSERT_TRUE(dan.join(server.port(), "device-rt-dan01", "dan"));
    dan.rt->addMatchmaker(2, 2, std::string("*"), {{"region", "eu"}}, {{"skill", 2}}, nullptr, nullptr);
    // This query bars region us and nothing else, which rules out bob. Dan would pass it; it is
    // alice's skill floor that keeps him from her.
    carol.rt->addMatchmaker(2, 2, std::string("-properties.region:us"), {{"region", "eu"}}, {{"skill", 7}}, nullptr,
                            nullptr);
    // The fixture's tick does not know carol and dan, so this one drives all four sockets.
    auto all = [&] {
        tick();
        carol.tick();
        dan.tick();
    };
    ASSERT_TRUE(tickUntil(all, [&] { return !alice.events.matched.empty(); }));
    // The wait ends with alice's match; the other players' events, and any surplus one, get this
    // time to arrive.
    tickFor(all, std::chrono::milliseconds(50));
    // A set is compared because the order of users in the event does not matter. The at(0) throws
    // if the player was not matched, which fails the test instead of reading past the end.
    auto users = [](const Player& p) {
        std::set<std::string> ids;
        for (const NMatchmakerUser& u : p.events.matched.at(0)->users) ids.insert(u.presence.userId);
        return ids;
    };
    EXPECT_EQ(users(alice), (std::set<std::string>{id(alice), carol.session->getUserId()}));
    EXPECT_EQ(carol.events.matched.size(), 1u);
    // bob (region us) and dan (skill 2) were refused by alice and carol; nothing stops them pairing.
    ASSERT_EQ(bob.events.matched.size(), 1u);
    EXPECT_EQ(users(bob), (std::set<std::string>{id(bob), dan.session->getUserId()}));
}

TEST_F(RealtimeTest, ServerErrorsGoToTheRequestOrAsPushesToTheListenerAndKeepTheSocketOpen) {
    std::optional<NRtError> joinError, countError;
    // This request and the next have error callbacks of their own, so their errors go there.
    // sendMatchData takes no callback, which leaves the listener as the place for its error.
    alice.rt->joinMatchByToken("not-a-token", nullptr, [&](const NRtError& e) { joinError = e; });
    // A minimum of 1 is refused: a match needs at least two players.
    alice.rt->addMatchmaker(1, 2, std::string("*"), {}, {}, nullptr, [&](const NRtError& e) { countError = e; });
    alice.rt->sendMatchData("", 1, "x");  // no match: the server's answer is a push
    ASSERT_TRUE(until([&] { return joinError && countError && !alice.events.errors.empty(); }));
    EXPECT_EQ(joinError->code, RtErrorCode::BadInput);
    EXPECT_EQ(joinError->message, "Invalid match token");
    EXPECT_EQ(countError->code, RtErrorCode::BadInput);
    EXPECT_EQ(alice.events.errors[0].code, RtErrorCode::BadInput);
    EXPECT_EQ(alice.events.errors[0].message, "Invalid match ID");

    EXPECT_TRUE(alice.rt->isConnected());
    // A whole match after three errors proves more than the connected flag. The refused matchmaker
    // request left no matched event behind, as matchUp requires.
    EXPECT_FALSE(matchUp().empty());
}

TEST_F(RealtimeTest, UnreadablePushesAreReportedOneByOneAndTheNextGoodMessageStillArrives) {
    // Each frame breaks at a different depth: no JSON, JSON that is no object, a field of the
    // wrong type, bad base64, and an error code of 99999999999, which does not fit in 32 bits. The
    // last has a number where a request id belongs.
    const char* frames[] = {
        "not json at all",
        "[1,2,3]",
        R"({"match_data":{"match_id":"m","op_code":"one"}})",
        R"({"match_data":{"data":"not*base64"}})",
        R"({"match_presence_event":{"joins":"nobody"}})",
        R"({"matchmaker_matched":{"users":[{"presence":7}]}})",
        R"({"channel_message":{"code":"x1"}})",
        R"({"error":{"code":99999999999}})",
        R"({"cid":7})",
    };
    for (const char* frame : frames) ASSERT_EQ(server.command("push " + id(alice) + " " + frame), "ok 1");
    // A well-formed message that must not count as an error, so the total below stays at the nine
    // frames.
    ASSERT_TRUE(server.command("push " + id(alice) + R"( {"notifications":{"notifications":[]}})") == "ok 1");
    ASSERT_EQ(server.command("push " + id(alice) +
                             R"( {"channel_message":{"username":"bob","content":"{\"t\":1}","code":3}})"),
              "ok 1");
    // One socket keeps messages in order, so once this last push has arrived the earlier ones have
    // been dealt with and the errors can be counted.
    ASSERT_TRUE(until([&] { return !alice.events.chat.empty(); }));
    EXPECT_EQ(alice.events.errors.size(), std::size(frames));
    for (const NRtError& e : alice.events.errors) EXPECT_EQ(e.code, RtErrorCode::TransportError);
    // The content is a string that itself holds JSON; its escaped quotes must be undone once, and
    // no more.
    EXPECT_EQ(alice.events.chat[0].content, R"({"t":1})");
    EXPECT_EQ(alice.events.chat[0].code, 3);
    EXPECT_TRUE(alice.events.disconnects.empty());
}

TEST_F(RealtimeTest, AServerSideCloseEndsTheSocketWithItsCodeAndReasonAndFailsPendingRequests) {
    // Muted, the server leaves the next request unanswered, so it is still pending when the close
    // comes.
    ASSERT_EQ(server.command("mute " + id(alice)), "ok 1");
    std::optional<NRtError> pending;
    alice.rt->addMatchmaker(2, 2, std::string("*"), {}, {}, nullptr, [&](const NRtError& e) { pending = e; });
    // Long enough to send the request, yet far below the time-out, which would fail it with
    // TransportError instead of the ConnectFailed expected below.
    tickFor([&] { tick(); }, std::chrono::milliseconds(20));
    ASSERT_EQ(server.command("close " + id(alice) + " 1000 server-side session disconnect"), "ok 1");
    ASSERT_TRUE(until([&] { return !alice.events.disconnects.empty() && pending; }));
    EXPECT_EQ(alice.events.disconnects[0].code, 1000);
    EXPECT_EQ(alice.events.disconnects[0].reason, "server-side session disconnect");
    EXPECT_TRUE(alice.events.disconnects[0].remote);
    EXPECT_EQ(pending->code, RtErrorCode::ConnectFailed);
    EXPECT_FALSE(alice.rt->isConnected());

    // Once closed, requests fail at once and match data is reported as dropped.
    std::optional<NRtError> late;
    alice.rt->leaveMatch("x", nullptr, [&](const NRtError& e) { late = e; });
    alice.rt->sendMatchData("x", 1, "lost");
    // A single tick has to be enough, as no server is involved any more.
    alice.tick();
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->code, RtErrorCode::ConnectFailed);
    // The one error is the dropped match data. The two failed requests reported to their own
    // callbacks and must not appear here as well.
    EXPECT_EQ(alice.events.errors.size(), 1u);
    EXPECT_EQ(alice.events.disconnects.size(), 1u);
}

TEST_F(RealtimeTest, ASilentOrStalledServerIsNoticedWithinTheTimeouts) {
    // No answer to one request: it fails after the time-out, the socket stays.
    ASSERT_EQ(server.command("mute " + id(alice)), "ok 1");
    std::optional<NRtError> unanswered;
    auto start = std::chrono::steady_clock::now();
    alice.rt->addMatchmaker(2, 2, std::string("*"), {}, {}, nullptr, [&](const NRtError& e) { unanswered = e; });
    ASSERT_TRUE(until([&] { return unanswered.has_value(); }));
    // Only a lower bound is checked: the request must not give up early, while a slow machine may
    // take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(unanswered->code, RtErrorCode::TransportError);
    EXPECT_TRUE(alice.rt->isConnected());

    // A server that stops reading does not answer pings either: the socket is given up.
    ASSERT_EQ(server.command("freeze " + id(bob)), "ok 1");
    // Bob is used because alice's socket is muted by now. He sends nothing himself, so it is the
    // missing answer to pings that must end his socket.
    ASSERT_TRUE(until([&] { return !bob.events.disconnects.empty(); }));
    // 1006 is the WebSocket code for a connection that ended without a close frame.
    EXPECT_EQ(bob.events.disconnects[0].code, 1006);
}

TEST_F(RealtimeTest, OversizedMessagesEndTheSocketInBothDirections) {
    // 300000 bytes are more than the client accepts, so here the client is the side that gives up,
    // with 1009, the code for a message too big.
    ASSERT_EQ(server.command("push-big " + id(alice) + " 300000"), "ok 1");
    ASSERT_TRUE(until([&] { return !alice.events.disconnects.empty(); }));
    EXPECT_EQ(alice.events.disconnects[0].code, 1009);

    // The server takes frames of at most 4096 bytes, as the real one does. Its close frame (1009)
    // may be overtaken by the reset of a socket closed with our frame still unread (1006).
    bob.rt->sendMatchData("00000000-0000-0000-0000-000000000000.", 1, std::string(5000, 'x'));
    ASSERT_TRUE(until([&] { return !bob.events.disconnects.empty(); }));
    EXPECT_TRUE(bob.events.disconnects[0].code == 1009 || bob.events.disconnects[0].code == 1006);
    EXPECT_TRUE(bob.events.disconnects[0].remote);
    // The server must have dropped the socket as well, not just the client.
    EXPECT_EQ(server.command("sockets " + id(bob)), "ok 0");
}

TEST_F(RealtimeTest, DisconnectAndReleaseCloseProperlyAfterTheQueuedMessages) {
    std::string match = matchUp();
    ASSERT_FALSE(match.empty());
    bob.rt->disconnect();
    // Even a close asked for locally is reported through the listener, with remote false and the
    // normal code 1000.
    ASSERT_TRUE(until([&] { return !bob.events.disconnects.empty(); }));
    EXPECT_EQ(bob.events.disconnects[0].code, 1000);
    EXPECT_FALSE(bob.events.disconnects[0].remote);

    // Released at once after a leave: the leave still reaches the server before the close.
    alice.rt->leaveMatch(match, nullptr, nullptr);
    alice.rt.reset();
    // Asked straight after the release, with no ticking in between. The list also shows the order:
    // the leave comes after the add and the join made by matchUp.
    EXPECT_EQ(server.command("received " + id(alice)),
              R"(ok ["matchmaker_add","match_join","match_leave"])");
    // Nothing is ticked here because alice's client is gone; the wait merely asks the server again
    // until her socket has disappeared.
    EXPECT_TRUE(tickUntil([] {}, [&] { return server.command("sockets " + id(alice)) == "ok 0"; }));
}

TEST(RealtimeOpening, ARefusedStalledOrDeclinedSocketReportsConnectFailed) {
    TestServer server{{"--server-key", kTestKey}};
    ASSERT_TRUE(server.started());
    NClientPtr client = makeClient(server.port(), 400);
    // The login uses the working server before any trick is set, so what fails later is the socket
    // alone.
    NSessionPtr session = login(*client, "device-rt-opening", "opal");
    ASSERT_TRUE(session);

    struct Case {
        const char* what;
        std::string trick;
        uint16_t port;
    };
    const Case cases[] = {
        {"nothing listening", "", unusedPort()},
        {"no answer to the upgrade", "hang", server.port()},
        {"upgrade declined", "status 401 {\"code\":16,\"message\":\"Missing or invalid token\"}", server.port()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.trick.empty()) {
            // The trick applies to the next HTTP request, which is the socket's upgrade. The first
            // case has no trick, as its port has no server to obey one.
            ASSERT_EQ(server.command("http-next " + c.trick), "ok");
        }
        Recorder events;
        NRtClientPtr rt = client->createRtClient(c.port);
        rt->setListener(&events);
        rt->connect(session, true);
        ASSERT_TRUE(tickUntil([&] { rt->tick(); }, [&] { return !events.errors.empty(); }));
        // More ticks after the first error, to catch a second one or a late disconnect.
        tickFor([&] { rt->tick(); }, std::chrono::milliseconds(30));
        EXPECT_EQ(events.errors.size(), 1u);
        EXPECT_EQ(events.errors[0].code, RtErrorCode::ConnectFailed);
        EXPECT_EQ(events.connects, 0);
        // A socket that did not open has nothing to disconnect, so the failure arrives as an error
        // alone.
        EXPECT_TRUE(events.disconnects.empty());
        // The session token goes along when the socket is opened, and error messages tend to end
        // up in logs, so it must not appear in this one.
        EXPECT_EQ(events.errors[0].message.find(session->getAuthToken()), std::string::npos);
    }
}

}  // namespace
