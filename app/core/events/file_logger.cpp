/*
 * Writes the log file and the development console. log formats a line, echoes it to the console,
 * then waits on a process-wide first-come lock before appending to the file, so appends never
 * interleave. The lock is a small coroutine mutex: a Guard releases it, and unlock passes
 * ownership straight to the oldest waiter by resuming it as a scheduler task. readLog reads the
 * whole file without taking the lock.
 */
#include "core/events/file_logger.h"

#include "core/base/owner_only_file.h"
#include "core/base/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cerrno>
#include <coroutine>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

#ifdef NDEBUG
// In release builds the category drops debug messages unless logging rules turn them on, so
// debugLog is silent there by default.
Q_LOGGING_CATEGORY(lcDebugLog, "zelvo.debug", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcDebugLog, "zelvo.debug", QtDebugMsg)
#endif

// First come, first served; a waiter is resumed as its own task when the holder lets go.
class AsyncLock {
public:
    class Guard {
    public:
        // The Guard owns one hold on the lock; a moved-from Guard has a null lock and releases
        // nothing.
        explicit Guard(AsyncLock *lock) : m_lock(lock) {}
        Guard(Guard &&other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard(const Guard &) = delete;
        ~Guard()
        {
            if (m_lock)
                m_lock->unlock();
        }

    private:
        AsyncLock *m_lock;
    };

    struct Awaiter {
        AsyncLock *lock;
        // A free lock is taken without suspending. A held one suspends the caller into the FIFO
        // queue.
        bool await_ready() noexcept
        {
            if (lock->m_locked)
                return false;
            lock->m_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { lock->m_waiters.push_back(handle); }
        // A resumed waiter gets a Guard although it never set m_locked; unlock left the flag true
        // for it.
        Guard await_resume() noexcept { return Guard(lock); }
    };

    Awaiter lock() { return Awaiter{this}; }

private:
    void unlock()
    {
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        // The lock passes straight to the next waiter.
        auto next = m_waiters.front();
        m_waiters.pop_front();
        // Resuming as a separate task lets the releasing coroutine finish its own step before the
        // next holder runs.
        zelvo::scheduler().post([next] { next.resume(); });
    }

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

AsyncLock &logLock()
{
    static AsyncLock lock;
    return lock;
}

void appendLine(const QString &path, const QString &line)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo info(path);
    // Owner-only, and a link planted at the path is refused rather than followed.
    const bool emptyFirst = info.exists() && info.size() > FileLogger::maxSizeBytes;
    const std::string bytes = (line.toUtf8() + '\n').toStdString();
    // The last argument is false once the file has passed maxSizeBytes, so that line starts the
    // file afresh. For example, a file at 5,242,881 bytes is emptied and then receives only the
    // new line.
    if (!zelvo::platform::writeOwnerOnly(QFile::encodeName(path).toStdString(), bytes, !emptyFirst))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + std::strerror(errno));
}

} // namespace

QString FileLogger::logFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder + QStringLiteral("/logs.txt");
}

QString FileLogger::formatLine(const QString &message)
{
    const QString stamp = zelvo::localNow().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    return QLatin1Char('[') + stamp + QStringLiteral("] ") + message;
}

QCoro::Task<> FileLogger::log(QString message)
{
    const QString line = formatLine(message);
    // The console line is printed before waiting for the lock, so console order follows call order
    // even while file writes queue up.
    debugLog(line);
    // The Guard lives until the coroutine ends, so it releases the lock even when appendLine
    // throws.
    auto guard = co_await logLock().lock();
    appendLine(logFilePath(), line);
}

QCoro::Task<QString> FileLogger::readLog()
{
    const QString path = logFilePath();
    if (!QFileInfo::exists(path))
        co_return QStringLiteral("No logs found yet.");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return QStringLiteral("Failed to read log file: ") + file.errorString();
    const QByteArray bytes = file.readAll();
    // readAll alone cannot distinguish a failed read from an empty file, so the device error is
    // checked.
    if (file.error() != QFileDevice::NoError)
        co_return QStringLiteral("Failed to read log file: ") + file.errorString();
    co_return QString::fromUtf8(bytes);
}

void debugLog(const QString &message)
{
    qCDebug(lcDebugLog).noquote() << message;
}
