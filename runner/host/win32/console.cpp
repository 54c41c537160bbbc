/*
 * Attaches to the parent's console or, under a debugger, allocates one and points stdout and
 * stderr at it.
 */
#include "host/console.h"

#include "engine/desktop_embedding.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace zelvomesh {

void SetUpConsole()
{
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AllocateDebugConsole();
}

void AllocateDebugConsole()
{
    if (!::AllocConsole())
        return;
    FILE *stream = nullptr;
    if (::freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        ::_dup2(::_fileno(stdout), 1);
    if (::freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        ::_dup2(::_fileno(stdout), 2);
    // Resynchronises the C++ streams and the engine's output streams after the C streams were
    // reopened.
    std::ios::sync_with_stdio();
    engine::resyncOutputStreams();
}

} // namespace zelvomesh
