#pragma once
// The console rules: attach to the parent process's console; without one, and with a debugger
// present, open a console of its own. On this machine the standard streams are already those of
// the terminal, so both do nothing.

namespace zelvomesh {

void SetUpConsole();
void AllocateDebugConsole();

} // namespace zelvomesh
