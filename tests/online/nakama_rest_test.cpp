// Our Nakama REST client against the test server: login, account, storage, and every way a
// server can fail a request.
#include <thread>

#include "tests/online/NakamaTestKit.h"

using namespace online_test;
using namespace Nakama;

namespace {

// Sends REST requests through a client to a test server started afresh for each test, and checks
// that each ends in the right callback with the right content. A request returns at once and its
// outcome is delivered while the client is ticked, so tests start one, tick until a callback has
// run, then look at what it stored. Outcome counts successes and errors separately, which lets a
// test notice a second callback. Where the client's word is not enough, server.command asks the
// server what it really keeps.
class RestTest : public ::testing::Test {
protected:
    // Must stay above client: members are built in the order they are declared, and the client
    // needs the server's port.
    TestServer server{{"--server-key", kTestKey}};
    NClientPtr client = makeClient(server.port());

    void SetUp() override { ASSERT_TRUE(server.started()); }
    void tick() { client->tick(); }
};

TEST_F(RestTest, DeviceLoginCreatesTheAccountOnceAndReadsTheUserFromTheToken) {
    NSessionPtr first = login(*client, "device-rest-0001", "alice");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isCreated());
    EXPECT_EQ(first->getUsername(), "alice");
    // Asks the server itself, so the user id read from the token is compared with the account
    // actually stored.
    EXPECT_EQ(server.command("account device-rest-0001"), "ok " + first->getUserId() + " alice");
    EXPECT_FALSE(first->isExpired());

    // Known device: same account, and the name asked for now is ignored.
    NSessionPtr again = login(*client, "device-rest-0001", "someone-else");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isCreated());
    EXPECT_EQ(again->getUserId(), first->getUserId());
    EXPECT_EQ(again->getUsername(), "alice");
}

TEST_F(RestTest, ServerErrorsArriveWithTheServersCodeAndMessage) {
    struct Case {
        const char* what;
        std::string key;
        std::string device;
        std::optional<bool> create;
        ErrorCode code;
        std::string message;
    };
    // Claims the name that the last case asks for. Without this account that login would succeed.
    login(*client, "device-taken-0001", "taken");
    // The two cases with a bad key can share a device id, because a refused login creates no
    // account.
    const Case cases[] = {
        {"wrong server key", "wrongkey", "device-rest-0002", true, ErrorCode::Unauthenticated, "Server key invalid"},
        {"empty server key", "", "device-rest-0002", true, ErrorCode::Unauthenticated, "Server key invalid"},
        {"unknown device without create", kTestKey, "device-rest-0003", false, ErrorCode::NotFound,
         "User account not found."},
        {"device id too short", kTestKey, "short", true, ErrorCode::InvalidArgument,
         "Device ID invalid, must be 10-128 bytes."},
        {"name in use", kTestKey, "device-rest-0004", true, ErrorCode::AlreadyExists, "Username is already in use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server key belongs to the client, so each case needs a client of its own.
        NClientPtr other = makeClient(server.port(), 3000, c.key);
        Outcome outcome;
        // One case asks for the name already claimed; the others ask for "bob", which stays free
        // since none of them gets as far as an account.
        other->authenticateDevice(c.device, std::string(c.device == "device-rest-0004" ? "taken" : "bob"), c.create,
                                  {}, [&](NSessionPtr) { ++outcome.successes; },
                                  [&](const NError& e) { ++outcome.errors, outcome.error = e; });
        ASSERT_TRUE(tickUntil([&] { other->tick(); }, [&] { return outcome.done(); }));
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.error.code, c.code);
        EXPECT_EQ(outcome.error.message, c.message);
    }
}

