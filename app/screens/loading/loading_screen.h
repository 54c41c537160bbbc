#pragma once
// The splash: the maker's mark, then its logo fading in from 1.5 s; at 3.5 s it hands over to
// the start screen. Shown once per process, as the root's first page.

#include "core/base/scheduler.h"
#include "shell/screen_state.h"

#include <QUrl>

class Route;

class LoadingScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool showLogo READ showLogo NOTIFY showLogoChanged)
    Q_PROPERTY(int fadeDurationMs READ fadeDurationMs CONSTANT)
    Q_PROPERTY(int switchDurationMs READ switchDurationMs CONSTANT)
    Q_PROPERTY(QUrl markImage READ markImage CONSTANT)
    Q_PROPERTY(QUrl logoImage READ logoImage CONSTANT)

public:
    static constexpr qint64 logoDelayMs = 1500;
    static constexpr qint64 leaveDelayMs = 3500;
    static constexpr int fadeMs = 800;
    static constexpr int switchMs = 300;

    static Route *makeRoute();
    // The splash's view file.
    static QUrl view();

    bool showLogo() const { return m_showLogo; }
    int fadeDurationMs() const { return fadeMs; }
    int switchDurationMs() const { return switchMs; }
    QUrl markImage() const;
    QUrl logoImage() const;

signals:
    void showLogoChanged();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void leave();

    bool m_showLogo = false;
    zelvo::Timer m_logoTimer;
    zelvo::Timer m_leaveTimer;
};
