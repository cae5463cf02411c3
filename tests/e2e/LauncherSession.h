// A launcher kept running for a conversation: one command at a time, its answer read before
// the next is chosen, the way a player looks at the screen before pressing. Standard error goes
// to a file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

class LauncherSession {
public:
    LauncherSession(const std::vector<std::string>& args, const std::string& errorFile) {
        ::signal(SIGPIPE, SIG_IGN);   // a launcher that died must fail the test, not kill it
        int inPipe[2], outPipe[2];
        if (pipe(inPipe) || pipe(outPipe)) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(inPipe[0]);
        close(outPipe[1]);
        in_ = inPipe[1];
        out_ = outPipe[0];
        if (spawned != 0) pid_ = -1;
    }
    ~LauncherSession() { finish(); }
    LauncherSession(const LauncherSession&) = delete;
    LauncherSession& operator=(const LauncherSession&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void send(const std::string& line) {
        std::string text = line + "\n";
        size_t written = 0;
        while (in_ >= 0 && written < text.size()) {
            ssize_t w = write(in_, text.data() + written, text.size() - written);
            if (w <= 0) return;
            written += static_cast<size_t>(w);
        }
    }
    // The next line of output; empty at the end of output or after a minute of silence.
    std::string readLine() {
        while (true) {
            size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            pollfd fd{out_, POLLIN, 0};
            if (out_ < 0 || poll(&fd, 1, 60000) <= 0) return {};
            char chunk[65536];
            ssize_t r = read(out_, chunk, sizeof chunk);
            if (r <= 0) return {};
            buffer_.append(chunk, static_cast<size_t>(r));
        }
    }
    // A command answered with one JSON line.
    nlohmann::json ask(const std::string& command) {
        send(command);
        std::string line = readLine();
        return line.empty() ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    }
    // The bridge calls since the last time, one JSON line each.
    std::vector<nlohmann::json> bridge() { return records("bridge"); }
    // The audio-engine calls since the last time.
    std::vector<nlohmann::json> audio() { return records("audio"); }

    // Quits and returns the exit status (-1 when it did not exit normally).
    int finish() {
        if (pid_ <= 0) return status_;
        send("quit");
        close(in_);
        in_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        close(out_);
        out_ = -1;
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    // The lines `command` prints, one JSON object each; a `state` line after them closes the list.
    std::vector<nlohmann::json> records(const std::string& command) {
        send(command);
        send("state");
        std::vector<nlohmann::json> calls;
        for (std::string line = readLine(); !line.empty(); line = readLine()) {
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || j.contains("mode") || j.empty()) break;
            calls.push_back(j);
        }
        return calls;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    int status_ = -1;
    std::string buffer_;
};
