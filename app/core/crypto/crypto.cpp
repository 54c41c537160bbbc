// The direct SHA-256 functions (see sha256) are deprecated in OpenSSL 3 but kept by it.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "core/crypto/crypto.h"

#include "models/json_document.h"

#include <QString>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace zelvo::crypto {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

Pkey privateKey(int type, const QByteArray &raw)
{
    if (raw.size() != kKeySize)
        return nullptr;
    return Pkey(EVP_PKEY_new_raw_private_key(type, nullptr, bytes(raw), raw.size()));
}

Pkey publicKey(int type, const QByteArray &raw)
{
    if (raw.size() != kKeySize)
        return nullptr;
    return Pkey(EVP_PKEY_new_raw_public_key(type, nullptr, bytes(raw), raw.size()));
}

QByteArray rawPublicKey(EVP_PKEY *key)
{
    if (!key)
        return {};
    QByteArray out(kKeySize, Qt::Uninitialized);
    size_t len = out.size();
    if (EVP_PKEY_get_raw_public_key(key, bytes(out), &len) != 1 || len != size_t(kKeySize))
        return {};
    return out;
}

const EVP_CIPHER *cbcCipher(qsizetype keySize)
{
    switch (keySize) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

// Decoded and decrypted texts may be large JSON: the room after them lets the parser read them
// where they lie instead of copying megabytes (zelvo::json::Document).
QByteArray bytesWithRoomAfter(qsizetype size)
{
    QByteArray out;
    out.reserve(size + zelvo::json::Document::kRoomAfter);
    out.resize(size);
    return out;
}

std::optional<QByteArray> aesCbc(bool encrypt, const QByteArray &key, const QByteArray &iv,
                                 const QByteArray &input)
{
    const EVP_CIPHER *cipher = cbcCipher(key.size());
    if (!cipher || iv.size() != kAesBlockSize)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, bytes(key), bytes(iv), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    QByteArray out = bytesWithRoomAfter(input.size() + kAesBlockSize);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), bytes(out), &written, bytes(input), int(input.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), bytes(out) + written, &last) != 1)
        return std::nullopt;
    out.resize(written + last);
    return out;
}

} // namespace

QByteArray randomBytes(int count)
{
    if (count < 0)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(bytes(out), count) != 1)
        return {};
    return out;
}

std::optional<int> uniformIndex(int bound)
{
    auto one = uniformIndices(bound, 1);
    if (!one)
        return std::nullopt;
    return one->front();
}

std::optional<std::vector<int>> uniformIndices(int bound, int count)
{
    if (bound < 1 || bound > 256 || count < 0)
        return std::nullopt;
    // Bytes at or above the largest multiple of `bound` are drawn again.
    const int limit = 256 - (256 % bound);
    std::vector<int> out;
    out.reserve(size_t(count));
    while (int(out.size()) < count) {
        const int missing = count - int(out.size());
        const QByteArray b = randomBytes(missing + missing / 4 + 16);
        if (b.isEmpty())
            return std::nullopt;
        for (char c : b) {
            const int v = static_cast<unsigned char>(c);
            if (v < limit && int(out.size()) < count)
                out.push_back(v % bound);
        }
    }
    return out;
}

