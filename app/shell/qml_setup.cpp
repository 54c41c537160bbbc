/*
 * Prepares a QML engine for the application's views. Types are registered once per process, the
 * observed-state singleton is created, and each engine gets the qrc import path and the tinted
 * image provider.
 */
#include "shell/qml_setup.h"

#include "observable/observed_state.h"
#include "shell/accessible_items.h"
#include "platform/user_activity_detector.h"
#include "shell/tinted_image_provider.h"

#include <QQmlEngine>
#include <qcoro/qcoroqml.h>

namespace Shell {

void prepareEngine(QQmlEngine &engine)
{
    static bool typesRegistered = false;
    if (!typesRegistered) {
        QCoro::Qml::registerTypes();
        UserActivityDetector::registerQmlType("Zelvomesh.Platform");
        installAccessibleItems();
        typesRegistered = true;
    }
    // Before any view or screen subscribes to the notifications it refreshes on.
    ObservedState::instance();
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Checked so that preparing the same engine twice does not add a second provider.
    if (!engine.imageProvider(QStringLiteral("tinted")))
        engine.addImageProvider(QStringLiteral("tinted"), new TintedImageProvider);
}

} // namespace Shell
