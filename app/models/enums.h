#pragma once
// The enumerations of the data model. Stored forms are the bare value names, compared exactly.

#include <QString>

#include <array>
#include <optional>
#include <utility>

// The user's role in a network. Values compare and switch like an enumeration
// (ZelvomeshRole::owner); toString() is the display text, name() the bare value name.
class ZelvomeshRole {
public:
    enum Value { owner, hubAdmin, device, admin };

    constexpr ZelvomeshRole() = default;
    constexpr ZelvomeshRole(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    // "Owner", "Hub Admin", "Device", "Admin".
    QString toString() const;
    static QString toString(ZelvomeshRole role) { return role.toString(); }
    // "owner", "hubAdmin", "device", "admin".
    QString name() const;
    // "Owner"/"owner", "Admin"/"admin", "HubAdmin"/"hubadmin"; any other text is a device.
    static ZelvomeshRole fromNameString(const QString &text);

private:
    Value m_value = device;
};

enum class NotificationStatus { unread, read };
enum class TabsEnum { home, vpn, settings, unknown };
// avatar: the assistant mode; zelvo: the classic mode.
enum class VpnTypeEnum { avatar, zelvo };
enum class OnboardingState {
    firstTime,
    chatIntroduced,
    chatCompleted,
    protectMeIntroduced,
    protectMeCompleted,
    onboardingComplete,
};
enum class VpnManagerState { idle, creatingTunnel, connected, disconnecting };

// Names of an enumeration's values, in declaration order.
template <typename E>
struct EnumNames;

#define ZELVO_ENUM_NAMES(E, N, ...)                                                              \
    template <>                                                                                  \
    struct EnumNames<E> {                                                                        \
        static constexpr std::array<std::pair<E, const char *>, N> values{{__VA_ARGS__}};       \
    };

ZELVO_ENUM_NAMES(ZelvomeshRole, 4, {ZelvomeshRole::owner, "owner"},
                 {ZelvomeshRole::hubAdmin, "hubAdmin"}, {ZelvomeshRole::device, "device"},
                 {ZelvomeshRole::admin, "admin"})
ZELVO_ENUM_NAMES(NotificationStatus, 2, {NotificationStatus::unread, "unread"},
                 {NotificationStatus::read, "read"})
ZELVO_ENUM_NAMES(TabsEnum, 4, {TabsEnum::home, "home"}, {TabsEnum::vpn, "vpn"},
                 {TabsEnum::settings, "settings"}, {TabsEnum::unknown, "unknown"})
ZELVO_ENUM_NAMES(VpnTypeEnum, 2, {VpnTypeEnum::avatar, "avatar"}, {VpnTypeEnum::zelvo, "zelvo"})
ZELVO_ENUM_NAMES(OnboardingState, 6, {OnboardingState::firstTime, "firstTime"},
                 {OnboardingState::chatIntroduced, "chatIntroduced"},
                 {OnboardingState::chatCompleted, "chatCompleted"},
                 {OnboardingState::protectMeIntroduced, "protectMeIntroduced"},
                 {OnboardingState::protectMeCompleted, "protectMeCompleted"},
                 {OnboardingState::onboardingComplete, "onboardingComplete"})
ZELVO_ENUM_NAMES(VpnManagerState, 4, {VpnManagerState::idle, "idle"},
                 {VpnManagerState::creatingTunnel, "creatingTunnel"},
                 {VpnManagerState::connected, "connected"},
                 {VpnManagerState::disconnecting, "disconnecting"})

#undef ZELVO_ENUM_NAMES

// The bare value name, as stored.
template <typename E>
QString enumName(E value)
{
    for (const auto &[v, name] : EnumNames<E>::values)
        if (v == value)
            return QString::fromLatin1(name);
    return {};
}

// The value of a stored name (exact match, case included), or nothing.
template <typename E>
std::optional<E> enumFromName(const QString &name)
{
    for (const auto &[v, n] : EnumNames<E>::values)
        if (name == QLatin1String(n))
            return v;
    return std::nullopt;
}

// The value of a stored name; an absent or unknown name gives the fallback.
template <typename E>
E enumFromName(const std::optional<QString> &name, E fallback)
{
    if (!name)
        return fallback;
    return enumFromName<E>(*name).value_or(fallback);
}

inline QString ZelvomeshRole::name() const
{
    return enumName(*this);
}
