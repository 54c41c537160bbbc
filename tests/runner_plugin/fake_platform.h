/*
 * FakePlatform privately implements every platform interface and hands out one Platform view whose
 * parts are all this same object, so the plugin reaches it only through platform() while tests set
 * and read its public fields directly. Files are sets of folder and file paths plus maps of
 * written and appended text. Child runs, elevated runs and service calls return results that tests
 * put in fields. Time moves only when sleepMs is called. Tests set fields before building a
 * TunnelService and inspect them afterwards.
 */
#pragma once
// A recording platform for the tunnel plugin's logic: files, child processes, services, boxes
// and the clock are in memory, with Windows paths, and every step is noted in one event list.

#include "platform/platform.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvo::test {

using namespace zelvo::platform;

// queryState drains upcoming from the front, so a test can script a sequence of states for
// successive queries before state is reported for good.
struct FakeService {
    ServiceState state = ServiceState::Stopped;
    // States that the next queries report, one each, before `state` takes over.
    std::vector<ServiceState> upcoming;
    // When non-zero, start returns this code instead of success.
    std::uint32_t startError = 0;
};

class FakePlatform final : Environment, Files, Processes, ServiceManager, Elevation, SystemText, Clock {
public:
    // view_ is built from *this once per interface base; members initialise in declaration order,
    // so layout_ is ready before view_.
    FakePlatform() : layout_(windowsPathLayout()), view_{*this, *this, *this, *this, *this, *this, *this}
    {
        env["TEMP"] = "C:\\Users\\u\\AppData\\Local\\Temp";
        env["APPDATA"] = "C:\\Users\\u\\AppData\\Roaming";
        // The temporary, roaming and application folders exist from the start, so writes and
        // appends under them succeed unless a test removes one.
        folders = {"C:\\Users\\u\\AppData\\Local\\Temp", "C:\\Users\\u\\AppData\\Roaming",
                   "C:\\Users\\u\\AppData\\Roaming\\Zelvomesh"};
        // Only the tool counts as present at first; exists consults just this set, so other paths
        // exist only once created or written.
        existing = {toolPath()};
        // std::tm counts years from 1900 and months from zero; every stamp taken through localNow
        // shows this fixed time until a test changes now.
        now.tm_year = 125;
        now.tm_mon = 2;
        now.tm_mday = 2;
        now.tm_hour = 14;
        now.tm_min = 5;
        now.tm_sec = 9;
    }

    Platform &platform() { return view_; }
    static std::string toolPath() { return "C:\\Apps\\Zelvomesh\\bin\\wireguard.exe"; }

    // What the test sets up and reads back.
    std::map<std::string, std::string> env;
    // Returned by programPath; the firewall tests expect it in the application rules.
    std::string program = "C:\\Apps\\Zelvomesh\\zelvomesh.exe";
    std::set<std::string> folders;
    std::set<std::string> ownerOnly;
    std::set<std::string> existing;
    // written keeps only the last text per path, while appended accumulates every append to a
    // path.
    std::map<std::string, std::string> written;
    std::map<std::string, std::string> appended;
    // Raw debug-log records, one per append to the log path, with stamp and line end still on.
    std::vector<std::string> logRecords;
    // failWrites makes writeText return false; the two throw flags make writeText or appendText
    // throw instead, so tests can reach the plugin's exception handling.
    bool failWrites = false;
    bool throwOnWrite = false;
    bool throwOnAppend = false;
    // When set, chooses the ChildRun of each hidden run from its command line; otherwise every run
    // returns {true, 0, 0}.
    std::function<ChildRun(const std::string &commandLine)> onRun;
    std::vector<std::pair<std::string, std::uint32_t>> commands;
    std::map<std::string, FakeService> services;
    std::vector<std::string> serviceOrder; // enumeration order; empty: by name
    bool managerOpens = true;
    bool enumerateFails = false;
    // Incremented by every open and decremented by every close, so a balanced run ends at zero.
    int openHandles = 0;
    int starts = 0;
    bool admin = true;
    // Returned as is from every runElevated call; tests treat the default {true, 0} as success.
    ElevatedRun elevatedResult{true, 0};
    std::vector<std::string> events;
    std::vector<std::string> debugLines;
    std::tm now{};
    std::uint32_t tick = 1000;
    // Called after each sleep, so a test can change service states in the middle of a wait.
    std::function<void()> onTick;

