// The stand-in backend: an HTTPS server on loopback that speaks the client's protocol, with the
// main origin and relay origins under "/app" on listeners of their own. See README.md.

#include "server/backend_service.h"
#include "server/server_keys.h"
#include "server/tls_authority.h"

#include <cstdlib>
#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zelvo::backend;

namespace {

constexpr std::size_t kMaxBodyBytes = 1 << 20;

struct Options {
    std::string stateDir;
    std::string seedFile;
    int port = 0;
    int relays = 4;
    bool verbose = false;
};

[[noreturn]] void usage(const char *why)
{
    std::cerr << "zelvomesh-backend: " << why << "\n"
              << "usage: zelvomesh-backend --state-dir DIR [--port N] [--relays N] [--seed FILE] [--verbose]\n";
    std::exit(2);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        auto number = [&](int max) {
            const std::string v = value();
            char *end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < 0 || n > max)
                usage(("bad number after " + a).c_str());
            return static_cast<int>(n);
        };
        if (a == "--state-dir")
            o.stateDir = value();
        else if (a == "--port")
            o.port = number(65535);
        else if (a == "--relays")
            o.relays = number(16);
        else if (a == "--seed")
            o.seedFile = value();
        else if (a == "--verbose")
            o.verbose = true;
        else
            usage(("unknown argument " + a).c_str());
    }
    if (o.stateDir.empty())
        usage("--state-dir is required");
    return o;
}

// Waits that end early when the server stops, so a delayed reply never holds up the exit.
class StopSignal {
public:
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_cv.notify_all();
    }
    void waitFor(int ms)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopped; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stopped = false;
};

// Runs the control commands of a seed file (a JSON array, in order) before any request is served;
// a file that cannot be read, or a command refused, stops the start with the reason.
void runSeedFile(BackendService &service, const std::string &path)
{
    const std::string where = "seed file " + path + ": ";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(where + "cannot be read");
    const Json commands = Json::parse(in, nullptr, false);
    if (commands.is_discarded())
        throw std::runtime_error(where + "is not JSON");
    if (!commands.is_array())
        throw std::runtime_error(where + "is not a JSON array of commands");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Json answer = service.control(commands[i]);
        if (answer.is_object() && answer.contains("ok") && answer["ok"] == true)
            continue;
        const bool hasReason = answer.is_object() && answer.contains("error") && answer["error"].is_string();
        throw std::runtime_error(where + "command " + std::to_string(i + 1) + " refused: "
                                 + (hasReason ? answer["error"].get<std::string>() : answer.dump()));
    }
}

// The library's own pool, started lazily: a worker is made only when a connection finds none
// idle, up to the library's count, so a start makes no dozens of threads that a short test never uses.
// Connections beyond the count wait for a worker, as in the library's pool.
class LazyThreadPool final : public httplib::TaskQueue {
public:
    explicit LazyThreadPool(std::size_t max) : m_max(max) {}
    ~LazyThreadPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(fn));
            if (m_jobs.size() > m_idle && m_threads.size() < m_max)
                m_threads.emplace_back([this] { work(); });
        }
        m_wake.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shutdown = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads) {
            if (t.joinable())
                t.join();
        }
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                --m_idle;
                if (m_jobs.empty())
                    return;
                fn = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            fn();
        }
    }

    const std::size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_shutdown = false;
};

