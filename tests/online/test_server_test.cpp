// The test server against clients that misbehave on the wire, over real loopback sockets: bytes
// that are no HTTP, headers too large, clients that say nothing or trickle, and more clients
// than the server has descriptors.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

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
