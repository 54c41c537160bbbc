#include "models/json.h"

#include "models/json_document.h"
#include "models/json_dom.h"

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

// The values of a parsed text as the plain reader gives them: built from the document where the
// two readers agree, read again the plain way where they may not.
Json valuesOf(element root, std::string_view text)
{
    Builder builder;
    Json value = builder.build(root);
    if (builder.exact && !(builder.sawZero && mayHoldNegativeZero(text)))
        return value;
    return parsePlain(text);
}

Json parseWith(simdjson::dom::parser &parser, std::string_view text)
{
    element root;
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS)
        return parsePlain(text);
    return valuesOf(root, text);
}

} // namespace

Json valueOf(DomElement element, bool exactKinds)
{
    Builder builder;
    Json value = builder.build(element);
    if (!builder.exact || (exactKinds && builder.sawZero))
        throw NeedsPlainRead{};
    return value;
}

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
    try {
        if (text.size() <= kSharedParserUpTo) {
            thread_local simdjson::dom::parser shared;
            thread_local const bool ready = shared.allocate(4096, kMaxDepth) == simdjson::SUCCESS;
            if (ready)
                return parseWith(shared, text);
        } else {
            simdjson::dom::parser own;
            if (own.allocate(text.size(), kMaxDepth) == simdjson::SUCCESS)
                return parseWith(own, text);
        }
    } catch (const std::bad_alloc &) {
    }
    // What the fast reader cannot take is read the plain way.
    return parsePlain(text);
}

static_assert(Document::kRoomAfter >= simdjson::SIMDJSON_PADDING);

struct Document::Parsed {
    QByteArray text;
    simdjson::dom::parser parser;
    element root;
};

Document::Document() : m_values(Json::value_t::discarded) {}
Document::Document(Json values) : m_values(std::move(values)) {}

Document Document::parse(QByteArray text, Form form)
{
    const std::string_view view(text.constData(), std::size_t(text.size()));
    if (form == Form::bySize && text.size() < kKeptParsedFrom)
        return Document(json::parse(view));
    try {
        auto parsed = std::make_shared<Parsed>();
        // Megabytes of text are copied only when the parser may not read past their end.
        const bool roomAfter = text.capacity() - text.size() >= kRoomAfter;
        if (parsed->parser.allocate(view.size(), kMaxDepth) == simdjson::SUCCESS
            && parsed->parser.parse(view.data(), view.size(), !roomAfter).get(parsed->root) == simdjson::SUCCESS) {
            parsed->text = std::move(text);
            Document out;
            out.m_parsed = std::move(parsed);
            out.m_values = Json();
            return out;
        }
    } catch (const std::bad_alloc &) {
    }
    return Document(parsePlain(view));
}

bool Document::isDiscarded() const { return !m_parsed && m_values.is_discarded(); }

bool Document::isObject() const { return m_parsed ? m_parsed->root.is_object() : m_values.is_object(); }

const element *Document::root() const { return m_parsed ? &m_parsed->root : nullptr; }

Json Document::takeJson()
{
    if (!m_parsed)
        return std::exchange(m_values, Json());
    const auto &text = m_parsed->text;
    return valuesOf(m_parsed->root, std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace zelvo::json
