#pragma once

#include "nv_repo/filter.h"

// What the main link's "chat" event delivers goes here.
namespace ChatHelper {
void processChat(const Json &value);
} // namespace ChatHelper
