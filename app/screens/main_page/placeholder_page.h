#pragma once
// PLACEHOLDER page, marked as such, for a screen whose factory is not set (see
// NetworkContainerScreen, ScreenRoutes and NetworkPageRoutes): the application sets them all, so
// only a test that leaves a hook unset meets it.

#include "shell/screen_state.h"

class Route;

class PlaceholderPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString screenName READ screenName CONSTANT)
    Q_PROPERTY(bool showBack READ showBack CONSTANT)

public:
    // `title` is a translation key; `screenName` names the screen that goes here.
    // `showBack`: a page pushed over others, with a back arrow.
    PlaceholderPage(const QString &title, const QString &screenName, bool showBack = false)
        : m_title(title), m_screenName(screenName), m_showBack(showBack)
    {
    }

    static Route *makeRoute(const QString &title, const QString &screenName, bool showBack = false);

    QString title() const { return m_title; }
    QString screenName() const { return m_screenName; }
    bool showBack() const { return m_showBack; }

private:
    QString m_title;
    QString m_screenName;
    bool m_showBack;
};