QByteArray sha256(QByteArrayView data)
{
    // OpenSSL's direct SHA-256: the account's id is a digest made at every start, and the EVP
    // route would first set up OpenSSL's providers (megabytes and milliseconds before the first
    // frame). Same code and speed for the data; the API is marked deprecated in OpenSSL 3.
    QByteArray out(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256_CTX context;
    if (SHA256_Init(&context) != 1 || SHA256_Update(&context, data.constData(), std::size_t(data.size())) != 1
        || SHA256_Final(reinterpret_cast<unsigned char *>(out.data()), &context) != 1)
        return {};
    return out;
}

QByteArray clampX25519(const QByteArray &scalar)
{
    if (scalar.size() != kKeySize)
        return {};
    QByteArray out = scalar;
    out[0] = char(static_cast<unsigned char>(out[0]) & 0xF8);
    out[31] = char((static_cast<unsigned char>(out[31]) & 0x7F) | 0x40);
    return out;
}

QByteArray x25519PublicKey(const QByteArray &privateKeyBytes)
{
    const Pkey key = privateKey(EVP_PKEY_X25519, privateKeyBytes);
    return rawPublicKey(key.get());
}

QByteArray x25519SharedSecret(const QByteArray &privateKeyBytes, const QByteArray &peerPublicKey)
{
    const Pkey own = privateKey(EVP_PKEY_X25519, privateKeyBytes);
    const Pkey peer = publicKey(EVP_PKEY_X25519, peerPublicKey);
    if (!own || !peer)
        return {};
    PkeyCtx ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        return {};
    QByteArray out(kKeySize, Qt::Uninitialized);
    size_t len = out.size();
    // OpenSSL refuses an all-zero secret here.
    if (EVP_PKEY_derive(ctx.get(), bytes(out), &len) != 1 || len != size_t(kKeySize))
        return {};
    return out;
}

QByteArray ed25519PublicKey(const QByteArray &seed)
{
    const Pkey key = privateKey(EVP_PKEY_ED25519, seed);
    return rawPublicKey(key.get());
}

QByteArray ed25519Sign(const QByteArray &seed, const QByteArray &message)
{
    const Pkey key = privateKey(EVP_PKEY_ED25519, seed);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray out(kSignatureSize, Qt::Uninitialized);
    size_t len = out.size();
    if (EVP_DigestSign(ctx.get(), bytes(out), &len, bytes(message), message.size()) != 1
        || len != size_t(kSignatureSize))
        return {};
    return out;
}

bool ed25519Verify(const QByteArray &publicKeyBytes, const QByteArray &message, const QByteArray &signature)
{
    if (signature.size() != kSignatureSize)
        return false;
    const Pkey key = publicKey(EVP_PKEY_ED25519, publicKeyBytes);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

std::optional<QByteArray> aesCbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    return aesCbc(true, key, iv, plain);
}

std::optional<QByteArray> aesCbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher)
{
    if (cipher.isEmpty() || cipher.size() % kAesBlockSize != 0)
        return std::nullopt;
    return aesCbc(false, key, iv, cipher);
}

namespace {

// Each character's 6 bits already shifted into place for its position in a group of four;
// anything outside the alphabet sets bit 31, so one test per group finds it.
struct Base64Tables {
    uint32_t at[4][256];
    constexpr Base64Tables() : at{}
    {
        constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (auto &table : at)
            for (uint32_t &v : table)
                v = 0x80000000u;
        for (uint32_t i = 0; i < 64; ++i) {
            const auto c = static_cast<unsigned char>(alphabet[i]);
            at[0][c] = i << 18;
            at[1][c] = i << 12;
            at[2][c] = i << 6;
            at[3][c] = i;
        }
    }
};
constexpr Base64Tables kBase64;

uint32_t base64Group(const unsigned char *in)
{
    return kBase64.at[0][in[0]] | kBase64.at[1][in[1]] | kBase64.at[2][in[2]] | kBase64.at[3][in[3]];
}

} // namespace

std::optional<QByteArray> fromBase64(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return QByteArray();
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    // At most two "=" and only at the very end.
    const int padding = in[size - 1] == '=' ? (in[size - 2] == '=' ? 2 : 1) : 0;
    QByteArray out = bytesWithRoomAfter(size / 4 * 3 - padding);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const qsizetype whole = padding ? size - 4 : size;
    for (qsizetype i = 0; i < whole; i += 4, o += 3) {
        const uint32_t v = base64Group(in + i);
        if (v & 0x80000000u)
            return std::nullopt;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    if (padding) {
        const unsigned char last[4] = {in[size - 4], in[size - 3], padding == 2 ? static_cast<unsigned char>('A') : in[size - 2],
                                       static_cast<unsigned char>('A')};
        const uint32_t v = base64Group(last);
        if (v & 0x80000000u)
            return std::nullopt;
        o[0] = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            o[1] = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

QByteArray keyFromBase64(const QString &text)
{
    const auto decoded = fromBase64(text.toLatin1());
    if (!decoded || decoded->size() != kKeySize)
        return {};
    return *decoded;
}

} // namespace zelvo::crypto
