#pragma once
// State machines over a Lottie file. The file itself has none, so each animation has a sidecar
// "<name>.machines.json" naming its machines, their inputs and the frames each input plays:
//
//   {"stateMachines": [{"name": "State Machine 1",
//                       "idle": {"from": 0, "to": 60, "loop": true},
//                       "inputs": [{"name": "leftArm", "type": "boolean",
//                                   "segment": {"from": 61, "to": 121, "loop": true}}]}]}
//
// What plays: the segment of the input switched on last that is still on (a boolean set true,
// a number other than 0, a trigger until its segment has played once), else the idle segment.
// A looping segment repeats; a boolean's segment that does not loop stops on its last frame.
// While rest is allowed (the owner plays nothing), the idle segment ends its pass on its first
// frame and holds it until an input changes: a mascot at rest costs no frames.

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AnimationSegment {
    int from = 0;
    int to = 0; // exclusive
    bool loop = true;
};

enum class StateMachineInputKind { Boolean, Trigger, Number };

struct StateMachineInputDefinition {
    QString name;
    StateMachineInputKind kind = StateMachineInputKind::Boolean;
    AnimationSegment segment;
};

struct StateMachineDefinition {
    QString name;
    AnimationSegment idle;
    QList<StateMachineInputDefinition> inputs;
};

// The machines of one file; empty when the sidecar is missing or unreadable.
QList<StateMachineDefinition> readStateMachines(const QString &sidecarPath);

class StateMachineController {
public:
    struct Input {
        QString name;
        StateMachineInputKind kind;
        double value = 0; // boolean 0/1, number as set; triggers 1 while they play
    };

    // Null when the file has no machine of that name.
    static std::shared_ptr<StateMachineController> make(const QList<StateMachineDefinition> &machines,
                                                        const QString &name);
    explicit StateMachineController(StateMachineDefinition definition);

    const QString &name() const { return m_definition.name; }
    QList<Input> inputs() const;
    // The first input of that name, or none.
    std::optional<Input> findInput(const QString &name) const;
    std::optional<Input> firstInput() const;

    void setBoolean(const QString &name, bool value);
    void fire(const QString &name);
    void setNumber(const QString &name, double value);

    // Moves the playhead by `ms` at `framesPerSecond`.
    void advance(double ms, double framesPerSecond);
    double frame() const { return m_frame; }

    void setRestAllowed(bool allowed);
    // The playhead holds its frame until an input changes or rest is no longer allowed.
    bool settled() const;
    // Called whenever the playhead may move again after it settled.
    void setOnChange(std::function<void()> listener) { m_onChange = std::move(listener); }

private:
    int indexOf(const QString &name) const;
    void setActive(int index, bool on);
    void choose();
    const AnimationSegment &segmentOf(int index) const;

    StateMachineDefinition m_definition;
    std::vector<double> m_values;
    std::vector<int> m_order; // active inputs, switched on last at the back
    int m_playing = -1;       // -1: idle
    double m_frame = 0;
    bool m_restAllowed = false;
    bool m_resting = false; // the idle segment's pass ended on its first frame
    std::function<void()> m_onChange;
};
