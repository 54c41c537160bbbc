/*
 * Keeps the process-wide generation counter and the one-at-a-time queue of changes to the current
 * network. advance bumps the counter. A NetworkGeneration snapshots the counter with the network
 * and its id, and stillCurrent compares the two and logs a drop. NetworkChanges grants one
 * NetworkChangeLock at a time. tryBegin refuses while a change runs, whereas a co_awaited begin
 * queues its coroutine. That coroutine resumes, already holding the run, once the lock before it
 * is released.
 */
#include "core/state/network_generation.h"

#include "core/base/scheduler.h"
#include "core/state/app_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGeneration, "zelvo.network.current")

namespace zelvo {

namespace {

// Starts at 1 and only goes up, so a default NetworkGeneration (number 0) is not current.
quint64 g_generation = 1;

} // namespace

quint64 NetworkGeneration::currentNumber() { return g_generation; }

void NetworkGeneration::advance() { ++g_generation; }

NetworkGeneration NetworkGeneration::current()
{
    NetworkGeneration generation;
    generation.m_number = g_generation;
    generation.m_networkID = AppState::currentNetworkID();
    generation.m_network = AppState::userCurrentNetwork;
    return generation;
}

bool NetworkGeneration::isCurrent() const { return m_number == g_generation; }

bool NetworkGeneration::stillCurrent(const char *what) const
{
    if (isCurrent())
        return true;
    qCInfo(lcGeneration).noquote() << "Dropped the result of" << what << "for network"
                                   << m_networkID.value_or(QStringLiteral("(none)"))
                                   << ": another network is current now";
    return false;
}

NetworkChangeLock &NetworkChangeLock::operator=(NetworkChangeLock &&other) noexcept
{
    if (this != &other) {
        // The lock this object already holds is released first; otherwise the run it holds would
        // never end.
        release();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void NetworkChangeLock::release()
{
    // The exchange makes release idempotent: a moved-from or already released lock does nothing,
    // so the destructor after an explicit release is harmless.
    if (std::exchange(m_held, false))
        NetworkChanges::instance().release();
}

NetworkChanges &NetworkChanges::instance()
{
    // Allocated once and not deleted here, so it stays alive for locks destroyed late in the
    // process.
    static NetworkChanges *changes = new NetworkChanges();
    return *changes;
}

std::optional<NetworkChangeLock> NetworkChanges::tryBegin(const char *what)
{
    if (m_running) {
        qCInfo(lcGeneration) << "Refused" << what << "while another change of the current network runs";
        return std::nullopt;
    }
    // The returned lock carries the running state, and its release ends it or hands it on.
    setRunning(true);
    return NetworkChangeLock(true);
}

bool NetworkChanges::Begin::await_ready()
{
    // When no change runs, the run is taken here and the coroutine continues without suspending;
    // await_resume then hands it the lock.
    if (m_changes.m_running)
        return false;
    m_changes.setRunning(true);
    return true;
}

void NetworkChanges::Begin::await_suspend(std::coroutine_handle<> handle)
{
    qCInfo(lcGeneration) << m_what << "waits for the change of the current network under way";
    // Waiters are served in arrival order.
    m_changes.m_waiting.push_back(handle);
}

void NetworkChanges::release()
{
    if (m_waiting.empty()) {
        setRunning(false);
        return;
    }
    // Handed straight on, still running; resumed as its own task, not inside the releaser.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    // Running stays true between the release and the resume, so tryBegin keeps refusing in
    // between.
    scheduler().post([next] { next.resume(); });
}

void NetworkChanges::setRunning(bool running)
{
    // Emits only on a real change, so handing the run from one waiter to the next emits nothing.
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged(running);
}

} // namespace zelvo
