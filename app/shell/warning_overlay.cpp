/*
 * Holds the state of a server warning's overlay page. It is pushed as a dialog route from
 * makeRoute(), and two seconds after mounting it hands the warning's text to the view and, if
 * there is one, the voice. dismiss() runs the close action that the root gave it, and only for a
 * warning that does not block. openLink() pushes the two in-app pages itself and opens other links
 * only when they are https URLs with a host.
 */
#include "shell/warning_overlay.h"

#include "core/utils/desktop_services.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/screen_routes.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcWarningOverlay, "zelvo.warnings")

namespace {

WarningOverlay::VoiceMaker &voiceMaker()
{
    // Empty until setVoiceMaker() is called; overlays made before that call never get a voice.
    static WarningOverlay::VoiceMaker maker;
    return maker;
}

} // namespace

void WarningOverlay::setVoiceMaker(VoiceMaker maker)
{
    voiceMaker() = std::move(maker);
}

WarningOverlay::WarningOverlay(WarningModelPtr warning) : m_warning(std::move(warning))
{
    if (voiceMaker())
        m_voice = voiceMaker()(this);
}

Route *WarningOverlay::makeRoute(WarningOverlay *overlay)
{
    Route::Options options;
    options.kind = Route::Kind::Dialog;
    // The barrier alpha is qRound(216.75), which is 217.
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.85));
    options.barrierDismissible = !overlay->blocking();
    options.backDismissible = !overlay->blocking();
    return new Route(viewUrl(QStringLiteral("Zelvomesh"), QStringLiteral("WarningOverlayView")), overlay, options);
}

void WarningOverlay::onMounted()
{
    m_messageTimer.startSingleShot(messageDelayMs, [this] {
        // The page may have been closed during the delay; if so, the text stays empty and nothing
        // is said.
        if (!mounted())
            return;
        m_typedMessage = m_warning->message;
        emit typedMessageChanged();
        if (m_voice)
            m_voice->say(m_typedMessage);
    });
}

void WarningOverlay::dismiss()
{
    if (!mounted() || blocking() || !m_dismiss)
        return;
    // The action removes this page; keep it alive through the call.
    const std::function<void()> action = m_dismiss;
    // Runs the local copy, which stays valid even if the action destroys this page and its
    // m_dismiss.
    action();
}

void WarningOverlay::openLink(const QString &link)
{
    if (!mounted())
        return;
    if (link == faqLink || link == settingsLink) {
        // A maker that returns null pushes nothing.
        if (Route *page = link == faqLink ? ScreenRoutes::makeFaqVideos() : ScreenRoutes::makeSettingsPage())
            Navigator::instance().push(page);
        return;
    }
    // The text is the backend's: of what else it links, only web pages over https open.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        qCWarning(lcWarningOverlay).noquote() << "Not opening a warning's link of scheme" << url.scheme();
        return;
    }
    Utils::openURL(link);
}
