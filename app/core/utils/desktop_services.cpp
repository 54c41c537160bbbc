/*
 * Supplies the no-op DesktopServices used when none is installed, and the Utils helpers that
 * forward to whatever desktopServices() returns. The no-op clipboard, share, dialog and link
 * requests log that the feature is missing, and notifications do nothing. Both dialogs complete
 * with nullopt, so callers see a cancel. shareOrSaveOnWindows turns a chosen target into an
 * owner-only copy; openURL checks the scheme before anything is handed on.
 */
#include "core/utils/desktop_services.h"

#include "core/events/file_logger.h"
#include "core/utils/private_file.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace zelvo {

namespace {

class NoDesktopServices final : public DesktopServices {
public:
    void setClipboardText(const QString &) override { debugLog(QStringLiteral("No clipboard")); }
    QCoro::Task<> shareText(const QString &) override
    {
        debugLog(QStringLiteral("No share sheet"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> chooseSaveFile(const QString &, const QString &, const QString &) override
    {
        debugLog(QStringLiteral("No save dialog"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(const QString &) override
    {
        debugLog(QStringLiteral("No open dialog"));
        co_return std::nullopt;
    }
    void openUrl(const QUrl &, LaunchMode) override { debugLog(QStringLiteral("No URL opener")); }
    void setUpNotifications(const QString &) override {}
    void showNotification(const QString &, const QString &) override {}
};

} // namespace

// A function-local static: built on first use, kept to the end of the program, and one instance
// shared by all callers.
template <>
DesktopServices &Seam<DesktopServices>::fallback()
{
    static NoDesktopServices none;
    return none;
}

} // namespace zelvo

namespace Utils {

void copyToClipboard(const QString &text) { zelvo::desktopServices().setClipboardText(text); }

QCoro::Task<> shareText(QString text) { co_await zelvo::desktopServices().shareText(text); }

QCoro::Task<bool> shareOrSaveOnWindows(QString file, QString title)
{
    const QFileInfo source(file);
    // The dialog proposes the source's own name and suffix: "C:/x/profile.json" offers
    // "profile.json" with type "json".
    const auto target = co_await zelvo::desktopServices().chooseSaveFile(title, source.fileName(), source.suffix());
    // Cancelling, the no-op dialog and an empty path all give false before any file is touched.
    if (!target || target->isEmpty())
        co_return false;
    // Read whole, then the target replaced at once: saving over the file itself keeps it intact.
    copyOwnerOnly(file, *target);
    co_return true;
}

void openURL(const QString &url, zelvo::LaunchMode mode)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool web = (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !parsed.host().isEmpty();
    if (!parsed.isValid() || (!web && scheme != QLatin1String("mailto"))) {
        debugLog(QStringLiteral("Not opening a link of scheme \"%1\"").arg(scheme));
        return;
    }
    zelvo::desktopServices().openUrl(parsed, mode);
}

void setStatusBarForDarkPages() {}

} // namespace Utils
