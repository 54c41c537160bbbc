#pragma once
// Items of a Qt Quick scene by objectName, for tests that find a control to check or tap.

#include <QQuickItem>
#include <QString>

// The first item named `name` at or under `item`, in child order, shown or not.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The first visible item named `name` at or under `item`, in child order.
inline QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisible(child, name))
            return found;
    return nullptr;
}
