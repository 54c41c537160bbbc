#pragma once
// The records' JSON type: an object keeps its keys in insertion order, as the records need.

#include <nlohmann/json.hpp>

#include <string_view>

using Json = nlohmann::ordered_json;

namespace simdjson::dom {
class element;
}

namespace zelvo::json {

// No record nests anywhere near this deep. Copying, comparing and writing a value recurse once
// per level, so a text nested thousands of levels deep would exhaust the stack.
inline constexpr int kMaxDepth = 64;

// Every JSON text that comes from outside is read through here: discarded when it is not JSON or
// nests deeper than kMaxDepth (refused while reading, before anything deep is built). A key given
// twice keeps its first place and its last value. Listings of thousands of devices come through
// here, so the text is read by a SIMD parser; what that parser refuses is read again the plain
// way, so both agree on every verdict and every value.
Json parse(std::string_view text);

// The plain reader alone (the reference the fast one is held to).
Json parsePlain(std::string_view text);

} // namespace zelvo::json
