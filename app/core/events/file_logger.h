#pragma once
// The plain-text log "logs.txt" in the user's documents folder, kept across restarts and shown
// by the debug screen; and development-console lines that never reach the file.

#include <QString>
#include <qcoro/qcorotask.h>

class FileLogger {
public:
    // Appended lines empty the file first once it has grown past this many bytes.
    static constexpr qint64 maxSizeBytes = 5'242'880;

    // Appends "[<local ISO 8601 time>] <message>" and a line feed; appends run one at a time in
    // call order. A failed append throws std::runtime_error to the awaiting caller.
    static QCoro::Task<> log(QString message);
    // The whole log, "No logs found yet." without a file, or "Failed to read log file: <error>".
    static QCoro::Task<QString> readLog();

    static QString logFilePath();
    // The line as it goes into the file, without its line feed.
    static QString formatLine(const QString &message);
};

// A development-console line: on in debug builds, off by default in release builds (logging
// category "zelvo.debug"); never written to the log file.
void debugLog(const QString &message);
