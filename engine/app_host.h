#pragma once
// What the engine hands the application code when it starts it: the application's only view
// of its host. The application library exports `zelvomesh_app_main` (see kAppEntrySymbol).

#include <QString>
#include <QStringList>

class QQmlEngine;
class QQuickWindow;
class QUrl;

namespace engine {

class BinaryMessenger;

class AppHost {
public:
    virtual ~AppHost() = default;

    // The engine's QML engine; the application registers its context objects here.
    virtual QQmlEngine &qmlEngine() = 0;
    // The view's window (created hidden; the runner shows it after the first frame).
    virtual QQuickWindow &window() = 0;
    // Loads a QML component as the view's root item.
    virtual bool loadRoot(const QUrl &url) = 0;
    // Messenger for method channels to the runner's plugins.
    virtual BinaryMessenger &messenger() = 0;
    // The engine project's assets folder.
    virtual QString assetsPath() const = 0;
    // Command-line arguments after the program name, as UTF-8 texts.
    virtual QStringList entrypointArguments() const = 0;
};

inline constexpr const char *kAppEntrySymbol = "zelvomesh_app_main";
// Signature of the entry point; returns 0 when the application started.
using AppEntryFunction = int (*)(AppHost *host);

} // namespace engine
