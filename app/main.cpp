// Entry of the application library (data/app.so), called by the engine: wires the core to the
// host (tunnel channel, desktop services, hooks) and starts the start-up steps.
#include "core/network/api_caller_operations_hooks.h"
#include "core/tunnels/vpn_manager.h"
#include "engine/app_host.h"
#include "engine/deep_link_endpoint.h"
#include "platform/qt_desktop_services.h"
#include "screens/assistant/widgets/warning_overlay_voice.h"
#include "screens/keys/certificate_list_screen.h"
#include "screens/keys/zelvo_profile_transfer_screen.h"
#include "screens/loading/loading_screen.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/main_page/placeholder_page.h"
#include "screens/network_page/zelvomesh_page.h"
#include "screens/pairing/orvella_scan_screen.h"
#include "shell/app_main.h"
#include "shell/assets.h"
#include "shell/deep_link_receiver.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "shell/screen_routes.h"
#include "shell/qt_system_tray.h"
#include "shell/quick_window_control.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGlobal>

namespace {

// Everything the application keeps for the life of the process.
struct Application {
    explicit Application(engine::AppHost &host)
        : host(host), window(host.window()),
          main(AppPlatform{window, tray, notifier, TunnelControl::instance(), StartupSteps::core(),
                           [] { Fonts::loadApplicationFonts(); },
                           [this] { return showRoot(); },
                           Assets::path(QStringLiteral("assets/images/zelvo.ico"))})
    {
        desktop.setNotificationPresenter(
            [this](const QString &title, const QString &body) { tray.showMessage(title, body); });
    }

    bool showRoot()
    {
        MyApp::instance().mount();
        return host.loadRoot(MyApp::rootView());
    }

    engine::AppHost &host;
    QuickWindowControl window;
    QtSystemTray tray;
    zelvo::QtDesktopServices desktop;
    ServicesDesktopNotifier notifier;
    AppMain main;
};

} // namespace

extern "C" Q_DECL_EXPORT int zelvomesh_app_main(engine::AppHost *host)
{
    if (!host)
        return 1;
    static Application *application = nullptr;
    if (application)
        return 0;

    Assets::setRoot(host->assetsPath());
    Shell::prepareEngine(host->qmlEngine());
    MyApp::setStartRoute(&LoadingScreen::makeRoute);
    AssistantWarningVoice::install();
    NetworkContainerScreen::makeHomeTab = &ZelvomeshPage::makeRoute;
    ScreenRoutes::joinPass = [](const QString &code) { return OrvellaScanScreen::makeRoute(code); };
    ScreenRoutes::certificateList = [] { return CertificateListScreen::makeRoute(); };
    ScreenRoutes::profileTransfer = [](bool importOnly) { return ZelvoProfileTransferScreen::makeRoute(importOnly); };
    // PLACEHOLDER pages until the settings and help-video screens exist.
    ScreenRoutes::settingsPage = [] {
        return PlaceholderPage::makeRoute(QStringLiteral("settings"), QStringLiteral("SettingsScreen"), true);
    };
    ScreenRoutes::faqVideos = [] {
        return PlaceholderPage::makeRoute(QStringLiteral("help_videos"), QStringLiteral("FaqVideosScreen"), true);
    };
    QQuickWindow *window = &host->window();
    size_utils::setViewSource({[window] { return QSizeF(window->size()); }, {}});
    // The application lives on in the tray; it ends through "Exit" only.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Links: the one this start carries, and those later starts hand over.
    auto *links = new LocalDeepLinkReceiver(host->entrypointArguments(), QCoreApplication::instance());
    links->listen(QString::fromStdString(engine::deepLinkEndpoint()));
    DeepLinkReceiver::setInstance(links);

    VpnManager::setUp(host->messenger());
    zelvo::installBackendOperationHooks();

    application = new Application(*host);
    zelvo::DesktopServices::setInstance(&application->desktop);
    application->main.run();
    return 0;
}
