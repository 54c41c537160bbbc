// Entry of the application library (data/app.so), called by the engine: wires the core to the
// host (tunnel channel, desktop services, hooks) and starts the start-up steps.
#include "core/network/api_caller_operations_hooks.h"
#include "core/tunnels/vpn_manager.h"
#include "engine/app_host.h"
#include "engine/deep_link_endpoint.h"
#include "platform/qt_desktop_services.h"
#include "screens/assistant/chat/avatar_chat_screen.h"
#include "screens/assistant/home/avatar_zelvo_vpn_screen.h"
#include "screens/assistant/widgets/warning_overlay_voice.h"
#include "screens/devices/exit_node_screen.h"
#include "screens/devices/group_selection_screen.h"
#include "screens/devices/search_devices_screen.h"
#include "screens/files/file_chooser_screen.h"
#include "screens/keys/certificate_list_screen.h"
#include "screens/keys/zelvo_profile_transfer_screen.h"
#include "screens/loading/loading_screen.h"
#include "screens/main_page/network_container_screen.h"
#include "screens/network_page/network_page_routes.h"
#include "screens/network_page/zelvomesh_page.h"
#include "screens/network_switcher/network_switch_dialog.h"
#include "screens/notifications/faq_videos_screen.h"
#include "screens/notifications/notification_screen.h"
#include "screens/pairing/add_network_qr_code_screen.h"
#include "screens/pairing/orvella_scan_screen.h"
#include "screens/settings/settings_screen.h"
#include "shell/app_main.h"
#include "shell/assets.h"
#include "shell/deep_link_receiver.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "shell/screen_routes.h"
#include "shell/termination_signals.h"
#include "shell/qt_system_tray.h"
#include "shell/quick_window_control.h"
#include "shell/view_precompiler.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGlobal>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The screens of other groups that the network page opens.
void wireNetworkPageRoutes()
{
    // The network page calls these hooks to build screens of other groups; they are all assigned
    // here during start-up, before the Application runs.
    NetworkPageRoutes::exitNodeScreen = [](const DevicePtr &device) { return ExitNodeScreen::makeRoute(device); };
    NetworkPageRoutes::searchDevices = [] { return SearchDevicesScreen::makeRoute(); };
    NetworkPageRoutes::hubSelection = [](const NetworkPageRoutes::HubSelection &selection) {
        // The callback is built before its screen exists, so it captures a shared slot that is
        // filled just after; as a QPointer, the slot reads null once that screen object is
        // deleted.
        auto screen = std::make_shared<QPointer<ScreenState>>();
        auto *selectionScreen = new GroupSelectionScreen(
            selection.hubs, selection.device, selection.canChangeAdmin, selection.initialNetworkAdmin,
            [screen, onSelected = selection.onSelected](const QList<GroupIDSelectedViewModel> &,
                                                        const OrderedMap<bool> &membership, bool networkAdmin,
                                                        const OrderedMap<bool> &hubAdmins) {
                // An empty onSelected makes a selection do nothing.
                if (onSelected)
                    onSelected(*screen, membership, networkAdmin, hubAdmins);
            });
        *screen = selectionScreen;
        return GroupSelectionScreen::makeRoute(selectionScreen);
    };
    NetworkPageRoutes::joinAnotherNetwork = [](std::function<void()> onJoined) {
        return AddNetworkQrCodeScreen::makeRoute(std::move(onJoined));
    };
    NetworkPageRoutes::networkSwitcher = [](const ScreenContext &context, std::function<void()> joinAnother) {
        // Unlike the other hooks this one returns no route: it shows the shared switch dialog in
        // the given context.
        NetworkSwitchDialog::shared().showSwitchNetwork(context, std::move(joinAnother));
    };
}

// Everything the application keeps for the life of the process.
struct Application {
    // Members are built in declaration order, not in this list's order; main is declared last, so
    // window, tray and notifier already exist when AppPlatform takes them. Its showRoot callback
    // keeps this for the object's life.
    Application(engine::AppHost &host, std::unique_ptr<ViewPrecompiler> firstViews)
        : host(host), firstViews(std::move(firstViews)), window(host.window()), tray(&host.qmlEngine()),
          main(AppPlatform{window, tray, notifier, TunnelControl::instance(), StartupSteps::core(),
                           [] { Fonts::loadApplicationFonts(); },
                           [this] { return showRoot(); },
                           Assets::path(QStringLiteral("assets/images/zelvo.ico"))})
    {
        // Desktop dialogs are tied to the host's engine and window, and desktop notifications are
        // shown as tray messages.
        desktop.setDialogWindow(host.qmlEngine(), host.window());
        desktop.setFallbackChooser(&FileChooserScreen::choose);
        desktop.setNotificationPresenter(
            [this](const QString &title, const QString &body) { tray.showMessage(title, body); });
    }