struct Listener {
    std::string name;
    std::string prefix; // "" for the main origin, "/app" for relays
    std::unique_ptr<httplib::SSLServer> server;
    int port = 0;
    std::thread thread;
};

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    ::mkdir(options.stateDir.c_str(), 0700);

    // Signals arrive through a descriptor polled with standard input; no thread sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);

    std::unique_ptr<BackendService> service;
    std::vector<Listener> listeners;
    try {
        ServerKeys keys = ServerKeys::loadOrCreate(options.stateDir);
        const TlsAuthority authority = TlsAuthority::loadOrCreate(options.stateDir);

        // The last relay is addressed by an IP literal, the others by name.
        listeners.resize(static_cast<std::size_t>(options.relays) + 1);
        listeners[0].name = "localhost";
        for (int i = 1; i <= options.relays; ++i) {
            listeners[i].name = i == options.relays ? "127.0.0.1" : "localhost";
            listeners[i].prefix = "/app";
        }

        std::vector<std::string> origins;
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            Listener &l = listeners[i];
            const IssuedCertificate cert = authority.issue(l.name);
            l.server = std::make_unique<httplib::SSLServer>(cert.certificate.get(), cert.key.get());
            if (!l.server->is_valid())
                throw std::runtime_error("cannot set up TLS for " + l.name);
            // Accepted sockets inherit TCP_NODELAY: replies go out at once, not after a delayed
            // acknowledgement of the request's last segment.
            // Far above any real request; a larger body is refused (413) before it is read into memory.
            l.server->set_payload_max_length(kMaxBodyBytes);
            l.server->new_task_queue = [] { return new LazyThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
            l.server->set_socket_options([](socket_t sock) {
                httplib::default_socket_options(sock);
                const int on = 1;
                ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            });
            if (i == 0 && options.port > 0) {
                if (!l.server->bind_to_port("127.0.0.1", options.port))
                    throw std::runtime_error("cannot listen on port " + std::to_string(options.port));
                l.port = options.port;
            } else {
                l.port = l.server->bind_to_any_port("127.0.0.1");
                if (l.port <= 0)
                    throw std::runtime_error("cannot listen on loopback");
            }
            origins.push_back("https://" + l.name + ":" + std::to_string(l.port));
        }
        service = std::make_unique<BackendService>(std::move(keys), origins);
        // A run that keeps its model across restarts keeps the devices' handshakes with it.
        if (const char *stateFile = std::getenv("ZELVO_BACKEND_STATE_FILE"); stateFile && *stateFile)
            service->persistRegistryIn(std::string(stateFile) + ".devices.json");
        for (const auto &[name, module] : registeredModules())
            module(*service);
        if (!options.seedFile.empty())
            runSeedFile(*service, options.seedFile);
    } catch (const std::exception &e) {
        std::cerr << "zelvomesh-backend: " << e.what() << "\n";
        return 1;
    }

    StopSignal stopSignal;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        Listener &l = listeners[i];
        const int index = static_cast<int>(i);
        l.server->Post(l.prefix + "/(.+)", [&, index](const httplib::Request &req, httplib::Response &res) {
            HttpRequest request{index, req.matches[1], req.get_header_value("x-zelvo-userid"), req.body, req.remote_addr};
            HttpReply reply = service->handle(request);
            if (options.verbose)
                std::cerr << "backend: " << index << " " << request.function << " -> " << reply.status << "\n";
            if (reply.delayMs > 0)
                stopSignal.waitFor(reply.delayMs);
            res.status = reply.status;
            // Sent as it is, with its length: the library would otherwise compress every body
            // at its slowest setting when the client accepts it (seconds for a listing of
            // thousands of devices), for sealed bodies that hardly compress.
            auto body = reply.keptBody ? reply.keptBody : std::make_shared<const std::string>(std::move(reply.body));
            if (reply.chunked) {
                // With a parameter the library does not compress the type: the body goes out as
                // it is, its size on the wire.
                const std::string type = reply.contentType + "; charset=utf-8";
                res.set_chunked_content_provider(type.c_str(),
                                                 [body](std::size_t offset, httplib::DataSink &sink) {
                                                     if (offset >= body->size()) {
                                                         sink.done();
                                                         return true;
                                                     }
                                                     const std::size_t length = std::min<std::size_t>(64 * 1024, body->size() - offset);
                                                     return sink.write(body->data() + offset, length);
                                                 });
                return;
            }
            res.set_content_provider(body->size(), reply.contentType.c_str(),
                                     [body](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                                         return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                                     });
        });
        l.server->set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            res.status = 500;
            res.set_content(errorBody("internal error"), "application/json");
        });
        l.thread = std::thread([&l] { l.server->listen_after_bind(); });
    }
    for (const Listener &l : listeners)
        std::cout << "listening https://" << l.name << ":" << l.port << "\n";
    std::cout.flush();

    // Control commands, one JSON object a line, each answered by one line; ends with the input.
    std::string pending;
    std::size_t searched = 0;
    bool running = true;
    while (running) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::poll(fds, signalFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (signalFd >= 0 && (fds[1].revents & POLLIN))
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[64 * 1024];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                running = false;
            } else {
                pending.append(buf, static_cast<std::size_t>(n));
            }
            // Only the bytes not yet searched are searched: a command of a hundred megabytes (a
            // huge reply fault) arrives in thousands of reads.
            std::size_t eol;
            while ((eol = pending.find('\n', searched)) != std::string::npos) {
                const std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                searched = 0;
                if (line.find_first_not_of(" \t\r") == std::string::npos)
                    continue;
                const Json command = zelvo::json::parse(line);
                const Json answer = command.is_discarded() ? Json{{"ok", false}, {"error", "not JSON"}}
                                                           : service->control(command);
                std::cout << answer.dump() << "\n";
                std::cout.flush();
            }
            searched = pending.size();
        }
    }

    stopSignal.stop();
    for (Listener &l : listeners)
        l.server->stop();
    // Workers may still wait on kept-alive connections of clients; nothing of theirs needs to
    // finish, so leave without joining them.
    std::cout.flush();
    std::cerr.flush();
    ::_exit(0);
}
