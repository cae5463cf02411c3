// The realtime client behind NClientInterface::createRtClient.
#pragma once

#include "online/nakama/NRtClientInterface.h"
#include "online/nakama/Transport.h"

namespace Nakama {

NRtClientPtr createWebSocketRtClient(const Endpoint& endpoint);

}  // namespace Nakama
