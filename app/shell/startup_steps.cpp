#include "shell/startup_steps.h"

#include "core/utils/folders.h"
#include "core/utils/translations.h"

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
        appDataFolderPath = Utils::getWindowsAppDataFolderPath();
        co_return appDataFolderPath;
    }

    // HOOK: opens the key-value box store (and its box "zelvomesh") once the store lands.
    QCoro::Task<> initBoxStore(const QString &) override { co_return; }

    // HOOK: AuthService::checkAuthentication once the account lands.
    QCoro::Task<bool> checkAuthentication() override { co_return true; }
};

} // namespace

StartupSteps &StartupSteps::core()
{
    static CoreStartupSteps steps;
    return steps;
}
