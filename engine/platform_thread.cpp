/*
 * Runs posted tasks one at a time, in post order, on a worker thread the constructor starts. post
 * and run share the queue and the stop flag under one mutex. stop sets the flag, takes the queue
 * away, wakes the worker and joins it.
 */
#include "engine/platform_thread.h"

#include <cstdio>
#include <exception>

namespace engine {

PlatformThread::PlatformThread() : m_thread([this] { run(); }) {}

void PlatformThread::stop()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_tasks);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Dropped tasks release what they hold (pending replies) here, after the thread is gone.
}

void PlatformThread::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void PlatformThread::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Stopping wins over a non-empty queue, so once stop is set the worker starts no
            // further task.
            if (m_stopping)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // A throwing task is reported and skipped, and the loop goes on to the next one.
        try {
            task();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "engine: a platform task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "engine: a platform task failed\n");
        }
    }
}

} // namespace engine
