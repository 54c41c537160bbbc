// A small application library for the engine's and the runner's tests. It reports what it sees
// on standard output, draws a red root item unless told otherwise, and ends the process when its
// standard input closes, so a runner started by a test never outlives the test.
#include "engine/app_host.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QUrl>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

void quitWhenStdinCloses()
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            QCoreApplication::quit();
        }
    });
}

} // namespace

extern "C" Q_DECL_EXPORT int zelvomesh_app_main(engine::AppHost *host)
{
    const QStringList arguments = host->entrypointArguments();
    QByteArray line = "arguments:";
    for (const QString &argument : arguments)
        line += ' ' + argument.toUtf8().toHex();
    say(line);
    say("assets: " + host->assetsPath().toUtf8());
    if (arguments.contains(QStringLiteral("--fail")))
        return 3;
    if (arguments.contains(QStringLiteral("--watch-stdin")))
        quitWhenStdinCloses();

    QQuickWindow *window = &host->window();
    QObject::connect(window, &QQuickWindow::afterRendering, window, [window] {
        static bool first = true;
        if (std::exchange(first, false))
            say(window->isVisible() ? "first frame: visible" : "first frame: hidden");
    }, Qt::DirectConnection);
    QObject::connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            return;
        say("window shown");
        // In pixels, as the host placed it.
        const qreal ratio = window->devicePixelRatio();
        say(QStringLiteral("window: %1 at %2,%3 size %4x%5")
                .arg(window->title())
                .arg(qRound(window->x() * ratio))
                .arg(qRound(window->y() * ratio))
                .arg(qRound(window->width() * ratio))
                .arg(qRound(window->height() * ratio))
                .toUtf8());
    });
    return host->loadRoot(QUrl(QStringLiteral("qrc:/testapp/Main.qml"))) ? 0 : 4;
}
