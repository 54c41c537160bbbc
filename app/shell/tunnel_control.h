#pragma once
// How the shell stops every tunnel (the tray's "Exit"): the tunnel manager by default, a fake in
// tests.

#include <qcoro/qcorotask.h>

class TunnelControl {
public:
    virtual ~TunnelControl() = default;
    // Completes when every tunnel has stopped.
    virtual QCoro::Task<> stopAllTunnels() = 0;

    static TunnelControl &instance();
    // Not owned; nullptr restores the default.
    static void setInstance(TunnelControl *control);
};
