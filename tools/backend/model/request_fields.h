/*
 * Helpers that read typed values from a request object. field and text throw RequestError when a
 * key is missing, null or of the wrong type, and the message is built from the key. optionalText
 * and flag fall back instead.
 */
#pragma once
// Reading request maps: a missing or mistyped value is a RequestError, which becomes the reply's
// "error".

#include "model/backend_model.h"

namespace zelvo::backend {

inline const Json &field(const Json &rq, const char *key)
{
    if (!rq.is_object())
        throw RequestError("request is not a map");
    auto it = rq.find(key);
    // A null value counts as missing.
    if (it == rq.end() || it->is_null())
        throw RequestError(std::string("missing ") + key);
    return *it;
}

inline std::string text(const Json &rq, const char *key)
{
    const Json &v = field(rq, key);
    // An empty string is accepted, so callers check for emptiness themselves.
    if (!v.is_string())
        throw RequestError(std::string(key) + " is not a text");
    return v.get<std::string>();
}

inline std::string optionalText(const Json &rq, const char *key)
{
    if (!rq.is_object())
        return {};
    auto it = rq.find(key);
    // A value that is not a string is treated as absent, not as an error.
    return it != rq.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline bool flag(const Json &rq, const char *key, bool fallback = false)
{
    if (!rq.is_object())
        return fallback;
    auto it = rq.find(key);
    if (it == rq.end() || it->is_null())
        return fallback;
    // A missing or null key gives the fallback, but a value of any other type throws.
    if (!it->is_boolean())
        throw RequestError(std::string(key) + " is not a boolean");
    return it->get<bool>();
}

inline Json nullIfEmpty(const std::string &s) { return s.empty() ? Json(nullptr) : Json(s); }

} // namespace zelvo::backend
