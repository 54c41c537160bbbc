// The engine on Qt Quick: loads the application code from the project, runs its entry point on
// the event loop, hosts its root item in a window that stays hidden until the host shows it
// (nothing is rendered before that),
// and gives the runner's plugins their registrars on the platform thread's messenger.
#include "engine/app_host.h"
#include "engine/desktop_embedding.h"
#include "engine/message_router.h"
#include "engine/qt_values.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <cstdio>
#include <map>
#include <vector>

namespace engine {

namespace {

void report(const QString &text) { std::fprintf(stderr, "engine: %s\n", qPrintable(text)); }

QString absoluteFromExecutable(const std::filesystem::path &path)
{
    const QString text = QString::fromStdU16String(path.generic_u16string());
    if (QDir::isAbsolutePath(text))
        return QDir::cleanPath(text);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + text);
}

class Registrar final : public native::PluginRegistrar {
public:
    explicit Registrar(BinaryMessenger *messenger) : m_messenger(messenger) {}
    ~Registrar() override
    {
        // Newest first, as they may rely on older ones.
        while (!m_plugins.empty())
            m_plugins.pop_back();
    }
    BinaryMessenger *messenger() override { return m_messenger; }
    void addPlugin(std::unique_ptr<native::Plugin> plugin) override { m_plugins.push_back(std::move(plugin)); }

private:
    BinaryMessenger *m_messenger;
    std::vector<std::unique_ptr<native::Plugin>> m_plugins;
};

class QtViewController final : public ViewController, public Engine, public View, public AppHost {
public:
    QtViewController() = default;
    ~QtViewController() override;

    bool start(int width, int height, const EngineProject &project);

    // ViewController
    Engine *engine() override { return m_started ? this : nullptr; }
    View *view() override { return m_started ? this : nullptr; }

    // Engine
    void reloadSystemFonts() override;
    void setNextFrameCallback(std::function<void()> callback) override { m_nextFrame = std::move(callback); }
    native::PluginRegistrar *registrarForPlugin(const std::string &pluginName) override;
    std::optional<std::intptr_t> processExternalWindowMessage(void *, unsigned, std::uintptr_t, std::intptr_t) override
    {
        return std::nullopt; // Qt handles its own window's messages.
    }

    // View
    void *nativeWindow() override { return m_window.get(); }
    void forceRedraw() override;

    // AppHost
    QQmlEngine &qmlEngine() override { return *m_qml; }
    QQuickWindow &window() override { return *m_window; }
    bool loadRoot(const QUrl &url) override;
    BinaryMessenger &messenger() override { return m_router->appMessenger(); }
    QString assetsPath() const override { return m_assetsPath; }
    QStringList entrypointArguments() const override { return m_arguments; }

private:
    void runEntrypoint();
    void frameDrawn();
    void fitRoot();

    bool m_started = false;
    AppEntryFunction m_entry = nullptr;
    QString m_assetsPath;
    QStringList m_arguments;
    std::function<void()> m_nextFrame;
    bool m_rootLoaded = false;
    bool m_redrawPending = false;
    bool m_frameReadyQueued = false;

