/*
 * Registers nothing with the engine; the function body is empty.
 */
#include "host/linked_plugins.h"

namespace zelvomesh {

void RegisterLinkedPlugins(engine::Engine *) {}

} // namespace zelvomesh
