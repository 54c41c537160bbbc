/*
 * Gives each scene a region whose flag URL follows its ISO code, attaches a state machine to a
 * scene's Lottie view, and drives the drone's flight from a periodic timer.
 */
#include "server_creation_scenes.h"

#include "flags.h"

#include <cmath>

namespace {

constexpr qint64 kFlightMs = 4000;
constexpr qint64 kFrameMs = 16;

} // namespace

void SceneRegion::setIsoCode(const QString &isoCode)
{
    if (m_isoCode == isoCode)
        return;
    m_isoCode = isoCode;
    emit isoCodeChanged();
}

QUrl SceneRegion::flag() const
{
    return Flags::url(m_isoCode);
}

void SceneRegion::switchOn(ZelvoLottieItem *view, const QString &input)
{
    if (!view)
        return;
    // The names are tried in this order. The first machine the view can make is attached even when
    // it has no boolean named input.
    for (const QString &name : {QStringLiteral("State Machine 1"), QStringLiteral("Main"),
                                QStringLiteral("Animation"), QStringLiteral("Default")}) {
        auto machine = view->makeController(name);
        if (!machine)
            continue;
        const auto found = machine->findInput(input);
        if (found && found->kind == StateMachineInputKind::Boolean)
            machine->setBoolean(input, true);
        view->attach(machine);
        return;
    }
}

DroneDeliveryWidgetState::DroneDeliveryWidgetState(QObject *parent)
    : SceneRegion(parent)
    , m_startedMs(zelvo::monotonicMs())
{
    m_flight.startPeriodic(kFrameMs, [this] { step(); });
}

double DroneDeliveryWidgetState::positionAt(qint64 elapsedMs)
{
    // Ease-out cubic: at 2000 ms t is 0.5, eased is 0.875 and the position is 0.2. Negative
    // elapsed time clamps to -0.5.
    const double t = std::clamp(double(elapsedMs) / kFlightMs, 0.0, 1.0);
    const double eased = 1 - std::pow(1 - t, 3);
    return -0.5 + 0.8 * eased;
}

void DroneDeliveryWidgetState::step()
{
    // The position comes from the clock, not from counting ticks, so late ticks do not stretch the
    // 4 s flight. The last emit carries 0.3 before the timer stops.
    const qint64 elapsed = zelvo::monotonicMs() - m_startedMs;
    m_position = positionAt(elapsed);
    emit positionChanged();
    if (elapsed >= kFlightMs)
        m_flight.stop();
}