TEST_F(RestTest, EveryBrokenExchangeEndsInExactlyOneErrorOfItsKind) {
    struct Case {
        const char* what;
        std::string trick;  // the server's next answer, or "refused" for no server at all
        ErrorCode code;
    };
    // The code depends on how far the exchange got. Without a complete answer it is
    // DeadlineExceeded or Unavailable, and a 200 whose content cannot be used is Internal. An
    // error status without a usable body is judged by the status alone: 503 gives Unavailable and
    // 409 gives AlreadyExists.
    const Case cases[] = {
        {"no answer", "hang", ErrorCode::DeadlineExceeded},
        {"closed before answering", "drop", ErrorCode::Unavailable},
        {"closed in the middle of the body", "partial", ErrorCode::Unavailable},
        {"not JSON", "garbage", ErrorCode::Internal},
        {"a reply over the size cap", "huge", ErrorCode::ResourceExhausted},
        {"JSON of the wrong shape", "status 200 {\"token\":5}", ErrorCode::Internal},
        {"no token at all", "status 200 {}", ErrorCode::Internal},
        {"a token that is no JWT", "status 200 {\"token\":\"abc\"}", ErrorCode::Internal},
        {"an error without a body", "status 503", ErrorCode::Unavailable},
        {"an error body of the wrong shape", "status 409 [1,2]", ErrorCode::AlreadyExists},
        {"connection refused", "refused", ErrorCode::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t port = server.port();
        // No trick is set for this case. It would not be used up by a request to another port and
        // would spoil the login at the end of the test.
        if (c.trick == "refused")
            port = unusedPort();
        else
            ASSERT_EQ(server.command("http-next " + c.trick), "ok");
        // The 400 ms limit keeps the case without an answer short.
        NClientPtr quick = makeClient(port, 400);
        Outcome outcome;
        quick->authenticateDevice("device-rest-0005", std::string("carol"), true, {},
                                  [&](NSessionPtr) { ++outcome.successes; },
                                  [&](const NError& e) { ++outcome.errors, outcome.error = e; });
        ASSERT_TRUE(tickUntil([&] { quick->tick(); }, [&] { return outcome.done(); }));
        // The first callback ends the wait above. These further ticks would reveal a second one,
        // which the exact counts below then reject.
        tickFor([&] { quick->tick(); }, std::chrono::milliseconds(50));  // and nothing more
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.errors, 1);
        // Prints the message on a mismatch, as the code alone seldom tells which step failed.
        EXPECT_EQ(outcome.error.code, c.code) << outcome.error.message;
        EXPECT_FALSE(outcome.error.message.empty());
    }
    // The server is still fine afterwards.
    EXPECT_TRUE(login(*client, "device-rest-0006", "dave"));
}

TEST_F(RestTest, StorageWritesReadBackInTheOrderAskedAndMissingObjectsAreAbsent) {
    NSessionPtr me = login(*client, "device-rest-0010", "erin");
    ASSERT_TRUE(me);
    // The first object states its permissions and the second leaves them out, so the read below
    // shows both what was asked for and what the server fills in.
    NStorageObjectWrite a{"saves", "slot1", R"({"score":1})", std::nullopt, NStoragePermissionRead::Public,
                          NStoragePermissionWrite::Owner};
    NStorageObjectWrite b{"saves", "slot2", R"({"score":2})", std::nullopt, std::nullopt, std::nullopt};
    std::optional<NStorageObjectAcks> acks;
    // With no error callback, a failed write shows up as acks staying empty and the wait failing.
    client->writeStorageObjects(me, {a, b}, [&](const NStorageObjectAcks& x) { acks = x; }, nullptr);
    ASSERT_TRUE(tickUntil([&] { tick(); }, [&] { return acks.has_value(); }));
    ASSERT_EQ(acks->size(), 2u);
    EXPECT_EQ((*acks)[0].key, "slot1");
    EXPECT_EQ((*acks)[0].userId, me->getUserId());
    EXPECT_EQ((*acks)[0].version.size(), 32u);  // an MD5 in hex

    std::optional<NStorageObjectList> read;
    // Asks for slot2 first, the reverse of the order written, with a missing key in between. An
    // answer in storage order, or one with a placeholder for the missing object, would fail the
    // checks below.
    client->readStorageObjects(me,
                               {{"saves", "slot2", me->getUserId()}, {"saves", "none", me->getUserId()},
                                {"saves", "slot1", me->getUserId()}},
                               [&](const NStorageObjectList& x) { read = x; }, nullptr);
    ASSERT_TRUE(tickUntil([&] { tick(); }, [&] { return read.has_value(); }));
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].value, R"({"score":2})");
    EXPECT_EQ((*read)[0].permissionRead, NStoragePermissionRead::Owner);  // the server's default
    EXPECT_EQ((*read)[1].value, R"({"score":1})");
    EXPECT_EQ((*read)[1].permissionRead, NStoragePermissionRead::Public);
    EXPECT_EQ((*read)[1].permissionWrite, NStoragePermissionWrite::Owner);
    // The version read for slot1 is the one acknowledged when it was written, so the acks too
    // follow the order of the request.
    EXPECT_EQ((*read)[1].version, (*acks)[0].version);

    // A value that is not a JSON object is refused, and nothing is written.
    Outcome refused;
    // "[1]" is valid JSON, but an array; the refusal is about the kind of value and not about
    // broken syntax.
    client->writeStorageObjects(me, {{"saves", "slot3", "[1]", std::nullopt, std::nullopt, std::nullopt}},
                                [&](const NStorageObjectAcks&) { ++refused.successes; },
                                [&](const NError& e) { ++refused.errors, refused.error = e; });
    ASSERT_TRUE(tickUntil([&] { tick(); }, [&] { return refused.done(); }));
    EXPECT_EQ(refused.error.code, ErrorCode::InvalidArgument);
    // Looks in the server's storage directly, because an error reply alone would not prove that
    // nothing was written.
    EXPECT_EQ(server.command("storage " + me->getUserId() + " saves slot3"), "error no such object");
}

