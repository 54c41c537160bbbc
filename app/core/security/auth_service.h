#pragma once
// The anonymous account: a random e-mail name and password kept in the secure store, from which
// the user id (AppState::userID) is derived. No request is needed to make it.

#include <QString>

class AuthService {
public:
    AuthService() = delete;

    // Nothing when the user id is set; else logs in with the saved account, or makes a new one
    // when there is none. A failure leaves the user id unset.
    static void checkAuthentication();
    // The lower-case hexadecimal SHA-256 of the e-mail, "|||" and the password.
    static QString createUserIDFromEmailAndPassword(const QString &email, const QString &password);
    // Deletes the saved account and clears the user id.
    static void clearEmailAndPassword();
};
