/*
 * Keeps the mascot view's file in step with its ZelvoAnimationController and drives that file's
 * state machine. Controller signals update the shown asset. The view reports each load through
 * onAnimationInit, which picks and attaches a machine, and the controller's current animation is
 * then set or fired as an input. A vm boolean stays on until the next fire or its timed release;
 * other booleans switch off after 3 s.
 */
#include "zelvo_animation_widget_state.h"

#include "core/base/scheduler.h"

namespace {

const QString kDefaultAsset = QStringLiteral("zelvo-actions");
const QString kMainMachine = QStringLiteral("State Machine 1");
constexpr qint64 kBooleanPlayMs = 3000;

// How long a server-creation boolean stays on before it lets go by itself.
qint64 heldFor(const QString &input)
{
    if (input == QLatin1String("pucker"))
        return 14000;
    if (input == QLatin1String("reflection"))
        return 21000;
    // 0 means no timed release: the boolean stays on until the next fire turns it off in
    // cleanupPreviousInputs.
    return 0;
}

} // namespace

ZelvoAnimationWidgetState::ZelvoAnimationWidgetState(QObject *parent)
    : QObject(parent)
{
    m_shownAsset = kDefaultAsset;
}

ZelvoAnimationWidgetState::~ZelvoAnimationWidgetState()
{
    unbind();
}

void ZelvoAnimationWidgetState::setController(ZelvoAnimationController *controller)
{
    if (m_controller == controller)
        return;
    // Old connections go first so the previous controller's signals stop reaching this state. A
    // null controller just leaves it unbound.
    unbind();
    m_controller = controller;
    bind();
    emit controllerChanged();
}

bool ZelvoAnimationWidgetState::touchEnabled() const
{
    // Touch is off for every server-creation file, whatever disableTouch says.
    return !m_disableTouch && !AvatarAnimations::isVmFile(m_shownAsset);
}

void ZelvoAnimationWidgetState::bind()
{
    if (!m_controller)
        return;
    // Taken before connecting, so a file the controller chose earlier is shown without waiting for
    // its next signal.
    takeOverAsset();
    m_subscriptions = {
        connect(m_controller, &ZelvoAnimationController::assetSent, this,
                [this](const QString &asset) {
                    if (asset != m_shownAsset)
                        setShownAsset(asset);
                }),
        connect(m_controller, &ZelvoAnimationController::changed, this, &ZelvoAnimationWidgetState::onControllerChange),
    };
}

void ZelvoAnimationWidgetState::unbind()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

void ZelvoAnimationWidgetState::onControllerChange()
{
    // The rebuild takes the controller's asset, then the input fires on the machine held now.
    takeOverAsset();
    allowRest();
    if (m_controller && m_controller->isPlaying())
        fireCurrentAnimation();
}

void ZelvoAnimationWidgetState::allowRest()
{
    // Nothing plays: the mascot may hold its idle pose instead of looping it.
    if (m_stateMachine)
        m_stateMachine->setRestAllowed(!m_controller || !m_controller->isPlaying());
}

void ZelvoAnimationWidgetState::takeOverAsset()
{
    if (m_controller && m_controller->currentAsset() && *m_controller->currentAsset() != m_shownAsset)
        setShownAsset(*m_controller->currentAsset());
}

void ZelvoAnimationWidgetState::setShownAsset(const QString &asset)
{
    m_shownAsset = asset;
    // touchChanged is emitted too, because touchEnabled depends on whether the asset is a vm file.
    emit shownAssetChanged();
    emit touchChanged();
}

std::shared_ptr<StateMachineController> ZelvoAnimationWidgetState::chooseStateMachine(const ZelvoLottieItem &view,
                                                                                      bool vmFile)
{
    QString name = kMainMachine;
    // Non-vm files are driven only through kMainMachine. Vm files search the list, then fall back
    // to the view's first machine.
    if (vmFile) {
        static const QStringList kSearch = {kMainMachine,
                                            QStringLiteral("Main"),
                                            QStringLiteral("Animation"),
                                            QStringLiteral("Default"),
                                            QStringLiteral("Control"),
                                            QStringLiteral("unboxing")};
        name.clear();
        for (const QString &candidate : kSearch) {
            // This is only a probe: the controller made here is dropped, and the chosen name is
            // made again below.
            if (view.makeController(candidate)) {
                name = candidate;
                break;
            }
        }
        // clear() left name null, so null here means no candidate matched.
        if (name.isNull())
            name = view.stateMachines().isEmpty() ? kMainMachine : view.stateMachines().first().name;
    }
    if (auto machine = view.makeController(name))
        return machine;
    // Last resort for a vm file: whatever the view makes for an empty name.
    if (vmFile)
        return view.makeController(QString());
    return nullptr;
}

