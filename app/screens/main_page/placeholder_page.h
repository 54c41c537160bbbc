#pragma once
// PLACEHOLDER page for a tab whose screen has an issue of its own: the network page, the two
// VPN tab screens and the settings screen replace it one by one (see NetworkContainerScreen).

#include "shell/screen_state.h"

class Route;

class PlaceholderPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString screenName READ screenName CONSTANT)

public:
    // `title` is a translation key; `screenName` names the screen that goes here.
    PlaceholderPage(const QString &title, const QString &screenName) : m_title(title), m_screenName(screenName) {}

    static Route *makeRoute(const QString &title, const QString &screenName);

    QString title() const { return m_title; }
    QString screenName() const { return m_screenName; }

private:
    QString m_title;
    QString m_screenName;
};
