#include "gallery.h"

#include "core/network/api_caller.h"
#include "core/security/network_records.h"
#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/state/app_state.h"
#include "core/utils/screen_metrics.h"
#include "core/utils/translations.h"
#include "models/device.h"
#include "models/zelvo_network_model.h"
#include "support/run_task.h"

#include "shell/assets.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QQmlComponent>
#include <QQmlContext>
#include <stdexcept>

namespace gallery {

namespace {

int g_width = 400;
zelvo::test::BackendProcess *g_backend = nullptr; // until a shot first needs the stand-in
QString g_locale = QStringLiteral("en_GB");

std::vector<Shot> &registry()
{
    static std::vector<Shot> shots;
    return shots;
}

} // namespace

int add(const QString &name, Make make)
{
    registry().push_back(Shot{name, std::move(make)});
    return int(registry().size());
}

const std::vector<Shot> &shots()
{
    return registry();
}

zelvo::test::BackendProcess &backend()
{
    static zelvo::test::BackendProcess *process = g_backend = [] {
        auto *started = new zelvo::test::BackendProcess;
        if (!started->isRunning())
            throw std::runtime_error("the stand-in backend did not start");
        started->applyToSettings();
        return started;
    }();
    return *process;
}

void setLocaleName(const QString &name)
{
    g_locale = name;
}

void useLocale()
{
    Utils::overrideSystemLocaleName(g_locale);
}

void Stage::setWidth(int width)
{
    g_width = width;
}

int Stage::width()
{
    return g_width;
}

namespace {

QQmlEngine &sharedEngine()
{
    // Never destroyed: it would outlive the application object at exit.
    static QQmlEngine *engine = new QQmlEngine;
    return *engine;
}

} // namespace

Stage::Stage()
    : m_engine(sharedEngine()), m_context(std::make_unique<QQmlContext>(m_engine.rootContext())),
      m_window(std::make_unique<QQuickWindow>())
{
    Shell::prepareEngine(m_engine);
    m_window->resize(width(), kHeight);
    m_window->setColor(QColor(0xFF1E192C));
    size_utils::reset();
    // Sized by this shot's first screen, as in a process of its own, not by an earlier shot's.
    ScreenMetrics::reset();
    size_utils::setViewSource({[] { return QSizeF(width(), kHeight); }, {}});
    m_animations.install();
}

Stage::~Stage()
{
    m_root.reset();
    m_animations.uninstall();
    m_window.reset();
    m_context.reset();
    // What the scene's scripts made and own (and what they queued for those objects) goes now,
    // before the shot's state objects, as it went with an engine of the shot's own.
    m_engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickItem *Stage::load(const QByteArray &qml, const QVariantMap &context)
{
    for (auto it = context.begin(); it != context.end(); ++it)
        m_context->setContextProperty(it.key(), it.value());
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/gallery_shot.qml")));
    m_root.reset(qobject_cast<QQuickItem *>(component.create(m_context.get())));
    if (!m_root)
        throw std::runtime_error(component.errorString().toStdString());
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(QSizeF(width(), kHeight));
    m_window->show();
    advance(0);
    return m_root.get();
}

void Stage::advance(qint64 ms)
{
    // Virtual time in frame-sized steps, so views that follow a clock see every step.
    for (qint64 done = 0; done < ms; done += 16) {
        m_clock.advanceBy(std::min<qint64>(16, ms - done));
        m_animations.step();
    }
    m_clock.runDue();
    m_animations.step();
    QCoreApplication::processEvents();
}

bool Stage::waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer real;
    real.start();
    for (;;) {
        m_clock.runDue();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_clock.settle();
        if (done())
            return true;
        if (real.elapsed() >= 60000)
            return false;
        QThread::usleep(500);
        advance(100);
    }
}

QImage Stage::grab()
{
    // What the last step posted runs, and a frame is drawn before the one kept: a layer or an
    // effect source takes its new content only in the frame after its source changed.
    m_clock.settle();
    QCoreApplication::processEvents();
    m_window->grabWindow();
    return m_window->grabWindow();
}

void freshInstallation()
{
    // The files themselves: a store an earlier shot left unreadable takes no removal.
    QFile::remove(zelvo::SecureStore::shared().filePath());
    QFile::remove(zelvo::SecureStore::shared().backupPath());
    QFile::remove(zelvo::PreferencesStore::shared().filePath());
    AppState::resetAllFields();
    if (!g_backend)
        return;
    g_backend->control(Json{{"cmd", "clearFaults"}});
    g_backend->control(Json{{"op", "reset"}});
}

NetworkSetupResponsePtr ownNetwork()
{
    static QSet<QString> accounts;
    const QString account = AppState::userID.value_or(QString());
    if (accounts.contains(account))
        throw std::runtime_error("the account of an earlier shot is still here: " + account.toStdString());
    accounts.insert(account);
    const NetworkSetupResponsePtr setup = zelvo::test::runTask(ApiCaller::shared().createNetwork());
    if (!setup || !setup->networkID)
        throw std::runtime_error("the network could not be made");
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = setup->networkID;
    network->deviceID = setup->deviceID;
    network->friendlyName = setup->networkName;
    network->networkSetupResponse = setup;
    Utils::saveNetworkForNetworkID(*setup->networkID, network);
    Utils::saveCurrentNetworkWithNetworkSetupResponse(setup);
    return setup;
}

void seedNetworkWithServer(bool used)
{
    auto setup = std::make_shared<NetworkSetupResponse>();
    setup->deviceID = QStringLiteral("this-device");
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = QStringLiteral("gallery-network");
    network->deviceID = setup->deviceID;
    network->networkSetupResponse = setup;
    AppState::userCurrentNetwork = network;
    AppState::userID = QStringLiteral("gallery-user");
    auto server = std::make_shared<Device>();
    server->deviceID = QStringLiteral("gallery-server");
    server->isVPN = true;
    server->nickname = QStringLiteral("VPN Germany");
    server->exitNode = std::make_shared<ExitNode>();
    server->exitNode->publicIp = QStringLiteral("127.0.10.1");
    server->exitNode->isInUse = used;
    server->exitNode->peers = OrderedMap<WgPeerModelPtr>();
    if (used)
        server->exitNode->peers->insert(setup->deviceID, std::make_shared<WgPeerModel>());
    AppState::userDevices = std::make_shared<DeviceList>();
    AppState::userDevices->devices = {server};
}


} // namespace gallery
