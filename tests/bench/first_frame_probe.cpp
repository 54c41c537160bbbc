// Preloaded into a Qt Quick program (LD_PRELOAD): at the first frame a window puts on screen it
// prints "first-frame <CLOCK_REALTIME in ns> <resident kB>" to standard error and ends the
// process. Frames rendered into an image (a grab) do not count. With ZELVO_PROBE_SETTLE_MS set,
// the process runs on that long after the first frame and prints "settled <resident kB>" first,
// for what start-up left for after its first frame.
#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

long residentKilobytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atol(line + 6);
    std::fclose(status);
    return kb;
}

void firstFrame()
{
    static std::atomic_flag reported = ATOMIC_FLAG_INIT;
    if (reported.test_and_set())
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first-frame %lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                 residentKilobytes());
    std::fflush(stderr);
    const char *settle = std::getenv("ZELVO_PROBE_SETTLE_MS");
    const int settleMs = settle ? std::atoi(settle) : 0;
    if (settleMs <= 0)
        ::_exit(0);
    // Reported on the event loop's thread, which may not be the one that drew the frame.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [settleMs] {
            QTimer::singleShot(settleMs, [] {
                std::fprintf(stderr, "settled %ld\n", residentKilobytes());
                std::fflush(stderr);
                ::_exit(0);
            });
        },
        Qt::QueuedConnection);
}

// Hooks every Qt Quick window the first time one of its events passes.
class WindowHook final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window && !window->property("zelvoFirstFrameProbe").isValid()) {
            window->setProperty("zelvoFirstFrameProbe", true);
            connect(window, &QQuickWindow::frameSwapped, window, firstFrame, Qt::DirectConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

void install()
{
    // The program's own child processes run as they would without the probe, not with a Qt
    // Quick loaded into each of them.
    ::unsetenv("LD_PRELOAD");
    QCoreApplication::instance()->installEventFilter(new WindowHook);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
