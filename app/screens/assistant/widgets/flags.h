#pragma once
// Country flags by ISO 3166 code, from the packaged flag set (Debian's iso-flags-svg, copied
// beside the assets at build time); a neutral flag for a code the set lacks.

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

class Flags : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Flags *create(QQmlEngine *, QJSEngine *);
    // The flag's file; the neutral flag for an unknown or malformed code.
    static QString path(const QString &isoCode);
    Q_INVOKABLE static QUrl url(const QString &isoCode);
    static QString neutralPath();

private:
    Flags() = default;
};
