/*
 * Checks the shell's start-up, window, tray and exit behaviour against fakes that each append a
 * line to one shared QStringList, so a test can compare the whole order of calls with a single
 * expected list. The fakes' coroutine steps sleep on the fixture's virtual clock, and a test moves
 * them on with runUntilIdle, runDue or advanceBy rather than waiting in real time. StartupTest
 * builds an AppPlatform from its own members for each AppMain it runs. The tests outside the
 * fixture cover termination signals in child processes, time-based UUIDs and the core start-up
 * step that finds the data folder.
 */
#include "fake_window.h"
#include "shell_fixture.h"

#include "shell/app_main.h"
#include "shell/tray_controller.h"
#include "shell/uuid_v1.h"
#include "shell/window_setup.h"
#include "shell/startup_steps.h"
#include "shell/termination_signals.h"
#include "core/utils/folders.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>

namespace {

// Parses the identifier it is given into id, so a test can check which kind of UUID the shell
// made, and reports success as `available`, which a test sets to false to stand for a desktop with
// no tray.
class FakeTray final : public SystemTray {
public:
    explicit FakeTray(QStringList *log) : m_log(log) {}
    bool initSystemTray(const QString &identifier, const QString &title, const QString &iconPath,
                        const QString &toolTip) override
    {
        id = QUuid::fromString(identifier);
        // The tooltip is logged only as present or absent, so the expected log does not depend on
        // its text.
        m_log->append("tray icon " + title + " " + iconPath + (toolTip.isEmpty() ? "" : " tooltip"));
        return available;
    }
    void setContextMenu(const QList<TrayMenuItem> &items) override
    {
        QStringList labels;
        for (const TrayMenuItem &item : items)
            labels << item.label;
        // Only the labels reach the log, joined by commas, as in "tray menu Show,Hide,Exit".
        m_log->append("tray menu " + labels.join(','));
    }
    void popUpContextMenu() override { m_log->append("tray popup"); }

    bool available = true;
    QUuid id;

private:
    QStringList *m_log;
};

// Stopping takes 2000 ms of virtual time between its two log lines, so a test can tell whether the
// window went before or after the tunnels stopped.
class SlowTunnels final : public TunnelControl {
public:
    explicit SlowTunnels(QStringList *log) : m_log(log) {}
    QCoro::Task<> stopAllTunnels() override
    {
        m_log->append("tunnels stopping");
        co_await zelvo::sleep(2000);
        m_log->append("tunnels stopped");
    }

private:
    QStringList *m_log;
};

// Two steps suspend: finding the folder for 5 ms and checking the account for 50 ms, which is what
// lets the window lines in the expected log fall after "account" while that check is still
// pending.
class FakeSteps final : public StartupSteps {
public:
    explicit FakeSteps(QStringList *log) : m_log(log) {}
    QCoro::Task<> initTranslations() override
    {
        m_log->append("translations");
        co_return;
    }
    QCoro::Task<QString> findAppDataFolder() override
    {
        co_await zelvo::sleep(5);
        m_log->append("app data folder");
        co_return QStringLiteral("/data/zelvomesh");
    }
    QCoro::Task<> initBoxStore(const QString &folder) override
    {
        m_log->append("box store " + folder);
        co_return;
    }
    QCoro::Task<bool> checkAuthentication() override
    {
        m_log->append("account");
        co_await zelvo::sleep(50);
        // accountWorks decides the result, so a test can make the account check fail.
        co_return accountWorks;
    }
    bool accountWorks = true;

private:
    QStringList *m_log;
};

// Steps that never suspend, as the core's are.
class InstantSteps final : public StartupSteps {
public:
    QCoro::Task<> initTranslations() override { co_return; }
    QCoro::Task<QString> findAppDataFolder() override { co_return QString(); }
    QCoro::Task<> initBoxStore(const QString &) override { co_return; }
    QCoro::Task<bool> checkAuthentication() override { co_return true; }
};

class RecordingNotifier final : public DesktopNotifier {
public:
    explicit RecordingNotifier(QStringList *log) : m_log(log) {}
    void setup(const QString &appName, const QString &policy) override
    {
        m_log->append("notifier " + appName + " " + policy);
    }

private:
    QStringList *m_log;
};

// Writes run()'s result through shown once run() finishes; the returned task is dropped here and
// the test's virtual clock drives it to the end.
QCoro::Task<> runInto(AppMain *app, bool *shown)
{
    *shown = co_await app->run();
}

class StartupTest : public ShellTest {
protected:
    QStringList log;
    FakeWindowControl window{&log};
    FakeTray tray{&log};
    SlowTunnels tunnels{&log};
    FakeSteps steps{&log};
    RecordingNotifier notifier{&log};

