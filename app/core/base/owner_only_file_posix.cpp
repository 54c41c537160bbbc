/*
 * POSIX form of the owner-only file calls. Folders are made 0700 after their parents. A
 * replacement goes through an mkstemp temporary beside the path: it is written, fsynced, renamed
 * over the path, and then the folder is fsynced. In-place writes open with O_NOFOLLOW and narrow
 * an old mode to 0600. Leftover temporaries are matched by the path's name, a dot and six letters
 * or digits. writeAll and folderOf are shared by these calls.
 */
#include "core/base/owner_only_file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo::platform {

namespace {

// mkstemp rewrites these six X's in place; removeLeftoverTemporaries uses the suffix's length to
// recognise leftovers.
constexpr const char *kTemporarySuffix = ".XXXXXX";

// Loops because write may take fewer bytes than asked, and retries on EINTR. A return of 0 counts
// as failure so the loop cannot spin; empty bytes return true without a write.
bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Examples: "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
std::string folderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool makeOwnerOnlyFolder(const std::string &path)
{
    if (path.empty())
        return false;
    // Parents that are missing are made too; only the folder itself is narrowed.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0777);
    // EEXIST is accepted. The lstat below decides whether what already exists is usable, since
    // lstat does not follow a link at the path. Parents above were made 0777 under the umask, with
    // failures ignored; only this last mkdir reports.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // chmod runs only when group or other bits are set, so a folder that is already narrow is left
    // alone.
    return (info.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

bool replaceOwnerOnly(const std::string &path, const std::string &bytes)
{
    // The string must be writable, since mkstemp fills in the X's through data().
    std::string temporary = path + kTemporarySuffix;
    // mkstemp creates the file 0600 and never opens an existing path or a link.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // The fsync comes before the rename, so the path never names a file whose bytes are not yet on
    // disk.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // On a failed close, write or rename the temporary is removed and the old file at the path
    // stays as it was.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is on disk only once the folder is.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed folder open or fsync is not reported: the rename has already happened.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool writeOwnerOnly(const std::string &path, const std::string &bytes, bool append)
{
    // The 0600 mode applies only when the file is created; an existing file is narrowed below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0)
        return false;
    // A file made by an older version may be readable by others.
    struct stat info {};
    // S_ISREG refuses a FIFO or device at the path. fchmod runs only when group or other bits are
    // set.
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0)
                    && writeAll(fd, bytes);
    // close runs even when ok is false; either failure returns false.
    return ::close(fd) == 0 && ok;
}

void removeLeftoverTemporaries(const std::string &path)
{
    const std::string folder = folderOf(path);
    // When there is no slash, npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // Example: name "keys" gives length 4 + 7 = 11, matching an entry such as "keys.Ab3xY9".
    const size_t length = name.size() + std::strlen(kTemporarySuffix);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() != length || entryName.compare(0, name.size() + 1, name + ".") != 0)
            continue;
        bool temporary = true;
        // Every character after the dot must be a letter or digit; one other character keeps the
        // entry.
        for (size_t i = name.size() + 1; i < entryName.size(); ++i)
            temporary = temporary && std::isalnum(static_cast<unsigned char>(entryName[i]));
        if (temporary)
            ::unlink((folder + '/' + entryName).c_str());
    }
    ::closedir(dir);
}

} // namespace zelvo::platform
