#pragma once
// Desktop notifications: only the set-up is done; the application sends none through it.

#include <QString>

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void setup(const QString &appName, const QString &shortcutPolicy) = 0;
};

// This desktop's notifier needs no registration; it keeps what it was given.
class LocalDesktopNotifier final : public DesktopNotifier {
public:
    void setup(const QString &appName, const QString &shortcutPolicy) override
    {
        m_appName = appName;
        m_shortcutPolicy = shortcutPolicy;
    }
    QString appName() const { return m_appName; }

private:
    QString m_appName;
    QString m_shortcutPolicy;
};

inline constexpr const char *kNotifierAppName = "com.korvanti.zelvo.Windows";
inline constexpr const char *kNotifierShortcutPolicy = "requireNoCreate";
