#pragma once
// The service control manager: open, enumerate, query and start services.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::platform {

inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;

enum class ManagerAccess { Connect, Enumerate };
enum class ServiceAccess { QueryStatus, QueryStatusAndStart };

enum class ServiceState : std::uint32_t {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};

struct ServiceStatusEntry {
    std::u16string name;
    ServiceState state = ServiceState::Stopped;
};

class ServiceManager;

// An open manager or service; closed when it goes out of scope.
class ServiceHandle {
public:
    ServiceHandle() = default;
    ServiceHandle(ServiceManager *owner, std::uintptr_t value) : owner_(owner), value_(value) {}
    ServiceHandle(ServiceHandle &&other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), value_(std::exchange(other.value_, 0))
    {
    }
    ServiceHandle &operator=(ServiceHandle &&other) noexcept
    {
        if (this != &other) {
            reset();
            owner_ = std::exchange(other.owner_, nullptr);
            value_ = std::exchange(other.value_, 0);
        }
        return *this;
    }
    ServiceHandle(const ServiceHandle &) = delete;
    ServiceHandle &operator=(const ServiceHandle &) = delete;
    ~ServiceHandle() { reset(); }

    explicit operator bool() const { return owner_ != nullptr; }
    std::uintptr_t value() const { return value_; }
    inline void reset();

private:
    ServiceManager *owner_ = nullptr;
    std::uintptr_t value_ = 0;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;

    // Empty handle on failure.
    virtual ServiceHandle openManager(ManagerAccess access) = 0;
    virtual ServiceHandle openService(const ServiceHandle &manager, const std::u16string &name,
                                      ServiceAccess access) = 0;
    virtual std::optional<ServiceState> queryState(const ServiceHandle &service) = 0;
    // Starts without arguments: 0, or the system error.
    virtual std::uint32_t start(const ServiceHandle &service) = 0;
    // Every Win32 service (own or shared process, any state) with its current state; nothing
    // when the enumeration fails, an empty list when the system needs no room for it.
    virtual std::optional<std::vector<ServiceStatusEntry>> enumerate(const ServiceHandle &manager) = 0;

protected:
    friend class ServiceHandle;
    virtual void close(std::uintptr_t value) = 0;
};

inline void ServiceHandle::reset()
{
    if (owner_)
        std::exchange(owner_, nullptr)->close(std::exchange(value_, 0));
}

} // namespace zelvo::platform
