#pragma once
// What the backend operations share: the call through the transport with its logging.

#include "models/json.h"

#include <QLoggingCategory>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcOperations)

namespace zelvo::operations {

// The opened reply map of one remote function, or nothing on any failure of the transport.
// Callers build the request map before awaiting: g++ 12 rejects braced lists of string literals
// inside an awaited call.
QCoro::Task<std::optional<Json>> callRemote(const char *function, Json request);

// A present, non-empty text.
inline bool has(const std::optional<QString> &text) { return text && !text->isEmpty(); }

} // namespace zelvo::operations
