#pragma once
// Time-based (version 1) UUIDs on the scheduler's clock, with a random node id (multicast bit
// set, as for hosts that do not use their hardware address).

#include <QUuid>

QUuid makeTimeBasedUuid();
