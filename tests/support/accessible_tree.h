#pragma once
// The accessibility tree of a Qt Quick window as assistive technology reads it: each node's
// name, role and states, for tests that look for a control as a screen reader would.

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <vector>

namespace zelvo::test {

struct AccessibleNode {
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    QString objectName;
    QString text; // the value or, for text items, what they show
    QString description;

    bool shown() const { return !state.invisible; }
    bool enabled() const { return !state.disabled; }
};

inline void collectAccessible(QAccessibleInterface *node, std::vector<AccessibleNode> &out, int depth = 0)
{
    if (!node || depth > 200)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        AccessibleNode entry;
        entry.name = child->text(QAccessible::Name);
        entry.role = child->role();
        entry.state = child->state();
        entry.text = child->text(QAccessible::Value);
        entry.description = child->text(QAccessible::Description);
        if (QObject *object = child->object())
            entry.objectName = object->objectName();
        out.push_back(entry);
        collectAccessible(child, out, depth + 1);
    }
}

// Every node under the window, depth first. Read as with assistive technology running: Qt Quick
// Controls give their fields a role only then.
inline std::vector<AccessibleNode> accessibleTree(QQuickWindow &window)
{
    QAccessible::setActive(true);
    std::vector<AccessibleNode> nodes;
    collectAccessible(QAccessible::queryAccessibleInterface(&window), nodes);
    return nodes;
}

// The shown nodes of a role with this name; a test expects one.
inline std::vector<AccessibleNode> shownAccessible(QQuickWindow &window, QAccessible::Role role, const QString &name)
{
    std::vector<AccessibleNode> found;
    for (const AccessibleNode &node : accessibleTree(window))
        if (node.shown() && node.role == role && node.name == name)
            found.push_back(node);
    return found;
}

// One line a shown node ("Button 'Cancel'", "(disabled)" when it is): for failure messages.
inline QString describeAccessible(QQuickWindow &window)
{
    QStringList lines;
    for (const AccessibleNode &node : accessibleTree(window))
        if (node.shown())
            lines << QStringLiteral("%1 '%2'%3 [%4]")
                         .arg(int(node.role), 0, 16)
                         .arg(node.name, node.enabled() ? QString() : QStringLiteral(" (disabled)"), node.objectName);
    return lines.join(QLatin1Char('\n'));
}

} // namespace zelvo::test
