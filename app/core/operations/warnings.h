#pragma once
// The server warning to show now.

#include "models/warning_model.h"

#include <qcoro/qcorotask.h>

namespace Utils {

// Of the warnings whose window holds now (startsAt ≤ now < expiresAt) and that the user has not
// dismissed, the newest by "updatedAt" (the later listed among equals); null when there is none
// or on any failure.
QCoro::Task<WarningModelPtr> checkForWarnings();

} // namespace Utils
