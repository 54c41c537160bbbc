// Nothing secret reaches a log: the account, the device keys, the sealed calls, the handshake and
// the profile export run against the stand-in backend while every log line is kept, then the
// lines are searched for the secrets.
#include "backend_process.h"

#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/security/identity.h"
#include "core/security/network_records.h"
#include "core/profile/profile_transfer.h"
#include "core/reachability/reachability.h"
#include "core/security/secure_store.h"
#include "core/network/api_caller.h"
#include "core/security/crypto_device.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/crypto_utils.h"
#include "core/events/file_logger.h"
#include "core/tunnels/vpn_debug_log.h"
#include "support/run_task.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSet>
#include <gtest/gtest.h>

using zelvo::test::BackendProcess;
using zelvo::test::runTask;

namespace {

// Collects every message Qt delivers while keepMessage is installed, each prefixed with its
// category name.
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // A null category becomes an empty prefix, so the message is still kept.
    g_messages.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message);
}

QString readAll(const QString &path)
{
    QFile file(path);
    // A missing log file reads as empty, so the search still runs over the other sources.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Known in advance, so that it and its hash prefix can be searched for after the export.
const QString kTransferPassword = QStringLiteral("Tr4nsfer|pass phrase");

// The secrets of this installation as they stand now, with the forms they travel in.
QSet<QString> currentSecrets()
{
    QSet<QString> secrets;
    if (const auto keys = Utils::getUserCurveKeys()) {
        secrets << keys->privateKey;
        // The private key is also searched for as hex, in case it is logged decoded rather than in
        // base64.
        secrets << QString::fromLatin1(QByteArray::fromBase64(keys->privateKey.toLatin1()).toHex());
        // The key that getSharedKeyFromCurve derives from the private key is searched for too.
        if (const auto requestKey = Utils::getSharedKeyFromCurve(keys->privateKey))
            secrets << *requestKey;
    }
    if (const auto password = Utils::getFromSecureStore(QStringLiteral("userPassword")))
        secrets << *password;
    secrets << Utils::getDeviceAESPassword();
    // The first 32 characters of the password's hash are one of the forms the transfer password
    // travels in.
    secrets << kTransferPassword << Utils::hashText(kTransferPassword).left(32);
    // Every text contains the empty string, so leaving it in the set would fail the search.
    secrets.remove(QString());
    return secrets;
}

// Builds a saved-network record whose setup response carries the same ids, for saveCurrentNetwork
// and the profile export.
ZelvoNetworkModelPtr network(const QString &id, const QString &deviceID)
{
    auto response = std::make_shared<NetworkSetupResponse>();
    response->deviceID = deviceID;
    response->networkID = id;
    response->networkName = QStringLiteral("net ") + id;
    auto n = std::make_shared<ZelvoNetworkModel>();
    n->networkID = id;
    n->deviceID = deviceID;
    n->friendlyName = response->networkName;
    n->networkSetupResponse = response;
    return n;
}

} // namespace

TEST(NoSecretInLogs, AccountKeysSealedCallsHandshakeAndProfileExport)
{
    BackendProcess backend;
    ASSERT_TRUE(backend.isRunning());
    backend.applyToSettings();
    Utils::setIsFromChinaCache(false);
    // The file log is removed so that only this test's lines are searched.
    QFile::remove(FileLogger::logFilePath());

    // Every category at every level, ours and the rest.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // The previous handler is kept so it can be restored before the search.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);

    // The store and the state are cleared, so keys are generated fresh, and the secrets are
    // gathered only after they exist.
    zelvo::SecureStore::shared().removeAll();
    AppState::resetAllFields();
    AuthService::checkAuthentication();
    Utils::generateAndSaveUserKeys();
    QSet<QString> secrets = currentSecrets();

    EXPECT_TRUE(runTask(ApiCaller::shared().processHandShake()));
    EXPECT_TRUE(runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("getWarnings", Json::object())));
    // Failure paths log the most: a forged reply, a server error, a lost account (a new account
    // and a second handshake).
    backend.fault(Json{{"kind", "badSignature"}, {"function", "getWarnings"}});
    EXPECT_FALSE(runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("getWarnings", Json::object())));
    backend.fault(Json{{"kind", "json500"}, {"function", "getWarnings"}, {"text", "boom"}});
    runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("getWarnings", Json::object()));
    backend.fault(Json{{"kind", "error"}, {"function", "getWarnings"}, {"text", "user not found"}});
    runTask(ApiCaller::shared().callFunctionsReturningDecryptedMap("getWarnings", Json::object()));
    // The lost account leads to a new account and a second handshake with new keys, so the secrets
    // are gathered again; unite keeps the earlier ones too.
    secrets.unite(currentSecrets());

    const QString device = Utils::getDeviceID();
    ASSERT_TRUE(Utils::saveCurrentNetwork(network(QStringLiteral("netA"), device)));
    // The export encrypts the profile with kTransferPassword, so that password's forms are already
    // in the set.
    EXPECT_TRUE(runTask(Utils::generateEncryptedProfileWithPassword(kTransferPassword)).has_value());
    secrets.unite(currentSecrets());

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const QString fileLog = readAll(FileLogger::logFilePath());
    // Confirms the file logger wrote during the run, so an empty file can't pass the search.
    EXPECT_TRUE(fileLog.contains(QStringLiteral("Successfully encoded final JSON")));
    EXPECT_FALSE(g_messages.isEmpty());
    // Qt's messages, the file log and the VPN debug log are joined into one text, and each secret
    // is searched for in it.
    const QString everything = g_messages.join(QLatin1Char('\n')) + QLatin1Char('\n') + fileLog + QLatin1Char('\n') +
                               readAll(zelvo::VpnDebugLog::logFilePath());
    // At least six distinct secrets must have been gathered, so the loop can't pass with nothing
    // to look for.
    ASSERT_GE(secrets.size(), 6);
    for (const QString &secret : secrets)
        EXPECT_FALSE(everything.contains(secret)) << "a secret reached a log: " << secret.left(4).toStdString() << "...";
}
