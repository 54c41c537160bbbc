#include "server/tls_authority.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo::backend {

namespace {

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Every failure in this file leaves through this std::runtime_error with a "tls: " prefix.
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error("tls: " + what); }

PKeyPtr newKey()
{
    PKeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        fail("cannot make a key");
    return key;
}

void setRandomSerial(X509 *x)
{
    // 120 random bits make a non-negative serial of at most 15 bytes, inside the 20-octet limit of
    // RFC 5280.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_new(), BN_free);
    if (!bn || !BN_rand(bn.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY)
        || !BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(x)))
        fail("cannot set a serial number");
}

void addExtension(X509 *x, X509 *issuer, int nid, const std::string &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both issuer and subject are given so that "hash" and "keyid:always" can read the keys they
    // need; for the authority they are the same certificate.
    X509V3_set_ctx(&ctx, issuer, x, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    // X509_add_ext keeps its own copy, so the extension is freed on both paths.
    if (!ext || !X509_add_ext(x, ext, -1)) {
        X509_EXTENSION_free(ext);
        fail("cannot add extension " + value);
    }
    X509_EXTENSION_free(ext);
}

X509Ptr newCertificate(const std::string &commonName, EVP_PKEY *key, long validSeconds)
{
    X509Ptr x(X509_new());
    // Version value 2 means X.509 v3, which the extensions added later need.
    if (!x || !X509_set_version(x.get(), 2))
        fail("cannot make a certificate");
    setRandomSerial(x.get());
    // Valid from an hour back, so a client whose clock runs a little behind still accepts it: made
    // at 12:00, valid from 11:00.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), validSeconds);
    X509_set_pubkey(x.get(), key);
    X509_NAME *name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Zelvomesh stand-in backend"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1, 0);
    return x;
}

bool isIpLiteral(const std::string &name)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two forms.
    unsigned char buf[16];
    return inet_pton(AF_INET, name.c_str(), buf) == 1 || inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

void writePem(const std::string &path, mode_t mode, const std::function<bool(FILE *)> &write)
{
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        fail("cannot write " + path);
    ::fchmod(fd, mode);
    FilePtr f(fdopen(fd, "w"));
    // The flush is checked here so a failed write is reported before the temporary file is
    // renamed.
    if (!f || !write(f.get()) || std::fflush(f.get()) != 0)
        fail("cannot write " + path);
    // Closes the stream, and with it the descriptor that fdopen took over, before the rename.
    f.reset();
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        fail("cannot write " + path);
}

} // namespace

TlsAuthority TlsAuthority::loadOrCreate(const std::string &stateDir)
{
    TlsAuthority authority;
    authority.m_caFile = stateDir + "/ca.pem";
    const std::string keyFile = stateDir + "/ca-key.pem";

    FilePtr certIn(std::fopen(authority.m_caFile.c_str(), "r"));
    FilePtr keyIn(std::fopen(keyFile.c_str(), "r"));
    if (certIn && keyIn) {
        authority.m_ca.reset(PEM_read_X509(certIn.get(), nullptr, nullptr, nullptr));
        authority.m_caKey.reset(PEM_read_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr));
        // Still valid for a day and matching its key: keep it, so trust set up earlier holds.
        if (authority.m_ca && authority.m_caKey && X509_check_private_key(authority.m_ca.get(), authority.m_caKey.get())
            && X509_cmp_time(X509_get0_notAfter(authority.m_ca.get()), nullptr) > 0) {
            // An authority expiring in 12 hours passes the check above but fails this one and is
            // made again.
            time_t tomorrow = time(nullptr) + 86400;
            if (X509_cmp_time(X509_get0_notAfter(authority.m_ca.get()), &tomorrow) > 0)
                return authority;
        }
    }

    authority.m_caKey = newKey();
    // Ten years is 315,360,000 seconds, which X509_gmtime_adj takes as its offset.
    authority.m_ca = newCertificate("Zelvomesh stand-in CA", authority.m_caKey.get(), 10L * 365 * 86400);
    X509 *ca = authority.m_ca.get();
    // Issuer equals subject: the authority signs itself.
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    // pathlen:0 lets this authority sign only end certificates, not further authorities.
    addExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The subject key identifier gives issued certificates the key id their "keyid:always"
    // authority key identifier copies.
    addExtension(ca, ca, NID_subject_key_identifier, "hash");
    if (!X509_sign(ca, authority.m_caKey.get(), EVP_sha256()))
        fail("cannot sign the CA certificate");

    EVP_PKEY *caKey = authority.m_caKey.get();
    writePem(keyFile, 0600, [caKey](FILE *f) {
        return PEM_write_PrivateKey(f, caKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    writePem(authority.m_caFile, 0644, [ca](FILE *f) { return PEM_write_X509(f, ca) == 1; });
    return authority;
}

IssuedCertificate TlsAuthority::issue(const std::string &name) const
{
    IssuedCertificate issued;
    issued.key = newKey();
    // Thirty days is 2,592,000 seconds from the moment of issue.
    issued.certificate = newCertificate(name, issued.key.get(), 30L * 86400);
    X509 *x = issued.certificate.get();
    X509_set_issuer_name(x, X509_get_subject_name(m_ca.get()));
    addExtension(x, m_ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(x, m_ca.get(), NID_key_usage, "critical,digitalSignature,keyAgreement");
    addExtension(x, m_ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(x, m_ca.get(), NID_authority_key_identifier, "keyid:always");
    addExtension(x, m_ca.get(), NID_subject_alt_name, (isIpLiteral(name) ? "IP:" : "DNS:") + name);
    if (!X509_sign(x, m_caKey.get(), EVP_sha256()))
        fail("cannot sign the certificate for " + name);
    return issued;
}

} // namespace zelvo::backend
