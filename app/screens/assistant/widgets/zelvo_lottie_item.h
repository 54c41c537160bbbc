#pragma once
// One animation file on screen: the Lottie drawing (rendered with rlottie) with the state
// machines of its sidecar. It loads on the step after its source is set, then says
// initialized(); owners make a state-machine controller and attach it. The playhead moves on
// the scheduler's clock, only while the item is visible in a shown window and the attached
// machine has not settled on a held frame.

#include "animation_state_machine.h"

#include "core/base/scheduler.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <memory>

namespace rlottie {
class Animation;
}

class ZelvoLottieItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(double frame READ frame NOTIFY frameChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)
    // How the drawing fills the item: whole inside it, covering it, or to its height.
    enum Fit { Contain, Cover, Fill, FitHeight, FitWidth };
    Q_ENUM(Fit)

    explicit ZelvoLottieItem(QQuickItem *parent = nullptr);
    ~ZelvoLottieItem() override;

    // The animation's path below the animation folder, without extension
    // ("zelvo-actions", "creating_vm/1-drone").
    QString source() const { return m_source; }
    void setSource(const QString &source);
    Status status() const { return m_status; }
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    bool running() const { return m_clock.isActive(); }
    double frame() const { return m_frame; }

    // The loaded file's machines, as the state-machine controllers are made from them.
    const QList<StateMachineDefinition> &stateMachines() const { return m_machines; }
    std::shared_ptr<StateMachineController> makeController(const QString &name) const;
    // The controller that drives the playhead from now on; none plays the whole file in a loop.
    void attach(std::shared_ptr<StateMachineController> controller);
    const std::shared_ptr<StateMachineController> &attached() const { return m_controller; }

    // The file of an animation path.
    static QString filePath(const QString &source);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void statusChanged();
    void fitChanged();
    void runningChanged();
    void frameChanged();
    // The file has loaded (status Ready): attach a state machine now.
    void initialized();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void load();
    void setStatus(Status status);
    void updateClock();
    void step();
    void setFrame(double frame);
    QRectF targetRect() const;

    QString m_source;
    Status m_status = Null;
    Fit m_fit = Contain;
    std::unique_ptr<rlottie::Animation> m_animation;
    QList<StateMachineDefinition> m_machines;
    std::shared_ptr<StateMachineController> m_controller;
    double m_frameRate = 30;
    double m_totalFrames = 0;
    double m_frame = 0;
    int m_loadGeneration = 0;
    zelvo::Timer m_clock;
    QImage m_image;
    int m_imageFrame = -1;
    QMetaObject::Connection m_windowVisibility;
};
