/*
 * Runs one ping per check through a replaceable PingRunner and turns the tool's text into a
 * PingResult. callPing validates the host and builds the platform's arguments. It then runs the
 * tool, by default ProcessPingRunner as a child process with merged output, and parses the decoded
 * output with the patterns for the locale the tool prints in. pingAnswered, pingProxy, pingApple
 * and isFromChina all build on callPing. isFromChina keeps its decision in a process-wide cache
 * that tests can read and set.
 */
#include "core/reachability/reachability.h"

#include "core/state/app_state.h"
#include "core/base/real_wait.h"
#include "core/base/settings.h"

#include <QDebug>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cmath>
#include <qcoro/qcoroprocess.h>

Q_LOGGING_CATEGORY(lcReachability, "zelvo.reachability")

namespace Utils {

namespace {

QRegularExpression re(const QString &pattern) { return QRegularExpression(pattern); }

// Matches nothing: "(?!)" always fails.
QRegularExpression never() { return QRegularExpression(QStringLiteral("(?!)")); }

// Installed by setPingRunner and not owned; null selects the built-in child-process runner.
PingRunner *g_runner = nullptr;
// Set only once a check has decided; empty means the next isFromChina call pings again.
std::optional<bool> g_fromChina;

// The locale the tool prints its messages in. iputils is run untranslated (LC_ALL=C).
QString toolOutputLocale()
{
#ifdef Q_OS_WIN
    // Windows ping prints in the system language, so its locale name picks the patterns; elsewhere
    // "C" always leads forLocale to the iputils patterns.
    return QLocale::system().name();
#else
    return QStringLiteral("C");
#endif
}

} // namespace

PingPatterns PingPatterns::iputils()
{
    PingPatterns p;
    // The time may carry decimals: "time=12.6 ms" is rounded by parsePingOutput to 13.
    p.reply = re(QStringLiteral(
        R"(^\d+ bytes from (?<ip>.*?): icmp_seq=\d+ ttl=(?<ttl>\d+) time=(?<time>\d+(?:\.\d+)?) ms)"));
    p.summary = re(QStringLiteral(R"((?<tx>\d+) packets transmitted, (?<rx>\d+) received)"));
    p.timedOut = re(QStringLiteral("Destination (?:Host|Net) Unreachable|no answer yet"));
    p.ttlExpired = re(QStringLiteral("Time to live exceeded"));
    p.unknownHost = re(QStringLiteral(
        "Name or service not known|Temporary failure in name resolution|No address associated with hostname"));
    p.otherError = re(QStringLiteral("^ping: "));
    return p;
}

PingPatterns PingPatterns::windowsEnglish()
{
    PingPatterns p;
    p.reply = re(QStringLiteral(
        R"(Reply from (?<ip>.*): bytes=(?:\d+) time(?:=|<)(?<time>\d+)ms TTL=(?<ttl>\d+))"));
    p.summary = re(QStringLiteral(R"(Packets: Sent = (?<tx>\d+), Received = (?<rx>\d+), Lost = (?:\d+))"));
    p.timedOut = re(QStringLiteral("Request timed out"));
    p.ttlExpired = re(QStringLiteral("TTL expired in transit"));
    p.unknownHost = re(QStringLiteral("Ping request could not find host"));
    // Windows has no pattern for other errors, so PingError::Other is never reported there.
    p.otherError = never();
    return p;
}

PingPatterns PingPatterns::portuguese()
{
    PingPatterns p;
    // Windows prints "tempo<1ms" for sub-millisecond replies; those are answers too.
    p.reply = re(QStringLiteral(
        R"(Resposta de (?<ip>.*): bytes=(?:\d+) tempo(?:=|<)(?<time>\d+)ms TTL=(?<ttl>\d+))"));
    p.summary = re(QStringLiteral(R"(Enviados = (?<tx>\d+), Recebidos = (?<rx>\d+), Perdidos = (?:\d+))"));
    p.timedOut = re(QStringLiteral("host unreachable"));
    p.ttlExpired = re(QStringLiteral("TTL expired in transit"));
    p.unknownHost = re(QStringLiteral("A solicitação ping não pôde encontrar o host"));
    p.otherError = never();
    return p;
}

PingPatterns PingPatterns::forLocale(const QString &localeName)
{
    // Checked before the platform: "pt_BR" gives the Portuguese patterns. Because toolOutputLocale
    // returns "C" off Windows, callPing reaches them only on Windows.
    if (localeName.startsWith(QLatin1String("pt_")))
        return portuguese();
#ifdef Q_OS_WIN
    return windowsEnglish();
#else
    return iputils();
#endif
}

std::optional<PingResult> parsePingOutput(const QString &output, const PingPatterns &patterns)
{
    // Any of the three line endings splits, so output from either platform parses the same way.
    const auto lines = output.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        PingResult r;
        // A reply is tried first on each line, and the first line that matches any pattern ends
        // the search, so later lines are never read.
        if (const auto m = patterns.reply.match(line); m.hasMatch()) {
            r.kind = PingResult::Kind::Reply;
            r.ip = m.captured(QStringLiteral("ip"));
            r.timeMs = static_cast<int>(std::lround(m.captured(QStringLiteral("time")).toDouble()));
            r.ttl = m.captured(QStringLiteral("ttl")).toInt();
            return r;
        }
        r.kind = PingResult::Kind::Error;
        // The order settles overlaps: "ping: foo: Name or service not known" matches both
        // unknownHost and otherError and is reported as UnknownHost.
        if (patterns.timedOut.match(line).hasMatch())
            r.error = PingError::RequestTimedOut;
        else if (patterns.ttlExpired.match(line).hasMatch())
            r.error = PingError::TtlExpired;
        else if (patterns.unknownHost.match(line).hasMatch())
            r.error = PingError::UnknownHost;
        else if (patterns.otherError.match(line).hasMatch())
            r.error = PingError::Other;
        if (r.error != PingError::None)
            return r;
        if (const auto m = patterns.summary.match(line); m.hasMatch()) {
            r.transmitted = m.captured(QStringLiteral("tx")).toInt();
            r.received = m.captured(QStringLiteral("rx")).toInt();
            // A run that ends with nothing received timed out.
            if (r.received == 0) {
                // The kind stays Error here, so "1 packets transmitted, 0 received" gives Error
                // with RequestTimedOut, and answered() is false.
                r.error = PingError::RequestTimedOut;
            } else {
                r.kind = PingResult::Kind::Summary;
            }
            return r;
        }
    }
    // Null when the output is empty or has only lines that no pattern matches.
    return std::nullopt;
}