    // Kept to the end of the process once made: application objects may outlive the engine
    // and still hold the messenger; after shutdown it delivers nothing.
    MessageRouter *m_router = nullptr;
    std::map<std::string, std::unique_ptr<Registrar>> m_registrars;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_qml;
    QPointer<QQuickItem> m_root;
};

QtViewController::~QtViewController()
{
    m_context.reset();
    delete m_root.data();
    m_qml.reset();
    m_window.reset();
    if (m_router) {
        // Stop the platform thread before the plugins go, so none is in a call.
        m_router->shutdown();
        m_registrars.clear();
    }
}

bool QtViewController::start(int width, int height, const EngineProject &project)
{
    const QString libraryPath = absoluteFromExecutable(project.appLibraryPath);
    // Bound lazily: resolving every symbol of the application and its libraries up front costs
    // the start-up more than anything it shows first. A missing symbol fails at link time instead.
    QLibrary library(libraryPath);
    if (!library.load()) {
        report(QStringLiteral("cannot load the application code %1: %2").arg(libraryPath, library.errorString()));
        return false;
    }
    const std::string symbol = project.entrypoint.empty() ? std::string(kAppEntrySymbol) : project.entrypoint;
    m_entry = reinterpret_cast<AppEntryFunction>(library.resolve(symbol.c_str()));
    if (!m_entry) {
        report(QStringLiteral("the application code %1 has no entry point %2")
                   .arg(libraryPath, QString::fromStdString(symbol)));
        library.unload();
        return false;
    }
    // The library stays loaded for the life of the process: its types stay registered with Qt.

    m_assetsPath = absoluteFromExecutable(project.assetsPath);
    for (const std::string &argument : project.entrypointArguments)
        m_arguments.append(toQString(argument));

    m_router = new MessageRouter();
    m_context = std::make_unique<QObject>();
    m_window = std::make_unique<QQuickWindow>();
    const qreal ratio = m_window->devicePixelRatio() > 0 ? m_window->devicePixelRatio() : 1.0;
    m_window->resize(qMax(1, qRound(width / ratio)), qMax(1, qRound(height / ratio)));
    m_qml = std::make_unique<QQmlEngine>();
    m_qml->addImportPath(QStringLiteral("qrc:/"));
    m_qml->setIncubationController(m_window->incubationController());
    QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_context.get(), [this] { frameDrawn(); },
                     Qt::QueuedConnection);
    QObject::connect(m_window.get(), &QWindow::widthChanged, m_context.get(), [this] { fitRoot(); });
    QObject::connect(m_window.get(), &QWindow::heightChanged, m_context.get(), [this] { fitRoot(); });

    m_started = true;
    // The entry point runs once the host has registered its plugins and entered the event loop.
    QMetaObject::invokeMethod(m_context.get(), [this] { runEntrypoint(); }, Qt::QueuedConnection);
    return true;
}

void QtViewController::runEntrypoint()
{
    const int code = m_entry(this);
    if (code != 0) {
        report(QStringLiteral("the application did not start (code %1)").arg(code));
        QCoreApplication::exit(1);
    }
}

void QtViewController::reloadSystemFonts()
{
    QCoreApplication::postEvent(m_window.get(), new QEvent(QEvent::ApplicationFontChange));
    m_window->update();
}

native::PluginRegistrar *QtViewController::registrarForPlugin(const std::string &pluginName)
{
    auto &slot = m_registrars[pluginName];
    if (!slot)
        slot = std::make_unique<Registrar>(&m_router->nativeMessenger());
    return slot.get();
}

void QtViewController::forceRedraw()
{
    // A shown window draws when it is exposed, and its frame is reported then.
    if (m_window->isVisible()) {
        m_window->update();
        return;
    }
    // Hidden: nothing is drawn before the window is shown, which would be a second render of
    // the same frame. Once the application has its root item the frame is ready: the host is
    // told, shows the window, and the first frame drawn is the one on screen, with content.
    if (!m_rootLoaded) {
        m_redrawPending = true;
        return;
    }
    if (m_frameReadyQueued)
        return;
    m_frameReadyQueued = true;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            m_frameReadyQueued = false;
            if (m_window->isVisible())
                m_window->update();
            else
                frameDrawn();
        },
        Qt::QueuedConnection);
}

void QtViewController::frameDrawn()
{
    if (auto callback = std::exchange(m_nextFrame, {}))
        callback();
}

void QtViewController::fitRoot()
{
    if (m_root)
        m_root->setSize(QSizeF(m_window->size()));
}

bool QtViewController::loadRoot(const QUrl &url)
{
    QQmlComponent component(m_qml.get(), url);
    QObject *object = component.isReady() ? component.create() : nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        for (const QQmlError &error : component.errors())
            report(error.toString());
        if (object)
            report(QStringLiteral("the root of %1 is not an item").arg(url.toString()));
        delete object;
        return false;
    }
    delete m_root.data();
    m_root = item;
    item->setParent(m_window->contentItem());
    item->setParentItem(m_window->contentItem());
    fitRoot();
    m_rootLoaded = true;
    if (std::exchange(m_redrawPending, false))
        forceRedraw();
    return true;
}

} // namespace

std::unique_ptr<ViewController> createViewController(int width, int height, const EngineProject &project)
{
    auto controller = std::make_unique<QtViewController>();
    controller->start(width, height, project);
    return controller;
}

unsigned monitorDpi(void *monitor)
{
    auto *screen = monitor ? static_cast<QScreen *>(monitor) : QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return static_cast<unsigned>(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

void resyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace engine
