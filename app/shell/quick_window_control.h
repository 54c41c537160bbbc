/*
 * Declares the Qt Quick implementation of WindowControl. It holds the window through a QPointer
 * and keeps a listener list and the flags its setters record.
 */
#pragma once
// Window control over the host's QQuickWindow.

#include "shell/window_control.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <vector>

class QuickWindowControl final : public QObject, public WindowControl {
    Q_OBJECT

public:
    // The longest start-up waits for a first frame.
    static constexpr qint64 firstFrameWaitMs = 2000;

    explicit QuickWindowControl(QQuickWindow &window);
    ~QuickWindowControl() override;

    void addListener(WindowListener *listener) override;
    void removeListener(WindowListener *listener) override;
    QCoro::Task<> waitUntilReadyToShow() override;
    QCoro::Task<> waitUntilFirstFrame() override;

    void setTitleBarStyle(const QString &style) override;
    void setSize(const QSize &size) override;
    void center() override;
    void setMinimumSize(const QSize &size) override;
    void setMaximumSize(const QSize &size) override;
    void setFullScreen(bool fullScreen) override;
    void setBackgroundColor(const QColor &color) override;
    void setSkipTaskbar(bool skip) override;
    void setMaximizable(bool maximizable) override;
    void setPreventClose(bool prevent) override;
    void show() override;
    void focus() override;
    void hide() override;
    void destroy() override;
    bool isVisible() const override;

    bool skipTaskbar() const { return m_skipTaskbar; }

signals:
    // The first frame was drawn, or the wait for it is over.
    void firstFrameWaitEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename F>
    void notify(F handler);
    void onStateChanged(Qt::WindowState state);

    // A QPointer, so each use can tell whether the window has been deleted.
    QPointer<QQuickWindow> m_window;
    // Raw pointers that are not owned here, kept in the order they were added.
    std::vector<WindowListener *> m_listeners;
    bool m_preventClose = false;
    bool m_maximizable = true;
    bool m_skipTaskbar = false;
    // Set by destroy so that the close it causes is not blocked by preventClose.
    bool m_destroying = false;
    // Set by the first frameSwapped, and read by waitUntilFirstFrame to skip waiting.
    bool m_frameDrawn = false;
    // The state before the latest change, used to tell when the window returns from minimized.
    Qt::WindowState m_lastState = Qt::WindowNoState;
};
