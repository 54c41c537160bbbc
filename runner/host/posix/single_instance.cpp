// The per-user lock: flock on "ZelvomeshSingleInstance.lock" in XDG_RUNTIME_DIR (else the user's
// state folder). The lock ends with the process, even when it crashes, and child processes do
// not inherit it.
#include "host/single_instance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvomesh {

namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string lockFolder()
{
    if (std::string runtime = env("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime;
    std::string state = env("XDG_STATE_HOME");
    if (state.empty() && !env("HOME").empty())
        state = env("HOME") + "/.local/state";
    if (state.empty())
        return {};
    const std::string folder = state + "/zelvomesh";
    // Parents first; failures show up when the lock file is opened.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

} // namespace

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire()
{
    release();
    const std::string folder = lockFolder();
    if (folder.empty())
        return true;
    const std::string path = folder + "/" + kSingleInstanceName + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    handle_ = fd;
    owned_ = true;
    return true;
}

void SingleInstance::release()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
    owned_ = false;
}

void ShowAlreadyRunningMessage()
{
    std::fprintf(stderr, "%s\n", kAlreadyRunningText);
    std::fflush(stderr);
}

} // namespace zelvomesh
