// Seal and open of a typical request map (not a test: run by hand).
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"

#include <benchmark/benchmark.h>

using namespace zelvo;

namespace {

// Members are initialised in declaration order, so the public keys are derived after the random
// private values exist. The device's clamped X25519 key also serves as its Ed25519 seed, while the
// server has separate secrets for each.
struct Keys {
    QByteArray devicePrivate = crypto::clampX25519(crypto::randomBytes(32));
    QByteArray serverPrivate = crypto::randomBytes(32);
    QByteArray serverSeed = crypto::randomBytes(32);
    QByteArray devicePublic = crypto::x25519PublicKey(devicePrivate);
    QByteArray deviceEdPublic = crypto::ed25519PublicKey(devicePrivate);
    QByteArray serverPublic = crypto::x25519PublicKey(serverPrivate);
    QByteArray serverEdPublic = crypto::ed25519PublicKey(serverSeed);
};

const Json &requestMap()
{
    // Being static, the map is built on the first call only. Later iterations time sealing and
    // opening alone.
    static const Json map = {
        {"networkID", "n7Kq2LmV9xTzR4bWc8YpA1sDfG3hJ6uE"},
        {"deviceID", "Qw3ErT5yU7iO9pA1sD2fG4hJ6kL8zX0c"},
        {"groupIDs", {{"g1Xy7Vb3Nm5Qw2Er", true}, {"g2Lk9Jh6Gf4Ds3Az", true}}},
        {"nickname", "Office laptop"},
        {"exitNode", {{"listenPort", "51820"}, {"publicIp", "203.0.113.7"}, {"isInUse", false}}},
        {"timestamp", 1767603600000},
    };
    return map;
}

void BM_SealRequest(benchmark::State &state)
{
    const Keys k;
    for (auto _ : state) {
        // devicePrivate is passed twice, once for key agreement and once for signing, matching
        // deviceEdPublic.
        auto sealed = envelope::seal(requestMap(), k.devicePrivate, k.devicePrivate, k.serverPublic);
        benchmark::DoNotOptimize(sealed);
    }
}
BENCHMARK(BM_SealRequest);

void BM_OpenRequest(benchmark::State &state)
{
    const Keys k;
    // The map is sealed once, outside the loop, so only open is timed.
    const Json sealed = *envelope::seal(requestMap(), k.devicePrivate, k.devicePrivate, k.serverPublic);
    for (auto _ : state) {
        auto opened = envelope::open(sealed, k.serverPrivate, k.devicePublic, k.deviceEdPublic);
        // A failed open marks the run as an error, so no timing is reported for an envelope that
        // did not open.
        if (!opened.opened())
            state.SkipWithError("the envelope did not open");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenRequest);

} // namespace

BENCHMARK_MAIN();
