// The test server's network side: HTTP and WebSocket on one loopback port (optionally TLS),
// and the control channel on standard input. One thread; everything runs in run().
#pragma once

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
