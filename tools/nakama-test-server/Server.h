// The test server's network side: HTTP and WebSocket on one loopback port (optionally TLS),
// and the control channel on standard input. One thread; everything runs in run().
// A request that cannot be parsed is answered 400 (431 for headers over the limit, 413 for a
// body over it) before the connection closes; running out of descriptors only delays accepting.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/nakama-test-server/Backend.h"

namespace testserver {

struct ServerOptions {
    uint16_t port = 0;  // 0: any free port
    std::string tlsCertificate;  // PEM files; both empty for plain TCP
    std::string tlsKey;
    size_t outgoingQueueLimit = 64;  // socket messages waiting to be written before the socket is dropped
    // Time for a whole HTTP request to arrive (or an answer to leave) before the connection is
    // closed: idle keep-alive connections and clients that trickle their bytes go.
    std::chrono::milliseconds requestTimeout{30000};
    Backend::Config backend;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();

    // Binds 127.0.0.1; false with a reason when it cannot.
    bool listen(std::string& error);
    uint16_t port() const;
    // Serves until standard input (the control channel) ends.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testserver
