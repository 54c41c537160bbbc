#pragma once
// The two forms in which an enrolment (Trenvik) key leaves the application: the key file
// "key.json" and the shell command line for a Linux machine that writes it and runs the
// service's installer.

#include "models/zelvo_certificate.h"

#include <QString>

#include <optional>

namespace Utils {

// The JSON text {"cert": the key sealed for the backend, "deviceID": this device's id}; none when
// the key cannot be sealed (no device key pair).
std::optional<QString> enrolmentKeyFileText(const ZelvoCertificate &key, const QString &deviceID);

// "https://<API host>/d/linux/install_trenvik.sh".
QString enrolmentInstallerUrl();
// "https://<API host>/d/linux/faq/trenvik/".
QString enrolmentHelpUrl();

// The text between single quotes for a POSIX shell: every "'" becomes "'\''", so the text reaches
// the command whole.
QString shellSingleQuoted(const QString &text);

// echo '<key file text>' > ./key.json && curl <safe options> -o ./install_trenvik.sh <installer>
//   && bash ./install_trenvik.sh
// The installer is fetched over HTTPS only (TLS 1.2 or later) into a file, and run only when the
// whole of it arrived: a download cut short or an HTTP error ends the line with curl's failure,
// and nothing of it runs.
QString enrolmentCommandLine(const QString &keyFileText);

} // namespace Utils
