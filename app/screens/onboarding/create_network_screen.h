#pragma once
// Network creation for a new user: the backend sets up a network owned by this device, which is
// stored as the current network, its tunnel started and the start tab chosen. With fromVPN the
// creation starts by itself and the VPN tab becomes the start tab; otherwise it waits for the
// button and the home tab becomes the start tab.

#include "models/network_setup_response.h"
#include "shell/screen_state.h"

#include <qcoro/qcorotask.h>

class CreateNetworkWelcomeTrialScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool fromVPN READ fromVPN CONSTANT)
    Q_PROPERTY(bool creating READ creating NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)

public:
    static constexpr qint64 tunnelSettleMs = 4000;

    explicit CreateNetworkWelcomeTrialScreen(bool fromVPN) : m_fromVPN(fromVPN) {}
    static Route *makeRoute(bool fromVPN);

    bool fromVPN() const { return m_fromVPN; }
    bool creating() const { return m_creating; }
    bool failed() const { return m_failed; }

    // The button: ignored while a creation runs.
    Q_INVOKABLE void tapCreateNetwork();
    Q_INVOKABLE void back();
    QCoro::Task<> onTapCreateNetwork();

signals:
    void stateChanged();

protected:
    void onMounted() override;

private:
    void setState(bool creating, bool failed);
    // The network the backend made for this screen, once its reply was usable: a retry goes on
    // with it instead of making another one.
    NetworkSetupResponsePtr m_made;
    bool m_fromVPN;
    bool m_creating = false;
    bool m_failed = false;
};

class NetworkCreatedScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool fromVPN READ fromVPN CONSTANT)

public:
    explicit NetworkCreatedScreen(bool fromVPN) : m_fromVPN(fromVPN) {}
    static Route *makeRoute(bool fromVPN);

    bool fromVPN() const { return m_fromVPN; }
    Q_INVOKABLE void onTapOk();

private:
    bool m_fromVPN;
};
