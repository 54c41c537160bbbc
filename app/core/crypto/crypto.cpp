/*
 * Wraps OpenSSL's libcrypto, resolved at run time through QLibrary, into byte-in, byte-out
 * primitives: secure random bytes and unbiased small indices, SHA-256, X25519 key agreement,
 * Ed25519 signing, AES-CBC, and a strict base64 decoder. Each public function that needs OpenSSL
 * first asks libcrypto() for the table of resolved functions. When that table is null it returns
 * an empty or absent result, so a missing library shows up as failed operations and not as a
 * crash. OpenSSL objects are held in unique_ptr aliases whose deleters call back into the same
 * table. Decoded and decrypted outputs are allocated with spare capacity after them for the JSON
 * parser.
 */
#include "core/crypto/crypto.h"

#include "models/json_document.h"

#include <QLibrary>
#include <QLoggingCategory>
#include <QString>

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <memory>

// Warnings about loading the library or resolving a symbol are logged under this category.
Q_LOGGING_CATEGORY(lcLibcrypto, "zelvo.crypto.library")

namespace zelvo::crypto {

namespace {

// OpenSSL's libcrypto is loaded by the first operation that needs it, not with the application:
// nothing before the window's first frame does, and its load alone (relocations, symbol tables)
// would cost that frame milliseconds and megabytes.
#define ZELVO_LIBCRYPTO_FUNCTIONS(X)                                                                                  \
    X(EVP_PKEY_free)                                                                                                  \
    X(EVP_PKEY_CTX_free)                                                                                              \
    X(EVP_MD_CTX_free)                                                                                                \
    X(EVP_CIPHER_CTX_free)                                                                                            \
    X(EVP_PKEY_new_raw_private_key)                                                                                   \
    X(EVP_PKEY_new_raw_public_key)                                                                                    \
    X(EVP_PKEY_get_raw_public_key)                                                                                    \
    X(EVP_aes_128_cbc)                                                                                                \
    X(EVP_aes_192_cbc)                                                                                                \
    X(EVP_aes_256_cbc)                                                                                                \
    X(EVP_CIPHER_CTX_new)                                                                                             \
    X(EVP_CipherInit_ex)                                                                                              \
    X(EVP_CipherUpdate)                                                                                               \
    X(EVP_CipherFinal_ex)                                                                                             \
    X(RAND_bytes)                                                                                                     \
    X(EVP_sha256)                                                                                                     \
    X(EVP_Digest)                                                                                                     \
    X(EVP_PKEY_CTX_new)                                                                                               \
    X(EVP_PKEY_derive_init)                                                                                           \
    X(EVP_PKEY_derive_set_peer)                                                                                       \
    X(EVP_PKEY_derive)                                                                                                \
    X(EVP_MD_CTX_new)                                                                                                 \
    X(EVP_DigestSignInit)                                                                                             \
    X(EVP_DigestSign)                                                                                                 \
    X(EVP_DigestVerifyInit)                                                                                           \
    X(EVP_DigestVerify)

// One function pointer per name in the list, each typed with decltype of the OpenSSL header
// declaration, so every call through the table is checked against the headers the code is built
// with; all start null.
struct Libcrypto {
#define ZELVO_DECLARE(name) decltype(&::name) name = nullptr;
    ZELVO_LIBCRYPTO_FUNCTIONS(ZELVO_DECLARE)
#undef ZELVO_DECLARE
};

// The functions, or null when the library or one of them is missing: every operation fails then.
const Libcrypto *libcrypto()
{
    // This is a function-local static, so the lambda runs once, on the first call from any thread.
    // Its result, the table or null, is kept for the process: a failed load is never retried, and
    // every later operation fails at once.
    static const Libcrypto *loaded = []() -> const Libcrypto * {
        // The major version from the OpenSSL headers is passed so that QLibrary looks for the
        // matching versioned library file where the platform versions them. This keeps the loaded
        // functions in step with the declarations used for the table.
        QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        if (!library.load()) {
            qCWarning(lcLibcrypto).noquote() << "libcrypto cannot be loaded:" << library.errorString();
            return nullptr;
        }
        // The table is filled one pointer at a time. If any name fails to resolve, the macro
        // returns null from the lambda and the unique_ptr frees the half-filled table.
        auto functions = std::make_unique<Libcrypto>();
#define ZELVO_RESOLVE(name)                                                                                           \
    functions->name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                                    \
    if (!functions->name) {                                                                                           \
        qCWarning(lcLibcrypto) << "libcrypto has no" << #name;                                                         \
        return nullptr;                                                                                               \
    }
        // Expands to one resolve-and-check per listed name, in list order, so the first missing
        // symbol is the one logged.
        ZELVO_LIBCRYPTO_FUNCTIONS(ZELVO_RESOLVE)
#undef ZELVO_RESOLVE
        // Kept loaded for the life of the process.
        return functions.release();
    }();
    return loaded;
}

// What these free was made through the loaded library.
struct PkeyFree {
    // unique_ptr runs a deleter only for a non-null pointer. Such pointers are only made after
    // libcrypto() has returned a table, so the table is there when a deleter calls through it.
    void operator()(EVP_PKEY *p) const { libcrypto()->EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *p) const { libcrypto()->EVP_PKEY_CTX_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *p) const { libcrypto()->EVP_MD_CTX_free(p); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *p) const { libcrypto()->EVP_CIPHER_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Both overloads view a QByteArray's storage as the unsigned bytes OpenSSL takes; the non-const
// one goes through data(), giving writable storage for outputs.
const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }

// A raw 32-byte private key of the given type (X25519 scalar or Ed25519 seed). Any other size
// gives a null key without calling OpenSSL, and each caller turns a null key into its own empty
// result.
Pkey privateKey(const Libcrypto &c, int type, const QByteArray &raw)
{
    if (raw.size() != kKeySize)
        return nullptr;
    return Pkey(c.EVP_PKEY_new_raw_private_key(type, nullptr, bytes(raw), raw.size()));
}

// The same for a raw public key; OpenSSL may still refuse bytes of the right size, which also
// gives null.
Pkey publicKey(const Libcrypto &c, int type, const QByteArray &raw)
{
    if (raw.size() != kKeySize)
        return nullptr;
    return Pkey(c.EVP_PKEY_new_raw_public_key(type, nullptr, bytes(raw), raw.size()));
}

// Writes into a 32-byte buffer and accepts the result only when OpenSSL reports success with
// exactly 32 bytes; a null key, as from a wrong-size input, gives empty.
QByteArray rawPublicKey(const Libcrypto &c, EVP_PKEY *key)
{
    if (!key)
        return {};
    QByteArray out(kKeySize, Qt::Uninitialized);
    size_t len = out.size();
    if (c.EVP_PKEY_get_raw_public_key(key, bytes(out), &len) != 1 || len != size_t(kKeySize))
        return {};
    return out;
}

// The AES key length in bytes picks the variant; a 24-byte key, for example, gives AES-192-CBC.
// Any other length gives null, which aesCbc reports as absent.
const EVP_CIPHER *cbcCipher(const Libcrypto &c, qsizetype keySize)
{
    switch (keySize) {
    case 16:
        return c.EVP_aes_128_cbc();
    case 24:
        return c.EVP_aes_192_cbc();
    case 32:
        return c.EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

// Decoded and decrypted texts may be large JSON: the room after them lets the parser read them
// where they lie instead of copying megabytes (zelvo::json::Document).
QByteArray bytesWithRoomAfter(qsizetype size)
{
    QByteArray out;
    // The capacity includes the room, but the size stays exactly `size`, so the bytes after the
    // data are allocated without being part of the array.
    out.reserve(size + zelvo::json::Document::kRoomAfter);
    out.resize(size);
    return out;
}

// Shared by encryption and decryption: the flag goes to EVP_CipherInit_ex as its enc argument, and
// OpenSSL's default PKCS#7 padding stays on. The checks run cheapest first: library, key size, a
// 16-byte IV, then the context.
std::optional<QByteArray> aesCbc(bool encrypt, const QByteArray &key, const QByteArray &iv,
                                 const QByteArray &input)
{
    const Libcrypto *c = libcrypto();
    if (!c)
        return std::nullopt;
    const EVP_CIPHER *cipher = cbcCipher(*c, key.size());
    if (!cipher || iv.size() != kAesBlockSize)
        return std::nullopt;
    CipherCtx ctx(c->EVP_CIPHER_CTX_new());
    if (!ctx || c->EVP_CipherInit_ex(ctx.get(), cipher, nullptr, bytes(key), bytes(iv), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Room for the input plus one block, because encrypting adds 1 to 16 padding bytes (20 bytes
    // in give 32 out) and decrypting never outputs more than its input. The final size is set from
    // what OpenSSL reports.
    QByteArray out = bytesWithRoomAfter(input.size() + kAesBlockSize);
    int written = 0;
    int last = 0;
    if (c->EVP_CipherUpdate(ctx.get(), bytes(out), &written, bytes(input), int(input.size())) != 1)
        return std::nullopt;
    // The final call writes its block after what the update wrote. When decrypting, this is the
    // step that fails on padding that does not check out.
    if (c->EVP_CipherFinal_ex(ctx.get(), bytes(out) + written, &last) != 1)
        return std::nullopt;
    out.resize(written + last);
    return out;
}

} // namespace

// A negative count gives empty, and zero gives an empty array without loading the library. So for
// a positive count an empty result always means the source or the library failed.
QByteArray randomBytes(int count)
{
    if (count < 0)
        return {};
    QByteArray out(count, Qt::Uninitialized);
    if (count == 0)
        return out;
    const Libcrypto *c = libcrypto();
    if (!c || c->RAND_bytes(bytes(out), count) != 1)
        return {};
    return out;
}

// A single uniformIndices draw; on success the vector has exactly one entry, so front() is valid.
std::optional<int> uniformIndex(int bound)
{
    auto one = uniformIndices(bound, 1);
    if (!one)
        return std::nullopt;
    return one->front();
}

// Rejection sampling over random bytes. Bound 0, a bound above 256 or a negative count gives
// absent, and count 0 gives an empty vector without drawing.
std::optional<std::vector<int>> uniformIndices(int bound, int count)
{
    if (bound < 1 || bound > 256 || count < 0)
        return std::nullopt;
    // Bytes at or above the largest multiple of `bound` are drawn again.
    const int limit = 256 - (256 % bound);
    std::vector<int> out;
    out.reserve(size_t(count));
    // For bound 6, 256 % 6 is 4, so limit is 252: bytes 0 to 251 map to 0..5 with 42 bytes each,
    // and bytes 252 to 255 are thrown away. Rounds repeat until `count` values are kept.
    while (int(out.size()) < count) {
        const int missing = count - int(out.size());
        // Each round asks for a quarter more than is still missing, plus 16, so fewer rounds are
        // needed when bytes are rejected. Bound 129 gives limit 129, which rejects about half the
        // bytes. At least 16 bytes are asked for, so an empty result can only mean failure.
        const QByteArray b = randomBytes(missing + missing / 4 + 16);
        if (b.isEmpty())
            return std::nullopt;
        for (char c : b) {
            const int v = static_cast<unsigned char>(c);
            // The size check drops surplus accepted bytes once `count` is reached, so the result
            // has exactly `count` entries.
            if (v < limit && int(out.size()) < count)
                out.push_back(v % bound);
        }
    }
    return out;
}

// Empty when the library is missing or the digest is not 32 bytes; otherwise the result is always
// 32 bytes.
QByteArray sha256(QByteArrayView data)
{
    const Libcrypto *c = libcrypto();
    if (!c)
        return {};
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (c->EVP_Digest(data.constData(), std::size_t(data.size()), bytes(out), &len, c->EVP_sha256(), nullptr) != 1
        || len != 32)
        return {};
    return out;
}

// Needs no library: it returns a copy of the 32 bytes with the RFC 7748 bit changes applied, and
// any other size gives empty.
QByteArray clampX25519(const QByteArray &scalar)
{
    if (scalar.size() != kKeySize)
        return {};
    QByteArray out = scalar;
    out[0] = char(static_cast<unsigned char>(out[0]) & 0xF8);
    out[31] = char((static_cast<unsigned char>(out[31]) & 0x7F) | 0x40);
    return out;
}

// Empty when the library is missing, the key is not 32 bytes, or OpenSSL cannot give the public
// key.
QByteArray x25519PublicKey(const QByteArray &privateKeyBytes)
{
    const Libcrypto *c = libcrypto();
    if (!c)
        return {};
    const Pkey key = privateKey(*c, EVP_PKEY_X25519, privateKeyBytes);
    return rawPublicKey(*c, key.get());
}

// Builds both keys, then a derive context on the own key with the peer set; any failure along the
// way gives empty.
QByteArray x25519SharedSecret(const QByteArray &privateKeyBytes, const QByteArray &peerPublicKey)
{
    const Libcrypto *c = libcrypto();
    if (!c)
        return {};
    const Pkey own = privateKey(*c, EVP_PKEY_X25519, privateKeyBytes);
    const Pkey peer = publicKey(*c, EVP_PKEY_X25519, peerPublicKey);
    if (!own || !peer)
        return {};
    PkeyCtx ctx(c->EVP_PKEY_CTX_new(own.get(), nullptr));
    if (!ctx || c->EVP_PKEY_derive_init(ctx.get()) != 1 || c->EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        return {};
    QByteArray out(kKeySize, Qt::Uninitialized);
    size_t len = out.size();
    // OpenSSL refuses an all-zero secret here.
    if (c->EVP_PKEY_derive(ctx.get(), bytes(out), &len) != 1 || len != size_t(kKeySize))
        return {};
    return out;
}

// The Ed25519 public key of a 32-byte seed, empty on any failure.
QByteArray ed25519PublicKey(const QByteArray &seed)
{
    const Libcrypto *c = libcrypto();
    if (!c)
        return {};
    const Pkey key = privateKey(*c, EVP_PKEY_ED25519, seed);
    return rawPublicKey(*c, key.get());
}

// Ed25519 is signed in one shot: EVP_DigestSignInit gets no digest, and the whole message goes to
// a single EVP_DigestSign call.
QByteArray ed25519Sign(const QByteArray &seed, const QByteArray &message)
{
    const Libcrypto *c = libcrypto();
    if (!c)
        return {};
    const Pkey key = privateKey(*c, EVP_PKEY_ED25519, seed);
    MdCtx ctx(c->EVP_MD_CTX_new());
    if (!key || !ctx || c->EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray out(kSignatureSize, Qt::Uninitialized);
    size_t len = out.size();
    if (c->EVP_DigestSign(ctx.get(), bytes(out), &len, bytes(message), message.size()) != 1
        || len != size_t(kSignatureSize))
        return {};
    return out;
}

// The signature size is checked before the library is loaded. EVP_DigestVerify returns 1 only for
// a valid signature, and every other result, errors included, gives false.
bool ed25519Verify(const QByteArray &publicKeyBytes, const QByteArray &message, const QByteArray &signature)
{
    if (signature.size() != kSignatureSize)
        return false;
    const Libcrypto *c = libcrypto();
    if (!c)
        return false;
    const Pkey key = publicKey(*c, EVP_PKEY_ED25519, publicKeyBytes);
    MdCtx ctx(c->EVP_MD_CTX_new());
    if (!key || !ctx || c->EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return c->EVP_DigestVerify(ctx.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

std::optional<QByteArray> aesCbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    return aesCbc(true, key, iv, plain);
}

// Ciphertext must be a non-empty whole number of 16-byte blocks, checked before any OpenSSL call;
// 31 bytes, for example, is absent at once.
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
    // Built at compile time. Every entry starts with bit 31 set, then the 64 alphabet characters
    // get their index shifted by 18, 12, 6 or 0 bits. '=' is not in the alphabet, so it is invalid
    // in every table.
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

// Reads exactly four characters and ORs their entries. Valid values fit in 24 bits, so bit 31 is
// set exactly when a character is outside the alphabet. For "TWFu" the indices 19, 22, 5 and 46
// give the bytes 'M', 'a', 'n'.
uint32_t base64Group(const unsigned char *in)
{
    return kBase64.at[0][in[0]] | kBase64.at[1][in[1]] | kBase64.at[2][in[2]] | kBase64.at[3][in[3]];
}

} // namespace

// The length must be a multiple of 4, and empty text decodes to an empty array. The output size is
// three bytes per group minus the padding, so 8 characters ending in "==" give 6 - 2 = 4 bytes.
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
    // Full groups are decoded in the loop; a padded last group is left for the step below.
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
        // Each '=' is replaced by 'A', which is index 0, so the group passes the table check. Only
        // the one or two real bytes are written; "QQ==" gives the single byte 'A'.
        const unsigned char last[4] = {in[size - 4], in[size - 3], padding == 2 ? static_cast<unsigned char>('A') : in[size - 2],
                                       static_cast<unsigned char>('A')};
        const uint32_t v = base64Group(last);
        // A '=' anywhere else hits the table's bit 31, as in "A===", where the first '=' is not
        // padding; the whole result is then absent.
        if (v & 0x80000000u)
            return std::nullopt;
        o[0] = static_cast<unsigned char>(v >> 16);
        if (padding == 1)
            o[1] = static_cast<unsigned char>(v >> 8);
    }
    return out;
}

// Latin-1 conversion turns characters outside Latin-1 into '?', which is not in the alphabet, so
// such text is rejected. Any decoded length other than 32 gives empty.
QByteArray keyFromBase64(const QString &text)
{
    const auto decoded = fromBase64(text.toLatin1());
    if (!decoded || decoded->size() != kKeySize)
        return {};
    return *decoded;
}

} // namespace zelvo::crypto
