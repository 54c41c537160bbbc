/*
 * Provides the engine's entry points for runner tests as a scripted engine. createViewController
 * counts each call and returns either a controller with a real popup window or one whose engine
 * and view are null, as state().startView decides; monitorDpi counts queries and answers
 * state().dpi. Events are appended as lines to the file named by ZELVOMESH_FAKE_ENGINE_LOG when it
 * is set. On forceRedraw a controller arms a 10 ms thread timer; when it fires, it logs the top
 * window's visibility, runs the pending next-frame callback once, logs the visibility again and
 * posts WM_CLOSE to end the message loop.
 */
#include "fake_engine.h"

#include "engine/desktop_embedding.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace fake_engine {

State &state()
{
    // The environment is read once, on first use; later changes to the variable are not seen.
    static State s = [] {
        State initial;
        if (const char *path = std::getenv("ZELVOMESH_FAKE_ENGINE_LOG"))
            initial.logPath = path;
        return initial;
    }();
    return s;
}

void log(const std::string &line)
{
    // With no log path set, logging is off and nothing is written.
    if (state().logPath.empty())
        return;
    // The file is opened and closed for each line, so every line is on disk even if the process
    // ends abruptly.
    if (FILE *file = std::fopen(state().logPath.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

namespace {

class NoController final : public engine::ViewController {
public:
    engine::Engine *engine() override { return nullptr; }
    engine::View *view() override { return nullptr; }
};

class Registrar final : public engine::native::PluginRegistrar {
public:
    engine::BinaryMessenger *messenger() override { return nullptr; }
    void addPlugin(std::unique_ptr<engine::native::Plugin> plugin) override { plugins.push_back(std::move(plugin)); }
    std::vector<std::unique_ptr<engine::native::Plugin>> plugins;
};

class Controller;
// The timer callback gets no object pointer, so it finds the controller here; the destructor
// clears it, so a late timer does nothing.
Controller *g_current = nullptr;

class Controller final : public engine::ViewController, public engine::Engine, public engine::View {
public:
    Controller()
    {
        g_current = this;
        // A small popup window serves as the view's window; drawFirstFrame checks the visibility
        // of its root ancestor.
        child_ = ::CreateWindowExW(0, L"STATIC", L"view", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    }
    ~Controller() override
    {
        ++state().controllersReleased;
        log("controller released");
        if (timer_)
            ::KillTimer(nullptr, timer_);
        g_current = nullptr;
    }

    engine::Engine *engine() override { return this; }
    engine::View *view() override { return this; }

    void reloadSystemFonts() override {}
    void setNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }
    engine::native::PluginRegistrar *registrarForPlugin(const std::string &name) override
    {
        log("registrar " + name);
        return &registrar_;
    }
    std::optional<std::intptr_t> processExternalWindowMessage(void *, unsigned, std::uintptr_t,
                                                              std::intptr_t) override
    {
        return std::nullopt;
    }

    void *nativeWindow() override { return child_; }
    // A thread timer with no window and a 10 ms delay; its id is kept so the destructor can kill
    // it if the frame never comes.
    void forceRedraw() override { timer_ = ::SetTimer(nullptr, 0, 10, &Controller::drawFirstFrame); }

private:
    static void CALLBACK drawFirstFrame(HWND, UINT, UINT_PTR id, DWORD)
    {
        ::KillTimer(nullptr, id);
        // The timer is killed before anything else, so each forceRedraw gives one frame.
        Controller *that = g_current;
        if (!that)
            return;
        that->timer_ = 0;
        HWND top = ::GetAncestor(that->child_, GA_ROOT);
        log(::IsWindowVisible(top) ? "first frame: window visible" : "first frame: window hidden");
        // exchange empties nextFrame_ before the call, so the callback runs at most once and a
        // callback set during it is kept.
        if (auto callback = std::exchange(that->nextFrame_, {}))
            callback();
        log(::IsWindowVisible(top) ? "after the first frame: window visible" : "after the first frame: window hidden");
        // The user closes the window: it is destroyed and the message loop ends.
        ::PostMessageW(top, WM_CLOSE, 0, 0);
    }

    HWND child_ = nullptr;
    UINT_PTR timer_ = 0;
    std::function<void()> nextFrame_;
    Registrar registrar_;
};

} // namespace

} // namespace fake_engine

namespace engine {

std::unique_ptr<ViewController> createViewController(int, int, const EngineProject &)
{
    ++fake_engine::state().controllersMade;
    fake_engine::log("createViewController");
    // With startView off, the controller has no engine or view, so the runner gets no window from
    // it.
    if (fake_engine::state().startView)
        return std::make_unique<fake_engine::Controller>();
    return std::make_unique<fake_engine::NoController>();
}

unsigned monitorDpi(void *)
{
    ++fake_engine::state().dpiQueries;
    fake_engine::log("monitorDpi");
    return fake_engine::state().dpi;
}

void resyncOutputStreams() {}

} // namespace engine
