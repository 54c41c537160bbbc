/*
 * Keeps an anonymous account in the secure store and derives AppState::userID from it.
 * checkAuthentication does nothing once a user id is set. Otherwise it loads the saved e-mail and
 * password, or makes and stores a random account when either is missing. The id is the hash of the
 * e-mail, "|||" and the password, so the same account always gives the same id.
 */
#include "core/security/auth_service.h"

#include "core/state/app_state.h"
#include "core/security/secure_store.h"
#include "core/base/settings.h"
#include "core/crypto/crypto_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "zelvo.auth")

namespace {

const QString kUserEmail = QStringLiteral("userEmail");
const QString kUserPassword = QStringLiteral("userPassword");
constexpr int kEmailNameLength = 48;

// False only when the e-mail or the password is missing from the store; a later failed derivation
// still counts as logged in.
bool loginSavedUser()
{
    const auto email = Utils::getFromSecureStore(kUserEmail);
    const auto password = Utils::getFromSecureStore(kUserPassword);
    if (!email || !password)
        return false;
    // Derived when the id is first read: nothing at start-up needs it before the first request.
    AppState::userID.deriveFrom(
        *email, *password,
        [](const QString &savedEmail, const QString &savedPassword) -> std::optional<QString> {
            const QString userID = AuthService::createUserIDFromEmailAndPassword(savedEmail, savedPassword);
            // An empty digest counts as failure and runs the warning callback instead of setting
            // an id.
            return userID.isEmpty() ? std::nullopt : std::optional<QString>(userID);
        },
        [] {
            // The digest fails only when the cryptography library does (it cannot be loaded): the
            // account itself is sound, and the next log-in derives its id again.
            qCWarning(lcAuth) << "The user id of the saved account cannot be derived now; the account is kept";
        });
    return true;
}

void createUser()
{
    const QString name = Utils::generateRandomCode(kEmailNameLength);
    const QString password = Utils::generateRandomCodeWithSymbols();
    // An empty code means the random source failed, and nothing is stored then.
    if (name.isEmpty() || password.isEmpty()) {
        qCWarning(lcAuth) << "No account could be made: the random source failed";
        return;
    }
    const QString email = name + QLatin1Char('@') + zelvo::settings().mailDomain;
    const QString userID = AuthService::createUserIDFromEmailAndPassword(email, password);
    // The id is set only after both saves succeed; on failure it stays unset, so the next check
    // tries again.
    if (userID.isEmpty() || !Utils::saveToSecureStore(kUserEmail, email)
        || !Utils::saveToSecureStore(kUserPassword, password)) {
        qCWarning(lcAuth) << "The new account could not be stored";
        return;
    }
    AppState::userID = userID;
}

} // namespace

void AuthService::checkAuthentication()
{
    if (AppState::userID)
        return;
    if (!loginSavedUser())
        createUser();
}

QString AuthService::createUserIDFromEmailAndPassword(const QString &email, const QString &password)
{
    return Utils::hashText(email + QStringLiteral("|||") + password);
}

void AuthService::clearEmailAndPassword()
{
    // The store results are not checked; the id is cleared either way.
    Utils::deleteFromSecureStore(kUserEmail);
    Utils::deleteFromSecureStore(kUserPassword);
    AppState::userID.reset();
}
