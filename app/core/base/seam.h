#pragma once
// A process-wide seam: an interface whose one implementation the start-up or a test installs,
// with a default for when none is. The interface derives from Seam<Interface>; its header
// declares the default and its source defines it:
//
//     template <> Scheduler &zelvo::Seam<Scheduler>::fallback();   // header, after the class
//     template <> Scheduler &zelvo::Seam<Scheduler>::fallback() { return qtScheduler(); }

namespace zelvo {

template <typename Interface>
class Seam {
public:
    // The installed implementation, else the default.
    static Interface &instance() { return s_installed ? *s_installed : fallback(); }
    // Installs an implementation (not owned); nullptr goes back to the default.
    static void setInstance(Interface *installed) { s_installed = installed; }

protected:
    Seam() = default;
    ~Seam() = default;

private:
    static Interface &fallback();

    static inline Interface *s_installed = nullptr;
};

} // namespace zelvo
