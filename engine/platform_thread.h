#pragma once
// The engine's platform thread: plugin calls run here one at a time, so a tunnel step that waits
// for a child process never blocks the application's event loop.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class PlatformThread {
public:
    PlatformThread();
    ~PlatformThread() { stop(); }
    PlatformThread(const PlatformThread &) = delete;
    PlatformThread &operator=(const PlatformThread &) = delete;

    // Lets the running task finish, drops the queued ones and joins; later posts are ignored.
    // Not to be called from the platform thread itself.
    void stop();
    // Queues a task; tasks run in order.
    void post(std::function<void()> task);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace engine
