// The REST half of our Nakama client: device login, account update and storage.
//
// Nothing happens behind the caller's back: requests go out and answers come in only while
// tick() runs, and every callback runs inside tick(), on the thread that calls it. Releasing the
// client drops whatever is still pending; none of its callbacks runs afterwards, even when the
// client is released from inside one of them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/nakama/NRtClientInterface.h"
#include "online/nakama/NSessionInterface.h"
#include "online/nakama/NTypes.h"

namespace Nakama {

class NClientInterface {
public:
    virtual ~NClientInterface() = default;

    virtual void tick() = 0;

    // POST /v2/account/authenticate/device. An absent username or create flag is left to the
    // server (a made-up name; create = true).
    virtual void authenticateDevice(const std::string& id, const std::optional<std::string>& username,
                                    const std::optional<bool>& create, const NStringMap& vars,
                                    std::function<void(NSessionPtr)> success, ErrorCallback error) = 0;

    // PUT /v2/account with the fields that are present.
    virtual void updateAccount(NSessionPtr session, const std::optional<std::string>& username,
                               const std::optional<std::string>& displayName,
                               const std::optional<std::string>& avatarUrl,
                               const std::optional<std::string>& langTag,
                               const std::optional<std::string>& location,
                               const std::optional<std::string>& timezone,
                               std::function<void()> success, ErrorCallback error) = 0;

    // The objects found, in the server's order; missing and unreadable ones are simply absent.
    virtual void readStorageObjects(NSessionPtr session, const std::vector<NReadStorageObjectId>& ids,
                                    std::function<void(const NStorageObjectList&)> success,
                                    ErrorCallback error) = 0;

    virtual void writeStorageObjects(NSessionPtr session, const std::vector<NStorageObjectWrite>& objects,
                                     std::function<void(const NStorageObjectAcks&)> success,
                                     ErrorCallback error) = 0;

    // A realtime client for the same server; DEFAULT_PORT takes the client's port.
    virtual NRtClientPtr createRtClient(int32_t port = DEFAULT_PORT) = 0;
};
using NClientPtr = std::shared_ptr<NClientInterface>;

NClientPtr createDefaultClient(const NClientParameters& parameters);

}  // namespace Nakama
