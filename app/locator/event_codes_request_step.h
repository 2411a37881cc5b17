#pragma once

#include "nv_network_client/network_client.h"

// The network client's extra step: when the registered event has both a tenant code and a short
// code, every request carries them as "tenantCode" and "eventShortCode" (replacing parameters of
// those names).
RequestStep eventCodesRequestStep();
