#pragma once
// The translation lookup for views: Strings.get(key) gives the key's text in the user's language.

#include <QObject>
#include <QQmlEngine>
#include <QString>

class Strings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Strings *create(QQmlEngine *, QJSEngine *);
    Q_INVOKABLE QString get(const QString &key) const;

private:
    Strings() = default;
};
