// NakamaObj's realtime half: matchmaking, joining, presences, match data, leaving, and the
// events for errors and closed sockets.
#include <algorithm>

#include "online/nakama/Base64.h"
#include "tests/online/NakamaObjFixture.h"

using namespace online_test;

namespace {

// Starts each test with two players logged in and connected, so both event lists already begin
// with 1 (logged in) and 3 (socket open).
class NakamaObjRealtimeTest : public NakamaObjTest {
protected:
    void SetUp() override {
        NakamaObjTest::SetUp();
        a = make();
        b = make();
        ASSERT_TRUE(ready(a, "device-obj-rt-a", "alice", true));
        ASSERT_TRUE(ready(b, "device-obj-rt-b", "bob", true));
    }

    std::string id(NakamaObj* o) { return o->session->getUserId(); }
    // Asks the server, not the client, which kinds of frames this user sent, so a frame too many
    // shows up as well as a missing one.
    std::string received(NakamaObj* o) { return server.command("received " + id(o)); }

    // a then b join the match the matchmaker makes for them.
    void matchUp(std::map<std::string, std::string>* propsA = nullptr) {
        // Waiting for a's ticket event before b asks puts a's request first.
        a->GetMatchmakerTicket(2, 2, "*", propsA);
        ASSERT_TRUE(until([&] { return has(a, 7); }));
        b->GetMatchmakerTicket(2, 2, "*", nullptr);
        // The two events travel over different sockets and may come in either order, so both are
        // awaited: a must have seen b arrive and b must have finished joining.
        ASSERT_TRUE(until([&] { return has(a, 10) && has(b, 9); }));
    }

    NakamaObj* a = nullptr;
    NakamaObj* b = nullptr;
};

TEST_F(NakamaObjRealtimeTest, MatchFoundThenJoinedWithNoPresencesThenTheOtherPlayerArrives) {
    std::map<std::string, std::string> props{{"region", "eu"}};
    matchUp(&props);

    // In order: login, socket, ticket, match found, joined, other player arrived. The second list
    // has no 10, because a was in the match before b.
    EXPECT_EQ(codes(a), (std::vector<int>{1, 3, 7, 8, 9, 10}));
    EXPECT_EQ(codes(b), (std::vector<int>{1, 3, 7, 8, 9}));
    const std::vector<Event>& ea = events(a);
    EXPECT_EQ(ea[2].text, a->ticket);
    EXPECT_FALSE(a->ticket.empty());
    EXPECT_EQ(ea[3].value, 2);      // matched users
    EXPECT_EQ(ea[3].text, "");      // a relayed match comes as a token only
    // The event keeps the number of presences at the moment it was raised. By now a->presences
    // holds bob, so checking the map here would prove nothing about event 9.
    EXPECT_EQ(ea[4].presences, 0u);  // at event 9
    EXPECT_EQ(ea[4].text, a->matchId);
    EXPECT_EQ(events(b)[4].text, a->matchId);
    EXPECT_EQ(ea[5].text, id(b));
    ASSERT_EQ(a->presences.count(id(b)), 1u);
    EXPECT_EQ(a->presences.at(id(b)).username, "bob");
    EXPECT_TRUE(b->presences.empty());  // players already there are not entered

    // The properties went out with the ticket; a null map sent none.
    ASSERT_TRUE(a->matched && b->matched);
    EXPECT_EQ(a->matched->self.stringProperties, props);
    EXPECT_TRUE(b->matched->self.stringProperties.empty());
}

TEST_F(NakamaObjRealtimeTest, PresenceEventsRaiseJoinsThenLeavesEvenForUnknownPlayers) {
    matchUp();
    size_t before = events(a).size();
    std::string event = R"({"match_presence_event":{"match_id":")" + a->matchId +
                        R"(","joins":[{"user_id":"x-1","session_id":"s1","username":"x"},)"
                        R"({"user_id":"y-2","session_id":"s2","username":"y"}],)"
                        R"("leaves":[{"user_id":"x-1","session_id":"s1"},{"user_id":"ghost","session_id":"s9"}]}})";
    ASSERT_EQ(server.command("push " + id(a) + " " + event), "ok 1");
    // Two joins and two leaves make four events, one per player, although they come in a single
    // frame.
    ASSERT_TRUE(until([&] { return events(a).size() == before + 4; }));
    std::vector<std::pair<int, std::string>> got;
    for (size_t i = before; i < events(a).size(); ++i) got.emplace_back(events(a)[i].code, events(a)[i].text);
    // All joins come before the leaves, each group in the frame's order. The player "ghost" was
    // never entered, yet its leave is still raised.
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{10, "x-1"}, {10, "y-2"}, {11, "x-1"}, {11, "ghost"}}));
    // Entered by the join and removed by the leave of the same frame, while y-2 and the real
    // partner stay.
    EXPECT_EQ(a->presences.count("x-1"), 0u);
    EXPECT_EQ(a->presences.count("y-2"), 1u);
    EXPECT_EQ(a->presences.count(id(b)), 1u);
}

