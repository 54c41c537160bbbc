#include "core/network/api_caller_operations_support.h"

#include "core/network/api_caller.h"

Q_LOGGING_CATEGORY(lcOperations, "zelvo.operations")

namespace zelvo::operations {

QCoro::Task<std::optional<json::Document>> callRemoteForDocument(const char *function, Json request)
{
    std::optional<json::Document> reply =
        co_await ApiCaller::shared().callReturningDocument(QString::fromLatin1(function), request);
    if (!reply)
        qCDebug(lcOperations) << function << "gave no reply";
    else if (!reply->isObject()) {
        qCDebug(lcOperations) << function << "gave a reply that is not a map";
        reply.reset();
    }
    co_return reply;
}

// A large map kept parsed is made into its values here, as the envelope would have made them.
QCoro::Task<std::optional<Json>> callRemote(const char *function, Json request)
{
    std::optional<json::Document> reply = co_await callRemoteForDocument(function, std::move(request));
    if (!reply)
        co_return std::nullopt;
    co_return reply->takeJson();
}

} // namespace zelvo::operations
