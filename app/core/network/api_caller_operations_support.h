#pragma once
// What the backend operations share: the call through the transport with its logging.

#include "models/json.h"
#include "models/json_document.h"

#include <QLoggingCategory>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcOperations)

namespace zelvo::operations {

// The opened reply map of one remote function, or nothing on any failure of the transport.
// Callers build the request map before awaiting: g++ 12 rejects braced lists of string literals
// inside an awaited call.
QCoro::Task<std::optional<Json>> callRemote(const char *function, Json request);
// The same as a document, a large map kept parsed (for listings of thousands of records).
QCoro::Task<std::optional<json::Document>> callRemoteForDocument(const char *function, Json request);

// The reply of one remote function read as the record T; null on any failure of the transport
// or when the reply does not read as one.
template <typename T>
QCoro::Task<std::shared_ptr<T>> callForRecord(const char *function, Json request)
{
    const std::optional<Json> reply = co_await callRemote(function, std::move(request));
    if (!reply)
        co_return std::shared_ptr<T>();
    try {
        co_return T::fromJson(*reply);
    } catch (const std::exception &e) {
        qCDebug(lcOperations).nospace() << function << ": unreadable reply: " << e.what();
        co_return std::shared_ptr<T>();
    }
}

// A present, non-empty text.
inline bool has(const std::optional<QString> &text) { return text && !text->isEmpty(); }

} // namespace zelvo::operations
