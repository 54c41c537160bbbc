/*
 * Provides the core's start-up steps as one function-local instance behind the StartupSteps
 * interface. Each step runs its work synchronously and then completes its task.
 */
#include "shell/startup_steps.h"

#include "core/state/app_state.h"
#include "core/security/auth_service.h"
#include "core/security/box_store.h"
#include "core/utils/folders.h"
#include "core/utils/translations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "zelvo.startup")

namespace {

class CoreStartupSteps final : public StartupSteps {
public:
    QCoro::Task<> initTranslations() override
    {
        Utils::initTranslations();
        co_return;
    }

    QCoro::Task<QString> findAppDataFolder() override
    {
        // Also stores the path in the app-wide appDataFolderPath, so later code can read it
        // without the task's result.
        appDataFolderPath = Utils::getWindowsAppDataFolderPath();
        // A copy: QCoro moves from an lvalue given to co_return, which would empty the global.
        QString folder = appDataFolderPath;
        co_return folder;
    }

    QCoro::Task<> initBoxStore(const QString &appDataFolder) override
    {
        // A failed open is only logged; the task still completes normally and start-up goes on.
        if (!zelvo::BoxStore::shared().open(appDataFolder))
            qCWarning(lcStartup) << "the box store could not be opened in" << appDataFolder;
        co_return;
    }

    QCoro::Task<bool> checkAuthentication() override
    {
        AuthService::checkAuthentication();
        // The answer is only whether a user id is set once the check has returned.
        co_return AppState::userID.isSet();
    }
};

} // namespace

StartupSteps &StartupSteps::core()
{
    // Built on the first call and shared by every later caller.
    static CoreStartupSteps steps;
    return steps;
}
