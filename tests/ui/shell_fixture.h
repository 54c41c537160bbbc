#pragma once
// Shared set-up of the shell's tests: virtual time, an empty navigator and messenger, and the
// deferred deletions of removed routes carried out.

#include "core/state/app_state.h"
#include "shell/navigator.h"
#include "shell/screen_state.h"
#include "shell/snack_bar_messenger.h"
#include "support/virtual_scheduler.h"
#include "theme/size_utils.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppState::currentTab = TabsEnum::unknown;
        size_utils::reset();
    }
    void TearDown() override
    {
        Navigator::instance().clear();
        SnackBarMessenger::instance().clear();
        clock.runDue();
        flushDeletes();
        size_utils::reset();
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    zelvo::test::VirtualScheduler clock;
};

// A screen with nothing of its own, to stand below dialogs.
class BlankScreen : public ScreenState {
public:
    static Route *makeRoute() { return new Route(QUrl(), new BlankScreen); }
};
