#pragma once
// The mascot player's state: the file it shows, the state-machine controller of that file and
// the boolean input a server-creation animation left on. It follows its controller, sets or
// fires the input of the current animation, and turns a held drag into the laugh.

#include "animation_state_machine.h"
#include "zelvo_animation_controller.h"
#include "zelvo_lottie_item.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <memory>

class ZelvoAnimationWidgetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZelvoAnimationController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool disableTouch MEMBER m_disableTouch NOTIFY touchChanged)
    Q_PROPERTY(QString shownAsset READ shownAsset NOTIFY shownAssetChanged)
    Q_PROPERTY(bool touchEnabled READ touchEnabled NOTIFY touchChanged)

public:
    explicit ZelvoAnimationWidgetState(QObject *parent = nullptr);
    ~ZelvoAnimationWidgetState() override;

    ZelvoAnimationController *controller() const { return m_controller; }
    void setController(ZelvoAnimationController *controller);
    QString shownAsset() const { return m_shownAsset; }
    bool touchEnabled() const;
    const std::shared_ptr<StateMachineController> &stateMachine() const { return m_stateMachine; }

    // The file has loaded in `view`: choose its state machine and play what is pending.
    Q_INVOKABLE void onAnimationInit(ZelvoLottieItem *view);
    Q_INVOKABLE void dragStarted();
    // The end of a drag, released or cancelled: both end the laugh and tell the owner.
    Q_INVOKABLE void dragFinished();

    // The machine a file is driven through, from what `view` has loaded; empty when none.
    static std::shared_ptr<StateMachineController> chooseStateMachine(const ZelvoLottieItem &view, bool vmFile);

signals:
    void controllerChanged();
    void touchChanged();
    void shownAssetChanged();
    void bigLaugh();
    void release();

private:
    struct HeldInput {
        std::weak_ptr<StateMachineController> machine;
        QString name;
    };

    void bind();
    void unbind();
    void onControllerChange();
    void allowRest();
    void takeOverAsset();
    void setShownAsset(const QString &asset);
    void firePendingAnimations();
    void fireCurrentAnimation();
    void cleanupPreviousInputs();
    void releaseLater(const std::shared_ptr<StateMachineController> &machine, const QString &name, qint64 ms);

    QPointer<ZelvoAnimationController> m_controller;
    QList<QMetaObject::Connection> m_subscriptions;
    QString m_shownAsset;
    std::shared_ptr<StateMachineController> m_stateMachine;
    std::optional<HeldInput> m_held;
    bool m_disableTouch = false;
    bool m_dragging = false;
};
