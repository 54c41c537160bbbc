#pragma once
// A ping tool that answers from a rule and records every host; no packet leaves the process.

#include "core/reachability/reachability.h"

#include <functional>

namespace zelvo::test {

class FakePingRunner final : public Utils::PingRunner {
public:
    std::function<bool(const QString &host)> answers = [](const QString &) { return true; };
    QStringList hosts;

    QCoro::Task<std::optional<QByteArray>> run(QString, QStringList arguments) override
    {
        const QString host = arguments.last();
        hosts << host;
        if (answers(host))
            co_return QByteArray("64 bytes from " + host.toUtf8() + ": icmp_seq=1 ttl=64 time=0.05 ms\n");
        co_return QByteArray("1 packets transmitted, 0 received, 100% packet loss\n");
    }

    // Installed for its lifetime.
    FakePingRunner() { Utils::setPingRunner(this); }
    ~FakePingRunner() override { Utils::setPingRunner(nullptr); }
    FakePingRunner(const FakePingRunner &) = delete;
    FakePingRunner &operator=(const FakePingRunner &) = delete;
};

} // namespace zelvo::test
