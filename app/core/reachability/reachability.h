#pragma once
// Reachability checks by the system's ping tool: one echo request, 2 s reply time-out, TTL 255,
// IPv4. The tool runs as a child process with an argument vector; its output is read line by
// line with the patterns of the language it prints in.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Utils {

enum class PingError { None, RequestTimedOut, UnknownHost, TtlExpired, Other };

// The first event of a ping run.
struct PingResult {
    enum class Kind { Reply, Summary, Error };
    Kind kind = Kind::Error;
    PingError error = PingError::None;
    QString ip;          // reply
    int timeMs = -1;     // reply, whole milliseconds
    int ttl = -1;        // reply
    int transmitted = -1; // summary
    int received = -1;    // summary

    bool answered() const { return kind == Kind::Reply && error == PingError::None; }
};

// Line patterns of one output language of a ping tool. A missing pattern never matches.
struct PingPatterns {
    QRegularExpression reply;       // groups ip, time, ttl
    QRegularExpression summary;     // groups tx, rx
    QRegularExpression timedOut;
    QRegularExpression ttlExpired;
    QRegularExpression unknownHost;
    QRegularExpression otherError;

    static PingPatterns iputils();         // Linux iputils ping (English, untranslated)
    static PingPatterns windowsEnglish();  // Windows ping.exe
    static PingPatterns portuguese();      // Windows ping.exe in Portuguese
    // The platform's patterns for output printed in the given locale ("pt_" → Portuguese).
    static PingPatterns forLocale(const QString &localeName);
};

// The first event found in the output, or nothing when no line matches.
std::optional<PingResult> parsePingOutput(const QString &output, const PingPatterns &patterns);

// Host names and IP literals only: a value that could be read as a switch, or that holds
// blanks or control characters, is refused.
bool isAcceptablePingHost(const QString &host);

// The tool's switches for one check of `host`, host last.
QStringList pingArguments(const QString &host);

// Runs the ping tool; swapped by tests. Gives the tool's whole output (standard output and
// error together), or nothing when it cannot be started or does not end.
class PingRunner {
public:
    virtual ~PingRunner() = default;
    virtual QCoro::Task<std::optional<QByteArray>> run(QString program, QStringList arguments) = 0;
};

// The system's tool as a child process.
class ProcessPingRunner final : public PingRunner {
public:
    QCoro::Task<std::optional<QByteArray>> run(QString program, QStringList arguments) override;
};

// Installs a runner (not owned); nullptr goes back to the child-process runner.
void setPingRunner(PingRunner *runner);
PingRunner &pingRunner();

// One check with the options above; nothing when the host is refused, the tool cannot be run
// or its output holds no event.
QCoro::Task<std::optional<PingResult>> callPing(QString host);

// Whether one check of `host` is answered.
QCoro::Task<bool> pingAnswered(QString host);

// The current network's gateway ("ipNetwork" of its setup response) answers; false without
// a current network or gateway address, without running a ping.
QCoro::Task<bool> pingProxy();
QCoro::Task<bool> getTunnelConnected();
// The internet-check host answers.
QCoro::Task<bool> pingApple();
// The outside host does not answer while the inside host does; remembered once decided.
QCoro::Task<bool> isFromChina();

// The remembered China decision (tests set and clear it).
std::optional<bool> isFromChinaCache();
void setIsFromChinaCache(std::optional<bool> value);

} // namespace Utils