TEST_F(NakamaObjRealtimeTest, MatchDataIsEchoedAtOnceAndDeliveredToTheOtherPlayer) {
    matchUp();
    a->SendMatchData(5, "hello", true);
    ASSERT_EQ(events(a).back().code, 13);  // raised before any tick
    EXPECT_EQ(events(a).back().value, 5);
    EXPECT_EQ(events(a).back().text, "hello");
    // The event's data field names the sender, so an echo carries the player's own id, just as the
    // partner sees it.
    EXPECT_EQ(events(a).back().data, id(a));

    ASSERT_TRUE(until([&] { return has(b, 13); }));
    EXPECT_EQ(events(b).back().value, 5);
    EXPECT_EQ(events(b).back().text, "hello");
    EXPECT_EQ(events(b).back().data, id(a));
    a->SendMatchData(6, "quiet", false);
    // The count is 2 because "hello" was the first; waiting for b also gives a wrong echo time to
    // reach a.
    ASSERT_TRUE(until([&] { return count(b, 13) == 2; }));
    EXPECT_EQ(count(a, 13), 1u);  // no echo asked, and the server sends none back

    // Text stops at the first zero byte; the op code keeps its low 32 bits.
    std::string raw = R"({"match_data":{"match_id":")" + b->matchId + R"(","presence":{"user_id":")" + id(a) +
                      R"("},"op_code":"4294967301","data":")" + Nakama::base64Encode(std::string("ab\0cd", 5)) +
                      R"("}})";
    ASSERT_EQ(server.command("push " + id(b) + " " + raw), "ok 1");
    ASSERT_TRUE(until([&] { return count(b, 13) == 3; }));
    // 4294967301 is 2^32 + 5, so the low 32 bits give 5.
    EXPECT_EQ(events(b).back().value, 5);
    // Five bytes were encoded, with the length given so that the zero is kept: a, b, zero, c, d.
    // Only the part before the zero reaches the event.
    EXPECT_EQ(events(b).back().text, "ab");
}

TEST_F(NakamaObjRealtimeTest, LeavingSendsOneLeaveClearsTheMatchAndASecondLeaveDoesNothing) {
    a->LeaveMatch();  // no match: nothing goes out
    matchUp();
    a->LeaveMatch();
    // Checked without a tick in between: the match state is cleared within the call, before the
    // server has answered.
    EXPECT_TRUE(a->matchId.empty());
    EXPECT_FALSE(a->matched);
    EXPECT_TRUE(a->presences.empty());
    a->LeaveMatch();
    ASSERT_TRUE(until([&] { return has(b, 11); }));
    EXPECT_EQ(events(b).back().text, id(a));
    // Gives a second leave frame time to reach the server before its list is read.
    framesFor(std::chrono::milliseconds(50));
    // Three calls to LeaveMatch, but one match_leave: the calls before the match and after leaving
    // sent nothing.
    EXPECT_EQ(received(a), R"(ok ["matchmaker_add","match_join","match_leave"])");
    // The player's own leave raises no event; only the partner gets an 11.
    EXPECT_EQ(codes(a), (std::vector<int>{1, 3, 7, 8, 9, 10}));
}

