/*
 * Runs the screen where the user picks what the protection is for and then a region, and ends the
 * screen's route with both. Mounting starts the intro typing one posted task later; a choice,
 * whether tapped, taken automatically in fast mode or reached through "just once" in the skip
 * dialog, sets the busy flag, may type an explanation and then opens the region bottom sheet. A
 * picked region removes this route with a `ProtectionChoiceResult`, while a dismissed sheet only
 * clears busy. Idle detection and the mascot's laugh drive the typewriter's override message
 * through single-shot timers that `onDisposed` stops.
 */
#include "protection_choice.h"

#include "core/security/stored_preferences.h"
#include "core/utils/translations.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "screens/help_video/promo_video_player.h"
#include "screens/private_server/zelvo_vpn_screen.h"
#include "shell/navigator.h"
#include "shell/route_result.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProtectionChoice, "zelvo.assistant.protection")

namespace {

const QString kModule = QStringLiteral("Zelvomesh.Screens.AssistantServer");

QString translated(const QString &key) { return Utils::getString(key); }

} // namespace

CountryRegionModelPtr RegionPicker::fromResult(const QVariant &result)
{
    // A dismissed sheet, or any result not holding a region pointer, gives null, which
    // `openRegionBottomSheet` treats as no choice.
    return result.canConvert<CountryRegionModelPtr>() ? result.value<CountryRegionModelPtr>() : nullptr;
}

// The screen.

AvatarProtectionChoiceScreen::AvatarProtectionChoiceScreen(bool isFastMode)
    : m_isFastMode(isFastMode), m_typewriter(new ZelvoMarkdownTypewriterController(this)),
      m_zelvoController(new ZelvoAnimationController(this))
{
}

AvatarProtectionChoiceScreen::~AvatarProtectionChoiceScreen() { disableIdleDetection(); }

Route *AvatarProtectionChoiceScreen::makeRoute(bool isFastMode)
{
    return new Route(viewUrl(kModule, QStringLiteral("AvatarProtectionChoiceScreenView")),
                     new AvatarProtectionChoiceScreen(isFastMode));
}

void AvatarProtectionChoiceScreen::onMounted()
{
    // A second mount must not replay the intro or start typing twice.
    if (m_started)
        return;
    m_started = true;
    m_zelvoController->preloadAsset(AvatarAnimation::wave);
    enableIdleDetection();
    QPointer<AvatarProtectionChoiceScreen> self(this);
    // After the first frame.
    zelvo::scheduler().post([self] {
        if (self && self->mounted())
            self->startTyping();
    });
}

void AvatarProtectionChoiceScreen::onDisposed()
{
    // The timer lambdas capture a raw `this`, so they are stopped before the screen can go away.
    m_wakeTimer.stop();
    m_wakeEndTimer.stop();
    m_laughEndTimer.stop();
    m_zelvoController->dispose();
    disableIdleDetection();
    m_typewriter->dispose();
}

void AvatarProtectionChoiceScreen::setBusy(bool busy)
{
    // Emits only on a real change, so the views get no redundant notifications.
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    emit isBusyChanged();
}

void AvatarProtectionChoiceScreen::type(const QString &key)
{
    // `type` replaces the shown text and keeps it in history; `append` adds with 24 px spacing and
    // history; `add` adds with spacing but no history.
    m_typewriter->enqueue(translated(key), {.replace = true, .addToHistory = true});
}

void AvatarProtectionChoiceScreen::append(const QString &key)
{
    m_typewriter->enqueue(translated(key), {.spacingBefore = 24, .addToHistory = true});
}

void AvatarProtectionChoiceScreen::add(const QString &key)
{
    m_typewriter->enqueue(translated(key), {.spacingBefore = 24});
}

void AvatarProtectionChoiceScreen::setOverride(const std::optional<QString> &key)
{
    m_typewriter->setOverrideMessage(key ? std::optional<QString>(translated(*key)) : std::nullopt);
}

