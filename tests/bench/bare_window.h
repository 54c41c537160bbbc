// The least a Qt Quick program shows: one QML item at the application's window size.
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

inline QQuickItem *showBareWindow(QQuickWindow &window, QQmlEngine &engine)
{
    window.resize(400, 720);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { color: \"white\" }", QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return nullptr;
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    return root;
}
