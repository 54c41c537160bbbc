#pragma once
// This device's identity: its id, its key pair and its description of itself, and the flag
// that the handshake was made. (The anonymous account is AuthService.)

#include "models/curve_key_model.h"
#include "models/device.h"

#include <QString>

namespace Utils {

// The cached device's id, else the stored "deviceKey"; on first use a new 32-character id is
// made and stored. An id whose write failed is kept for this run and written again on the next
// call. A stored id also becomes the current network's "deviceID".
QString getDeviceID();

// AppState::curveKeysCache, else the stored key pair (then cached); null when none is stored.
// Throws std::runtime_error when the stored entry is damaged.
CurveKeyModelPtr getUserCurveKeys();
// A new key pair, stored; cached only when the write succeeded. Null when the random source fails.
CurveKeyModelPtr generateAndSaveCurveKeys();
// Makes and stores a key pair when the device has none (or only a damaged one), then makes
// sure the device AES password exists.
void generateAndSaveUserKeys();

bool getHandShakeMade();
// The write's result.
bool saveHandShakeMade();
// A new identity has not been announced yet.
bool clearHandShakeMade();

} // namespace Utils
