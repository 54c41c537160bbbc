#pragma once
// Before the assistant starts a private server: what the protection is for (the connection on a
// Wi-Fi network, or a digital presence in another country) and where the server runs. The
// screen ends its route with the pair; the kind changes only the texts.

#include "core/base/scheduler.h"
#include "core/events/idle_manager.h"
#include "models/country_region_model.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/screen_state.h"

#include <QMetaType>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>


enum class ProtectionType { wifi, digitalPresence };

struct ProtectionChoiceResult {
    ProtectionType type = ProtectionType::wifi;
    CountryRegionModelPtr region;
};
Q_DECLARE_METATYPE(ProtectionChoiceResult)

// The region a sheet's result holds; null for a dismissed sheet.
namespace RegionPicker {
CountryRegionModelPtr fromResult(const QVariant &result);
}

class AvatarProtectionChoiceScreen : public ScreenState, public UserIdleDetection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isFastMode READ isFastMode CONSTANT)
    Q_PROPERTY(ZelvoMarkdownTypewriterController *typewriter READ typewriter CONSTANT)
    Q_PROPERTY(ZelvoAnimationController *zelvoController READ zelvoController CONSTANT)

public:
    static constexpr qint64 introDelayMs = 350;
    static constexpr qint64 fastModeChoiceMs = 3000;
    static constexpr qint64 explanationMs = 3500;

    explicit AvatarProtectionChoiceScreen(bool isFastMode);
    ~AvatarProtectionChoiceScreen() override;
    // A page without transition; it ends with a ProtectionChoiceResult or none.
    static Route *makeRoute(bool isFastMode);

    bool isBusy() const { return m_isBusy; }
    bool isFastMode() const { return m_isFastMode; }
    std::optional<ProtectionType> selectedType() const { return m_selectedType; }
    ZelvoMarkdownTypewriterController *typewriter() const { return m_typewriter; }
    ZelvoAnimationController *zelvoController() const { return m_zelvoController; }
    // The open region sheet's route, for tests and the gallery.
    Route *regionSheet() const { return m_sheet; }

    Q_INVOKABLE void onWifiSelected() { choose(ProtectionType::wifi); }
    Q_INVOKABLE void onDigitalPresenceSelected() { choose(ProtectionType::digitalPresence); }
    Q_INVOKABLE void onSkipPressed();
    Q_INVOKABLE void onBack();
    // The mascot's laugh and its release.
    Q_INVOKABLE void onMascotLaugh();
    Q_INVOKABLE void onMascotReleased();
    Q_INVOKABLE void reportActivity() { reportUserActivity(); }

    QCoro::Task<> choose(ProtectionType type);
    QCoro::Task<> skipJustOnce();
    void skipAlways();

    void onUserIdle() override;
    void onUserActive() override;

signals:
    void isBusyChanged();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void setBusy(bool busy);
    void type(const QString &key);
    void add(const QString &key);
    void append(const QString &key);
    void setOverride(const std::optional<QString> &key);
    QCoro::Task<> startTyping();
    QCoro::Task<> openRegionBottomSheet();
    void showSkipConfirmation();

    bool m_isFastMode;
    ZelvoMarkdownTypewriterController *m_typewriter;
    ZelvoAnimationController *m_zelvoController;
    std::optional<ProtectionType> m_selectedType;
    bool m_isBusy = false;
    bool m_started = false;
    Route *m_sheet = nullptr;
    zelvo::Timer m_wakeTimer;
    zelvo::Timer m_wakeEndTimer;
    zelvo::Timer m_laughEndTimer;
};

// The bottom sheet of the protection choice: its title over the private VPN server screen in
// its selection mode, which ends the sheet with the tapped region.
class ProtectionRegionSheet : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl pickerView READ pickerView CONSTANT)
    Q_PROPERTY(ScreenState *picker READ picker CONSTANT)

public:
    ProtectionRegionSheet(const QString &title, const QString &selectionTitle);
    static Route *makeRoute(const QString &title, const QString &selectionTitle);

    QString title() const { return m_title; }
    QUrl pickerView() const;
    ScreenState *picker() const { return m_picker; }

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    QString m_title;
    ScreenState *m_picker;
};

// The skip dialog: "just_once", "always", "cancel".
class ProtectionSkipDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")

public:
    enum class Answer { none, justOnce, always };
    static Route *show(const ScreenContext &context, std::function<void(Answer)> onClosed);

    Q_INVOKABLE void justOnce() { close(Answer::justOnce); }
    Q_INVOKABLE void always() { close(Answer::always); }
    Q_INVOKABLE void cancel() { close(Answer::none); }

private:
    void close(Answer answer);
};

// The help video `connected`.
namespace ConnectedVideoRoute {
Route *make();
}
