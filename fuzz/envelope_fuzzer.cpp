// libFuzzer target for opening an envelope. The first byte picks the layer the rest stands for:
// the envelope's JSON text, the decrypted signed object's text, or the signed map's text, each
// wrapped correctly in the layers above it, so every reader along the way sees fuzzed input.
// Whatever opens must be a JSON object; nothing may fail in any other way.
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/crypto_utils.h"

#include <cstdlib>

using namespace zelvo;

namespace {

struct Keys {
    QByteArray serverPrivate = QByteArray(32, '\x11');
    QByteArray serverSeed = QByteArray(32, '\x22');
    QByteArray devicePrivate = crypto::clampX25519(QByteArray(32, '\x33'));
    QByteArray serverPublic = crypto::x25519PublicKey(serverPrivate);
    QByteArray devicePublic = crypto::x25519PublicKey(devicePrivate);
    QByteArray signerPublic = crypto::ed25519PublicKey(serverSeed);
    QString requestKey = *envelope::requestKey(serverPrivate, devicePublic);
};

// An envelope whose decrypted payload is `text`.
Json envelopeWithPayload(const Keys &keys, const QString &text)
{
    const auto fresh = envelope::encryptWithFreshPassword(text);
    if (!fresh)
        std::abort();
    return {{"password", Utils::aesEncryptText(fresh->password, keys.requestKey)->toStdString()},
            {"payload", fresh->payload.toStdString()}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Keys keys;
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const QString text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    Json sealed;
    switch (data[0] % 3) {
    case 0:
        sealed = json::parse(rest);
        break;
    case 1:
        sealed = envelopeWithPayload(keys, text);
        break;
    default:
        if (const auto s = envelope::sealText(text, keys.serverPrivate, keys.serverSeed, keys.devicePublic))
            sealed = *s;
        break;
    }
    const envelope::OpenResult result = envelope::open(sealed, keys.devicePrivate, keys.serverPublic, keys.signerPublic);
    if (result.opened() && !result.map.is_object())
        std::abort();
    return 0;
}