QCoro::Task<> AvatarProtectionChoiceScreen::startTyping()
{
    QPointer<AvatarProtectionChoiceScreen> self(this);
    // Every sleep is followed by a check of `self` and `mounted()`, because the screen may be
    // closed or destroyed while the coroutine waits.
    co_await zelvo::sleep(introDelayMs);
    if (!self || !mounted())
        co_return;
    if (m_isFastMode) {
        type(QStringLiteral("fast_mode_protection_choice"));
        add(QStringLiteral("select_your_protection"));
        // In fast mode the user is not asked: after 3000 ms digital presence is chosen as if
        // tapped, unless a tap already made the screen busy.
        co_await zelvo::sleep(fastModeChoiceMs);
        if (!self || !mounted())
            co_return;
        co_await choose(ProtectionType::digitalPresence);
        co_return;
    }
    append(QStringLiteral("protection_choice_question"));
    add(QStringLiteral("choose_best_option"));
    co_await zelvo::sleep(1000);
    if (!self || !mounted())
        co_return;
    // The mascot points down left 1000 ms after the question and down right 4000 ms later, 5350 ms
    // after the intro's start in all.
    m_zelvoController->play(AvatarAnimation::pointDownLeft);
    co_await zelvo::sleep(4000);
    if (!self || !mounted())
        co_return;
    m_zelvoController->play(AvatarAnimation::pointDownRight);
}

QCoro::Task<> AvatarProtectionChoiceScreen::choose(ProtectionType type)
{
    // Being busy blocks a second tap, or the fast-mode auto-choice, from opening a second sheet;
    // busy stays set until the sheet is dismissed without a region.
    if (m_isBusy || !mounted())
        co_return;
    QPointer<AvatarProtectionChoiceScreen> self(this);
    setBusy(true);
    m_selectedType = type;
    reportUserActivity();
    if (!m_isFastMode) {
        this->type(type == ProtectionType::wifi ? QStringLiteral("wifi_choice_explanation")
                                                 : QStringLiteral("digital_presence_choice_explanation"));
        co_await zelvo::sleep(explanationMs);
        if (!self || !mounted())
            co_return;
    }
    co_await openRegionBottomSheet();
}

QCoro::Task<> AvatarProtectionChoiceScreen::openRegionBottomSheet()
{
    if (!m_selectedType || !mounted())
        co_return;
    QPointer<AvatarProtectionChoiceScreen> self(this);
    const bool wifi = *m_selectedType == ProtectionType::wifi;
    // Only the sheet's title uses the short fast-mode text; the prompt given to the picker is
    // always the long text for the chosen kind.
    const QString title = m_isFastMode ? QStringLiteral("select_region_short")
                          : wifi       ? QStringLiteral("select_location_or_closest")
                                       : QStringLiteral("select_digital_presence_location");
    const QString prompt = translated(wifi ? QStringLiteral("select_location_or_closest")
                                   : QStringLiteral("select_digital_presence_location"));
    m_sheet = Navigator::instance().push(ProtectionRegionSheet::makeRoute(title, prompt));
    const QVariant result = co_await routeResult(m_sheet);
    // If the screen was destroyed while the sheet was open, nothing of it may be touched,
    // including `m_sheet`.
    if (!self)
        co_return;
    m_sheet = nullptr;
    if (!mounted())
        co_return;
    const CountryRegionModelPtr region = RegionPicker::fromResult(result);
    // With a region the screen removes its own route with the pair and leaves busy set, since it
    // is leaving; any other outcome clears busy so another choice can be made.
    if (region && m_selectedType && mounted()) {
        if (route())
            Navigator::instance().remove(route(), QVariant::fromValue(ProtectionChoiceResult{*m_selectedType, region}));
        co_return;
    }
    setBusy(false);
}

void AvatarProtectionChoiceScreen::onSkipPressed()
{
    if (m_isBusy || !mounted())
        return;
    // Busy keeps the choice buttons inert while the dialog is open; the dialog's callback or a
    // failed show clears it.
    setBusy(true);
    reportUserActivity();
    showSkipConfirmation();
}

void AvatarProtectionChoiceScreen::showSkipConfirmation()
{
    QPointer<AvatarProtectionChoiceScreen> self(this);
    const Route *dialog = ProtectionSkipDialog::show(this, [self](ProtectionSkipDialog::Answer answer) {
        // Closed because the screen went: nothing was chosen.
        if (!self || !self->mounted())
            return;
        // Busy is cleared before the answer is handled, because `skipJustOnce` goes through
        // `choose`, which returns at once while busy.
        self->setBusy(false);
        if (answer == ProtectionSkipDialog::Answer::justOnce)
            self->skipJustOnce();
        else if (answer == ProtectionSkipDialog::Answer::always)
            self->skipAlways();
    });
    // A null route means no callback will ever run, so busy is cleared here instead.
    if (!dialog)
        setBusy(false);
}

