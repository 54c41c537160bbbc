#pragma once
// The root against the stand-in backend on the virtual clock: a fresh identity, a navigator
// that exists, a fake for stopping tunnels, and helpers that wait (in real time) for a warning
// check's answer.

#include "operations_fixture.h"

#include "core/state/app_state.h"
#include "shell/app_contexts.h"
#include "shell/my_app.h"
#include "shell/navigator.h"
#include "shell/snack_bar_messenger.h"
#include "shell/tunnel_control.h"
#include "shell/warning_overlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zelvo::test {

class CountingTunnels final : public TunnelControl {
public:
    QCoro::Task<> stopAllTunnels() override
    {
        ++stops;
        co_return;
    }
    int stops = 0;
};

class RootTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        TunnelControl::setInstance(&tunnels);
        AppContexts::pendingAddDeviceLink.reset();
        AppContexts::pendingOrvellaPassCode.reset();
        QObject::connect(&MyApp::instance(), &MyApp::warningChecked, &m_watch, [this] { ++checks; });
    }
    void TearDown() override
    {
        MyApp::instance().restart();
        Navigator::instance().clear();
        clock.runDue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TunnelControl::setInstance(nullptr);
        OperationsTest::TearDown();
    }

    void startRoot(bool navigatorExists = true)
    {
        if (navigatorExists)
            Navigator::instance().attach();
        MyApp::instance().mount();
        settle();
    }

    // Lets real I/O (the start-up pings, a check's HTTPS call) finish without moving the clock.
    void settle()
    {
        clock.settle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        clock.runDue();
    }
    // Advances the clock and waits for the checks it started to be answered.
    void advanceAndWaitForChecks(qint64 ms, int expectedChecks)
    {
        clock.advanceBy(ms);
        QElapsedTimer timer;
        timer.start();
        while (checks < expectedChecks && timer.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.runDue();
        }
        ASSERT_EQ(checks, expectedChecks);
    }

    static Json warning(qint64 startsAt, qint64 expiresAt, bool block, qint64 updatedAt, const char *message = "Maintenance tonight")
    {
        return Json{{"message", message}, {"block", block}, {"expiresAt", expiresAt}, {"startsAt", startsAt},
                    {"createdAt", 0}, {"updatedAt", updatedAt}};
    }
    void seedWarnings(Json warnings) { model("seed", {{"warnings", std::move(warnings)}}); }
    // Starts the root with these warnings at the backend and lets the first check open its overlay.
    void startWithWarnings(Json warnings)
    {
        seedWarnings(std::move(warnings));
        startRoot();
        advanceAndWaitForChecks(MyApp::firstWarningCheckDelayMs, 1);
        clock.advanceBy(MyApp::overlayDelayMs);
    }

    WarningOverlay *overlay()
    {
        Route *route = MyApp::instance().overlayRoute();
        return route && Navigator::instance().contains(route) ? qobject_cast<WarningOverlay *>(route->screen()) : nullptr;
    }
    int overlaysOnNavigator()
    {
        int count = 0;
        for (int row = 0; row < Navigator::instance().depth(); ++row) {
            auto *route = Navigator::instance().data(Navigator::instance().index(row), Navigator::RouteRole).value<Route *>();
            count += route && qobject_cast<WarningOverlay *>(route->screen()) ? 1 : 0;
        }
        return count;
    }

    CountingTunnels tunnels;
    int checks = 0;

private:
    QObject m_watch;
};

} // namespace zelvo::test
