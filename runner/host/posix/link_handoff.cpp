// The hand-over through the running instance's local socket.
#include "host/link_handoff.h"

#include "engine/deep_link_endpoint.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvomesh {

// Sends the link followed by a newline over a Unix stream socket; the newline ends the message, so
// links that contain one are refused.
bool HandDeepLinkToRunningInstance(const std::string &link)
{
    const std::string endpoint = engine::deepLinkEndpoint();
    sockaddr_un address{};
    // The endpoint must fit in sun_path together with its terminating null, because memcpy copies
    // size + 1 bytes.
    if (endpoint.empty() || endpoint.size() >= sizeof address.sun_path || link.size() > engine::kMaxDeepLinkBytes
        || link.find('\n') != std::string::npos)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, endpoint.c_str(), endpoint.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    const std::string message = link + "\n";
    // send may write only part of the message, so it loops until everything is out; MSG_NOSIGNAL
    // turns a closed peer into an error instead of a SIGPIPE.
    for (std::size_t done = 0; sent && done < message.size();) {
        const ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            sent = false;
        else
            done += std::size_t(n);
    }
    ::close(fd);
    return sent;
}

} // namespace zelvomesh
