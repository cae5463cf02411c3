// The REST client: each call is one HTTP exchange; replies are read in the poll and their
// callbacks queued for the rest of the tick.
#include "online/nakama/Base64.h"
#include "online/nakama/CallbackQueue.h"
#include "online/nakama/Codec.h"
#include "online/nakama/NClientInterface.h"
#include "online/nakama/RtClient.h"
#include "online/nakama/Transport.h"

namespace Nakama {
namespace {

// Resolves the parameters once: DEFAULT_PORT (-1) becomes 7350, and another port is taken as
// given. A time-out of 0 or below becomes 1 ms, so the limit is positive whatever the caller
// passes.
Endpoint endpointFor(const NClientParameters& p) {
    Endpoint e;
    e.host = p.host;
    e.port = p.port == DEFAULT_PORT ? STANDARD_SERVER_PORT : p.port;
    e.ssl = p.ssl;
    e.timeout = std::chrono::milliseconds(p.timeoutMs > 0 ? p.timeoutMs : 1);
    return e;
}

const NError kMalformedReply{"malformed reply from the server", ErrorCode::Internal};
const NError kNoSession{"no session", ErrorCode::Unauthenticated};

// Requests share one path: a method builds target and body, exchange() sends them, and the reply
// handler puts at most one entry into callbacks_, which tick() runs. A missing session goes
// through the same queue, so a caller does not hear back from inside its own call.
class DefaultClient : public NClientInterface {
public:
    // Basic authentication joins user name and password with a colon. The password is left empty
    // here, so a key of abc is encoded as "abc:", colon included.
    explicit DefaultClient(const NClientParameters& parameters)
        : endpoint_(endpointFor(parameters)), basicAuth_("Basic " + base64Encode(parameters.serverKey + ":")),
          http_(endpoint_) {}

    void tick() override {
        if (ticking_) return;  // a callback that ticks again
        ticking_ = true;
        http_.poll();
        // A callback may release the client, so ticking_ is written only when run() returns true;
        // after a release the write would land in a destroyed object.
        if (callbacks_.run()) ticking_ = false;
    }

    void authenticateDevice(const std::string& id, const std::optional<std::string>& username,
                            const std::optional<bool>& create, const NStringMap& vars,
                            std::function<void(NSessionPtr)> success, ErrorCallback error) override {
        exchange("POST", codec::deviceAuthTarget(username, create), basicAuth_, codec::deviceAuthBody(id, vars),
                 error, [success](const std::string& body) -> std::function<void()> {
                     NSessionPtr session = codec::readSession(body);
                     if (!session) return nullptr;
                     return [success, session] { if (success) success(session); };
                 });
    }

    void updateAccount(NSessionPtr session, const std::optional<std::string>& username,
                       const std::optional<std::string>& displayName, const std::optional<std::string>& avatarUrl,
                       const std::optional<std::string>& langTag, const std::optional<std::string>& location,
                       const std::optional<std::string>& timezone, std::function<void()> success,
                       ErrorCallback error) override {
        if (!session) return failLater(error, kNoSession);
        exchange("PUT", "/v2/account", bearer(*session),
                 codec::accountUpdateBody(username, displayName, avatarUrl, langTag, location, timezone), error,
                 [success](const std::string&) -> std::function<void()> {
                     // The reply's content is ignored: a 2xx status is enough. The wrapper is
                     // returned even when success is empty, because a null function would be
                     // reported as a malformed reply.
                     return [success] { if (success) success(); };
                 });
    }

    void readStorageObjects(NSessionPtr session, const std::vector<NReadStorageObjectId>& ids,
                            std::function<void(const NStorageObjectList&)> success, ErrorCallback error) override {
        if (!session) return failLater(error, kNoSession);
        exchange("POST", "/v2/storage", bearer(*session), codec::storageReadBody(ids), error,
                 [success](const std::string& body) -> std::function<void()> {
                     auto objects = codec::readStorageObjects(body);
                     if (!objects) return nullptr;
                     // The queued callback owns the list, and success gets a reference that is
                     // good only during the call; a caller copies what it wants to keep.
                     return [success, list = std::move(*objects)] { if (success) success(list); };
                 });
    }

    void writeStorageObjects(NSessionPtr session, const std::vector<NStorageObjectWrite>& objects,
                             std::function<void(const NStorageObjectAcks&)> success, ErrorCallback error) override {
        if (!session) return failLater(error, kNoSession);
        exchange("PUT", "/v2/storage", bearer(*session), codec::storageWriteBody(objects), error,
                 [success](const std::string& body) -> std::function<void()> {
                     auto acks = codec::readStorageAcks(body);
                     if (!acks) return nullptr;
                     return [success, list = std::move(*acks)] { if (success) success(list); };
                 });
    }

    NRtClientPtr createRtClient(int32_t port) override {
        // Only the port can differ; host, ssl and time-out carry over. The port in endpoint_ is
        // already resolved, so it can be used as it stands. The new client is not kept here, and
        // its tick() must be called separately.
        Endpoint e = endpoint_;
        if (port != DEFAULT_PORT) e.port = port;
        return createWebSocketRtClient(e);
    }

private:
    // Reads a 2xx body into the callback to queue, or null when the body is unreadable.
    using BodyReader = std::function<std::function<void()>(const std::string& body)>;

    void exchange(const char* method, std::string target, std::string authorization, std::string body,
                  ErrorCallback error, BodyReader read) {
        http_.send(method, std::move(target), std::move(authorization), std::move(body),
                   [this, error, read](HttpReply reply) {
                       if (!reply.delivered) return failLater(error, reply.failure);
                       // Integer division keeps the hundreds: 204 gives 2 and goes on to the
                       // reader, while 304 gives 3 and 404 gives 4, and both become errors.
                       if (reply.status / 100 != 2) return failLater(error, codec::readErrorReply(reply.status, reply.body));
                       std::function<void()> callback = read(reply.body);
                       if (!callback) return failLater(error, kMalformedReply);
                       callbacks_.push(std::move(callback));
                   });
    }

    // Queues copies of the callback and the error, since the originals may be gone when the entry
    // runs. With an empty callback the failure is dropped silently.
    void failLater(const ErrorCallback& error, const NError& what) {
        if (error) callbacks_.push([error, what] { error(what); });
    }

    static std::string bearer(const NSessionInterface& session) { return "Bearer " + session.getAuthToken(); }

    // Must stay declared before http_, which is constructed from it: members are initialised in
    // declaration order.
    Endpoint endpoint_;
    std::string basicAuth_;
    HttpTransport http_;
    CallbackQueue callbacks_;
    bool ticking_ = false;
};

}  // namespace

NClientPtr createDefaultClient(const NClientParameters& parameters) {
    return std::make_shared<DefaultClient>(parameters);
}

}  // namespace Nakama
