#pragma once
// Desktop notifications: only the set-up is done at start; the application sends none.

#include <QString>

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void setup(const QString &appName, const QString &shortcutPolicy) = 0;
};

// The desktop services' notifier; this platform has no start-menu shortcut to create.
class ServicesDesktopNotifier final : public DesktopNotifier {
public:
    void setup(const QString &appName, const QString &shortcutPolicy) override;
};

inline constexpr const char *kNotifierAppName = "com.korvanti.zelvo.Windows";
inline constexpr const char *kNotifierShortcutPolicy = "requireNoCreate";
