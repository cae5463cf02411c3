// The test server against clients that misbehave on the wire, over real loopback sockets: bytes
// that are no HTTP, headers too large, clients that say nothing or trickle, and more clients
// than the server has descriptors.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/OnlineSettings.h"
#include "online/nakama/Base64.h"
#include "online/nakama/JsonFields.h"
#include "tests/online/TestServer.h"

using namespace online_test;

namespace {

using Clock = std::chrono::steady_clock;
// Bounds against hanging, far above what each step takes; not speed goals.
constexpr auto kPatience = std::chrono::seconds(10);

int connectTo(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Everything the server sends until it closes the connection; `closed` tells whether it did
// within the patience.
std::string readUntilClosed(int fd, bool& closed) {
    std::string received;
    closed = false;
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char chunk[4096];
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        received.append(chunk, size_t(n));
    }
    return received;
}

// The server's answer to `request` on a connection of its own, up to its close.
std::string exchange(uint16_t port, const std::string& request) {
    int fd = connectTo(port);
    if (fd < 0) return "no connection";
    bool closed = false;
    std::string answer = sendAll(fd, request) ? readUntilClosed(fd, closed) : "send failed";
    ::close(fd);
    return closed ? answer : answer + " (not closed)";
}

// A well-formed request for a path the server does not have: it answers 404.
const std::string kPlainRequest = "GET /v2/account HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";

TEST(TestServerWire, WhatIsNoHttpIsAnsweredWithAStatusLineBeforeClosing) {
    TestServer server;
    ASSERT_TRUE(server.started());
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    const Case cases[] = {
        {"garbage", "GARBAGE\r\n\r\n", "HTTP/1.1 400 "},
        {"bad version", "GET / HTTP/9\r\n\r\n", "HTTP/1.1 400 "},
        {"bad header", "GET / HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400 "},
        {"bad length", "POST /v2/account HTTP/1.1\r\nContent-Length: lots\r\n\r\n", "HTTP/1.1 400 "},
        {"header too large", "GET / HTTP/1.1\r\nX-Pad: " + std::string(20000, 'x') + "\r\n\r\n", "HTTP/1.1 431 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = exchange(server.port(), c.request);
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer.substr(0, 200);
    }
    // The server goes on serving.
    EXPECT_EQ(exchange(server.port(), kPlainRequest).rfind("HTTP/1.1 404 ", 0), 0u);
}

TEST(TestServerWire, IdleAndTricklingClientsAreLetGo) {
    TestServer server({"--request-timeout", "500"});
    ASSERT_TRUE(server.started());

    int idle = connectTo(server.port());
    ASSERT_GE(idle, 0);
    bool closed = false;
    EXPECT_EQ(readUntilClosed(idle, closed), "");
    EXPECT_TRUE(closed);
    ::close(idle);

    // A byte every 100 ms keeps the connection busy but never finishes the request.
    int trickle = connectTo(server.port());
    ASSERT_GE(trickle, 0);
    const std::string slow = "GET /v2/account HTTP/1.1\r\nX-Slow: " + std::string(1000, 's');
    bool cut = false;
    const auto deadline = Clock::now() + kPatience;
    for (size_t i = 0; i < slow.size() && !cut && Clock::now() < deadline; ++i) {
        cut = !sendAll(trickle, slow.substr(i, 1));
        pollfd p{trickle, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) cut = true;   // the close (or anything) arrived
    }
    EXPECT_TRUE(cut);
    ::close(trickle);

    EXPECT_EQ(exchange(server.port(), kPlainRequest).rfind("HTTP/1.1 404 ", 0), 0u);
}

// With its descriptors used up, the server cannot take a connection; once they are free again
// it must take the next ones.
TEST(TestServerWire, KeepsAcceptingAfterRunningOutOfDescriptors) {
#ifdef TAVOMI_SANITIZED
    // UBSan checks each virtual call through a pipe of its own: a process with no descriptor
    // left gets every such call reported as broken, and is stopped.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    rlimit ours{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &ours), 0);
    rlimit few = ours;
    few.rlim_cur = 32;   // the server inherits it
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    TestServer server;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &ours), 0);
    ASSERT_TRUE(server.started());

    std::vector<int> crowd;
    for (int i = 0; i < 60; ++i) {
        int fd = connectTo(server.port());   // the kernel queues what the server cannot accept
        ASSERT_GE(fd, 0);
        crowd.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // it runs out meanwhile
    for (int fd : crowd) ::close(fd);

    EXPECT_EQ(exchange(server.port(), kPlainRequest).rfind("HTTP/1.1 404 ", 0), 0u);
}

}  // namespace

