#pragma once
// The stand-in's X25519 and Ed25519 key pairs. The public halves go to server-keys.json
// ({"x25519Public", "ed25519Public"}, base64) for the client's settings; the private halves stay in
// server-private-keys.json (0600) in the same folder and are read again on the next start.

#include <QByteArray>
#include <string>

namespace zelvo::backend {

struct ServerKeys {
    QByteArray x25519Private; // clamped
    QByteArray x25519Public;
    QByteArray ed25519Seed;
    QByteArray ed25519Public;

    // Throws std::runtime_error when the folder cannot be read or written.
    static ServerKeys loadOrCreate(const std::string &stateDir);
};

} // namespace zelvo::backend
