/*
 * Reads named state machines from a JSON sidecar file and plays one of them by frame numbers. Each
 * machine has an idle segment and inputs of three kinds, each with its own segment; the controller
 * keeps a value per input and an ordered list of active inputs, and the most recently activated
 * one plays, or idle when none is active. `advance` turns elapsed milliseconds into frames:
 * triggers switch themselves off at their segment's end, non-looping segments hold their last
 * frame, and idle may come to rest when rest is allowed. Input changes call the change callback.
 */
#include "animation_state_machine.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

AnimationSegment readSegment(const nlohmann::json &json)
{
    AnimationSegment segment;
    segment.from = json.value("from", 0);
    // Every segment covers at least one frame: from 10 with to 5, or with no "to", gives to 11.
    segment.to = std::max(segment.from + 1, json.value("to", segment.from + 1));
    segment.loop = json.value("loop", true);
    return segment;
}

std::optional<StateMachineInputKind> readKind(const std::string &type)
{
    if (type == "boolean")
        return StateMachineInputKind::Boolean;
    if (type == "trigger")
        return StateMachineInputKind::Trigger;
    if (type == "number")
        return StateMachineInputKind::Number;
    return std::nullopt;
}

} // namespace

QList<StateMachineDefinition> readStateMachines(const QString &sidecarPath)
{
    QFile file(sidecarPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Parsing without exceptions turns malformed JSON into a discarded value, which fails the
    // object check and gives an empty list, as an unreadable file does.
    const nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("stateMachines") || !json["stateMachines"].is_array())
        return {};
    QList<StateMachineDefinition> machines;
    // `value` throws when a key holds the wrong JSON type, such as a numeric "name"; one bad entry
    // rejects the whole file.
    try {
        for (const auto &machine : json["stateMachines"]) {
            StateMachineDefinition definition;
            definition.name = QString::fromStdString(machine.value("name", std::string()));
            definition.idle = readSegment(machine.value("idle", nlohmann::json::object()));
            for (const auto &input : machine.value("inputs", nlohmann::json::array())) {
                const auto kind = readKind(input.value("type", std::string()));
                if (!kind)
                    continue;
                definition.inputs.append({QString::fromStdString(input.value("name", std::string())), *kind,
                                          readSegment(input.value("segment", nlohmann::json::object()))});
            }
            machines.append(definition);
        }
    } catch (const nlohmann::json::exception &) {
        return {};
    }
    return machines;
}

std::shared_ptr<StateMachineController> StateMachineController::make(const QList<StateMachineDefinition> &machines,
                                                                     const QString &name)
{
    // The first machine with the name wins; an unknown name gives null.
    for (const StateMachineDefinition &definition : machines)
        if (definition.name == name)
            return std::make_shared<StateMachineController>(definition);
    return nullptr;
}

StateMachineController::StateMachineController(StateMachineDefinition definition)
    : m_definition(std::move(definition))
    , m_values(m_definition.inputs.size(), 0.0)
    , m_frame(m_definition.idle.from)
{
}

QList<StateMachineController::Input> StateMachineController::inputs() const
{
    QList<Input> result;
    for (int i = 0; i < m_definition.inputs.size(); ++i)
        result.append({m_definition.inputs.at(i).name, m_definition.inputs.at(i).kind, m_values.at(i)});
    return result;
}

std::optional<StateMachineController::Input> StateMachineController::findInput(const QString &name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Input{name, m_definition.inputs.at(index).kind, m_values.at(index)};
}

std::optional<StateMachineController::Input> StateMachineController::firstInput() const
{
    if (m_definition.inputs.isEmpty())
        return std::nullopt;
    return inputs().first();
}

int StateMachineController::indexOf(const QString &name) const
{
    for (int i = 0; i < m_definition.inputs.size(); ++i)
        if (m_definition.inputs.at(i).name == name)
            return i;
    return -1;
}

