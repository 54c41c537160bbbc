#pragma once
// The core's part of start-up: translations, the application-data folder with the key-value
// box store, and the anonymous account.

#include <QString>
#include <qcoro/qcorotask.h>

class StartupSteps {
public:
    virtual ~StartupSteps() = default;

    virtual QCoro::Task<> initTranslations() = 0;
    // Finds (and creates) the application-data folder and keeps it app-wide.
    virtual QCoro::Task<QString> findAppDataFolder() = 0;
    // Opens the key-value box store in that folder, and its box "zelvomesh".
    virtual QCoro::Task<> initBoxStore(const QString &appDataFolder) = 0;
    // Logs in with the stored anonymous account or makes one; false when that failed.
    virtual QCoro::Task<bool> checkAuthentication() = 0;

    // The core's steps.
    static StartupSteps &core();
};
