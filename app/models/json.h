#pragma once
// The records' JSON type: an object keeps its keys in insertion order, as the records need.

#include <nlohmann/json.hpp>

#include <string_view>

using Json = nlohmann::ordered_json;

namespace zelvo::json {

// No record nests anywhere near this deep. Copying, comparing and writing a value recurse once
// per level, so a text nested thousands of levels deep would exhaust the stack.
inline constexpr int kMaxDepth = 64;

// Every JSON text that comes from outside is read through here: discarded when it is not JSON or
// nests deeper than kMaxDepth (refused while reading, before anything deep is built).
inline Json parse(std::string_view text)
{
    bool tooDeep = false;
    const Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json &) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
            && depth >= kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json value = Json::parse(text, limit, false);
    return tooDeep ? Json(Json::value_t::discarded) : value;
}

} // namespace zelvo::json
