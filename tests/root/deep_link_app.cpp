// The root's link handling inside the real runner: an application library that installs the
// local link receiver, starts the root and reports every add-device link the root posts, so a
// test can start two runner processes and see a second start's link arrive in the first.
#include "core/events/app_notification_center.h"
#include "engine/app_host.h"
#include "engine/deep_link_endpoint.h"
#include "shell/deep_link_receiver.h"
#include "shell/my_app.h"
#include "shell/navigator.h"
#include "shell/tunnel_control.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

class NoTunnels final : public TunnelControl {
public:
    QCoro::Task<> stopAllTunnels() override { co_return; }
};

} // namespace

extern "C" Q_DECL_EXPORT int zelvomesh_app_main(engine::AppHost *host)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            QCoreApplication::quit();
        }
    });
    static NoTunnels tunnels;
    TunnelControl::setInstance(&tunnels);

    auto *receiver = new LocalDeepLinkReceiver(host->entrypointArguments(), QCoreApplication::instance());
    const bool listening = receiver->listen(QString::fromStdString(engine::deepLinkEndpoint()));
    DeepLinkReceiver::setInstance(receiver);

    auto *observer = new QObject(QCoreApplication::instance());
    AppNotificationCenter::subscribe(QString::fromLatin1(AppNotificationName::deepLinkAddDevice), observer,
                                     [](const QVariant &link) { say("posted " + link.toString().toUtf8()); });
    Navigator::instance().attach();
    MyApp::instance().mount();
    say(listening ? "listening" : "not listening");
    return 0;
}
