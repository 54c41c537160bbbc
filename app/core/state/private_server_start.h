#pragma once
// The running private-server start beside AppState's two values that carry it across rebuilds
// of its screen: when it began (scheduler time) and the server the backend announced for it.
// AppState's reset clears them with those values.

#include <QString>
#include <optional>

namespace PrivateServerStart {

inline std::optional<qint64> beganMs;
inline std::optional<QString> serverID;

inline void reset()
{
    beganMs.reset();
    serverID.reset();
}

} // namespace PrivateServerStart
