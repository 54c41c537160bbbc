#pragma once
// A JSON text read once. A large text is kept as the parsed document, so that its records can be
// read straight from it (json_dom.h) and its JSON values are built only when asked for; a small
// one is held as its JSON values. Either way the values are the ones json::parse gives.

#include "models/json.h"

#include <QByteArray>

#include <memory>

namespace zelvo::json {

class Document {
public:
    // From this size a text is kept parsed.
    static constexpr qsizetype kKeptParsedFrom = 64 * 1024;
    enum class Form { bySize, keptParsed };
    // A text with this much room after it in its buffer is parsed where it lies, not copied.
    static constexpr qsizetype kRoomAfter = 64;

    Document();
    explicit Document(Json values);

    static Document parse(QByteArray text, Form form = Form::bySize);

    bool isDiscarded() const;
    bool isObject() const;
    // The parsed root of a text kept parsed, else null.
    const simdjson::dom::element *root() const;
    // The JSON values of a text held as values, else null.
    const Json *values() const { return m_parsed ? nullptr : &m_values; }
    // The JSON values (moved out when held as values, so asked for once).
    Json takeJson();

private:
    struct Parsed;
    // Copies share it: it is only read.
    std::shared_ptr<const Parsed> m_parsed;
    Json m_values;
};

} // namespace zelvo::json
