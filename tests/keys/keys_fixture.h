#pragma once
// A user with a network at the stand-in backend (see devices/network_fixture.h), the desktop's
// dialogs answered by the test, and the dialogs the screens show read off the navigator.

#include "devices/network_fixture.h"
#include "utils/fake_desktop_services.h"

#include "core/utils/folders.h"
#include "shell/navigator.h"
#include "widgets/alert_dialog.h"
#include "widgets/confirm_dialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

class KeysTest : public NetworkScreenTest {
protected:
    template <typename T>
    static T *top()
    {
        Route *route = Navigator::instance().top();
        return route ? qobject_cast<T *>(route->screen()) : nullptr;
    }

    // Whether the screen's route is still in the navigator (a closed route is deleted later).
    static bool shown(ScreenState *screen)
    {
        return screen && screen->route() && Navigator::instance().contains(screen->route());
    }

    // The error dialog on top: "title / message", then closed with its first button.
    static QString takeDialog()
    {
        AlertDialog *dialog = top<AlertDialog>();
        if (!dialog)
            return QStringLiteral("<no dialog>");
        const QString text = dialog->title() + QStringLiteral(" / ") + dialog->message();
        dialog->press(0);
        return text;
    }

    // Runs the loop until `done`, virtual time moving on by 50 ms a round once the answers
    // under way are in; at most 60 s of real time. It returns only once the answers under way
    // are in.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer real;
        real.start();
        for (;;) {
            clock.runDue();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.settle();
            if (done())
                return true;
            if (real.elapsed() >= 60000)
                return false;
            clock.advanceBy(50);
        }
    }

    // What the application's private temporary folder holds.
    static QStringList privateTemporaries()
    {
        return QDir(Utils::getAppDataTmpFolder(Utils::appDataFolder()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    zelvo::test::FakeDesktopServices desktop;
};
