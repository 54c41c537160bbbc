#pragma once
// What the gallery's check finds wrong with the texts a shot shows: an elided text, a text drawn
// outside its parent or the window, a wrapped text with a word wider than itself, a character
// that no loaded font draws; and a control that the window or a clipping box cuts off. Warnings
// logged while a shot renders are caught by WarningCatcher.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QQuickWindow;

namespace gallery {

// One line per fault, naming the text item by its path of object names and its text.
QStringList textFaults(QQuickWindow &window);

// Collects every Qt or QML warning (not the application's own "zelvo." log lines) while alive.
class WarningCatcher {
public:
    WarningCatcher();
    ~WarningCatcher();
    QStringList take();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous;
    QMutex m_lock;
    QStringList m_warnings;
};

} // namespace gallery
