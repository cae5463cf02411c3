// NakamaObj's session half: login, renaming, storage and logout, and the events they raise.
#include "online/OnlineSettings.h"
#include "tests/online/NakamaObjFixture.h"

using namespace online_test;

namespace {

// Each test logs its objects in only as far as it needs, unlike the realtime tests, whose SetUp
// connects two players.
class NakamaObjSessionTest : public NakamaObjTest {};

TEST_F(NakamaObjSessionTest, StartsWithTheBuiltInSettingsAndANullKeyRestoresThem) {
    // Made with create() and not make(), whose objects already point at the test server and would
    // hide the built-in values.
    NakamaObj* o = NakamaObj::create();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->eventCode, 0);
    EXPECT_EQ(o->parameters.serverKey, TAVOMI_NAKAMA_SERVER_KEY);
    EXPECT_EQ(o->parameters.serverKey.size(), 10u);
    EXPECT_EQ(o->parameters.port, -1);
    EXPECT_FALSE(o->parameters.ssl);
    // Nothing is allocated for the network until Login is called.
    EXPECT_FALSE(o->client || o->rtClient || o->listener || o->session || o->matched);

    o->SetServerInfo("10.0.0.1", 7777, "otherkey12", true);
    EXPECT_EQ(o->parameters.serverKey, "otherkey12");
    EXPECT_EQ(o->parameters.host, "10.0.0.1");
    EXPECT_EQ(o->parameters.port, 7777);
    EXPECT_TRUE(o->parameters.ssl);
    // A null key replaces "otherkey12" with the built-in key instead of keeping the last one set.
    o->SetServerInfo("10.0.0.1", 7777, nullptr, false);
    EXPECT_EQ(o->parameters.serverKey, TAVOMI_NAKAMA_SERVER_KEY);
}

TEST_F(NakamaObjSessionTest, LoginRaisesEventOneOnceAndASecondLoginDoesNothing) {
    NakamaObj* o = make();
    o->Login("device-obj-0001", "alice", true);
    // Ticking starts with the Login call, not with its success, since the answer is delivered by
    // the ticks.
    EXPECT_TRUE(ticking(o));
    EXPECT_TRUE(events(o).empty());  // nothing before the ticks
    ASSERT_TRUE(until([&] { return has(o, 1); }));
    EXPECT_EQ(events(o)[0].text, "alice");
    EXPECT_EQ(events(o)[0].value, 0);
    ASSERT_TRUE(o->session);

    // Holding the first client lets the test tell whether the second Login replaced it.
    Nakama::NClientPtr first = o->client;
    o->Login("device-obj-0001", "alice", true);
    // Long enough for a second event 1 to show up if a second request had gone out.
    framesFor(std::chrono::milliseconds(100));
    EXPECT_EQ(o->client, first);
    EXPECT_EQ(codes(o), std::vector<int>{1});
}

TEST_F(NakamaObjSessionTest, AFailedLoginRaisesEventTwoAndTheNextLoginStartsAfresh) {
    NakamaObj* o = make();
    o->SetServerInfo("127.0.0.1", server.port(), "wrongkey10", false);
    o->Login("device-obj-0002", "bob", true);
    ASSERT_TRUE(until([&] { return has(o, 2); }));
    // The value is the error code in gRPC's numbering, where 16 means unauthenticated.
    EXPECT_EQ(events(o)[0].value, 16);
    EXPECT_EQ(events(o)[0].text, "Server key invalid");
    EXPECT_FALSE(o->session);
    // A failed login leaves the client in place and ticking, so a client alone does not mean the
    // player is logged in.
    EXPECT_TRUE(ticking(o));

    // Keeping the old client alive also means that its address cannot be reused, so the comparison
    // below really shows a new one.
    Nakama::NClientPtr failed = o->client;
    o->SetServerInfo("127.0.0.1", server.port(), nullptr, false);
    o->Login("device-obj-0002", "bob", true);
    EXPECT_NE(o->client, failed);
    ASSERT_TRUE(until([&] { return has(o, 1); }));
    // One object keeps both results: the failure first, then the success.
    EXPECT_EQ(codes(o), (std::vector<int>{2, 1}));
    EXPECT_EQ(events(o)[1].text, "bob");
}

