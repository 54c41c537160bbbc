// The runner on this machine: the steps of the Windows entry point through the posix stand-ins.
#include "engine/desktop_embedding.h"
#include "host/console.h"
#include "host/link_handoff.h"
#include "host/posix/command_line.h"
#include "host/posix/engine_host_window.h"
#include "host/single_instance.h"
#include "host/window_layout.h"

#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv)
{
    zelvomesh::SingleInstance instance;
    if (!instance.acquire()) {
        // A link of this start goes to the running instance, which handles it.
        if (const auto link = zelvomesh::FindDeepLink(zelvomesh::CollectCommandLineArguments(argc, argv)))
            zelvomesh::HandDeepLinkToRunningInstance(*link);
        zelvomesh::ShowAlreadyRunningMessage();
        return 1;
    }
    zelvomesh::SetUpConsole();

    // Taken before Qt removes the options it knows.
    std::vector<std::string> arguments = zelvomesh::CollectCommandLineArguments(argc, argv);
    QGuiApplication app(argc, argv);

    engine::EngineProject project = engine::makeEngineProject();
    project.entrypointArguments = std::move(arguments);

    auto window = std::make_unique<zelvomesh::EngineHostWindow>(project);
    if (!window->CreateTopLevelWindow(zelvomesh::kMainWindowTitle, zelvomesh::kMainWindowOrigin,
                                      zelvomesh::kMainWindowSize)) {
        return 1;
    }
    window->SetQuitOnDestroy(true);
    const int code = QGuiApplication::exec();
    window.reset();
    return code;
}
