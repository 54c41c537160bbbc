#pragma once
// The application's asset files, by their asset names ("assets/images/zelvo.ico"), inside the
// engine's assets folder.

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

class Assets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Assets &instance();
    static Assets *create(QQmlEngine *, QJSEngine *);

    // The engine's assets folder; set once at start-up.
    static void setRoot(const QString &folder);
    static QString root();
    // The file of an asset name.
    static QString path(const QString &name);
    // The same as a file URL, for views.
    Q_INVOKABLE static QUrl url(const QString &name);

private:
    Assets() = default;
};
