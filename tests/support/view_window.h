#pragma once
// An offscreen window of 400 x 720 for view tests, with the assets and fonts of the source tree
// and the sizes following the window; it shows the application's root view (or an item the test
// made) and finds items by objectName. A fixture takes it as a second base, so its tests keep
// naming `engine`, `window` and `root`. The including test defines ZELVO_SOURCE_DIR.

#include "shell/assets.h"
#include "shell/my_app.h"
#include "shell/qml_setup.h"
#include "theme/fonts.h"
#include "theme/size_utils.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <memory>

// The first visible item named `name` at or under `item`, in child order.
inline QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisible(child, name))
            return found;
    return nullptr;
}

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
