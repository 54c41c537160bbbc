#pragma once
// An offscreen window of 400 x 720 for view tests, with the assets and fonts of the source tree
// and the sizes following the window; it shows the application's root view (or an item the test
// made), finds items by objectName and taps them. A fixture takes it as a second base, so its tests keep
// naming `engine`, `window` and `root`. The including test defines ZELVO_SOURCE_DIR.

#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"
#include "support/quick_items.h"
#include "support/virtual_scheduler.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>

namespace zelvo::test {

class ViewWindow {
protected:
    // The engine and the sizes; nothing is shown yet.
    void prepareView()
    {
        Assets::setRoot(QStringLiteral(ZELVO_SOURCE_DIR));
        Fonts::loadApplicationFonts();
        Shell::prepareEngine(engine);
        window.resize(400, 720);
        size_utils::reset();
        size_utils::setViewSource({[this] { return QSizeF(window.size()); }, {}});
    }
    // Creates the application's root view and shows the window; the error, empty when it loaded.
    QString showRoot()
    {
        QQmlComponent component(&engine, MyApp::rootView());
        return show(component);
    }
    // Creates the component's item (in `context` when given) filling the window and shows it.
    QString show(QQmlComponent &component, QQmlContext *context = nullptr)
    {
        root.reset(qobject_cast<QQuickItem *>(context ? component.create(context) : component.create()));
        if (!root)
            return component.errorString().isEmpty() ? QStringLiteral("not an item") : component.errorString();
        root->setParentItem(window.contentItem());
        window.show();
        return {};
    }
    // Runs the event loop until `done`, the virtual clock moving on by `stepMs` a round once the
    // answers under way are in; at most 20 s of real time. It returns only once the answers under
    // way are in.
    static bool runUntil(VirtualScheduler &clock, const std::function<bool()> &done, qint64 stepMs = 50)
    {
        QElapsedTimer real;
        real.start();
        for (;;) {
            clock.runDue();
            QTest::qWait(5);
            clock.settle();
            if (done())
                return true;
            if (real.elapsed() >= 20000)
                return false;
            clock.advanceBy(stepMs);
        }
    }
    // Clicks the centre of the first visible item named `name`, once `wait` (the fixture's own
    // loop) has seen it shown; false when it never was.
    bool tapWhenShown(const QString &name, const std::function<bool(const std::function<bool()> &)> &wait)
    {
        QQuickItem *item = nullptr;
        if (!wait([&] { return (item = findVisible(window.contentItem(), name)) != nullptr; }))
            return false;
        QTest::qWait(30);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    void closeView()
    {
        root.reset();
        size_utils::reset();
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace zelvo::test
