/*
 * Stores each service as a small text file in one folder, named after the service and holding a
 * state= line and a config= line. find parses one file. list runs find over every directory entry,
 * so invalid names and hidden files drop out. put writes a temporary file and renames it over the
 * entry, and remove unlinks it. runnerStateFolder chooses the root folder from the environment.
 */
#include "platform/posix/service_table.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo::platform::posix {

namespace {

// An unset or empty variable gives the fallback.
std::string envOr(const char *name, const std::string &fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// mkdir -p, new levels for the user only.
bool makeFolders(const std::string &path)
{
    // Each prefix that ends at a slash, and then the whole path, is made with 0700, and an
    // existing level is accepted whatever its mode. For example, /a/b makes /a then /a/b, and
    // index 0 is skipped so "/" itself is never tried.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

} // namespace

std::string runnerStateFolder()
{
    if (const char *state = std::getenv("ZELVOMESH_RUNNER_STATE"); state && *state)
        return state;
    // Without XDG_STATE_HOME the base is HOME/.local/state, and without HOME it is
    // /tmp/.local/state.
    const std::string stateHome = envOr("XDG_STATE_HOME", envOr("HOME", "/tmp") + "/.local/state");
    return stateHome + "/zelvomesh/runner";
}

ServiceTable::ServiceTable(std::string folder) : folder_(std::move(folder)) {}

ServiceTable ServiceTable::standard() { return ServiceTable(runnerStateFolder() + "/services"); }

bool ServiceTable::isValidName(const std::string &name)
{
    // A name must be a single path part that is not hidden: no slash, newline or NUL, and no
    // leading dot. The dot rule also keeps out put's .new- temporaries.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\n\0", 3)) == std::string::npos &&
           name[0] != '.';
}

std::optional<ServiceRecord> ServiceTable::find(const std::string &name) const
{
    if (!isValidName(name))
        return std::nullopt;
    std::ifstream in(folder_ + "/" + name);
    if (!in)
        return std::nullopt;
    ServiceRecord record{name, ServiceState::Stopped, {}};
    std::string line;
    // Unknown lines are ignored. A missing state line leaves Stopped, and the state number is cast
    // to ServiceState as read.
    while (std::getline(in, line)) {
        if (line.starts_with("state="))
            record.state = static_cast<ServiceState>(std::strtoul(line.c_str() + 6, nullptr, 10));
        else if (line.starts_with("config="))
            record.config = line.substr(7);
    }
    return record;
}

std::vector<ServiceRecord> ServiceTable::list() const
{
    std::vector<ServiceRecord> records;
    DIR *dir = ::opendir(folder_.c_str());
    if (!dir)
        return records;
    while (const dirent *entry = ::readdir(dir)) {
        if (auto record = find(entry->d_name))
            records.push_back(std::move(*record));
    }
    ::closedir(dir);
    return records;
}

bool ServiceTable::put(const ServiceRecord &record)
{
    // A config containing a newline could not stay on its one line, so it is refused.
    if (!isValidName(record.name) || record.config.find('\n') != std::string::npos || !makeFolders(folder_))
        return false;
    // Written aside and renamed, so a reader never sees half an entry.
    const std::string path = folder_ + "/" + record.name;
    // The temporary name carries the process id, so two processes writing at once don't share one.
    // Its leading dot hides it from list.
    const std::string temporary = folder_ + "/.new-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "state=" << static_cast<std::uint32_t>(record.state) << "\nconfig=" << record.config << "\n";
        if (!out.flush())
            return false;
    }
    // rename replaces an existing entry in one step.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ServiceTable::remove(const std::string &name)
{
    return isValidName(name) && ::unlink((folder_ + "/" + name).c_str()) == 0;
}

} // namespace zelvo::platform::posix