TEST_F(NakamaObjRealtimeTest, ErrorsClosesAndChatComeAsEventsFourFiveAndSix) {
    matchUp();
    // Kept for the comparison after the socket is closed.
    std::string match = a->matchId;
    // Data without a match goes to an empty match id, which the server rejects.
    NakamaObj* c = make();
    ASSERT_TRUE(ready(c, "device-obj-rt-c", "carl", true));
    c->SendMatchData(1, "lost", false);
    ASSERT_TRUE(until([&] { return has(c, 4); }));
    // For event 4 the value is the error code. This 3 comes with the server's answer; the negative
    // codes further down stand for failures without such an answer.
    EXPECT_EQ(events(c).back().value, 3);
    EXPECT_EQ(events(c).back().text, "Invalid match ID");

    ASSERT_EQ(server.command("push " + id(a) + R"( {"channel_message":{"username":"bob","content":"{\"t\":\"gg\"}","code":2}})"),
              "ok 1");
    ASSERT_TRUE(until([&] { return has(a, 6); }));
    EXPECT_EQ(events(a).back().value, 2);
    // The text is the user name, a colon and the content with its JSON escapes undone; the
    // message's code goes into the value.
    EXPECT_EQ(events(a).back().text, R"(bob: {"t":"gg"})");

    ASSERT_EQ(server.command("push " + id(a) + " {broken"), "ok 1");
    ASSERT_TRUE(until([&] { return has(a, 4); }));
    // The frame is not valid JSON and is reported as an error. The socket stays usable, as the
    // close below still arrives through it.
    EXPECT_EQ(events(a).back().value, -2);

    ASSERT_EQ(server.command("close " + id(a) + " 1000 server-side session disconnect"), "ok 1");
    ASSERT_TRUE(until([&] { return has(a, 5); }));
    // The close code and the reason are passed on as the server gave them.
    EXPECT_EQ(events(a).back().value, 1000);
    EXPECT_EQ(events(a).back().text, "server-side session disconnect");
    EXPECT_EQ(a->matchId, match);  // a closed socket leaves the match state for the caller
    a->Disconnect();
    EXPECT_TRUE(a->matchId.empty());
    EXPECT_FALSE(a->rtClient);
    // Disconnect drops the socket and the match but keeps the login.
    EXPECT_TRUE(a->session);
}

TEST_F(NakamaObjRealtimeTest, AMatchProposedByIdIsJoinedById) {
    matchUp();
    NakamaObj* c = make();
    ASSERT_TRUE(ready(c, "device-obj-rt-d", "dora", true));
    // Someone left over from before: a new proposal empties the presences.
    ASSERT_EQ(server.command("push " + id(c) + R"( {"match_presence_event":{"joins":[{"user_id":"old"}]}})"), "ok 1");
    // The frame names no match and c has joined none, yet the player is entered.
    ASSERT_TRUE(until([&] { return c->presences.size() == 1; }));
    // Carries a match id and no token, unlike the matchmaker's own answer in matchUp(), so the
    // join has to go by id.
    std::string proposal = R"({"matchmaker_matched":{"ticket":"t","match_id":")" + a->matchId +
                           R"(","users":[{"presence":{"user_id":")" + id(c) + R"("}}]}})";
    ASSERT_EQ(server.command("push " + id(c) + " " + proposal), "ok 1");
    ASSERT_TRUE(until([&] { return has(c, 9); }));
    // Event 9 is the last one and the proposal, event 8, comes directly before it. Its value is 1
    // because the frame lists one user.
    EXPECT_EQ(events(c)[events(c).size() - 2].code, 8);
    EXPECT_EQ(events(c)[events(c).size() - 2].value, 1);
    EXPECT_EQ(events(c)[events(c).size() - 2].text, a->matchId);
    EXPECT_EQ(c->matchId, a->matchId);
    // The leftover "old" is gone, and the two players already in the match are not entered either.
    EXPECT_EQ(events(c).back().presences, 0u);
    // The first 10 was bob's arrival, so the second is c's.
    ASSERT_TRUE(until([&] { return count(a, 10) == 2; }));
    EXPECT_EQ(events(a).back().text, id(c));
}

TEST_F(NakamaObjRealtimeTest, ADeclinedSocketIsEventFourAndDestroyingALoggedInObjectLeavesProperly) {
    matchUp();
    NakamaObj* c = make();
    // With false the player is logged in but not connected, which leaves Connect to the test.
    ASSERT_TRUE(ready(c, "device-obj-rt-e", "eve", false));
    // Sets the answer to the next HTTP request. Opening the socket begins with one, so it is the
    // handshake that gets the 401.
    ASSERT_EQ(server.command("http-next status 401 {\"code\":16,\"message\":\"Missing or invalid token\"}"), "ok");
    c->Connect();
    ASSERT_TRUE(until([&] { return has(c, 4); }));
    EXPECT_EQ(events(c).back().value, -1);
    EXPECT_FALSE(has(c, 3));

    // Copied first, because the session that holds the id goes away with b.
    std::string gone = id(b);
    // Taken out of the list before the release, so that nothing reaches the destroyed object
    // through it.
    objects.erase(std::find(objects.begin(), objects.end(), b));
    b->release();  // the destructor logs out: leave, close
    ASSERT_TRUE(until([&] { return has(a, 11); }));
    EXPECT_EQ(events(a).back().text, gone);
    // The same frames as after an explicit LeaveMatch: destroying the object must not skip the
    // leave.
    EXPECT_EQ(server.command("received " + gone), R"(ok ["matchmaker_add","match_join","match_leave"])");
}

}  // namespace
