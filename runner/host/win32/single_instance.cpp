// The named mutex "ZelvomeshSingleInstance", without a global prefix: one instance per logon.
#include "host/single_instance.h"

#include <windows.h>

namespace zelvomesh {

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::acquire()
{
    // Closes any earlier handle so a repeated call does not leave one open.
    release();
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, kSingleInstanceName);
    // Read at once, before any other call can change the last error.
    const DWORD error = ::GetLastError();
    // A mutex that cannot be created lets this start run as the only one.
    if (!mutex)
        return true;
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    // An existing mutex is not owned through this handle; the handle is kept only for release() to
    // close.
    if (error == ERROR_ALREADY_EXISTS)
        return false;
    owned_ = true;
    return true;
}

void SingleInstance::release()
{
    if (handle_ == -1)
        return;
    HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    if (owned_)
        ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    handle_ = -1;
    owned_ = false;
}

void ShowAlreadyRunningMessage()
{
    ::MessageBoxA(nullptr, kAlreadyRunningText, kAlreadyRunningCaption, MB_OK | MB_ICONERROR);
}

} // namespace zelvomesh