TEST_F(NakamaObjSessionTest, EveryKindOfLoginFailureEndsInEventTwoWithItsCode) {
    // One way for a login to fail, with the code event 2 must carry. The codes follow gRPC: 4 is a
    // time-out, 8 an exhausted limit, 13 an internal error and 14 an unreachable server.
    struct Case {
        const char* what;
        std::string trick;  // "" for a port where nothing listens
        int code;
    };
    const Case cases[] = {
        {"connection refused", "", 14},
        {"server never answers", "hang", 4},
        {"server closes mid-request", "drop", 14},
        {"malformed JSON", "garbage", 13},
        {"wrong types", "status 200 {\"token\":[]}", 13},
        {"huge reply", "huge", 8},
        {"server error", "status 500 {\"code\":13,\"message\":\"boom\"}", 13},
    };
    for (const Case& c : cases) {
        // Names the case in every failure message of this round.
        SCOPED_TRACE(c.what);
        // A fresh object for each case, so the list must hold exactly one event.
        NakamaObj* o = make();
        // The server that never answers is given up after 300 ms, which keeps that case short.
        o->parameters.timeoutMs = 300;
        if (c.trick.empty()) {
            o->SetServerInfo("127.0.0.1", unusedPort(), nullptr, false);
        } else {
            // The trick applies to the next HTTP request, so it has to be set before Login sends
            // it.
            ASSERT_EQ(server.command("http-next " + c.trick), "ok");
        }
        o->Login("device-obj-0003", "carol", true);
        ASSERT_TRUE(until([&] { return !events(o).empty(); }));
        // The extra frames would reveal a second event, such as a time-out reported after the
        // first error.
        framesFor(std::chrono::milliseconds(50));
        ASSERT_EQ(codes(o), std::vector<int>{2});
        EXPECT_EQ(events(o)[0].value, c.code) << events(o)[0].text;
        EXPECT_FALSE(o->session);
    }
}

TEST_F(NakamaObjSessionTest, StorageWritesArePublicOwnerWritableAndReadsRaiseOneEventPerObject) {
    NakamaObj* o = make();
    ASSERT_TRUE(ready(o, "device-obj-0010", "dave", false));
    std::string me = o->session->getUserId();
    o->WriteStorageObject("saves", "slot1", R"({"score":7})");
    // Writing raises no event, so the test asks the server until the object is there.
    ASSERT_TRUE(until([&] { return server.command("storage " + me + " saves slot1") != "error no such object"; }));
    // The 2 and the 1 are the read and write permissions: anyone may read, only the owner may
    // write.
    EXPECT_EQ(server.command("storage " + me + " saves slot1"), R"(ok 2 1 {"score":7})");

    // None.
    o->ReadStorageObject("saves", "missing");
    // A missing object raises nothing at all, and only waiting can show that.
    framesFor(std::chrono::milliseconds(300));
    EXPECT_EQ(count(o, 14), 0u);
    // One.
    o->ReadStorageObject("saves", "slot1");
    ASSERT_TRUE(until([&] { return has(o, 14); }));
    EXPECT_EQ(events(o).back().text, R"({"score":7})");
    // Two, in the answer's order (a server may answer with more than was asked for).
    ASSERT_EQ(server.command(R"(http-next status 200 {"objects":[{"value":"{\"n\":2}"},{"value":"{\"n\":1}"}]})"), "ok");
    o->ReadStorageObject("saves", "slot1");
    ASSERT_TRUE(until([&] { return count(o, 14) == 3; }));
    // Index 0 is the login and index 1 the single read above, so this answer's two objects are at
    // 2 and 3. They are neither sorted nor reduced to the one asked for.
    EXPECT_EQ(events(o)[2].text, R"({"n":2})");
    EXPECT_EQ(events(o)[3].text, R"({"n":1})");
    // A broken answer is silent.
    ASSERT_EQ(server.command("http-next garbage"), "ok");
    o->ReadStorageObject("saves", "slot1");
    framesFor(std::chrono::milliseconds(300));
    EXPECT_EQ(count(o, 14), 3u);
    // No read without a result left an event behind, not even an error.
    EXPECT_EQ(codes(o), (std::vector<int>{1, 14, 14, 14}));
}

TEST_F(NakamaObjSessionTest, RenamingRaisesNothingAndChangesTheNameOnTheServer) {
    NakamaObj* o = make();
    ASSERT_TRUE(ready(o, "device-obj-0020", "erin", false));
    std::string me = o->session->getUserId();
    o->UpdateUserName("erin2");
    // Renaming reports nothing to the caller either, so the change is looked up in the server's
    // account.
    ASSERT_TRUE(until([&] { return server.command("account device-obj-0020") == "ok " + me + " erin2"; }));
    framesFor(std::chrono::milliseconds(50));
    EXPECT_EQ(codes(o), std::vector<int>{1});
}

