/*
 * Both console functions do nothing on this platform.
 */
#include "host/console.h"

namespace zelvomesh {

void SetUpConsole() {}

void AllocateDebugConsole() {}

} // namespace zelvomesh
