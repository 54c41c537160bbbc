#pragma once
// Small OpenSSL helpers for the stand-in backend's model: ids, digests, base64 and the keys of the
// devices the stand-in runs itself (private servers, seeded devices).

#include <array>
#include <cstdint>
#include <string>

namespace zelvo::backend {

using Key32 = std::array<std::uint8_t, 32>;

std::string randomAlnum(std::size_t count);
std::string sha256Hex(const std::string &text);
std::string base64Encode(const std::string &bytes);
// Empty on malformed input.
std::string base64Decode(const std::string &text);

struct X25519KeyPair {
    std::string privateKey; // base64, clamped
    std::string publicKey;  // base64
};
X25519KeyPair generateX25519KeyPair();

// Ed25519 with a 32-byte seed.
class Ed25519Signer {
public:
    Ed25519Signer(); // fresh random seed
    explicit Ed25519Signer(const Key32 &seed);
    std::string sign(const std::string &message) const; // base64 signature
    std::string publicKey() const;                     // base64

private:
    Key32 m_seed{};
};

} // namespace zelvo::backend
