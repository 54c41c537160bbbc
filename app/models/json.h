#pragma once
// The records' JSON type: an object keeps its keys in insertion order, as the records need.

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
