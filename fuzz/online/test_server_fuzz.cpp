// What a client may send the test server: socket messages, REST bodies and socket upgrades.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/nakama/Base64.h"
#include "tools/nakama-test-server/Backend.h"

namespace {

// Discards whatever the backend sends back, so a run exercises only how the backend takes the
// input, not what it answers.
class Peer : public testserver::SocketPeer {
public:
    void sendText(std::string) override {}
    void closeWith(uint16_t, std::string) override {}
    void freeze() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    testserver::Backend backend({"fuzzkey"});
    // The Basic credentials are the backend's own key as user name with an empty password. The
    // token from this login goes into the Bearer header of the REST requests below.
    testserver::HttpRequestView login{"POST", "/v2/account/authenticate/device", {},
                                      "Basic " + Nakama::base64Encode("fuzzkey:"), R"({"id":"fuzz-device-0001"})"};
    testserver::HttpAnswer session = backend.handleHttp(login);
    std::string token = Nakama::parseJson(session.body).value("token", "");

    Peer a, b;
    a.session = {"a", "a", "sa"};
    b.session = {"b", "b", "sb"};
    backend.socketOpened(&a);
    backend.socketOpened(&b);
    // Player a waits for a match of exactly two before the input arrives, so an input that is
    // itself a matchmaker request from b has a partner to pair with.
    backend.socketMessage(&a, R"({"cid":"1","matchmaker_add":{"min_count":2,"max_count":2}})", true);
    backend.socketMessage(&b, input, true);
    backend.socketMessage(&a, input, true);

    for (const char* method : {"PUT", "POST"}) {
        for (const char* path : {"/v2/storage", "/v2/account", "/v2/account/authenticate/device",
                                 "/v2/account/session/refresh"}) {
            // Two methods over four paths make eight requests, each carrying the input both as the
            // username parameter and as the body.
            backend.handleHttp({method, path, {{"username", input}}, "Bearer " + token, input});
        }
    }
    backend.admitSocket({"GET", "/ws", {{"token", input}}, "", ""});
    // The peers are declared after the backend and so destroyed before it; closing both here comes
    // while their pointers are still valid.
    backend.socketClosed(&a);
    backend.socketClosed(&b);
    return 0;
}
