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

// Runs the line with bash in an empty folder; "curl" is a stand-in that records its arguments
// and prints an installer that leaves a mark, or, with `httpError`, fails as curl -f does on an
// HTTP error: nothing printed, exit code 22.
ShellRun runWithBash(const QString &commandLine, bool httpError = false)
{
    ShellRun run;
    QTemporaryDir folder;
    QTemporaryDir bin;
    QFile curl(bin.filePath(QStringLiteral("curl")));
    EXPECT_TRUE(curl.open(QIODevice::WriteOnly));
    curl.write("#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > \"$CURL_ARGS\"\n");
    curl.write(httpError ? "exit 22\n" : "echo 'echo ran > installer-ran'\n");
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
    EXPECT_TRUE(line.endsWith(QStringLiteral(" | bash")));

    QProcess syntax;
    syntax.start(QStringLiteral("bash"), {QStringLiteral("-n"), QStringLiteral("-c"), line});
    ASSERT_TRUE(syntax.waitForFinished(60000));
    EXPECT_EQ(syntax.exitCode(), 0) << syntax.readAllStandardError().toStdString();

    const ShellRun run = runWithBash(line);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.keyFile.toStdString(), keyFile.toStdString() + "\n");
    EXPECT_EQ(run.curlArguments.toStdString(),
              "--proto =https --tlsv1.2 -fsSL https://" + zelvo::settings().apiHost.toStdString()
                  + "/d/linux/install_trenvik.sh");
    EXPECT_TRUE(run.installerRan);

    // An HTTP error: curl prints nothing, so the shell runs nothing.
    const ShellRun failed = runWithBash(line, true);
    EXPECT_FALSE(failed.installerRan);
    EXPECT_EQ(failed.keyFile.toStdString(), keyFile.toStdString() + "\n");
}

TEST(EnrolmentCommandLine, QuotesEverySingleQuote)
{
    EXPECT_EQ(Utils::shellSingleQuoted(QStringLiteral("a'b")), QStringLiteral("a'\\''b"));
    EXPECT_EQ(Utils::shellSingleQuoted(QStringLiteral("''")), QStringLiteral("'\\'''\\''"));
    EXPECT_EQ(Utils::shellSingleQuoted(QStringLiteral("{\"a\":1}")), QStringLiteral("{\"a\":1}"));
}

} // namespace
