/*
 * Runs the server program as a child process with two pipes: commands go to its standard input and
 * answers come from its standard output, one line each. The constructor waits for the line that
 * names the port, and until that has been read the server does not count as started. Closing the
 * command pipe asks the server to exit, with a kill as the last resort. The free functions at the
 * end find an unused port and drive client ticks against a steady clock.
 */
#include "tests/online/TestServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace online_test {

TestServer::TestServer(std::vector<std::string> extraArguments) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    // Port 0 lets the system choose a free port, which the server then reports. argv points into
    // these strings, so args must not change once argv is filled.
    std::vector<std::string> args = {NAKAMA_TEST_SERVER, "--port", "0"};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: first the copies to standard input and output,
    // then the closing of the four originals. If the child kept in[1], it would hold its own input
    // open and never see its end.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. With out[1] still open here, a read would not report the
    // end of output after the server dies.
    close(in[0]);
    close(out[1]);
    toServer_ = in[1];
    fromServer_ = out[0];
    if (spawned != 0) {
        pid_ = -1;
        return;
    }
    std::string first = readLine(std::chrono::seconds(10));
    // The match must be at position 0: "port 40123" gives "40123" from offset 5. Any other line,
    // or none in time, leaves port_ at 0.
    if (first.rfind("port ", 0) == 0) port_ = uint16_t(std::stoi(first.substr(5)));
}

TestServer::~TestServer() {
    if (toServer_ >= 0) close(toServer_);  // end of the control channel: the server exits
    if (pid_ > 0) {
        // Up to 200 rounds of 10 ms, about 2 seconds. waitpid() returns 0 while the child still
        // runs and reaps it once it has ended.
        for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Signal 0 only asks whether the process exists; a child reaped above no longer does.
        if (kill(pid_, 0) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (fromServer_ >= 0) close(fromServer_);
}

std::string TestServer::command(const std::string& line) {
    std::string text = line + "\n";
    size_t sent = 0;
    // write() may take only part of the text, so the loop goes on from what was sent.
    while (sent < text.size()) {
        ssize_t n = write(toServer_, text.data() + sent, text.size() - sent);
        if (n <= 0) return "";
        sent += size_t(n);
    }
    return readLine(std::chrono::seconds(5));
}

// The patience covers the whole line, not each read. Bytes after the newline stay in buffered_ for
// the next call: "a\nb" returns "a" and keeps "b".
std::string TestServer::readLine(std::chrono::milliseconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd p{fromServer_, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(fromServer_, chunk, sizeof chunk);
        if (n <= 0) return "";
        buffered_.append(chunk, size_t(n));
    }
}

uint16_t unusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is 0, so bind() picks a free one and getsockname() reads it back.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool tickUntil(const std::function<void()>& tick, const std::function<bool()>& done,
               std::chrono::milliseconds patience) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    // done() is asked before the first tick and before each look at the clock, so a condition that
    // already holds needs no tick and one met by the last tick still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void tickFor(const std::function<void()>& tick, std::chrono::milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace online_test
