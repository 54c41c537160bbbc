#pragma once
// The stand-in's own certificate authority: made once per state folder (ca.pem, ca-key.pem) and
// used to issue a certificate for each listener's name (a DNS name or an IP literal).

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace zelvo::backend {

struct X509Deleter {
    void operator()(X509 *x) const { X509_free(x); }
};
struct PKeyDeleter {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyDeleter>;

struct IssuedCertificate {
    X509Ptr certificate;
    PKeyPtr key;
};

class TlsAuthority {
public:
    // Reads ca.pem and ca-key.pem from the folder, or makes and writes them (the key 0600).
    // Throws std::runtime_error when neither works.
    static TlsAuthority loadOrCreate(const std::string &stateDir);

    // A server certificate for `name`: an IP literal goes into the IP entry of the subject
    // alternative names, anything else into the DNS entry.
    IssuedCertificate issue(const std::string &name) const;

    const std::string &caFile() const { return m_caFile; }

private:
    X509Ptr m_ca;
    PKeyPtr m_caKey;
    std::string m_caFile;
};

} // namespace zelvo::backend
