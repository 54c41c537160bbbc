#pragma once
// How the shell stops every tunnel (at start when nothing answers, and the tray's "Exit"): the
// tunnel manager by default, a fake in tests.

#include "core/base/seam.h"

#include <qcoro/qcorotask.h>

class TunnelControl : public zelvo::Seam<TunnelControl> {
public:
    virtual ~TunnelControl() = default;
    // Completes when every tunnel has stopped.
    virtual QCoro::Task<> stopAllTunnels() = 0;
    // Before the process ends: also a start under way and every tunnel this process started.
    virtual QCoro::Task<> shutDown() { return stopAllTunnels(); }
};

template <>
TunnelControl &zelvo::Seam<TunnelControl>::fallback();