    // Lines of the plugin's debug log, without their time stamps and line ends.
    std::vector<std::string> logLines() const
    {
        // Each record begins with a 21-character bracketed stamp plus a space and ends with a
        // newline. For a 26-character record ending in 'abc' and a newline, substr(22, 26 - 23)
        // yields 'abc'.
        std::vector<std::string> lines;
        for (const std::string &record : logRecords)
            lines.push_back(record.substr(22, record.size() - 23));
        return lines;
    }
    bool logged(const std::string &line) const
    {
        for (const std::string &l : logLines()) {
            if (l == line)
                return true;
        }
        return false;
    }
    // The commands without their timeouts, in run order.
    std::vector<std::string> commandLines() const
    {
        std::vector<std::string> lines;
        for (const auto &[line, timeout] : commands)
            lines.push_back(line);
        return lines;
    }

private:
    // Environment
    std::optional<std::string> variable(const std::string &name) override
    {
        const auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::string programPath() override { return program; }
    std::string systemFolder() override { return "C:\\Windows\\system32"; }
    const PathLayout &layout() override { return layout_; }

    // Everything before the last backslash; without one, rfind gives npos and the whole path comes
    // back, which createFolder then finds missing as a parent.
    static std::string parentOf(const std::string &path) { return path.substr(0, path.rfind('\\')); }

    // Files
    FolderResult createFolder(const std::string &path, Access access) override
    {
        // An existing folder answers AlreadyExists before its parent is checked and keeps its old
        // access; a missing parent fails, so folders appear one level at a time.
        if (folders.contains(path))
            return FolderResult::AlreadyExists;
        if (!folders.contains(parentOf(path)))
            return FolderResult::Failed;
        folders.insert(path);
        existing.insert(path);
        if (access == Access::OwnerOnly)
            ownerOnly.insert(path);
        events.push_back("mkdir " + path);
        return FolderResult::Created;
    }
    bool exists(const std::string &path) override { return existing.contains(path); }
    bool writeText(const std::string &path, std::string_view text, Access access) override
    {
        if (throwOnWrite)
            throw std::runtime_error("disk on fire");
        // A write needs its parent folder to be known; OwnerOnly marks are only ever added, never
        // cleared by a later shared write.
        if (failWrites || !folders.contains(parentOf(path)))
            return false;
        written[path] = std::string(text);
        existing.insert(path);
        if (access == Access::OwnerOnly)
            ownerOnly.insert(path);
        events.push_back("write " + path);
        return true;
    }
    bool appendText(const std::string &path, std::string_view text) override
    {
        if (throwOnAppend)
            throw std::runtime_error("log on fire");
        if (!folders.contains(parentOf(path)))
            return false;
        appended[path] += text;
        // Only appends to the debug log path become log records; others go to appended alone.
        if (path == "C:\\Users\\u\\AppData\\Roaming\\Zelvomesh\\windows_vpn_debug.log")
            logRecords.emplace_back(text);
        return true;
    }
    bool remove(const std::string &path) override
    {
        // Only files made through writeText can be removed; appended text and ownerOnly marks
        // stay.
        if (!written.erase(path))
            return false;
        existing.erase(path);
        events.push_back("delete " + path);
        return true;
    }

    // Processes
    ChildRun runHidden(const std::string &commandLine, std::uint32_t timeoutMs) override
    {
        commands.emplace_back(commandLine, timeoutMs);
        events.push_back("run " + commandLine);
        // Each command is recorded with its timeout and an event before onRun decides its result.
        return onRun ? onRun(commandLine) : ChildRun{true, 0, 0};
    }

    // ServiceManager: a handle's value is the index of its name in `handleNames`.
    ServiceHandle openManager(ManagerAccess) override
    {
        // The manager takes the empty name, so queryState on it finds no service and answers
        // nullopt.
        if (!managerOpens)
            return {};
        return open("");
    }
    ServiceHandle openService(const ServiceHandle &manager, const std::u16string &name, ServiceAccess) override
    {
        // Each char16_t is narrowed on its own, so only ASCII names match; an empty manager or
        // unknown name gives an empty handle without counting an open.
        std::string narrow(name.begin(), name.end());
        if (!manager || !services.contains(narrow))
            return {};
        return open(narrow);
    }
    std::optional<ServiceState> queryState(const ServiceHandle &service) override
    {
        // handleNames.at throws for a handle this fake did not give out.
        const auto it = services.find(handleNames.at(service.value()));
        if (it == services.end())
            return std::nullopt;
        FakeService &s = it->second;
        if (!s.upcoming.empty()) {
            const ServiceState next = s.upcoming.front();
            s.upcoming.erase(s.upcoming.begin());
            return next;
        }
        return s.state;
    }
    std::uint32_t start(const ServiceHandle &service) override
    {
        ++starts;
        FakeService &s = services.at(handleNames.at(service.value()));
        events.push_back("start " + handleNames.at(service.value()));
        if (s.startError)
            return s.startError;
        // start never changes state: a running service with no scripted states left answers
        // kErrorServiceAlreadyRunning, and startError takes precedence over both outcomes.
        if (s.state == ServiceState::Running && s.upcoming.empty())
            return kErrorServiceAlreadyRunning;
        return 0;
    }
    std::optional<std::vector<ServiceStatusEntry>> enumerate(const ServiceHandle &) override
    {
        if (enumerateFails)
            return std::nullopt;
        std::vector<ServiceStatusEntry> entries;
        // serviceOrder lets a test fix the enumeration order; every name in it must be a key of
        // services, or at throws.
        std::vector<std::string> names = serviceOrder;
        if (names.empty()) {
            for (const auto &[name, s] : services)
                names.push_back(name);
        }
        for (const std::string &name : names)
            entries.push_back({std::u16string(name.begin(), name.end()), services.at(name).state});
        return entries;
    }
    // close ignores which handle it gets and only counts down.
    void close(std::uintptr_t) override { --openHandles; }
    ServiceHandle open(const std::string &name)
    {
        ++openHandles;
        handleNames.push_back(name);
        // Handles are never reused: each open appends a name, so every index stays valid for the
        // fake's lifetime.
        return ServiceHandle(this, handleNames.size() - 1);
    }
    std::vector<std::string> handleNames;

    // Elevation
    bool isAdministrator() override { return admin; }
    void showMessage(MessageIcon icon, const std::string &caption, const std::string &text) override
    {
        // Any icon other than Information and Warning is recorded as error.
        const char *kind = icon == MessageIcon::Information ? "information" : icon == MessageIcon::Warning ? "warning" : "error";
        // Events read 'box <kind> caption|text', which tests scan by prefix, such as 'box
        // warning'.
        events.push_back(std::string("box ") + kind + " " + caption + "|" + text);
    }
    ElevatedRun runElevated(const std::string &program, const std::string &parameters, std::uint32_t waitMs) override
    {
        // Program, parameters and wait time go into one event.
        events.push_back("runas " + program + " " + parameters + " " + std::to_string(waitMs));
        return elevatedResult;
    }

    // SystemText
    std::string errorMessage(std::uint32_t code) override { return "text of " + std::to_string(code) + "\r\n"; }
    // Each text stays a separate entry; LogDebug reports append failures here.
    void debugOutput(const std::string &text) override { debugLines.push_back(text); }

    // Clock
    std::tm localNow() override { return now; }
    std::uint32_t tickCountMs() override { return tick; }
    void sleepMs(std::uint32_t ms) override
    {
        // Sleeping only advances tick and records the length, so waits end at once; onTick runs
        // after the time has moved.
        tick += ms;
        events.push_back("sleep " + std::to_string(ms));
        if (onTick)
            onTick();
    }

    PathLayout layout_;
    Platform view_;
};

} // namespace zelvo::test
