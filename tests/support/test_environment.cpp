#include "support/test_environment.h"

#include "core/base/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelvo::test {

namespace {

QTemporaryDir *g_home = nullptr;

void setDefault(const char *name, const QByteArray &value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

QtMessageHandler g_previousHandler = nullptr;

// Qt only warns about a connection to a missing object and goes on; in a test that is a fault,
// even at exit, where it once came before a double free.
void failOnBrokenConnections(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    if (context.category && std::strcmp(context.category, "qt.core.qobject.connect") == 0) {
        std::fprintf(stderr, "broken connection: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void setUpTestEnvironment()
{
    if (!g_home) {
        g_previousHandler = qInstallMessageHandler(failOnBrokenConnections);
        g_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zelvomesh-test-XXXXXX"));
        const QByteArray home = g_home->path().toUtf8();
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        qputenv("XDG_STATE_HOME", home + "/.local/state");
        QDir().mkpath(g_home->path() + QStringLiteral("/runtime"));
        QFile::setPermissions(g_home->path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", home + "/runtime");
        std::atexit([] {
            delete g_home;
            g_home = nullptr;
        });
    }
    // Closed loopback ports: a test that forgets to start the stand-in backend fails fast.
    setDefault("ZELVOMESH_MAIN_ENDPOINT", "https://127.0.0.1:9");
    setDefault("ZELVOMESH_RELAY_ENDPOINTS",
               "https://127.0.0.1:9/app,https://127.0.0.1:9/app,https://127.0.0.1:9/app,https://127.0.0.1:9/app");
    setDefault("ZELVOMESH_INTERNET_CHECK_HOST", "127.0.0.1");
    setDefault("ZELVOMESH_CHINA_CHECK_OUTSIDE_HOST", "127.0.0.1");
    setDefault("ZELVOMESH_CHINA_CHECK_INSIDE_HOST", "127.0.0.1");
    setDefault("QT_QPA_PLATFORM", "offscreen");
    // The media framework's list of the machine's plugins: in a fresh home each process would
    // scan them all again (about a second of work); it checks the shared list against the
    // plugins itself and replaces it whole.
    setDefault("GST_REGISTRY", ZELVO_TEST_CACHE_DIR "/media-plugins.bin");
    reloadSettings();
}

QString testHome() { return g_home ? g_home->path() : QString(); }

} // namespace zelvo::test
