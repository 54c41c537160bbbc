#pragma once
// Marks a wait on real I/O (a backend reply, a child process, work on another thread) for as
// long as it lasts. Nothing listens in the application; tests on virtual time listen, so their
// clock never moves on while a real answer is still on its way.

#include <cstdint>

namespace zelvo {

class RealWaitListener {
public:
    // Called on the thread that waits (the event loop's).
    virtual void realWaitBegun() = 0;
    virtual void realWaitEnded() = 0;

    // One listener at a time (not owned); nullptr for none. A wait begun before a listener was
    // installed is never reported to it, so a wait left over from an earlier one cannot hold it.
    static void install(RealWaitListener *listener)
    {
        s_listener = listener;
        ++s_generation;
    }
    static RealWaitListener *installed() { return s_listener; }

protected:
    ~RealWaitListener() = default;

private:
    friend class RealWait;
    static inline RealWaitListener *s_listener = nullptr;
    static inline std::uint64_t s_generation = 0;
};

class RealWait {
public:
    RealWait() : m_generation(RealWaitListener::s_generation)
    {
        if (RealWaitListener *listener = RealWaitListener::s_listener)
            listener->realWaitBegun();
    }
    ~RealWait()
    {
        if (m_generation != RealWaitListener::s_generation)
            return;
        if (RealWaitListener *listener = RealWaitListener::s_listener)
            listener->realWaitEnded();
    }
    RealWait(const RealWait &) = delete;
    RealWait &operator=(const RealWait &) = delete;

private:
    std::uint64_t m_generation;
};

} // namespace zelvo
