#pragma once
// Two JSON values alike in every respect the records can see: structure, key order, and number
// types too (nlohmann's == calls 1u and 1 equal, and -0.0 and 0.0).

#include "models/json.h"

namespace zelvo::testing {

inline bool sameJson(const Json &a, const Json &b)
{
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !sameJson(x.value(), y.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float())
        return a.dump() == b.dump();
    return a.is_discarded() || a == b;
}

} // namespace zelvo::testing
