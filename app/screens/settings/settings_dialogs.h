#pragma once
// The settings screen's own dialogs and sheet: the start-tab choice, the support access code and
// the join-pass code sheet with its formatter.

#include "models/enums.h"
#include "shell/screen_state.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class Route;
class SettingsScreen;

// A drop-down of the two start tabs; confirming stores the choice.
class DefaultTabDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    // The entries' texts: home, then vpn.
    Q_PROPERTY(QStringList options READ options CONSTANT)
    Q_PROPERTY(int choice READ choice WRITE setChoice NOTIFY choiceChanged)

public:
    DefaultTabDialog(SettingsScreen *owner, TabsEnum current);
    static Route *makeRoute(SettingsScreen *owner, TabsEnum current);

    static TabsEnum tabAt(int index) { return index == 1 ? TabsEnum::vpn : TabsEnum::home; }

    QStringList options() const;
    int choice() const { return m_choice; }
    void setChoice(int index);

    Q_INVOKABLE void cancel();
    // Gives the settings screen the choice, stores it and closes.
    Q_INVOKABLE QCoro::QmlTask confirm();

signals:
    void choiceChanged();

private:
    QCoro::Task<> runConfirm();

    QPointer<SettingsScreen> m_owner;
    int m_choice = 0;
};

// The support access code, typed masked; closes with the text, or with nothing when cancelled.
class AccessCodeDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    AccessCodeDialog() = default;
    static Route *makeRoute();

    QString text() const { return m_text; }
    void setText(const QString &text);

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm();

signals:
    void textChanged();

private:
    QString m_text;
};

// The join-pass code sheet: a code of up to 12 letters and digits is grouped as
// "xxxx-xxxx-xxxx" at every change; a pasted pass link gives way to its code; any other code
// stays as typed.
class OrvellaPassSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)

public:
    explicit OrvellaPassSheet(SettingsScreen *owner) : m_owner(owner) {}
    static Route *makeRoute(SettingsScreen *owner);

    // For letters and digits with dashes only where the grouping puts them: up to 12 of them
    // with a "-" before the 5th and the 9th, more of them without dashes. The code of a pass
    // link; any other text as it is.
    static QString formatCode(const QString &text);

    QString code() const { return m_code; }
    // Takes the field's text; a text the formatter changes comes back through reformatted().
    void setCode(const QString &text);

    // Nothing for a blank code; otherwise closes and opens the join-pass screen with it.
    Q_INVOKABLE void confirm();

signals:
    void codeChanged();
    // The field shows this text instead of what was typed, with the cursor at its end.
    void reformatted(const QString &text);

private:
    QPointer<SettingsScreen> m_owner;
    QString m_code;
};
