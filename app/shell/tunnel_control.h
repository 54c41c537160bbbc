#pragma once
// How the shell stops every tunnel (the tray's "Exit"): the tunnel manager by default, a fake in
// tests.

#include "core/base/seam.h"

#include <qcoro/qcorotask.h>

class TunnelControl : public zelvo::Seam<TunnelControl> {
public:
    virtual ~TunnelControl() = default;
    // Completes when every tunnel has stopped.
    virtual QCoro::Task<> stopAllTunnels() = 0;
};

template <>
TunnelControl &zelvo::Seam<TunnelControl>::fallback();
