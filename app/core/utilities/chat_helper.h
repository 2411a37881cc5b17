#pragma once

#include "nv_json/json.h"

// What the main link's "chat" event delivers goes here.
namespace ChatHelper {
void processChat(const Json &value);
} // namespace ChatHelper
