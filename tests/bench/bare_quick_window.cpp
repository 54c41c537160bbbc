// The least a Qt Quick program does to show a window. The start-up benchmark compares the
// application with it.
#include "bare_window.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    QQmlEngine engine;
    if (!showBareWindow(window, engine))
        return 1;
    return QGuiApplication::exec();
}