TEST_F(NakamaObjSessionTest, WithoutASessionTheCallsDoNothing) {
    NakamaObj* o = make();
    o->UpdateUserName("x");
    o->ReadStorageObject("saves", "slot1");
    o->WriteStorageObject("saves", "slot1", "{}");
    o->Connect();
    o->GetMatchmakerTicket(2, 2, "*", nullptr);
    o->SendMatchData(1, "x", false);
    o->LeaveMatch();
    o->Disconnect();
    o->Logout();
    framesFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(events(o).empty());
    // The calls return without creating anything, so no later tick has work to do.
    EXPECT_FALSE(o->client || o->rtClient || o->listener);
    EXPECT_FALSE(ticking(o));
}

TEST_F(NakamaObjSessionTest, AfterLogoutNothingTicksAndNothingArrives) {
    NakamaObj* o = make();
    ASSERT_TRUE(ready(o, "device-obj-0030", "frank", true));
    // Logout clears the session, so the id is read before it.
    std::string me = o->session->getUserId();
    o->ReadStorageObject("saves", "slot1");  // its answer must never be delivered
    o->Logout();
    EXPECT_FALSE(ticking(o));
    EXPECT_FALSE(o->session || o->client || o->rtClient);
    // The listener object outlives the client and the socket after a logout.
    EXPECT_TRUE(o->listener);
    // The tick is empty because the object no longer ticks: the socket has to close on the server
    // without any further help from this side.
    EXPECT_TRUE(tickUntil([] {}, [&] { return server.command("sockets " + me) == "ok 0"; }));
    framesFor(std::chrono::milliseconds(200));
    // Neither the answer to the read (14) nor the closing of the socket (5) is raised after the
    // logout.
    EXPECT_EQ(codes(o), (std::vector<int>{1, 3}));

    // And a later Login starts over.
    o->Login("device-obj-0030", "frank", true);
    // The count is 2 because the event of the first login is still in the list.
    ASSERT_TRUE(until([&] { return count(o, 1) == 2; }));
}

TEST_F(NakamaObjSessionTest, SetEventStoresNullDataAsEmptyAndPostsTheObject) {
    NakamaObj* o = make();
    NakamaObj* seen = nullptr;
    onEvent = [&](NakamaObj* from, const Event&) { seen = from; };
    o->SetEvent(4, -3, "boom", nullptr);
    // No frame has run since SetEvent, so the event was posted within the call and with the object
    // itself.
    EXPECT_EQ(seen, o);
    ASSERT_EQ(events(o).size(), 1u);
    EXPECT_EQ(events(o)[0].value, -3);
    EXPECT_EQ(events(o)[0].text, "boom");
    EXPECT_EQ(o->eventData, "");
    o->SetEvent(13, 1, "t", "user");
    EXPECT_EQ(o->eventData, "user");
}

TEST_F(NakamaObjSessionTest, AListenerMayLogOutOrReleaseTheObjectInsideAnEvent) {
    NakamaObj* quitter = make();
    onEvent = [&](NakamaObj* from, const Event& e) {
        // Runs while the client is in the middle of its tick, so Logout has to cope with being
        // called from inside the client's own callback.
        if (e.code == 1) from->Logout();
    };
    quitter->Login("device-obj-0040", "gina", true);
    ASSERT_TRUE(until([&] { return has(quitter, 1); }));
    EXPECT_FALSE(quitter->session);
    EXPECT_FALSE(ticking(quitter));

    // Released by its last owner from inside event 1: it goes once the tick is over.
    NakamaObj* doomed = NakamaObj::create();
    doomed->retain();
    doomed->SetServerInfo("127.0.0.1", server.port(), nullptr, false);
    bool released = false;
    onEvent = [&](NakamaObj* from, const Event& e) {
        if (from == doomed && e.code == 1) {
            // Set before the release, after which the object must not be touched. The wait below
            // looks at this flag and not at the object for the same reason.
            released = true;
            from->release();
        }
    };
    doomed->Login("device-obj-0041", "hank", true);
    ASSERT_TRUE(until([&] { return released; }));
    // More frames after the object has gone, to show that nothing still ticks it.
    framesFor(std::chrono::milliseconds(50));
}

}  // namespace
