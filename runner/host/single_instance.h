#pragma once
// One running instance per logged-on user: on Windows the named mutex "ZelvomeshSingleInstance"
// (no global prefix, so the rule holds within one logon); here a lock file in the user's
// runtime folder.

#include <cstdint>

namespace zelvomesh {

inline constexpr const char *kSingleInstanceName = "ZelvomeshSingleInstance";
inline constexpr const char *kAlreadyRunningText = "ZelvoNetwork is already running.";
inline constexpr const char *kAlreadyRunningCaption = "ZelvoNetwork";

class SingleInstance {
public:
    SingleInstance() = default;
    // Releases what acquire() took.
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another instance of this user holds it. When the check itself cannot be made
    // the program runs, as it would on Windows when the mutex cannot be created.
    bool acquire();
    void release();

private:
    std::intptr_t handle_ = -1;
    bool owned_ = false;
};

// Tells the user that another instance runs: a message box on Windows, standard error here.
void ShowAlreadyRunningMessage();

} // namespace zelvomesh
