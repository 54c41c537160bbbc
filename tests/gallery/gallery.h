#pragma once
// The screens gallery: every screen in its main states as a PNG, for people to review. A shot
// is one state of one screen, made on a Stage (a window 400 px wide unless the gallery is run at
// another width, 720 high, with the application's QML engine and a virtual clock); add one with
// a single line in a *_shots.cpp file here:
//
//   ZELVO_GALLERY_SHOT("pairing-waiting", [](gallery::Stage &stage) { ... stage.load(...); });
//
// scripts/screens renders every shot into one folder.

#include "models/network_setup_response.h"
#include "backend_process.h"
#include "support/virtual_scheduler.h"

#include <QAnimationDriver>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace gallery {

// Qt Quick's animations (fades, behaviours) on the stage's virtual clock, so a shot shows them
// finished rather than at whatever moment real time reached.
class VirtualAnimationDriver : public QAnimationDriver {
public:
    explicit VirtualAnimationDriver(const zelvo::test::VirtualScheduler &clock) : m_clock(clock) {}
    qint64 elapsed() const override { return m_clock.elapsedMs(); }
    void step() { advance(); }

private:
    const zelvo::test::VirtualScheduler &m_clock;
};

// A shot's window on the process's one QML engine (an engine per shot took a quarter of the
// gallery's time). What the engine holds of a shot goes with the shot (see ~Stage); what stays
// is the compiled views, which depend on the QML files alone.
class Stage {
public:
    static constexpr int kHeight = 720;
    // The width of every stage made from now on (400 px unless set).
    static void setWidth(int width);
    static int width();

    Stage();
    ~Stage();

    QQmlEngine &engine() { return m_engine; }
    QQuickWindow &window() { return *m_window; }
    zelvo::test::VirtualScheduler &clock() { return m_clock; }

    // Loads a QML scene (its text, importing the modules of the views it shows)
    // filling the window. `context` names objects the scene refers to, such as a screen's
    // state object. Throws when the scene does not load.
    QQuickItem *load(const QByteArray &qml, const QVariantMap &context = {});
    // Keeps an object (a state class, a controller) alive for the shot.
    template <class T> T *keep(T *object)
    {
        m_kept.emplace_back(object);
        return object;
    }
    // Moves virtual time on and lets the scene lay out and paint.
    void advance(qint64 ms);
    // Runs the event loop until `done`, virtual time moving on by 100 ms each round while it
    // waits (loopback traffic to the stand-in takes real time); at most 60 s of real time
    // (a loaded machine takes that long to run the 20 s of virtual time an exit-node update waits).
    bool waitUntil(const std::function<bool()> &done);
    QImage grab();

private:
    zelvo::test::VirtualScheduler m_clock;
    VirtualAnimationDriver m_animations{m_clock};
    std::vector<std::unique_ptr<QObject>> m_kept;
    QQmlEngine &m_engine;
    // The names this shot's scene is given, none of them seen by a later shot.
    std::unique_ptr<QQmlContext> m_context;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

using Make = std::function<void(Stage &)>;

struct Shot {
    QString name; // the file name without ".png": "<screen>-<state>"
    Make make;
};

int add(const QString &name, Make make);

// The stand-in backend for shots that show its data: one for the whole program, started on first
// use, with the client's settings pointed at it. Shots seed it through its control channel.
zelvo::test::BackendProcess &backend();
const std::vector<Shot> &shots();

// The locale every shot is shown in ("en_GB" unless the gallery is run in another language); a
// shot that resets the application's locale sets this one.
void setLocaleName(const QString &name);
void useLocale();

// A fresh installation, made before every shot: no account, keys or preferences on disk and the
// process state reset. The secure store's backup goes too, or the store would bring the last
// shot's account back from it. The stand-in starts empty as well (no networks, passes, overrides
// or faults, its clock back), so a shot sees the same addresses wherever it runs and no run
// outgrows the stand-in's address ranges.
void freshInstallation();

// Seeds for shots. A network of this account's own at the stand-in, stored as the current one
// (keys and the handshake done before). Throws when an earlier shot's account makes it: that
// account's other networks would answer for this one at the stand-in.
NetworkSetupResponsePtr ownNetwork();
// This device in a network whose private server serves it (or, with `used` false, does not),
// in the application's state only.
void seedNetworkWithServer(bool used);

} // namespace gallery

#define ZELVO_GALLERY_CAT2(a, b) a##b
#define ZELVO_GALLERY_CAT(a, b) ZELVO_GALLERY_CAT2(a, b)
#define ZELVO_GALLERY_SHOT(name, ...) \
    static const int ZELVO_GALLERY_CAT(zelvoGalleryShot, __LINE__) = gallery::add(QStringLiteral(name), __VA_ARGS__)
