// CPU time of the mascot player on the real clock: idle for 10 s in a shown window, against
// an empty window and a hidden one. Slow (30 s), so left out of the suite; run it with
//   assistant_view_tests --gtest_also_run_disabled_tests --gtest_filter='*PlayerCpu*'
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "shell/assets.h"
#include "shell/qml_setup.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

// cpuSeconds adds the user and system CPU time the whole process has used so far, whole seconds
// and microseconds apart. For example, 1 s 500000 µs of user time and 0 s 250000 µs of system time
// give 1.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The two microsecond fields are summed before dividing, so their total may pass a million.
    // Dividing the sum still gives the right fraction.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each call builds its own controller, engine and window, so no run inherits another's timers. It
// returns only the CPU time spent during the 10 s wait.
double cpuFor10s(bool withPlayer, bool shown)
{
    ZelvoAnimationController controller;
    QQmlEngine engine;
    Shell::prepareEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("mascot"), &controller);
    QQmlComponent component(&engine);
    component.setData(withPlayer ? "import QtQuick\nimport Zelvomesh\nimport Zelvomesh.Screens.AssistantWidgets\nRectangle { color: '#1E192C'; "
                                   "ZelvoAnimationWidget { anchors.fill: parent; controller: mascot } }"
                                 : "import QtQuick\nRectangle { color: '#1E192C' }",
                      QUrl(QStringLiteral("qrc:/cpu.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    QQuickWindow window;
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(360, 360));
    window.resize(360, 360);
    window.show();
    // The half-second wait lets the window appear and draw its first frames, so start-up work
    // stays out of the measured span.
    QTest::qWait(500);
    // The hidden run is hidden only after that first wait, so it starts from the same rendered
    // state as the shown runs.
    if (!shown)
        window.hide();
    const double start = cpuSeconds();
    QTest::qWait(10000);
    return cpuSeconds() - start;
}

TEST(PlayerCpu, DISABLED_IdleMascotAgainstEmptyAndHiddenWindows)
{
    Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
    const double empty = cpuFor10s(false, true);
    const double idle = cpuFor10s(true, true);
    const double hidden = cpuFor10s(true, false);
    std::printf("CPU in 10 s at 360x360: empty window %.2f s, idle mascot %.2f s, hidden mascot %.2f s\n", empty,
                idle, hidden);
    // Only the hidden case is checked: it may cost at most 0.1 s more than the empty window. The
    // other two figures are only printed.
    EXPECT_LT(hidden, empty + 0.1);
}

} // namespace
