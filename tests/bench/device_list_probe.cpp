// Preloaded into the application (LD_PRELOAD): watches its window for the tab bar and then for
// the first shown device card, and prints "tabs <ns>" and "list <ns> <main thread CPU ns>"
// (CLOCK_REALTIME) to standard error as each first shows, then ends the process. The tree is
// looked at every 10 ms on the event loop's thread.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long nowNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool shows(QQuickItem *item, const QString &prefix)
{
    if (!item || !item->isVisible())
        return false;
    if (item->objectName().startsWith(prefix) && item->width() > 0 && item->height() > 0)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (shows(child, prefix))
            return true;
    return false;
}

void watch()
{
    static bool tabs = false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !quick->isVisible())
            continue;
        if (!tabs && shows(quick->contentItem(), QStringLiteral("tabBar"))) {
            tabs = true;
            std::fprintf(stderr, "tabs %lld\n", nowNs(CLOCK_REALTIME));
            std::fflush(stderr);
        }
        if (tabs && shows(quick->contentItem(), QStringLiteral("deviceCard_"))) {
            std::fprintf(stderr, "list %lld %lld\n", nowNs(CLOCK_REALTIME), nowNs(CLOCK_THREAD_CPUTIME_ID));
            std::fflush(stderr);
            ::_exit(0);
        }
    }
}

void install()
{
    ::unsetenv("LD_PRELOAD");
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, watch);
    timer->start(10);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
