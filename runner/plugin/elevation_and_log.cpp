// Administrator test, elevated start, the plugin's debug log and system error texts.
#include "plugin/tunnel_service.h"

#include <exception>

namespace zelvomesh {

using namespace zelvo::platform;

namespace {

constexpr std::uint32_t kElevatedWaitMs = 30'000;

constexpr const char *kDriverCaption = "Instalação do Driver WireGuard";
constexpr const char *kDriverText =
    "Zelvomesh precisa instalar o driver de rede do WireGuard.\n\n"
    "Isso requer privilégios de administrador apenas uma vez para:\n"
    "• Instalar o driver de rede necessário\n"
    "• Configurar o serviço VPN\n\n"
    "Após esta instalação inicial, o app funcionará normalmente sem pedir admin novamente.";
constexpr const char *kCancelledCaption = "Instalação Cancelada";
constexpr const char *kCancelledText =
    "A instalação foi cancelada pelo usuário.\n\n"
    "Para usar a VPN, será necessário aceitar a elevação quando solicitado.";

} // namespace

// Any exception from the platform check counts as not administrator, so callers take the elevation
// path instead of failing.
bool TunnelService::IsRunningAsAdmin()
{
    try {
        return platform_.elevation.isAdministrator();
    } catch (...) {
        return false;
    }
}

bool TunnelService::RunElevatedCommand(const std::string &program, const std::string &parameters)
{
    constexpr const char *M = "RunElevatedCommand";
    return guarded(M, [&]() -> bool {
        log(M, " - Command: " + program + " Params: " + parameters);
        // The driver notice is shown before every elevated run, whatever program and parameters
        // are passed.
        platform_.elevation.showMessage(MessageIcon::Information, kDriverCaption, kDriverText);
        const ElevatedRun run = platform_.elevation.runElevated(program, parameters, kElevatedWaitMs);
        // Success means only that run.started was set; no exit status of the elevated program is
        // read here.
        if (run.started) {
            log(M, " - Elevated command completed");
            return true;
        }
        log(M, " - ShellExecuteEx failed: " + GetSystemErrorMessage(run.error));
        // Only the kErrorCancelled code shows the cancellation notice; any other failure is logged
        // and nothing more.
        if (run.error == kErrorCancelled) {
            log(M, " - User cancelled elevation");
            platform_.elevation.showMessage(MessageIcon::Warning, kCancelledCaption, kCancelledText);
        }
        return false;
    });
}

void TunnelService::LogDebug(const std::string &message) noexcept
{
    try {
        const auto appData = platform_.environment.variable("APPDATA");
        // Without an APPDATA value, or with an empty one, nothing is written and no error is
        // raised.
        if (!appData || appData->empty())
            return;
        const char sep = platform_.environment.layout().separator;
        const std::string folder = *appData + sep + "Zelvomesh";
        platform_.files.createFolder(folder, Access::Shared);

        const std::tm now = platform_.clock.localNow();
        char stamp[32] = {};
        // The stamp is 19 characters, well within the 32-byte buffer.
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &now);
        platform_.files.appendText(folder + sep + "windows_vpn_debug.log",
                                   std::string("[") + stamp + "] " + message + "\n");
    } catch (const std::exception &e) {
        // The fallback report is itself wrapped, so no exception leaves this noexcept method; an
        // exception not derived from std::exception is dropped silently.
        try {
            platform_.systemText.debugOutput(std::string("WindowsVpnPlugin log error: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
    }
}

std::string TunnelService::GetSystemErrorMessage(std::uint32_t code)
{
    try {
        // A failed lookup yields empty text, so the log lines that use it end right after their
        // label.
        return platform_.systemText.errorMessage(code);
    } catch (...) {
        return {};
    }
}

} // namespace zelvomesh
