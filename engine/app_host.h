#pragma once
// What the engine hands the application code when it starts it: the application's only view
// of its host. The application library exports `zelvomesh_app_main` (see kAppEntrySymbol); the
// engine calls it on the event loop once the runner has registered its plugins.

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
    // Loads a QML component whose root is an Item as the view's root item, sized to the window.
    // The runner shows the window after the first frame drawn with it.
    virtual bool loadRoot(const QUrl &url) = 0;
    // Messenger for method channels to the runner's plugins (engine/method_channel.h). It stays
    // valid to the end of the process; once the engine has shut down it delivers nothing.
    virtual BinaryMessenger &messenger() = 0;
    // The engine project's assets folder (data/app_assets), holding the asset files under their
    // asset names ("assets/...").
    virtual QString assetsPath() const = 0;
    // Command-line arguments after the program name, as UTF-8 texts.
    virtual QStringList entrypointArguments() const = 0;
};

inline constexpr const char *kAppEntrySymbol = "zelvomesh_app_main";
// Signature of the entry point; returns 0 when the application started.
using AppEntryFunction = int (*)(AppHost *host);

} // namespace engine
