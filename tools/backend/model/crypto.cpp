/*
 * Wraps OpenSSL to make random alphanumeric ids, SHA-256 hex digests, base64 text and X25519 and
 * Ed25519 keys. Every random byte comes from RAND_bytes through randomFill, which throws instead
 * of returning unfilled bytes. The key helpers build a temporary EVP_PKEY from a 32-byte seed,
 * read back its raw 32-byte public half through rawPublic, and return base64. Ed25519Signer keeps
 * only its seed and rebuilds the key on each sign or publicKey call, so those calls share no
 * OpenSSL object.
 */
#include "model/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace zelvo::backend {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

void randomFill(unsigned char *out, int count)
{
    if (RAND_bytes(out, count) != 1)
        throw std::runtime_error("no secure random bytes");
}

// Both X25519 and Ed25519 public keys are 32 raw bytes, so any other length read back is treated
// as a failure.
std::string rawPublic(EVP_PKEY *key)
{
    unsigned char out[32];
    size_t len = sizeof out;
    if (EVP_PKEY_get_raw_public_key(key, out, &len) != 1 || len != 32)
        throw std::runtime_error("cannot read public key");
    return std::string(reinterpret_cast<char *>(out), len);
}

} // namespace

std::string randomAlnum(std::size_t count)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    out.reserve(count);
    // Bytes are drawn 64 at a time and refilled until count characters exist; each of the 62
    // characters maps from exactly 4 of the kept byte values 0..247, and a count of 0 returns an
    // empty string without drawing.
    while (out.size() < count) {
        unsigned char b[64];
        randomFill(b, sizeof b);
        for (unsigned char c : b) {
            if (c >= 248) // 248 = 4 * 62: keeps the draw uniform
                continue;
            out.push_back(alphabet[c % 62]);
            if (out.size() == count)
                break;
        }
    }
    return out;
}

std::string sha256Hex(const std::string &text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (unsigned char c : digest) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string base64Encode(const std::string &bytes)
{
    // Every 3 input bytes become 4 characters, rounded up: 5 bytes give 4 * (7 / 3) = 8
    // characters. The string is then trimmed to the count EVP_EncodeBlock returns.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string base64Decode(const std::string &text)
{
    // A length that is not a multiple of 4 is rejected the same way as malformed text.
    if (text.size() % 4 != 0)
        return {};
    // EVP_DecodeBlock always yields 3 bytes per 4 characters and counts padding as zero bytes. The
    // two checks below drop one byte per trailing '=', so 8 characters ending in "==" give 6 - 2 =
    // 4 bytes.
    std::string out(3 * text.size() / 4, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return {};
    std::size_t len = static_cast<std::size_t>(n);
    if (!text.empty() && text.back() == '=')
        --len;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        --len;
    out.resize(len);
    return out;
}

X25519KeyPair generateX25519KeyPair()
{
    Key32 seed;
    randomFill(seed.data(), 32);
    // The seed is clamped before use: the low three bits of the first byte are cleared, the top
    // bit of the last byte is cleared and the next bit is set. The returned private key therefore
    // carries the clamped form.
    seed[0] &= 0xF8;
    seed[31] &= 0x7F;
    seed[31] |= 0x40;
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, seed.data(), 32), EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("cannot make X25519 key");
    return {base64Encode(std::string(reinterpret_cast<char *>(seed.data()), 32)), base64Encode(rawPublic(key.get()))};
}

Ed25519Signer::Ed25519Signer() { randomFill(m_seed.data(), 32); }

Ed25519Signer::Ed25519Signer(const Key32 &seed) : m_seed(seed) {}

std::string Ed25519Signer::sign(const std::string &message) const
{
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, m_seed.data(), 32), EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char sig[64];
    size_t len = sizeof sig;
    // Ed25519 takes no separate digest, hence the null digest argument, and signs in one
    // EVP_DigestSign call. The result is a 64-byte signature.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char *>(message.data()),
                          message.size()) != 1)
        throw std::runtime_error("cannot sign");
    return base64Encode(std::string(reinterpret_cast<char *>(sig), len));
}

std::string Ed25519Signer::publicKey() const
{
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, m_seed.data(), 32), EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("cannot make Ed25519 key");
    return base64Encode(rawPublic(key.get()));
}

} // namespace zelvo::backend