bool isAcceptablePingHost(const QString &host)
{
    // "-" starts an option of every ping, "/" one of the Windows ping.
    if (host.isEmpty() || host.startsWith(QLatin1Char('-')) || host.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : host) {
        // Any blank, control or format character refuses the host, so one argument cannot carry
        // split or hidden text.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

QStringList pingArguments(const QString &host)
{
#ifdef Q_OS_WIN
    // Windows switches: -w reply time-out in milliseconds, -i TTL, -4 IPv4, -n one request.
    return {QStringLiteral("-w"), QStringLiteral("2000"), QStringLiteral("-i"), QStringLiteral("255"),
            QStringLiteral("-4"), QStringLiteral("-n"), QStringLiteral("1"), host};
#else
    // iputils switches: -c one request, -W 2 s time-out, -t TTL, -4 IPv4; "--" ends the options,
    // so the host is never read as a switch.
    return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"),
            QStringLiteral("-t"), QStringLiteral("255"), QStringLiteral("-4"), QStringLiteral("--"), host};
#endif
}

QCoro::Task<std::optional<QByteArray>> ProcessPingRunner::run(QString program, QStringList arguments)
{
    QProcess process;
    // Standard error is merged in, so messages such as an unknown host reach parsePingOutput.
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifndef Q_OS_WIN
    auto env = QProcessEnvironment::systemEnvironment();
    // Forces untranslated output, to match the iputils patterns that toolOutputLocale selects.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
#endif
    // Resolved through the search path; a missing tool gives null before any process starts.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        qCWarning(lcReachability) << "ping tool not found:" << program;
        co_return std::nullopt;
    }
    zelvo::RealWait wait; // until the tool has ended
    // Awaited into locals: awaited inside an if, g++ 12 resumes a freed frame.
    const bool started = co_await qCoro(process).start(path, arguments, QIODevice::ReadOnly);
    if (!started) {
        qCWarning(lcReachability) << "ping tool did not start:" << process.errorString();
        co_return std::nullopt;
    }
    // The tool ends by itself after its 2 s reply time-out; this only guards a tool that hangs.
    const bool finished = co_await qCoro(process).waitForFinished(10'000);
    if (!finished) {
        process.kill();
        co_await qCoro(process).waitForFinished(1000); // without holding up the event loop
        qCWarning(lcReachability) << "ping tool did not end";
        co_return std::nullopt;
    }
    // Everything the tool printed, as raw bytes; callPing decodes them in the local 8-bit
    // encoding.
    co_return process.readAll();
}

void setPingRunner(PingRunner *runner) { g_runner = runner; }

PingRunner &pingRunner()
{
    static ProcessPingRunner processRunner;
    // A null installed runner falls back to the function-local child-process runner, created on
    // first use.
    return g_runner ? *g_runner : processRunner;
}

QCoro::Task<std::optional<PingResult>> callPing(QString host)
{
    if (!isAcceptablePingHost(host)) {
        qCWarning(lcReachability) << "refused ping host" << host;
        co_return std::nullopt;
    }
    const std::optional<QByteArray> output = co_await pingRunner().run(QStringLiteral("ping"), pingArguments(host));
    if (!output)
        co_return std::nullopt;
    co_return parsePingOutput(QString::fromLocal8Bit(*output), PingPatterns::forLocale(toolOutputLocale()));
}

QCoro::Task<bool> pingAnswered(QString host)
{
    const std::optional<PingResult> result = co_await callPing(host);
    const bool answered = result && result->answered();
    co_return answered;
}

QCoro::Task<bool> pingProxy()
{
    // Read once, so the checks and the gateway address below all use this one network.
    const ZelvoNetworkModelPtr network = AppState::userCurrentNetwork;
    if (!network || !network->networkSetupResponse || !network->networkSetupResponse->ipNetwork
        || network->networkSetupResponse->ipNetwork->isEmpty())
        co_return false;
    const QString gateway = *network->networkSetupResponse->ipNetwork;
    const bool answered = co_await pingAnswered(gateway);
    co_return answered;
}

QCoro::Task<bool> getTunnelConnected()
{
    // Gives exactly pingProxy's result.
    const bool connected = co_await pingProxy();
    co_return connected;
}

QCoro::Task<bool> pingApple()
{
    const bool answered = co_await pingAnswered(zelvo::settings().internetCheckHost);
    co_return answered;
}

// g++ 12 miscompiles a co_await inside an if condition when the coroutine really suspends:
// results go to locals first.
QCoro::Task<bool> isFromChina()
{
    // A cached decision, true or false, returns without any ping.
    if (g_fromChina)
        co_return *g_fromChina;
    const QString outside = zelvo::settings().chinaCheckOutsideHost;
    const bool outsideAnswered = co_await pingAnswered(outside);
    if (outsideAnswered) {
        g_fromChina = false;
        co_return false;
    }
    const QString inside = zelvo::settings().chinaCheckInsideHost;
    const bool insideAnswered = co_await pingAnswered(inside);
    if (insideAnswered) {
        g_fromChina = true;
        co_return true;
    }
    // Neither host answered: false is returned but not cached, so the next call checks again.
    co_return false;
}

std::optional<bool> isFromChinaCache() { return g_fromChina; }

void setIsFromChinaCache(std::optional<bool> value) { g_fromChina = value; }

} // namespace Utils
