/*
 * Holds the user id either as a value or as a pending derivation that resolved runs on first read.
 * Assigning or resetting drops any pending derivation, and deriveFrom drops any value, so at most
 * one of the two is ever set.
 */
#include "core/state/user_id.h"

UserID &UserID::operator=(std::optional<QString> id)
{
    m_pending.reset();
    m_id = std::move(id);
    return *this;
}

void UserID::deriveFrom(QString email, QString password, Derive derive, std::function<void()> failed)
{
    m_id.reset();
    m_pending = Pending{std::move(email), std::move(password), std::move(derive), std::move(failed)};
}

void UserID::reset()
{
    m_pending.reset();
    m_id.reset();
}

const std::optional<QString> &UserID::resolved() const
{
    if (m_pending) {
        // Taken out first: what `failed` does may read or set the id again.
        Pending pending = std::move(*m_pending);
        m_pending.reset();
        // A missing derive function counts as a failure.
        m_id = pending.derive ? pending.derive(pending.email, pending.password) : std::nullopt;
        if (!m_id && pending.failed)
            pending.failed();
    }
    return m_id;
}
