#include "core/network/api_caller_operations_support.h"

#include "core/network/api_caller.h"

Q_LOGGING_CATEGORY(lcOperations, "zelvo.operations")

namespace zelvo::operations {

QCoro::Task<std::optional<Json>> callRemote(const char *function, Json request)
{
    std::optional<Json> reply =
        co_await ApiCaller::shared().callFunctionsReturningDecryptedMap(QString::fromLatin1(function), request);
    if (!reply)
        qCDebug(lcOperations) << function << "gave no reply";
    else if (!reply->is_object()) {
        qCDebug(lcOperations) << function << "gave a reply that is not a map";
        reply.reset();
    }
    co_return reply;
}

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

} // namespace zelvo::operations