    // Fields go in the order window, tray, notifier, tunnels, steps, font loader, root shower,
    // tray icon path; the root shower returns true, which the tests read back as shown.
    AppPlatform platform()
    {
        return {window,
                tray,
                notifier,
                tunnels,
                steps,
                [this] { log.append("fonts"); },
                [this] {
                    log.append("root");
                    return true;
                },
                QStringLiteral("/assets/zelvo.ico")};
    }
};

} // namespace

TEST_F(StartupTest, RunsTheStepsInOrderWithTheWindowSetUpWhileTheRestGoesOn)
{
    AppMain app(platform());
    bool shown = false;
    runInto(&app, &shown);
    // Runs every pending timer, the 5 ms and 50 ms sleeps included, until nothing is left to do.
    clock.runUntilIdle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(app.appDataFolderPath(), QStringLiteral("/data/zelvomesh"));
    const QStringList expected{
        "translations",
        "app data folder",
        "box store /data/zelvomesh",
        "tray icon system tray /assets/zelvo.ico",
        "tray menu Show,Hide,Exit",
        "notifier com.korvanti.zelvo.Windows requireNoCreate",
        "account",
        // Ready to show on the next turn of the loop, while the account loads.
        "window titleBarStyle normal",
        "window size 400x720",
        "window center",
        "window minimum 300x600",
        "window maximum 400x1090",
        "window fullScreen 0",
        "window background #00000000",
        "window skipTaskbar 0",
        "window maximizable 0",
        "window preventClose 1",
        "window show",
        "window focus",
        "root",
        // The splash has no text: the fonts wait for its first frame.
        "window first frame",
        "fonts",
    };
    // Comparing the whole list pins the order: the window lines come after "account" and before
    // "root", and "fonts" only after the first frame.
    EXPECT_EQ(log, expected);
    // QUuid::Time is version 1, the time-based kind.
    EXPECT_EQ(tray.id.version(), QUuid::Time);
}

TEST_F(StartupTest, TheRootWaitsForTheWindowEvenWhenEveryStepIsQuick)
{
    size_utils::reset();
    QSize sizeWhenRootShown;
    AppPlatform quick = platform();
    // Captures the fake window's size at the moment the root is shown.
    quick.showRoot = [this, &sizeWhenRootShown] {
        sizeWhenRootShown = window.size;
        return true;
    };
    InstantSteps instant;
    // Same platform with InstantSteps in place of FakeSteps; with no sleeps to separate them, the
    // captured 400x720 shows the window was sized before showRoot ran.
    AppPlatform withInstantSteps{quick.window, quick.tray, quick.notifier, quick.tunnels, instant,
                                 quick.loadFonts, quick.showRoot, quick.trayIconPath};
    AppMain app(withInstantSteps);
    bool shown = false;
    runInto(&app, &shown);
    clock.runUntilIdle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(sizeWhenRootShown, QSize(400, 720));
}

TEST_F(StartupTest, AFailedAccountStillShowsTheRoot)
{
    // With the check failing, the log still ends with root, first frame and fonts.
    steps.accountWorks = false;
    AppMain app(platform());
    bool shown = false;
    runInto(&app, &shown);
    clock.runUntilIdle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{"root", "window first frame", "fonts"}));
}

TEST_F(StartupTest, CloseHidesMinimiseLeavesTheTaskbarAndFocusOrRestoreBringsItBack)
{
    // Uses WindowSetup on its own, without AppMain; runDue runs the work it scheduled, after which
    // the window is shown and one listener is registered.
    WindowSetup setup(window);
    setup.initApplication();
    clock.runDue();
    ASSERT_TRUE(setup.shown());
    ASSERT_EQ(window.listeners.size(), 1u);

    // Closing hides the window without destroying it; minimising drops it from the taskbar, and
    // focus or restore each puts it back.
    window.emitEvent([](WindowListener *l) { l->onWindowClose(); });
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(window.destroyed);
    window.emitEvent([](WindowListener *l) { l->onWindowMinimize(); });
    EXPECT_TRUE(window.skipTaskbar);
    window.emitEvent([](WindowListener *l) { l->onWindowFocus(); });
    EXPECT_FALSE(window.skipTaskbar);
    window.emitEvent([](WindowListener *l) { l->onWindowMinimize(); });
    window.emitEvent([](WindowListener *l) { l->onWindowRestore(); });
    EXPECT_FALSE(window.skipTaskbar);
}

