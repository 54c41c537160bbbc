/*
 * Runs one start of the program. A second start hands its link to the running instance and exits
 * with 1. The first start registers the link handlers, initialises COM and creates the engine
 * window from the data folder with the command-line arguments. It then pumps messages until the
 * window's destruction posts the quit message.
 */
#include "host/win32/runner_main.h"

#include "host/console.h"
#include "host/link_handoff.h"
#include "host/single_instance.h"
#include "host/win32/link_registration.h"
#include "host/win32/utf8.h"

#include <objbase.h>

#include <memory>

namespace zelvomesh {

int RunZelvomesh(HINSTANCE, EngineHostWindow::PluginRegistration registerTunnelPlugin)
{
    SingleInstance instance;
    if (!instance.acquire()) {
        // A link of this start goes to the running instance, which handles it.
        if (const auto link = FindDeepLink(CollectCommandLineArguments()))
            HandDeepLinkToRunningInstance(*link);
        ShowAlreadyRunningMessage();
        return 1;
    }
    SetUpConsole();
    // Rewritten at every start, so the links follow the program when it moves.
    RegisterLinkHandlers(CurrentProgramPath());
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::EngineProject project = engine::makeEngineProject(engine::kDataFolderName);
    project.entrypointArguments = CollectCommandLineArguments();

    auto window = std::make_unique<EngineHostWindow>(project, std::move(registerTunnelPlugin));
    // Widens each char by its value, which holds for the ASCII title.
    const std::wstring title(kMainWindowTitle, kMainWindowTitle + std::char_traits<char>::length(kMainWindowTitle));
    if (!window->CreateTopLevelWindow(title, kMainWindowOrigin, kMainWindowSize)) {
        window.reset();
        ::CoUninitialize();
        return 1;
    }
    window->SetQuitOnDestroy(true);

    MSG message;
    // GetMessageW gives 0 on WM_QUIT and -1 on error, and both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    instance.release();
    window.reset();
    return 0;
}

} // namespace zelvomesh
