#pragma once
// The network switcher: one process-wide instance that opens the switcher dialog (one at a
// time) over a screen, holds the rename sheet's text, and switches the current network. The
// avatar (ZelvoSwitchWidget.qml) and the network page open it; the settings screen opens the
// leave dialog directly (LeaveConfirmDialog::show).

#include "models/zelvo_network_model.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class Route;

class NetworkSwitchDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentChanged)
    Q_PROPERTY(QString currentLetter READ currentLetter NOTIFY currentChanged)

public:
    using Action = std::function<void()>;

    static NetworkSwitchDialog &shared();
    static NetworkSwitchDialog *create(QQmlEngine *, QJSEngine *);

    // Its friendly name when not empty, else its id when not empty, else "Zelvo".
    static QString displayName(const ZelvoNetworkModel *network);
    // The avatar's letter of that name.
    static QString avatarLetter(const ZelvoNetworkModel *network);

    bool showing() const { return m_showing; }
    QString currentName() const { return displayName(current()); }
    QString currentLetter() const { return avatarLetter(current()); }
    // The rename sheet's text, kept for the process and refilled at every opening.
    QString renameText() const { return m_renameText; }
    void setRenameText(const QString &text) { m_renameText = text; }

    // Opens the switcher over the context; nothing when the context is no longer mounted or a
    // switcher is already showing. `joinAnother` runs when the user asks to join another network.
    void showSwitchNetwork(const ScreenContext &context, Action joinAnother);
    // The avatar's tap: the context's own `joinAnotherNetwork()` is the join action when it has
    // one, else the pairing screen opens over it (joinAnotherNetwork below).
    Q_INVOKABLE void showSwitchNetworkFrom(ScreenState *context);
    // The pairing screen over the context; when it joined, it closes with the joined notice.
    static void joinAnotherNetwork(const ScreenContext &context);

    // Other joined networks are offered: the map holds more than one.
    bool listNetworksToSwitch() const;
    void showLeaveNetwork(const ScreenContext &context);
    void showEditUserFriendlyName(const ScreenContext &context);
    // Makes the network current: the old network's tunnel stops first, then the new one starts
    // when it has a WireGuard configuration; closes the switcher when its route still shows.
    QCoro::Task<> switchTo(ZelvoNetworkModelPtr network, QPointer<ScreenState> switcher);

    // Tests: back to no switcher showing.
    void reset();

signals:
    void showingChanged();
    void currentChanged();

private:
    NetworkSwitchDialog();
    static const ZelvoNetworkModel *current();
    void setShowing(bool showing);

    bool m_showing = false;
    QString m_renameText;
};
