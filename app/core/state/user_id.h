#pragma once
// The user id as the process holds it: a text or nothing, read like std::optional<QString>. A
// stored account's id is its digest, made when the id is first read rather than when the
// account is loaded: the start-up loads the account before its first frame and has no use for
// the id (or for the cryptography library that makes it) until the first request.

#include <QString>

#include <functional>
#include <optional>

class UserID {
public:
    // The id of an e-mail and password; nothing when it cannot be made.
    using Derive = std::function<std::optional<QString>(const QString &email, const QString &password)>;

    UserID() = default;
    UserID &operator=(std::optional<QString> id);

    // The id of this account, made on first read; `failed` runs then when it cannot be made,
    // and the id stays unset.
    void deriveFrom(QString email, QString password, Derive derive, std::function<void()> failed);
    void reset();

    // Set, or to be derived, without deriving it.
    bool isSet() const { return m_id.has_value() || m_pending.has_value(); }

    // Everything below reads the id, deriving it first when it is still to be made.
    const std::optional<QString> &resolved() const;
    bool has_value() const { return resolved().has_value(); }
    explicit operator bool() const { return has_value(); }
    const QString &operator*() const { return *resolved(); }
    const QString *operator->() const { return &*resolved(); }
    QString value_or(const QString &fallback) const { return resolved().value_or(fallback); }
    operator const std::optional<QString> &() const { return resolved(); }

    friend bool operator==(const UserID &a, const std::optional<QString> &b) { return a.resolved() == b; }
    friend bool operator==(const UserID &a, const QString &b) { return a.resolved() == b; }

private:
    struct Pending {
        QString email;
        QString password;
        Derive derive;
        std::function<void()> failed;
    };

    mutable std::optional<QString> m_id;
    mutable std::optional<Pending> m_pending;
};