void ZelvoAnimationWidgetState::onAnimationInit(ZelvoLottieItem *view)
{
    // A load of a file that is no longer shown is ignored, so a stale load cannot replace the
    // current machine.
    if (!view || view->source() != m_shownAsset)
        return;
    // When no machine is found, the old one is dropped too, and later fires do nothing until the
    // next load.
    m_stateMachine = chooseStateMachine(*view, AvatarAnimations::isVmFile(m_shownAsset));
    if (!m_stateMachine)
        return; // shows without inputs
    view->attach(m_stateMachine);
    allowRest();
    firePendingAnimations();
}

void ZelvoAnimationWidgetState::firePendingAnimations()
{
    if (!m_stateMachine || !m_controller)
        return;
    // An empty currentAsset never equals the shown asset. A different asset switches the file, and
    // that file's load calls onAnimationInit again to fire.
    if (m_controller->currentAsset() == m_shownAsset) {
        if (m_controller->isPlaying())
            fireCurrentAnimation();
    } else if (m_controller->currentAsset()) {
        setShownAsset(*m_controller->currentAsset());
    }
}

void ZelvoAnimationWidgetState::cleanupPreviousInputs()
{
    if (!m_held)
        return;
    // The weak pointer yields nothing once the machine has been replaced and freed, and then there
    // is nothing to switch off.
    if (auto machine = m_held->machine.lock()) {
        const auto input = machine->findInput(m_held->name);
        if (input && input->kind == StateMachineInputKind::Boolean)
            machine->setBoolean(m_held->name, false);
    }
    m_held.reset();
}

void ZelvoAnimationWidgetState::fireCurrentAnimation()
{
    if (!m_stateMachine || !m_controller)
        return;
    cleanupPreviousInputs();
    const auto animation = m_controller->currentAnimation();
    if (!animation)
        return;
    const QString name = AvatarAnimations::input(*animation);
    StateMachineController &machine = *m_stateMachine;
    if (AvatarAnimations::isVmAnimation(*animation)) {
        auto input = machine.findInput(name);
        if (!input) {
            // The first input stands in for a name the machine lacks.
            const auto first = machine.firstInput();
            // Nothing is held in this case, and a number input that comes first is left alone.
            if (first && first->kind == StateMachineInputKind::Boolean)
                machine.setBoolean(first->name, true);
            else if (first && first->kind == StateMachineInputKind::Trigger)
                machine.fire(first->name);
            return;
        }
        switch (input->kind) {
        case StateMachineInputKind::Boolean:
            machine.setBoolean(name, true);
            m_held = HeldInput{m_stateMachine, name};
            // For example, pucker goes off after 14 s and reflection after 21 s, while other vm
            // booleans stay on.
            if (const qint64 ms = heldFor(name))
                releaseLater(m_stateMachine, name, ms);
            break;
        case StateMachineInputKind::Trigger:
            machine.fire(name);
            break;
        case StateMachineInputKind::Number:
            machine.setNumber(name, 1.0);
            break;
        }
        return;
    }
    const auto input = machine.findInput(name);
    // Outside the server-creation set a number input is not driven, and a trigger ends by itself
    // after one pass.
    if (!input || input->kind == StateMachineInputKind::Number)
        return;
    if (input->kind == StateMachineInputKind::Trigger) {
        machine.fire(name);
        return;
    }
    machine.setBoolean(name, true);
    releaseLater(m_stateMachine, name, kBooleanPlayMs);
}

void ZelvoAnimationWidgetState::releaseLater(const std::shared_ptr<StateMachineController> &machine,
                                             const QString &name, qint64 ms)
{
    QPointer<ZelvoAnimationWidgetState> self(this);
    std::weak_ptr<StateMachineController> weak = machine;
    zelvo::scheduler().singleShot(ms, [self, weak, name] {
        auto held = weak.lock();
        if (!self || !held)
            return;
        const auto input = held->findInput(name);
        // Only a boolean that is still on gets switched off; one already off is left untouched.
        if (input && input->value != 0)
            held->setBoolean(name, false);
    });
}

void ZelvoAnimationWidgetState::dragStarted()
{
    // Repeated starts during one drag are ignored, as are drags over a vm file or with no
    // controller.
    if (!touchEnabled() || !m_controller || m_dragging)
        return;
    m_dragging = true;
    QPointer<ZelvoAnimationWidgetState> self(this);
    m_controller->startLaughSequence([self] {
        if (self)
            emit self->bigLaugh();
    });
}

void ZelvoAnimationWidgetState::dragFinished()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // Clears the controller's laugh flag, so a bigLaugh still pending 1.5 s after the start is
    // skipped.
    if (m_controller)
        m_controller->setUserTouching();
    emit release();
}
