#include "models/json.h"

#include <simdjson.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvo::json {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Past this many keys a repeated key is looked up by hash rather than by scanning.
constexpr std::size_t kHashedKeysFrom = 16;
// Texts up to this size share one parser per thread; a larger one gets its own, so a worker does
// not keep a large reply's buffers for good.
constexpr std::size_t kSharedParserUpTo = 64 * 1024;

// Builds the value as the plain reader would. `exact` goes false where the two readers could
// differ: a negative zero ("-0.0" is a float there); an integer zero may have been "-0", which
// the plain reader keeps signed and this one cannot tell from "0" (see `sawZero`).
class Builder {
public:
    bool exact = true;
    bool sawZero = false;

    Json build(element value)
    {
        switch (value.type()) {
        case element_type::OBJECT:
            return object(value.get_object().value_unsafe());
        case element_type::ARRAY: {
            Json out = Json::array();
            auto &items = out.get_ref<Json::array_t &>();
            const simdjson::dom::array array = value.get_array().value_unsafe();
            items.reserve(array.size());
            for (element item : array)
                items.push_back(build(item));
            return out;
        }
        case element_type::STRING:
            return Json(std::string(value.get_string().value_unsafe()));
        case element_type::INT64: {
            const int64_t n = value.get_int64().value_unsafe();
            sawZero = sawZero || n == 0;
            // The plain reader keeps every non-negative integer unsigned.
            return n >= 0 ? Json(uint64_t(n)) : Json(n);
        }
        case element_type::UINT64:
            return Json(value.get_uint64().value_unsafe());
        case element_type::DOUBLE: {
            const double d = value.get_double().value_unsafe();
            if (d == 0 && std::signbit(d))
                exact = false;
            return Json(d);
        }
        case element_type::BOOL:
            return Json(value.get_bool().value_unsafe());
        case element_type::NULL_VALUE:
            return Json(nullptr);
        }
        return Json(nullptr);
    }

private:
    Json object(simdjson::dom::object fields)
    {
        Json out = Json::object();
        // Filled as a plain vector: ordered_map's own insertion scans every earlier key.
        auto &entries = static_cast<Json::object_t::Container &>(out.get_ref<Json::object_t &>());
        const std::size_t size = fields.size();
        entries.reserve(size);
        std::unordered_map<std::string_view, std::size_t> index;
        if (size > kHashedKeysFrom)
            index.reserve(size);
        for (const auto field : fields) {
            const std::string_view key = field.key;
            std::size_t at = entries.size();
            if (size > kHashedKeysFrom) {
                const auto [it, added] = index.try_emplace(key, at);
                at = it->second;
            } else {
                for (std::size_t i = 0; i < entries.size(); ++i)
                    if (entries[i].first == key) {
                        at = i;
                        break;
                    }
            }
            if (at < entries.size())
                entries[at].second = build(field.value);
            else
                entries.emplace_back(std::string(key), build(field.value));
        }
        return out;
    }
};

// Whether the text may hold the integer "-0" (also inside a string, which costs only a second read).
bool mayHoldNegativeZero(std::string_view text)
{
    for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        const char after = at + 2 < text.size() ? text[at + 2] : ' ';
        if (after != '.' && after != 'e' && after != 'E')
            return true;
    }
    return false;
}

Json parseWith(simdjson::dom::parser &parser, std::string_view text, bool &ok)
{
    element root;
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) {
        ok = false;
        return Json();
    }
    Builder builder;
    Json value = builder.build(root);
    ok = builder.exact && !(builder.sawZero && mayHoldNegativeZero(text));
    return value;
}

} // namespace

Json parsePlain(std::string_view text)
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

Json parse(std::string_view text)
{
    bool ok = false;
    Json value;
    try {
        if (text.size() <= kSharedParserUpTo) {
            thread_local simdjson::dom::parser shared;
            thread_local const bool ready = shared.allocate(4096, kMaxDepth) == simdjson::SUCCESS;
            if (ready)
                value = parseWith(shared, text, ok);
        } else {
            simdjson::dom::parser own;
            if (own.allocate(text.size(), kMaxDepth) == simdjson::SUCCESS)
                value = parseWith(own, text, ok);
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    // What the fast reader refuses or may read differently is read the plain way.
    return ok ? value : parsePlain(text);
}

} // namespace zelvo::json
