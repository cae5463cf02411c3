// The test server as the online tests see it: the real program, started as a child process on a
// free loopback port and driven through its control channel.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace online_test {

class TestServer {
public:
    explicit TestServer(std::vector<std::string> extraArguments = {});
    ~TestServer();  // ends the server and waits for it
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool started() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    // One control command; its one-line answer, or "" when none came within a few seconds.
    std::string command(const std::string& line);

private:
    std::string readLine(std::chrono::milliseconds patience);

    pid_t pid_ = -1;
    int toServer_ = -1;
    int fromServer_ = -1;
    std::string buffered_;
    uint16_t port_ = 0;
};

// A loopback port where nothing listens (bound once, then let go).
uint16_t unusedPort();

// Calls tick until done() holds or the time is up; returns done().
bool tickUntil(const std::function<void()>& tick, const std::function<bool()>& done,
               std::chrono::milliseconds patience = std::chrono::seconds(5));
// Calls tick for the whole time given (to show that something does not happen).
void tickFor(const std::function<void()>& tick, std::chrono::milliseconds time);

}  // namespace online_test
