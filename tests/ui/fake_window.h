/*
 * Stands in for the shell's window behind the WindowControl interface. Each setter appends one
 * line to a log owned by the caller, so a test can compare the exact order of calls; the log
 * pointer is stored, not copied, and must outlive this object. show, hide, destroy, setSize and
 * setSkipTaskbar also update public fields that tests read directly. Added listeners are kept in a
 * vector, and a test fires an event at all of them through emitEvent.
 */
#pragma once
// A window control that records every call, for the start-up and tray tests.

#include "core/base/scheduler.h"
#include "shell/window_control.h"

#include <QStringList>
#include <algorithm>
#include <vector>

class FakeWindowControl final : public WindowControl {
public:
    explicit FakeWindowControl(QStringList *log) : m_log(log) {}

    void addListener(WindowListener *listener) override { listeners.push_back(listener); }
    void removeListener(WindowListener *listener) override
    {
        // Erase-remove drops every copy of the pointer, so a listener added twice is removed in
        // one call; removing one that was never added changes nothing.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    QCoro::Task<> waitUntilReadyToShow() override { co_await zelvo::sleep(0); }
    QCoro::Task<> waitUntilFirstFrame() override
    {
        // "first frame" is logged only once the awaited zero sleep completes, not when the
        // coroutine is created.
        co_await zelvo::sleep(0);
        record("first frame");
    }

    void setTitleBarStyle(const QString &style) override { record("titleBarStyle " + style); }
    void setSize(const QSize &s) override { size = s; record(QStringLiteral("size %1x%2").arg(s.width()).arg(s.height())); }
    void center() override { record("center"); }
    void setMinimumSize(const QSize &s) override { record(QStringLiteral("minimum %1x%2").arg(s.width()).arg(s.height())); }
    void setMaximumSize(const QSize &s) override { record(QStringLiteral("maximum %1x%2").arg(s.width()).arg(s.height())); }
    void setFullScreen(bool on) override { record(QStringLiteral("fullScreen %1").arg(on)); }
    // HexArgb puts alpha first, so the entry reads "#AARRGGBB".
    void setBackgroundColor(const QColor &c) override { record("background " + c.name(QColor::HexArgb)); }
    void setSkipTaskbar(bool skip) override
    {
        skipTaskbar = skip;
        record(QStringLiteral("skipTaskbar %1").arg(skip));
    }
    void setMaximizable(bool on) override { record(QStringLiteral("maximizable %1").arg(on)); }
    void setPreventClose(bool on) override { record(QStringLiteral("preventClose %1").arg(on)); }
    void show() override
    {
        visible = true;
        record("show");
    }
    void focus() override { record("focus"); }
    void hide() override
    {
        visible = false;
        record("hide");
    }
    void destroy() override
    {
        visible = false;
        // Destroy also clears visible, so isVisible is false afterwards; destroyed stays true even
        // if show is called later.
        destroyed = true;
        record("destroy");
    }
    bool isVisible() const override { return visible; }

    template <typename F>
    void emitEvent(F handler)
    {
        // The handler gets each listener pointer in the order they were added, e.g. a lambda that
        // calls one WindowListener method on it.
        for (WindowListener *listener : listeners)
            handler(listener);
    }

    std::vector<WindowListener *> listeners;
    QSize size;
    bool visible = false;
    bool destroyed = false;
    bool skipTaskbar = false;

private:
    // For example, center() logs "window center" and setSize(QSize(400, 720)) logs "window size
    // 400x720".
    void record(const QString &entry) { m_log->append("window " + entry); }
    QStringList *m_log;
};
