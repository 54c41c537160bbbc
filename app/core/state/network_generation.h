#pragma once
// The current network as an operation found it, and the one path through which the current
// network changes.
//
// An operation on the current network takes a NetworkGeneration before its first wait and checks
// it after each: when another network became current meanwhile (or the state was reset), its
// result is dropped, never applied to the network now current, and its tunnels are started and
// stopped only under the id it captured.
//
// Switching, joining, creating, leaving, importing and resetting change the current network:
// they run one at a time, each holding a NetworkChangeLock.

#include "models/zelvo_network_model.h"

#include <QObject>
#include <QString>

#include <coroutine>
#include <deque>
#include <optional>

namespace zelvo {

class NetworkGeneration {
public:
    static NetworkGeneration current();
    // Moves on whenever another network becomes current and at every reset (AppState does it).
    static quint64 currentNumber();
    static void advance();

    quint64 number() const { return m_number; }
    const std::optional<QString> &networkID() const { return m_networkID; }
    const ZelvoNetworkModelPtr &network() const { return m_network; }
    bool isCurrent() const;
    // isCurrent(); when not, logs that the result of `what` is dropped.
    bool stillCurrent(const char *what) const;

private:
    quint64 m_number = 0;
    std::optional<QString> m_networkID;
    ZelvoNetworkModelPtr m_network;
};

class NetworkChanges;

// Held while a change of the current network runs; releasing it lets the next one in.
class NetworkChangeLock {
public:
    NetworkChangeLock() = default;
    NetworkChangeLock(NetworkChangeLock &&other) noexcept : m_held(std::exchange(other.m_held, false)) {}
    NetworkChangeLock &operator=(NetworkChangeLock &&other) noexcept;
    NetworkChangeLock(const NetworkChangeLock &) = delete;
    NetworkChangeLock &operator=(const NetworkChangeLock &) = delete;
    ~NetworkChangeLock() { release(); }

    bool held() const { return m_held; }
    void release();

private:
    friend class NetworkChanges;
    explicit NetworkChangeLock(bool held) : m_held(held) {}
    bool m_held = false;
};

class NetworkChanges : public QObject {
    Q_OBJECT
public:
    static NetworkChanges &instance();

    bool running() const { return m_running; }
    // The lock when no change runs; nothing (logged as refused) while one does.
    std::optional<NetworkChangeLock> tryBegin(const char *what);

    // `co_await NetworkChanges::instance().begin(what)`: the lock, once the changes before it ended.
    class Begin {
    public:
        Begin(NetworkChanges &changes, const char *what) : m_changes(changes), m_what(what) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        NetworkChangeLock await_resume() { return NetworkChangeLock(true); }

    private:
        NetworkChanges &m_changes;
        const char *m_what;
    };
    Begin begin(const char *what) { return Begin(*this, what); }

signals:
    void runningChanged(bool running);

private:
    friend class NetworkChangeLock;
    void release();
    void setRunning(bool running);

    bool m_running = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace zelvo
