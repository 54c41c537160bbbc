#pragma once

#include <QString>

namespace zelvo {

// The per-user folder of this application ("zelvomesh" in the platform's application-data
// folder), made when missing. Fixed, not taken from the process's name: the stores must be found
// again however the program was started.
QString userApplicationFolder();

} // namespace zelvo
