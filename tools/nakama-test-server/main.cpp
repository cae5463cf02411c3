// nakama-test-server: a small stand-in for a Nakama game server, for tests.
//
//   nakama-test-server [--port N] [--server-key KEY] [--tls-cert PEM --tls-key PEM]
//                      [--request-timeout MILLISECONDS]
//
// Listens on 127.0.0.1 (port 0 picks a free one) and prints "port N" once it is ready. It then
// reads control commands, one per line, from standard input and answers each with one line on
// standard output; it exits when standard input ends. Commands:
//   account DEVICE_ID                 -> ok USER_ID USERNAME
//   storage USER_ID COLLECTION KEY    -> ok READ_PERMISSION WRITE_PERMISSION VALUE
//   received USER_ID                  -> ok ["matchmaker_add",...]  (socket messages, in order)
//   sockets USER_ID                   -> ok COUNT (open sockets)
//   push USER_ID TEXT                 -> sends TEXT as a text frame to the user's sockets
//   push-big USER_ID BYTES            -> sends a chat message of that many bytes
//   close USER_ID CODE REASON         -> closes the user's sockets from the server side
//   freeze USER_ID                    -> stops reading the user's sockets
//   mute USER_ID                      -> stops answering the user's socket requests
//   http-next hang|drop|garbage|huge|partial|status CODE BODY
//                                     -> how the next HTTP request is (mis)answered
#include <cstdlib>
#include <iostream>
#include <string>

#include "online/OnlineSettings.h"
#include "tools/nakama-test-server/Server.h"

int main(int argc, char** argv) {
    testserver::ServerOptions options;
    options.backend.serverKey = TAVOMI_NAKAMA_SERVER_KEY;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "missing value after " << flag << "\n";
            return 2;
        }
        std::string value = argv[++i];
        if (flag == "--port") {
            options.port = uint16_t(std::atoi(value.c_str()));
        } else if (flag == "--server-key") {
            options.backend.serverKey = value;
        } else if (flag == "--tls-cert") {
            options.tlsCertificate = value;
        } else if (flag == "--tls-key") {
            options.tlsKey = value;
        } else if (flag == "--request-timeout") {
            options.requestTimeout = std::chrono::milliseconds(std::atol(value.c_str()));
        } else {
            std::cerr << "unknown option " << flag << "\n";
            return 2;
        }
    }
    testserver::Server server(options);
    std::string error;
    if (!server.listen(error)) {
        std::cerr << "nakama-test-server: " << error << "\n";
        return 1;
    }
    std::cout << "port " << server.port() << std::endl;
    server.run();
    return 0;
}
