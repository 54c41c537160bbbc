#pragma once
// PLACEHOLDER for the start screen until its issue lands: replaces itself by the tab container
// right away, as the start screen does for a user who already has a network.

#include "shell/screen_state.h"

class Route;

class StartScreenPlaceholder : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit StartScreenPlaceholder(bool wasRemovedFromNetwork) : m_wasRemovedFromNetwork(wasRemovedFromNetwork) {}

    static Route *makeRoute(bool wasRemovedFromNetwork);

    QString title() const { return QStringLiteral("Start screen"); }
    bool wasRemovedFromNetwork() const { return m_wasRemovedFromNetwork; }

protected:
    void onMounted() override;

private:
    bool m_wasRemovedFromNetwork;
};