QCoro::Task<> AvatarProtectionChoiceScreen::skipJustOnce()
{
    // The skip is saved as not permanent, then the flow goes on exactly as a digital presence
    // choice.
    Utils::saveProtectionChoiceSkipped(false);
    co_await choose(ProtectionType::digitalPresence);
}

void AvatarProtectionChoiceScreen::skipAlways()
{
    // The permanent skip closes the route without a result, so the caller sees no choice.
    Utils::saveProtectionChoiceSkipped(true);
    if (mounted())
        closeRoute();
}

void AvatarProtectionChoiceScreen::onBack()
{
    if (mounted())
        closeRoute();
}

void AvatarProtectionChoiceScreen::onMascotLaugh()
{
    reportUserActivity();
    // Stopping a pending clear keeps the laugh message up for as long as the mascot is held; the
    // release clears it 3000 ms later.
    m_laughEndTimer.stop();
    setOverride(QStringLiteral("laugh_animation_chat"));
}

void AvatarProtectionChoiceScreen::onMascotReleased()
{
    reportUserActivity();
    m_laughEndTimer.startSingleShot(3000, [this] {
        if (mounted())
            setOverride(std::nullopt);
    });
}

void AvatarProtectionChoiceScreen::onUserIdle()
{
    // The base class's idle handling runs first, even when the screen is no longer mounted.
    UserIdleDetection::onUserIdle();
    if (!mounted())
        return;
    m_zelvoController->goToSleep();
    setOverride(QStringLiteral("zelvo_sleeping_sound"));
}

void AvatarProtectionChoiceScreen::onUserActive()
{
    UserIdleDetection::onUserActive();
    if (!mounted())
        return;
    setOverride(std::nullopt);
    m_zelvoController->play(AvatarAnimation::isStretching);
    // The wake message appears 50 ms after the stretch starts and is cleared 5000 ms after the
    // user became active.
    m_wakeTimer.startSingleShot(50, [this] {
        if (mounted())
            setOverride(QStringLiteral("wake_up_protection_choice"));
    });
    m_wakeEndTimer.startSingleShot(5000, [this] {
        if (mounted())
            setOverride(std::nullopt);
    });
}

// The region sheet.

ProtectionRegionSheet::ProtectionRegionSheet(const QString &title, const QString &selectionTitle)
    : m_title(title), m_picker(new ZelvoVPNScreen(true, selectionTitle, false))
{
    // Parenting the picker to the sheet deletes it along with the sheet; its mount and dispose
    // follow the sheet's.
    m_picker->setParent(this);
}

QUrl ProtectionRegionSheet::pickerView() const
{
    return viewUrl(QStringLiteral("Zelvomesh.Screens.PrivateServer"), QStringLiteral("ZelvoVPNScreenView"));
}

Route *ProtectionRegionSheet::makeRoute(const QString &title, const QString &selectionTitle)
{
    Route::Options options;
    options.kind = Route::Kind::BottomSheet;
    return new Route(viewUrl(kModule, QStringLiteral("ProtectionRegionSheetView")),
                     new ProtectionRegionSheet(title, selectionTitle), options);
}

void ProtectionRegionSheet::onMounted() { m_picker->mount(); }

void ProtectionRegionSheet::onDisposed() { m_picker->dispose(); }

// The skip dialog.

Route *ProtectionSkipDialog::show(const ScreenContext &context, std::function<void(Answer)> onClosed)
{
    // Returns null without pushing when the context is no longer mounted, and the callback is then
    // never called.
    if (!isMounted(context))
        return nullptr;
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    auto *route = new Route(viewUrl(kModule, QStringLiteral("ProtectionSkipDialogView")), new ProtectionSkipDialog, options);
    route->onPopped([onClosed = std::move(onClosed)](const QVariant &result) {
        // `close` sends the answer as an int; a result that is not an int, such as one from a
        // dismissal, counts as `none`.
        const Answer answer = result.canConvert<int>() ? Answer(result.toInt()) : Answer::none;
        if (onClosed)
            onClosed(answer);
    });
    return Navigator::instance().push(route);
}

void ProtectionSkipDialog::close(Answer answer)
{
    // Without a route nothing is removed and no answer is delivered.
    if (route())
        Navigator::instance().remove(route(), int(answer));
}

Route *ConnectedVideoRoute::make()
{
    return PromoVideoPlayer::makeRoute(PromoVideoType::connected);
}