    // Called through the AppPlatform callback. It mounts the app and loads the root view, then
    // releases the precompiled first views whether or not the root was shown; the result tells
    // whether it was.
    bool showRoot()
    {
        MyApp::instance().mount();
        const bool shown = host.loadRoot(MyApp::rootView());
        firstViews.reset();
        return shown;
    }

    engine::AppHost &host;
    std::unique_ptr<ViewPrecompiler> firstViews;
    QuickWindowControl window;
    QtSystemTray tray;
    zelvo::QtDesktopServices desktop;
    ServicesDesktopNotifier notifier;
    AppMain main;
};

} // namespace

// Returns 1 for a null host and 0 otherwise; a call after the first set-up returns 0 at once and
// changes nothing.
extern "C" Q_DECL_EXPORT int zelvomesh_app_main(engine::AppHost *host)
{
    if (!host)
        return 1;
    // Held for the whole process and never deleted; the termination and start-up-check callbacks
    // below reach it through this static.
    static Application *application = nullptr;
    if (application)
        return 0;
#ifdef __GLIBC__
    // Large passing buffers (a parse, a picture's decode, a reply) go back to the system when
    // freed. By default glibc raises this bound to the size of the first such buffer freed, and
    // every later one of up to that size stays in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

    // Set before anything resolves assets; the Application's tray icon path comes from
    // Assets::path.
    Assets::setRoot(host->assetsPath());
    Shell::prepareEngine(host->qmlEngine());
    // Compiled on the engine's loader thread while the start-up steps run.
    auto firstViews =
        std::make_unique<ViewPrecompiler>(host->qmlEngine(), QList<QUrl>{MyApp::rootView(), LoadingScreen::view()});
    // The loading screen opens first, and its view is among those precompiled above.
    MyApp::setStartRoute(&LoadingScreen::makeRoute);
    AssistantWarningVoice::install();
    // Each hook names the screen that another part opens. The settings tab is built with false and
    // the standalone settings page with true.
    NetworkContainerScreen::makeHomeTab = &ZelvomeshPage::makeRoute;
    NetworkContainerScreen::makeAvatarVpnTab = &AvatarZelvoVpnScreen::makeTabRoute;
    wireNetworkPageRoutes();
    ScreenRoutes::joinPass = [](const QString &code) { return OrvellaScanScreen::makeRoute(code); };
    NetworkContainerScreen::makeSettingsTab = [] { return SettingsScreen::makeRoute(false); };
    ScreenRoutes::settingsPage = [] { return SettingsScreen::makeRoute(true); };
    ScreenRoutes::notifications = &NotificationScreen::makeRoute;
    ScreenRoutes::faqVideos = &FaqVideosScreen::makeRoute;
    ScreenRoutes::avatarChat = [] { return AvatarChatScreen::makeRoute(); };
    ScreenRoutes::certificateList = [] { return CertificateListScreen::makeRoute(); };
    ScreenRoutes::profileTransfer = [](bool importOnly) { return ZelvoProfileTransferScreen::makeRoute(importOnly); };
    QQuickWindow *window = &host->window();
    // Sizes follow the host window's current size, read again on each call.
    size_utils::setViewSource({[window] { return QSizeF(window->size()); }, {}});
    // The application lives on in the tray; it ends through "Exit" only.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // Links: the one this start carries, and those later starts hand over.
    auto *links = new LocalDeepLinkReceiver(host->entrypointArguments(), QCoreApplication::instance());
    // The receiver is parented to the application object, so Qt frees it with that object.
    links->listen(QString::fromStdString(engine::deepLinkEndpoint()));
    DeepLinkReceiver::setInstance(links);

    VpnManager::setUp(host->messenger());
    zelvo::installBackendOperationHooks();

    // Built only after every hook above is set; building it reads the TunnelControl and
    // StartupSteps instances.
    application = new Application(*host, std::move(firstViews));
    // A termination signal takes the same path as the tray's Exit item; application is already set
    // by the time this is installed.
    TerminationSignals::install([] { application->main.tray().handleMenuItem(QStringLiteral("exit")); });
    // The start-up check waits for the window's first frame.
    MyApp::setStartupCheckWait([] { return application->window.waitUntilFirstFrame(); });
    // The desktop services live inside the Application, so they can be published only once it
    // exists.
    zelvo::DesktopServices::setInstance(&application->desktop);
    application->main.run();
    return 0;
}
