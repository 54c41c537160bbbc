#pragma once
// A tunnel channel that records every call and answers from a table, optionally after a wait on
// the scheduler.

#include "core/tunnels/windows_vpn_plugin.h"
#include "core/base/scheduler.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace zelvo::test {

class FakeVpnChannel final : public VpnChannel {
public:
    struct Call {
        QString method;
        engine::EncodableValue arguments;
    };

    // Answers a call; the default answers every method with true.
    std::function<engine::MethodReply(const Call &call)> answer = [](const Call &) {
        return engine::MethodReply::success(true);
    };
    // Milliseconds of scheduler time before a method's answer.
    std::map<QString, qint64> delayMs;

    std::vector<Call> calls;
    Handler handler;

    QCoro::Task<engine::MethodReply> invokeMethod(QString method, engine::EncodableValue arguments) override
    {
        calls.push_back({method, arguments});
        const Call call{method, std::move(arguments)};
        if (auto it = delayMs.find(method); it != delayMs.end())
            co_await zelvo::sleep(it->second);
        co_return answer(call);
    }

    void setMethodCallHandler(Handler h) override { handler = std::move(h); }

    std::vector<QString> methods() const
    {
        std::vector<QString> out;
        for (const auto &c : calls)
            out.push_back(c.method);
        return out;
    }

    // The "networkId" of each call of the method.
    std::vector<std::string> networkIds(const QString &method) const
    {
        std::vector<std::string> out;
        for (const auto &c : calls) {
            if (c.method != method)
                continue;
            const auto *map = c.arguments.getIf<engine::EncodableMap>();
            const auto *id = map ? map->find("networkId") : nullptr;
            out.push_back(id && id->is<std::string>() ? id->get<std::string>() : "<none>");
        }
        return out;
    }
};

} // namespace zelvo::test
