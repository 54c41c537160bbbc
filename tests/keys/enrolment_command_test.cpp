// The enrolment command line as a shell runs it: it parses, writes key.json whole (quotes and
// all) and fetches the installer only over HTTPS, failing on an HTTP error.
#include "core/base/settings.h"
#include "core/operations/enrolment_key_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ShellRun {
    int exitCode = -1;
    QString curlArguments;
    bool installerRan = false;
    QByteArray keyFile;
};

enum class Download { whole, httpError, cutShort };

// Runs the line with bash in an empty folder; "curl" is a stand-in that records its arguments
// and writes (to its -o file, else to its output) an installer that leaves a mark; with
// `httpError` it fails as curl -f does on an HTTP error (nothing written, exit code 22), with
// `cutShort` as a transfer cut off half-way (the first half written, exit code 18).
ShellRun runWithBash(const QString &commandLine, Download download = Download::whole)
{
    ShellRun run;
    QTemporaryDir folder;
    QTemporaryDir bin;
    QFile curl(bin.filePath(QStringLiteral("curl")));
    EXPECT_TRUE(curl.open(QIODevice::WriteOnly));
    curl.write("#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > \"$CURL_ARGS\"\n"
               "out=/dev/stdout\n"
               "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n");
    switch (download) {
    case Download::whole:
        curl.write("echo 'echo ran > installer-ran' > \"$out\"\n");
        break;
    case Download::httpError:
        curl.write("exit 22\n");
        break;
    case Download::cutShort:
        // Half of "rm -rf ./important-folder": the part that arrived would remove the folder.
        curl.write("printf 'echo ran > installer-ran; rm -rf ./important' > \"$out\"\nexit 18\n");
        break;
    }
    curl.close();
    curl.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess bash;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("CURL_ARGS"), bin.filePath(QStringLiteral("args")));
    bash.setProcessEnvironment(env);
    bash.setWorkingDirectory(folder.path());
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), commandLine});
    EXPECT_TRUE(bash.waitForFinished(60000));
    run.exitCode = bash.exitCode();
    QFile args(bin.filePath(QStringLiteral("args")));
    if (args.open(QIODevice::ReadOnly))
        run.curlArguments = QString::fromUtf8(args.readAll()).trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
    run.installerRan = QFile::exists(QDir(folder.path()).filePath(QStringLiteral("installer-ran")));
    QFile key(QDir(folder.path()).filePath(QStringLiteral("key.json")));
    if (key.open(QIODevice::ReadOnly))
        run.keyFile = key.readAll();
    return run;
}

TEST(EnrolmentCommandLine, ParsesAndWritesTheKeyFileWholeThenRunsTheInstallerFetchedSafely)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "no bash";
    // A key file text with the shell's special characters, single quotes included.
    const QString keyFile = QStringLiteral(R"({"cert":{"password":"it's $HOME `id` \"q\"","payload":"a'b''c"},"deviceID":"d'1"})");
    const QString line = Utils::enrolmentCommandLine(keyFile);
    EXPECT_TRUE(line.startsWith(QStringLiteral("echo '")));

    QProcess syntax;
    syntax.start(QStringLiteral("bash"), {QStringLiteral("-n"), QStringLiteral("-c"), line});
    ASSERT_TRUE(syntax.waitForFinished(60000));
    EXPECT_EQ(syntax.exitCode(), 0) << syntax.readAllStandardError().toStdString();

    const ShellRun run = runWithBash(line);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.keyFile.toStdString(), keyFile.toStdString() + "\n");
    EXPECT_EQ(run.curlArguments.toStdString(),
              "--proto =https --tlsv1.2 -fsSL -o ./install_trenvik.sh https://" + zelvo::settings().apiHost.toStdString()
                  + "/d/linux/install_trenvik.sh");
    EXPECT_TRUE(run.installerRan);

    // An HTTP error, or a download cut short: nothing of what arrived runs, and the line ends
    // with curl's failure.
    for (const auto &[download, exitCode] : {std::pair{Download::httpError, 22}, std::pair{Download::cutShort, 18}}) {
        const ShellRun failed = runWithBash(line, download);
        EXPECT_FALSE(failed.installerRan) << exitCode;
        EXPECT_EQ(failed.exitCode, exitCode);
        EXPECT_EQ(failed.keyFile.toStdString(), keyFile.toStdString() + "\n");
    }
}

TEST(EnrolmentCommandLine, QuotesEverySingleQuote)
{
    EXPECT_EQ(Utils::shellSingleQuoted(QStringLiteral("a'b")), QStringLiteral("a'\\''b"));
    EXPECT_EQ(Utils::shellSingleQuoted(QStringLiteral("''")), QStringLiteral("'\\'''\\''"));
    EXPECT_EQ(Utils::shellSingleQuoted(QStringLiteral("{\"a\":1}")), QStringLiteral("{\"a\":1}"));
}

} // namespace