namespace {

// One REST call on a connection of its own: the status line's code and the body.
struct Reply {
    int status = 0;
    std::string body;
};
Reply call(uint16_t port, const std::string& method, const std::string& target, const std::string& authorization,
           const std::string& body) {
    const std::string raw = (exchange)(port, method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
                                               "Authorization: " + authorization + "\r\nContent-Type: application/json\r\n"
                                               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    Reply reply;
    if (raw.compare(0, 9, "HTTP/1.1 ") == 0) reply.status = std::atoi(raw.c_str() + 9);
    const size_t start = raw.find("\r\n\r\n");
    if (start != std::string::npos) reply.body = raw.substr(start + 4);
    return reply;
}

const std::string kServerKey = "Basic " + Nakama::base64Encode(TAVOMI_NAKAMA_SERVER_KEY ":");

std::string deviceLogin(uint16_t port, const std::string& device, const std::string& query = "") {
    Reply reply = call(port, "POST", "/v2/account/authenticate/device?create=true" + query, kServerKey,
                       R"({"id":")" + device + R"("})");
    return Nakama::parseJson(reply.body).value("token", "");
}

}  // namespace

// The control channel checks every number it is given: a size or code out of range, negative
// or not a number is an error line, and the server goes on answering.
TEST(TestServerControl, NumbersOutOfRangeAreRefusedAndTheServerGoesOn) {
    ::signal(SIGPIPE, SIG_IGN);   // a server that died must fail the test, not end it
    TestServer server;
    ASSERT_TRUE(server.started());
    ASSERT_FALSE(deviceLogin(server.port(), "device-control-1").empty());
    const std::string user = server.command("account device-control-1").substr(3, 36);
    for (const std::string& line :
         {"push-big " + user + " 100000000000", "push-big " + user + " -1", "push-big " + user + " 12x",
          "push-big " + user, "close " + user + " 99999 bye", "close " + user + " -5 bye", "close " + user + " x bye",
          std::string("http-next status 200x {}"), std::string("http-next status 4294967496 {}")}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(server.command(line).rfind("error ", 0), 0u);
    }
    EXPECT_EQ(server.command("sockets " + user), "ok 0");
    EXPECT_EQ(server.command("push-big " + user + " 300000"), "ok 0");
}

// An object stored with permission_write 0 is not for clients to write, its owner included.
TEST(TestServerStorage, WritePermissionZeroKeepsClientsFromOverwriting) {
    TestServer server;
    ASSERT_TRUE(server.started());
    const std::string token = deviceLogin(server.port(), "device-storage-1");
    ASSERT_FALSE(token.empty());
    auto write = [&](const std::string& value, int permission) {
        return call(server.port(), "PUT", "/v2/storage", "Bearer " + token,
                    R"({"objects":[{"collection":"saves","key":"slot1","value":")" + value +
                        R"(","permission_write":)" + std::to_string(permission) + "}]}");
    };
    EXPECT_EQ(write(R"({\"n\":1})", 0).status, 200);   // made by its owner, read-only from then on
    Reply again = write(R"({\"n\":2})", 1);
    EXPECT_EQ(again.status, 400);
    EXPECT_NE(again.body.find("Storage write rejected"), std::string::npos) << again.body;
    const std::string user = server.command("account device-storage-1").substr(3, 36);
    EXPECT_EQ(server.command("storage " + user + " saves slot1"), R"(ok 1 0 {"n":1})");
}

// Tokens are read only in the form the server signs them: unpadded URL-safe base64.
TEST(TestServerTokens, OnlyTheCanonicalEncodingOfASignatureIsAccepted) {
    TestServer server;
    ASSERT_TRUE(server.started());
    // A few logins, so that some signature holds '-' or '_' and every one needs padding.
    std::vector<std::string> tokens;
    for (int i = 0; i < 8; ++i) tokens.push_back(deviceLogin(server.port(), "device-token-" + std::to_string(1000 + i)));
    auto accepted = [&](const std::string& token) {
        return call(server.port(), "POST", "/v2/storage", "Bearer " + token, R"({"object_ids":[]})").status == 200;
    };
    bool sawUrlAlphabet = false;
    for (const std::string& token : tokens) {
        ASSERT_FALSE(token.empty());
        EXPECT_TRUE(accepted(token));
        const size_t dot = token.rfind('.');
        const std::optional<std::string> signature = Nakama::base64Decode(token.substr(dot + 1));
        ASSERT_TRUE(signature);
        const std::string standard = Nakama::base64Encode(*signature);   // '+', '/' and '=' padding
        EXPECT_FALSE(accepted(token.substr(0, dot + 1) + standard)) << standard;
        EXPECT_FALSE(accepted(token + "=")) << token;
        sawUrlAlphabet = sawUrlAlphabet || token.find_first_of("-_", dot) != std::string::npos;
    }
    EXPECT_TRUE(sawUrlAlphabet);
}

// A user name is valid UTF-8: bytes that are not would all show as U+FFFD, distinct names alike.
TEST(TestServerNames, UserNamesMustBeValidUtf8) {
    TestServer server;
    ASSERT_TRUE(server.started());
    for (const char* name : {"%FF%FE", "ab%C3", "%C0%AF", "%ED%A0%80"}) {
        SCOPED_TRACE(name);
        Reply reply = call(server.port(), "POST", std::string("/v2/account/authenticate/device?create=true&username=") + name,
                           kServerKey, R"({"id":"device-names-1"})");
        EXPECT_EQ(reply.status, 400) << reply.body;
    }
    const std::string token = deviceLogin(server.port(), "device-names-2", "&username=%C3%A9l%C3%A8ve");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(server.command("account device-names-2").substr(40), "\xC3\xA9l\xC3\xA8ve");
}
