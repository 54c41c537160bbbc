#pragma once
// The switcher dialog's content: the current network with its rename and leave buttons, the
// other joined networks to switch to, and joining another network.

#include "shell/screen_state.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <qcoro/qcoroqmltask.h>

class NetworkSwitcher : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString currentName READ currentName CONSTANT)
    Q_PROPERTY(QString currentLetter READ currentLetter CONSTANT)
    Q_PROPERTY(bool offersOthers READ offersOthers CONSTANT)
    // {networkId, name, letter} of every other joined network, in the map's order.
    Q_PROPERTY(QVariantList otherNetworks READ otherNetworks CONSTANT)

public:
    // `context`: the screen the switcher opened over; `joinAnother`: its join action.
    NetworkSwitcher(ScreenContext context, std::function<void()> joinAnother, bool offersOthers);

    QString currentName() const { return m_currentName; }
    QString currentLetter() const { return m_currentLetter; }
    bool offersOthers() const { return m_offersOthers; }
    QVariantList otherNetworks() const { return m_otherNetworks; }

    Q_INVOKABLE void editDisplayName();
    Q_INVOKABLE void leave();
    Q_INVOKABLE QCoro::QmlTask switchTo(const QString &networkID);
    Q_INVOKABLE void joinAnother();

private:
    ScreenContext m_context;
    std::function<void()> m_joinAnother;
    bool m_offersOthers;
    QString m_currentName;
    QString m_currentLetter;
    QVariantList m_otherNetworks;
};

// The rename sheet: a new local display name for the current network. Nothing goes to the
// backend.
class RenameNetworkSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    RenameNetworkSheet() = default;

    QString text() const;
    void setText(const QString &text);
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void save();

signals:
    void textChanged();
    void errorTextChanged();

private:
    QString m_errorText;
};
