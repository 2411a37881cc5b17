#pragma once

#include <nlohmann/json.hpp>

// JSON with the keys kept in their order: records, wire bodies and store lines write their keys in
// a fixed order.
using Json = nlohmann::ordered_json;
