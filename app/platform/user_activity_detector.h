#pragma once
// A view that wraps its child and reports pointer and gesture input over it to the idle manager.
// It watches its window's events rather than taking them, so every event still reaches the child.

#include <QPointer>
#include <QQuickItem>

class UserActivityDetector : public QQuickItem {
    Q_OBJECT

public:
    explicit UserActivityDetector(QQuickItem *parent = nullptr);
    ~UserActivityDetector() override;

    // Registers the view under `uri` 1.0 as "UserActivityDetector".
    static void registerQmlType(const char *uri);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);
    bool isOverMe(QPointF scenePosition) const;

    QPointer<QQuickWindow> m_window;
};
