#pragma once
// What the device screens share: the rule that lists and requests need the current network, its
// setup record and this device's id in it.

#include <qcoro/qcorotask.h>

namespace DevicesState {

// The current network, its setup record and the record's device id exist.
bool hasCurrentSetup();
// A task that has already ended, for taps that find nothing to do.
QCoro::Task<> done();

} // namespace DevicesState
