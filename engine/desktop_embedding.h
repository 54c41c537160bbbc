#pragma once
// The engine as the runner's window code uses it: an engine project, a view controller made from
// the project and a pixel size, its engine and its view. Plain C++ (no Qt), so the Windows window
// code builds against it too. Here the implementation is Qt Quick (view_controller.cpp); window
// and monitor handles are then a QQuickWindow* and a QScreen*.

#include "engine/plugin_registrar.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Layout of the folder "data" beside the executable:
//   data/app.so         the application code, exporting zelvomesh_app_main
//   data/app_assets/    the application's asset files under their asset names
//                       (e.g. data/app_assets/assets/translations.json)
//   data/icudtl.dat     ICU data; Qt uses the system's, so the file may be absent here
inline constexpr const char *kDataFolderName = "data";
inline constexpr const char *kAssetsFolderName = "app_assets";
inline constexpr const char *kIcuDataFileName = "icudtl.dat";
inline constexpr const char *kAppLibraryFileName = "app.so";

struct EngineProject {
    // Relative paths count from the executable's folder.
    std::filesystem::path assetsPath;
    std::filesystem::path icuDataPath;
    std::filesystem::path appLibraryPath;
    // Empty selects the application's default entry point.
    std::string entrypoint;
    // The process arguments after the program name, as UTF-8 texts.
    std::vector<std::string> entrypointArguments;
};

// The project for a data folder (normally the relative path "data").
EngineProject makeEngineProject(const std::filesystem::path &dataFolder = kDataFolderName);

class Engine {
public:
    virtual ~Engine() = default;

    virtual void reloadSystemFonts() = 0;
    // Called once, after the next frame the view draws.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    // The registrar for a plugin name (owned by the engine), or null when there is none.
    virtual native::PluginRegistrar *registrarForPlugin(const std::string &pluginName) = 0;
    // The top-level window-message hook: a result when the engine or a plugin handled the message.
    virtual std::optional<std::intptr_t> processExternalWindowMessage(void *window, unsigned message,
                                                                      std::uintptr_t wparam,
                                                                      std::intptr_t lparam) = 0;
};

class View {
public:
    virtual ~View() = default;

    virtual void *nativeWindow() = 0;
    virtual void forceRedraw() = 0;
};

class ViewController {
public:
    virtual ~ViewController() = default;

    // Null when the engine could not start (for example the application code did not load).
    virtual Engine *engine() = 0;
    virtual View *view() = 0;
};

// Never null; a failed start gives a controller without engine and view.
std::unique_ptr<ViewController> createViewController(int width, int height, const EngineProject &project);

// The DPI of a monitor (null: the primary one); 96 means no scaling.
unsigned monitorDpi(void *monitor);

// Lets the engine pick up standard streams that were redirected after it started.
void resyncOutputStreams();

} // namespace engine
