// Our Nakama client: the REST client, sessions and the realtime client.
#pragma once

#include "online/nakama/NClientInterface.h"
#include "online/nakama/NRtClientInterface.h"
#include "online/nakama/NSessionInterface.h"
#include "online/nakama/NTypes.h"
