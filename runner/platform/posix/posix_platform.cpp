/*
 * Implements every platform interface in one Impl object for a POSIX machine, and hands them out
 * through a Platform view built from that object. Environment and Files map onto getenv, mkdir,
 * open and write. Processes splits the command line with splitCommandLine, starts it with
 * posix_spawn, and keeps children that outlive their time-out so a later call can reap them.
 * ServiceManager turns each handle into a key in a map from number to service name, and reads or
 * writes entries through the ServiceTable in the state folder. Failures come back as the Windows
 * error numbers that errorMessage has texts for.
 */
#include "platform/posix/posix_platform.h"

#include "platform/posix/command_line.h"
#include "platform/posix/service_table.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process environment, handed unchanged to every spawned child.
extern char **environ;

namespace zelvo::platform::posix {

namespace {

// Turns an errno value from posix_spawn into the Windows error number callers compare against. For
// example, ENOEXEC gives 193, EPERM gives 5, and anything not listed gives 31.
std::uint32_t windowsError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return 2;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    case ENOEXEC:
        return 193;
    default:
        return 31;
    }
}

// Reads the /proc/self/exe link and returns empty when the link can't be read. readlink writes no
// terminator, so the string is built from the returned length. One byte of the buffer is held
// back.
std::string selfPath()
{
    char buffer[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Loops over short writes and retries on EINTR. A write that returns zero or fails ends the loop
// with false.
bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

// One object implements all seven interfaces, and view_ is built from *this for each of them.
// PosixPlatform owns it through a unique_ptr, so its address stays fixed.
struct PosixPlatform::Impl final : Environment, Files, Processes, ServiceManager, Elevation, SystemText, Clock {
    // Empty options fall back to the executable's path and runnerStateFolder(). Members are
    // initialised in declaration order, and state_ is declared before table_ and layout_, which
    // both use it.
    explicit Impl(PosixOptions options)
        : programPath_(options.programPath.empty() ? selfPath() : options.programPath),
          state_(options.stateFolder.empty() ? runnerStateFolder() : options.stateFolder),
          table_(state_ + "/services"), layout_{'/', "/tmp", {}, state_ + "/wg"},
          view_{*this, *this, *this, *this, *this, *this, *this}
    {
    }

    // Environment
    std::optional<std::string> variable(const std::string &name) override
    {
        // An unset variable gives nullopt, while a set but empty one gives an empty string.
        const char *value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::string programPath() override { return programPath_; }
    std::string systemFolder() override { return state_ + "/system"; }
    const PathLayout &layout() override { return layout_; }

    // Files
    FolderResult createFolder(const std::string &path, Access access) override
    {
        // A shared folder is made one level only, with 0777 before the umask. Any existing path
        // counts as AlreadyExists without further checks.
        if (access == Access::Shared) {
            if (::mkdir(path.c_str(), 0777) == 0)
                return FolderResult::Created;
            return errno == EEXIST ? FolderResult::AlreadyExists : FolderResult::Failed;
        }
        // The missing levels above it, the user's alone too (the state folder).
        for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
            ::mkdir(path.substr(0, at).c_str(), 0700);
        // The results of the parent-level mkdir calls are ignored, and only this one decides. For
        // example, for /a/b/c the loop tries /a and /a/b, then this call makes /a/b/c.
        if (::mkdir(path.c_str(), 0700) == 0)
            return FolderResult::Created;
        if (errno != EEXIST)
            return FolderResult::Failed;
        // One that was there must be a folder of this user's, not a link, and is narrowed.
        struct stat info {};
        // lstat is used rather than stat, so a symlink in the last place is refused, not followed.
        // The owner must be the effective uid.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            return FolderResult::Failed;
        // Any group or other bit (077) triggers narrowing to 0700. A folder already at 0700 is
        // left as it is.
        if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
            return FolderResult::Failed;
        return FolderResult::AlreadyExists;
    }
    bool exists(const std::string &path) override
    {
        struct stat info {};
        // stat follows links, so a dangling link counts as absent, as does any other stat failure.
        return ::stat(path.c_str(), &info) == 0;
    }
    bool writeText(const std::string &path, std::string_view text, Access access) override
    {
        const bool ownerOnly = access == Access::OwnerOnly;
        // OwnerOnly adds O_NOFOLLOW, so a link in the last component makes open fail, and asks for
        // 0600 on a new file. Shared files get 0666 before the umask.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (ownerOnly ? O_NOFOLLOW : 0),
                              ownerOnly ? 0600 : 0666);
        if (fd < 0)
            return false;
        bool ok = true;
        if (ownerOnly) {
            // An existing file keeps its mode on open: narrow it, and refuse one that is not ours.
            struct stat info {};
            // The checks run on the open descriptor, so they concern the very file being written.
            // A failed check skips the write but the file is still closed.
            ok = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && S_ISREG(info.st_mode) &&
                 ::fchmod(fd, 0600) == 0;
        }
        ok = ok && writeAll(fd, text);
        // close is always called, and a failed close also fails the call.
        return ::close(fd) == 0 && ok;
    }
    bool appendText(const std::string &path, std::string_view text) override
    {
        // A missing file is created. O_APPEND puts each write at the current end of the file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        const bool ok = writeAll(fd, text);
        return ::close(fd) == 0 && ok;
    }
    bool remove(const std::string &path) override { return ::unlink(path.c_str()) == 0; }

    // Processes
    ChildRun runHidden(const std::string &commandLine, std::uint32_t timeoutMs) override
    {
        // Children left running by earlier calls are reaped first, so finished ones don't linger
        // as zombies.
        reapLeftChildren();
        ChildRun run;
        std::vector<std::string> args = splitCommandLine(commandLine);
        // An empty command line, or an empty program name such as a quoted "", reports 2, the code
        // errorMessage calls a missing file.
        if (args.empty() || args[0].empty()) {
            run.error = 2;
            return run;
        }
        std::vector<char *> argv;
        // argv points into the strings of args, so args must outlive the spawn call.
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input reads /dev/null and standard output is discarded there. Standard error
        // stays the runner's own.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // posix_spawn does not search PATH, so argv[0] is used as given, relative to the working
        // directory when it is not absolute. It returns the error number itself rather than
        // setting errno.
        const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            run.error = windowsError(error);
            return run;
        }
        run.started = true;
        // exitCode stays kStillActive unless the child is seen to end, which includes the case
        // where waitpid fails.
        run.exitCode = kStillActive;
        // The child is polled every 2 ms until the deadline. A time-out of 0 still makes one
        // waitpid check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                // A normal exit gives its status. A child killed by a signal gives 128 plus the
                // signal, e.g. 137 for signal 9.
                run.exitCode = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status))
                                                 : 128u + static_cast<std::uint32_t>(WTERMSIG(status));
                return run;
            }
            // EINTR just retries. Any other waitpid failure returns with the still-active code,
            // and the pid is not kept for reaping.
            if (done < 0 && errno != EINTR)
                return run;
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Still running: it goes on by itself and is reaped by a later call.
        leftChildren_.push_back(pid);
        return run;
    }
    void reapLeftChildren()
    {
        // waitpid with WNOHANG returns 0 while the child runs, so only those entries stay. A
        // reaped pid or an error removes the entry.
        std::erase_if(leftChildren_, [](pid_t pid) {
            int status = 0;
            return ::waitpid(pid, &status, WNOHANG) != 0;
        });
    }

    // ServiceManager
    ServiceHandle openManager(ManagerAccess) override { return ServiceHandle(this, addOpen({})); }
    ServiceHandle openService(const ServiceHandle &manager, const std::u16string &name, ServiceAccess) override
    {
        std::string narrow;
        // Only the low byte of each UTF-16 unit is kept, so ASCII names map unchanged onto entry
        // file names.
        for (const char16_t unit : name)
            narrow.push_back(static_cast<char>(unit & 0xFF));
        // The entry must exist when the service is opened. The handle then records only the name,
        // and later calls read the entry afresh.
        if (!manager || !table_.find(narrow))
            return {};
        return ServiceHandle(this, addOpen(narrow));
    }
    std::optional<ServiceState> queryState(const ServiceHandle &service) override
    {
        const auto record = recordOf(service);
        return record ? std::optional<ServiceState>(record->state) : std::nullopt;
    }
    std::uint32_t start(const ServiceHandle &service) override
    {
        // recordOf reads a fresh copy from the table. A manager handle, whose map value is empty,
        // counts as no service here.
        auto record = recordOf(service);
        if (!record)
            return kErrorServiceDoesNotExist;
        if (record->state == ServiceState::Running)
            return kErrorServiceAlreadyRunning;
        // Starting only writes the Running state back into the entry, and no process is run. A
        // failed write returns 5.
        record->state = ServiceState::Running;
        return table_.put(*record) ? 0 : 5;
    }
    std::optional<std::vector<ServiceStatusEntry>> enumerate(const ServiceHandle &manager) override
    {
        if (!manager)
            return std::nullopt;
        std::vector<ServiceStatusEntry> entries;
        for (const ServiceRecord &record : table_.list())
            entries.push_back({std::u16string(record.name.begin(), record.name.end()), record.state});
        return entries;
    }
    // Closing drops the handle's map entry. An unknown value is a no-op for map::erase.
    void close(std::uintptr_t value) override { open_.erase(value); }

    std::uintptr_t addOpen(std::string name)
    {
        // Handle numbers count up from 1 and are not reused, so a closed number never names a
        // later entry, and 0 is left for the empty handle.
        open_[++lastHandle_] = std::move(name);
        return lastHandle_;
    }
    std::optional<ServiceRecord> recordOf(const ServiceHandle &service)
    {
        const auto it = open_.find(service.value());
        if (!service || it == open_.end() || it->second.empty())
            return std::nullopt;
        return table_.find(it->second);
    }

    // Elevation
    bool isAdministrator() override { return ::geteuid() == 0; }
    void showMessage(MessageIcon, const std::string &caption, const std::string &text) override
    {
        // The caption goes in brackets on one line, then the text. The icon is ignored.
        std::fprintf(stderr, "[%s]\n%s\n", caption.c_str(), text.c_str());
    }
    ElevatedRun runElevated(const std::string &, const std::string &, std::uint32_t) override
    {
        // Elevation always fails with kErrorNotSupported, without running anything.
        return {false, kErrorNotSupported};
    }

    // SystemText
    std::string errorMessage(std::uint32_t code) override
    {
        // Texts exist only for the codes this platform returns itself. Any other code gives an
        // empty string, as the interface allows.
        switch (code) {
        case 2: return "The file cannot be found.\n";
        case 5: return "Access is denied.\n";
        case 8: return "Not enough memory.\n";
        case 31: return "The program could not be started.\n";
        case kErrorNotSupported: return "Elevation is not available on this system.\n";
        case 193: return "The file is not a program.\n";
        case kErrorServiceAlreadyRunning: return "The service is already running.\n";
        case kErrorServiceDoesNotExist: return "The service does not exist.\n";
        case kErrorCancelled: return "The operation was cancelled by the user.\n";
        default: return {};
        }
    }
    void debugOutput(const std::string &text) override { std::fprintf(stderr, "%s\n", text.c_str()); }

    // Clock
    std::tm localNow() override
    {
        // localtime_r fills the caller's tm instead of a shared static one.
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        return local;
    }
    std::uint32_t tickCountMs() override
    {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        // The steady clock in milliseconds, cut to 32 bits, so it wraps about every 49.7 days.
        // Differences taken in uint32 stay right across the wrap.
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Returned by runElevated. errorMessage has its text.
    static constexpr std::uint32_t kErrorNotSupported = 50;

    std::string programPath_;
    std::string state_;
    ServiceTable table_;
    PathLayout layout_;
    // Maps each open handle number to a service name. The empty name marks a manager handle.
    std::map<std::uintptr_t, std::string> open_;
    std::uintptr_t lastHandle_ = 0;
    // Children still running when runHidden's wait ran out, waited for by reapLeftChildren.
    std::vector<pid_t> leftChildren_;
    // Declared last, so it is built after every other member.
    Platform view_;
};

PosixPlatform::PosixPlatform(PosixOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
PosixPlatform::~PosixPlatform() = default;

Platform &PosixPlatform::platform() { return impl_->view_; }

} // namespace zelvo::platform::posix

namespace zelvo::platform {

// One instance for the whole process, built with default options on the first call. The local
// static makes that first construction thread-safe.
Platform &systemPlatform()
{
    static posix::PosixPlatform instance;
    return instance.platform();
}

} // namespace zelvo::platform
