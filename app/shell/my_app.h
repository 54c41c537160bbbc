#pragma once
// The root of the application: owns the navigator's first page (the splash), receives deep
// links, checks at start whether the tunnel and the internet answer, and polls the backend for
// server warnings, which it puts in front of everything as an overlay.

#include "core/base/scheduler.h"
#include "models/warning_model.h"
#include "shell/screen_state.h"

#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>
#include <qcoro/qcorotask.h>

class Route;

#include <functional>

class Route;

class MyApp : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int openOverlays READ openOverlays NOTIFY openOverlaysChanged)

public:
    static constexpr qint64 firstWarningCheckDelayMs = 10'000;
    static constexpr qint64 warningCheckIntervalMs = 60'000;
    static constexpr qint64 overlayDelayMs = 500;
    static constexpr qint64 overlayRetryMs = 1000;

    static MyApp &instance();
    static MyApp *create(QQmlEngine *, QJSEngine *);

    // The root view file.
    static QUrl rootView();

    // Makes the first page (the splash). Given by the application, which links the screens:
    // the shell depends on none of them.
    static void setStartRoute(std::function<Route *()> makeRoute);
    // What the start-up's reachability check waits for before it starts its ping processes: the
    // window's first frame in the application, so that frame does not wait for them (none: at once).
    static void setStartupCheckWait(std::function<QCoro::Task<>()> wait);

    // The root view was built.
    Q_INVOKABLE void built();

    // A link from outside: a web join-pass link or an app-scheme link; others are ignored.
    void handleDeepLink(const QString &link);
    // One warning check, and what its answer means for the overlay.
    QCoro::Task<> checkForWarningsNow();

    // Ends the root and makes it new, to be started again (tests: the root lives once per process).
    void restart();

    WarningModelPtr currentWarning() const { return m_currentWarning; }
    int openOverlays() const { return m_openOverlays; }
    Route *overlayRoute() const { return m_overlayRoute; }

signals:
    void openOverlaysChanged();
    // A warning check has been answered and handled.
    void warningChecked();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    MyApp() = default;
    QCoro::Task<> initDeepLinks();
    QCoro::Task<> checkVpnConnection();
    void startWarningChecks();
    void handleWarning(const WarningModelPtr &warning);
    void showWarningOverlay(const WarningModelPtr &warning);
    void removeWarningOverlay();
    void overlayEnded(Route *route, const WarningModelPtr &warning, bool dismissed);
    void setOpenOverlays(int count);

    WarningModelPtr m_currentWarning;
    int m_openOverlays = 0;
    QPointer<Route> m_overlayRoute;
    QMetaObject::Connection m_linkSubscription;
    zelvo::Timer m_firstCheck;
    zelvo::Timer m_warningTimer;
    zelvo::Timer m_overlayTimer;
};

// "warningReceivedNotification" carries a warning.
Q_DECLARE_METATYPE(WarningModelPtr)
