/*
 * Produces an enrolment key in its two exported forms. The key file text is the key sealed with
 * the server key plus this device's id. The command line embeds that text single-quoted, writes it
 * to key.json, then downloads and runs the installer.
 */
#include "core/operations/enrolment_key_export.h"

#include "core/base/settings.h"
#include "core/security/crypto_device.h"
#include "models/encrypted_object.h"

namespace Utils {

std::optional<QString> enrolmentKeyFileText(const ZelvoCertificate &key, const QString &deviceID)
{
    const EncryptedObjectPtr sealed = encryptMapUsingTheServerKeyObject(key.toJson());
    // With no sealed form there is no file text, so callers have nothing to export.
    if (!sealed)
        return std::nullopt;
    Json file = Json::object();
    file["cert"] = sealed->toJson();
    file["deviceID"] = deviceID.toStdString();
    return QString::fromStdString(file.dump());
}

QString enrolmentInstallerUrl()
{
    return QStringLiteral("https://") + zelvo::settings().apiHost + QStringLiteral("/d/linux/install_trenvik.sh");
}

QString enrolmentHelpUrl()
{
    return QStringLiteral("https://") + zelvo::settings().apiHost + QStringLiteral("/d/linux/faq/trenvik/");
}

QString shellSingleQuoted(const QString &text)
{
    QString quoted = text;
    // Example: it's becomes it'\''s. The outer quotes are added by enrolmentCommandLine, not here.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return quoted;
}

QString enrolmentCommandLine(const QString &keyFileText)
{
    // The && chain stops at the first failing step, so the installer runs only after both the key
    // file and the download succeed.
    return QStringLiteral("echo '") + shellSingleQuoted(keyFileText)
        + QStringLiteral("' > ./key.json && curl --proto '=https' --tlsv1.2 -fsSL -o ./install_trenvik.sh ")
        + enrolmentInstallerUrl() + QStringLiteral(" && bash ./install_trenvik.sh");
}

} // namespace Utils