TEST_F(RestTest, RenamingChangesTheNameTheServerKeepsAndATakenNameIsRefused) {
    NSessionPtr me = login(*client, "device-rest-0020", "frank");
    // This account must exist before the renames, since its name is the one that has to clash.
    ASSERT_TRUE(login(*client, "device-rest-0021", "grace"));
    ASSERT_TRUE(me);
    Outcome renamed, clash;
    // Both renames are started before any tick, so two requests of one client are under way
    // together and each must end in its own callback.
    client->updateAccount(me, std::string("frank2"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, [&] { ++renamed.successes; }, [&](const NError& e) { ++renamed.errors, renamed.error = e; });
    client->updateAccount(me, std::string("grace"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, [&] { ++clash.successes; }, [&](const NError& e) { ++clash.errors, clash.error = e; });
    ASSERT_TRUE(tickUntil([&] { tick(); }, [&] { return renamed.done() && clash.done(); }));
    EXPECT_EQ(renamed.successes, 1);
    // A taken name is InvalidArgument here, whereas a device login asking for a taken name gets
    // AlreadyExists.
    EXPECT_EQ(clash.error.code, ErrorCode::InvalidArgument);
    // The name is frank2 whichever rename the server handled first, as the refused one must change
    // nothing.
    EXPECT_EQ(server.command("account device-rest-0020"), "ok " + me->getUserId() + " frank2");

    Outcome noSession;
    // Without a session there is nobody to act for. The error must be there after a single tick,
    // so it cannot wait for a server's reply.
    client->updateAccount(nullptr, std::string("x"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, nullptr, [&](const NError& e) { ++noSession.errors, noSession.error = e; });
    tick();
    EXPECT_EQ(noSession.error.code, ErrorCode::Unauthenticated);
}

TEST_F(RestTest, CallbacksRunOnlyInsideTickOnTheTickingThreadEvenWhenTheHostNeedsResolving) {
    // A host name instead of an address, so that a lookup comes before the connection; that step
    // must not bring callbacks onto another thread.
    NClientPtr byName = makeClient(server.port(), 3000, kTestKey, "localhost");
    // Starts as the id of no thread, so it matches the test's thread only if a callback ran on it.
    std::thread::id ranOn;
    bool done = false;
    // Both callbacks do the same, because this test is about where and when they run and not about
    // how the login ends.
    byName->authenticateDevice("device-rest-0030", std::string("heidi"), true, {},
                               [&](NSessionPtr) { ranOn = std::this_thread::get_id(), done = true; },
                               [&](const NError&) { ranOn = std::this_thread::get_id(), done = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the reply is long there
    // Nothing has ticked so far, so a callback that has already run must have come from outside
    // tick.
    EXPECT_FALSE(done);
    ASSERT_TRUE(tickUntil([&] { byName->tick(); }, [&] { return done; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(RestTest, ReleasingTheClientInsideACallbackDropsTheRestQuietly) {
    int calls = 0;
    // Three device ids, 0040 to 0042, give three independent requests whose replies can be ready
    // together.
    for (int i = 0; i < 3; ++i) {
        client->authenticateDevice("device-rest-004" + std::to_string(i), std::nullopt, std::nullopt, {},
                                   [&](NSessionPtr) {
                                       ++calls;
                                       // Releases the client while its own tick is still running
                                       // further up the stack. That tick must not touch the
                                       // client's state or call the remaining callbacks after this
                                       // returns.
                                       client.reset();
                                   },
                                   [&](const NError&) { ++calls; });
    }
    // Slow ticks keep the three exchanges in step, so their replies are read in the same tick;
    // the first callback releases the client and the other two must not run.
    while (client && calls == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The loop tests client before each round because a callback in the previous tick may have
        // emptied it.
        client->tick();
    }
    // Errors are counted too, so the dropped requests may not report a cancellation either.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(client);
}

}  // namespace
