#pragma once
// The tray icon's menu where the platform shows none of its own: its items in a small popup
// window at the pointer. A choice, Escape or a press outside closes it.

#include "shell/system_tray.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <functional>
#include <memory>

class QQuickWindow;

class TrayMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tray")
    Q_PROPERTY(QStringList labels READ labels NOTIFY labelsChanged)

public:
    explicit TrayMenu(QQmlEngine &engine);
    ~TrayMenu() override;

    void setItems(const QList<TrayMenuItem> &items);
    QStringList labels() const;
    // Opens with its corner at the global position, turned to stay on that position's screen.
    void popUp(QPoint globalPosition);
    bool isOpen() const;
    QQuickWindow *window() const { return m_window.get(); }

    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void close();

    // The key of the item chosen.
    std::function<void(const QString &key)> onChosen;

signals:
    void labelsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ensureWindow();
    void grabInput(bool grab);

    QPointer<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QList<TrayMenuItem> m_items;
};
