// The client's two connections to the server, over Boost.Beast: one HTTP exchange per REST call
// and the realtime WebSocket. Each transport owns its I/O context and does nothing until poll(),
// so every handler runs on the thread that polls. Boost stays out of this header.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "online/nakama/NTypes.h"

namespace Nakama {

// Caps on what the server may send us.
constexpr size_t kMaxHttpReplyBytes = 1 << 20;
constexpr size_t kMaxSocketMessageBytes = 256 << 10;

struct Endpoint {
    std::string host;
    int32_t port = STANDARD_SERVER_PORT;
    bool ssl = false;
    std::chrono::milliseconds timeout{10000};
};

struct HttpReply {
    bool delivered = false;  // a whole response arrived; else failure says why not
    NError failure;
    int status = 0;
    std::string body;
};

class HttpTransport {
public:
    explicit HttpTransport(Endpoint endpoint);
    ~HttpTransport();  // drops every exchange in flight without calling back

    // One exchange on a connection of its own; done runs inside a later poll().
    void send(const char* method, std::string target, std::string authorization, std::string body,
              std::function<void(HttpReply)> done);
    void poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class WsTransport {
public:
    struct Handlers {
        std::function<void()> opened;
        std::function<void(std::string reason)> failed;  // could not open
        std::function<void(std::string payload, bool text)> message;
        std::function<void(uint16_t code, std::string reason, bool remote)> closed;  // once, after opened
    };

    WsTransport(Endpoint endpoint, Handlers handlers);
    // Calls no handler. An open socket is closed properly first, its queued messages sent,
    // waiting at most a short grace time for the server.
    ~WsTransport();

    void open(const std::string& target);
    void send(std::string text);  // queued while opening
    void close();                 // after the queued messages
    void poll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Nakama