TEST_F(StartupTest, WithoutATrayClosingExitsInsteadOfHiding)
{
    // With no tray, closing ends the app: the second runUntilIdle lets the 2000 ms tunnel stop
    // finish before the window is destroyed.
    tray.available = false;
    AppMain app(platform());
    app.run();
    clock.runUntilIdle();
    window.emitEvent([](WindowListener *l) { l->onWindowClose(); });
    clock.runUntilIdle();
    EXPECT_TRUE(window.destroyed);
    EXPECT_TRUE(log.contains("tunnels stopped"));
}

TEST_F(StartupTest, TrayClickShowsRightClickOpensTheMenuAndItemsShowAndHide)
{
    TrayController controller(tray, window, tunnels);
    ASSERT_TRUE(controller.initSystemTray(QStringLiteral("icon.ico")));
    // Clearing the log drops the tray set-up lines so that only the events' effects are compared.
    log.clear();
    tray.onEvent(QStringLiteral("click"));
    tray.onEvent(QStringLiteral("right-click"));
    // A double click adds nothing, as the expected list shows.
    tray.onEvent(QStringLiteral("double-click"));
    tray.onMenuItem(QStringLiteral("hide"));
    tray.onMenuItem(QStringLiteral("show"));
    EXPECT_EQ(log, (QStringList{"window show", "window focus", "tray popup", "window hide", "window show",
                                "window focus"}));
}

TEST_F(StartupTest, ExitStopsEveryTunnelBeforeTheWindowGoes)
{
    TrayController controller(tray, window, tunnels);
    controller.initSystemTray(QStringLiteral("icon.ico"));
    log.clear();
    tray.onMenuItem(QStringLiteral("exit"));
    // The second exit adds no line: the log holds a single "tunnels stopping".
    tray.onMenuItem(QStringLiteral("exit"));
    // At 1999 ms the stop is still sleeping and the window stays; the last millisecond completes
    // the stop and the destroy follows it.
    clock.advanceBy(1999);
    EXPECT_FALSE(window.destroyed);
    clock.advanceBy(1);
    EXPECT_TRUE(window.destroyed);
    EXPECT_EQ(log, (QStringList{"tunnels stopping", "tunnels stopped", "window destroy"}));
}

TEST(TerminationSignals, ARequestToEndRunsTheExitOnTheEventLoop)
{
    // A second signal while the exit is under way ends the process at once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first SIGTERM only schedules the exit; the second, raised while it is pending, must end
    // the process by SIGTERM, so reaching _Exit(0) counts as a failure.
    EXPECT_EXIT(
        {
            TerminationSignals::install([] {});
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");

    // Exit code 2 means the callback ran inside raise, 3 that it ran off the main thread or not
    // within 5000 ms; only 0 passes.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        // Each of them in a process of its own: the first request is the one that counts.
        EXPECT_EXIT(
            {
                auto log = std::make_shared<QStringList>();
                TerminationSignals::install([log] {
                    log->append(QThread::currentThread() == QCoreApplication::instance()->thread() ? "exit on the loop"
                                                                                                : "exit elsewhere");
                });
                std::raise(signalNumber);
                // Nothing runs inside the handler itself.
                if (!log->isEmpty())
                    std::_Exit(2);
                QElapsedTimer waited;
                waited.start();
                while (log->isEmpty() && waited.elapsed() < 5000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                std::_Exit(*log == QStringList{"exit on the loop"} ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(TimeBasedUuid, IsVersionOneRfcVariantAndNeverRepeats)
{
    zelvo::test::VirtualScheduler clock;
    const QUuid first = makeTimeBasedUuid();
    const QUuid second = makeTimeBasedUuid();
    EXPECT_EQ(first.version(), QUuid::Time);
    EXPECT_EQ(first.variant(), QUuid::DCE);
    EXPECT_NE(first, second);
    // The time fields carry the clock: 2026-01-05 09:00 UTC.
    const quint64 ticks = (quint64(first.data3 & 0x0FFF) << 48) | (quint64(first.data2) << 32) | first.data1;
    // The timestamp counts 100-nanosecond units, so dividing by 10000 gives milliseconds.
    const qint64 ms = qint64((ticks - 0x01B21DD213814000ULL) / 10000);
    // Passing within a second means makeTimeBasedUuid took its time from the virtual scheduler.
    EXPECT_NEAR(double(ms), double(clock.utcNow().toMSecsSinceEpoch()), 1000);
}

TEST(CoreStartupSteps, FindingTheAppDataFolderKeepsItForTheRestOfTheProcess)
{
    // Cleared first, so the equality below shows the step itself stored the path.
    appDataFolderPath.clear();
    // runTask runs the coroutine to completion and returns its value.
    const QString found = zelvo::test::runTask(StartupSteps::core().findAppDataFolder());
    EXPECT_FALSE(found.isEmpty());
    // The tunnel manager and the start-up check read the global later.
    EXPECT_EQ(appDataFolderPath, found);
}