void StateMachineController::setBoolean(const QString &name, bool value)
{
    const int index = indexOf(name);
    if (index < 0 || m_definition.inputs.at(index).kind != StateMachineInputKind::Boolean)
        return;
    // Setting the value it already has changes nothing, so the segment that plays is not
    // restarted.
    if ((m_values[index] != 0) == value)
        return;
    m_values[index] = value ? 1 : 0;
    setActive(index, value);
}

void StateMachineController::fire(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0 || m_definition.inputs.at(index).kind != StateMachineInputKind::Trigger)
        return;
    m_values[index] = 1;
    setActive(index, false); // a second fire starts the segment again
    setActive(index, true);
}

void StateMachineController::setNumber(const QString &name, double value)
{
    const int index = indexOf(name);
    if (index < 0 || m_definition.inputs.at(index).kind != StateMachineInputKind::Number)
        return;
    // The value is always stored, but activation changes only when it crosses zero: 0 to 3
    // activates, 3 to 5 only stores, 5 to 0 deactivates.
    const bool wasOn = m_values[index] != 0;
    m_values[index] = value;
    if (wasOn != (value != 0))
        setActive(index, value != 0);
}

void StateMachineController::setActive(int index, bool on)
{
    // Erasing first and appending again moves a re-activated input to the end, so the newest
    // activation is the one that plays.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
    if (on)
        m_order.push_back(index);
    if (!on && m_playing == index)
        m_playing = -2; // restart whatever plays next from its first frame
    choose();
    if (m_onChange)
        m_onChange();
}

void StateMachineController::choose()
{
    // With an order of [2, 0], input 0 plays; switching 0 off makes 2 play from its first frame,
    // while switching 2 off leaves 0 playing on uninterrupted.
    const int target = m_order.empty() ? -1 : m_order.back();
    if (target == m_playing)
        return;
    m_playing = target;
    m_frame = segmentOf(target).from;
    m_resting = false;
}

void StateMachineController::setRestAllowed(bool allowed)
{
    if (m_restAllowed == allowed)
        return;
    m_restAllowed = allowed;
    // Either change wakes a resting idle, so it plays again until its next loop end.
    m_resting = false;
    if (m_onChange)
        m_onChange();
}

bool StateMachineController::settled() const
{
    if (m_playing == -1 && m_resting)
        return true;
    const AnimationSegment &segment = segmentOf(m_playing);
    const bool trigger = m_playing >= 0 && m_definition.inputs.at(m_playing).kind == StateMachineInputKind::Trigger;
    // A non-looping, non-trigger segment from 10 to 20 is settled at frame 19 or later; triggers
    // never settle, since they end themselves in `advance`.
    return !segment.loop && !trigger && m_frame >= segment.to - 1;
}

const AnimationSegment &StateMachineController::segmentOf(int index) const
{
    return index < 0 ? m_definition.idle : m_definition.inputs.at(index).segment;
}

void StateMachineController::advance(double ms, double framesPerSecond)
{
    if (settled())
        return;
    // 50 ms at 60 fps gives 3 frames; whatever a segment's end leaves over carries into the next
    // segment.
    double frames = ms * framesPerSecond / 1000.0;
    while (frames > 0) {
        const AnimationSegment &segment = segmentOf(m_playing);
        const double room = segment.to - m_frame;
        if (frames < room) {
            m_frame += frames;
            return;
        }
        frames -= room;
        const bool trigger = m_playing >= 0 && m_definition.inputs.at(m_playing).kind == StateMachineInputKind::Trigger;
        if (trigger) {
            // The trigger resets its value and drops out of the order, which picks the next
            // segment, and the leftover frames keep playing that one.
            m_values[m_playing] = 0;
            setActive(m_playing, false);
            continue;
        }
        if (!segment.loop) {
            // A non-looping segment stops on its last whole frame, `to - 1`.
            m_frame = segment.to - 1;
            return;
        }
        m_frame = segment.from;
        // A looping idle rests at its first frame only when a loop ends and rest is allowed;
        // `settled` then stops `advance` until an input or the rest setting changes.
        if (m_playing == -1 && m_restAllowed) {
            m_resting = true;
            return;
        }
    }
}
