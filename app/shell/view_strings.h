#pragma once
// The translation lookup for views: Strings.get(key) gives the key's text in the user's language.
// Views upper-case and count through it too, since JavaScript's toUpperCase knows no language.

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
    // The key's text in capitals by its language's rules.
    Q_INVOKABLE QString upper(const QString &key) const;
    // A text of the user's own (a name) in capitals by the user's language's rules.
    Q_INVOKABLE QString upperText(const QString &text) const;
    // The key's text for a count, in the language's plural form for it.
    Q_INVOKABLE QString plural(const QString &key, qint64 count) const;

private:
    Strings() = default;
};
