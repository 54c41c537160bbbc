/*
 * Loads the server's X25519 private key and Ed25519 seed from a JSON file in the state folder,
 * making and saving fresh ones when they cannot be read. It then derives both public keys and
 * rewrites the public file on every start, so that file always matches the private one. Each file
 * is written to a temporary name and renamed into place, with its mode set explicitly.
 */
#include "server/server_keys.h"

#include "core/crypto/crypto.h"
#include "models/json.h"

#include <QString>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo::backend {

namespace {

std::string b64(const QByteArray &bytes) { return bytes.toBase64().toStdString(); }

// Returns an empty array when the field is absent or not a string; loadOrCreate treats an empty
// key as missing.
QByteArray key32(const Json &j, const char *name)
{
    if (!j.contains(name) || !j[name].is_string())
        return {};
    return zelvo::crypto::keyFromBase64(QString::fromStdString(j[name].get<std::string>()));
}

void writeFile(const std::string &path, const std::string &text, mode_t mode)
{
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        throw std::runtime_error("keys: cannot write " + path);
    ::fchmod(fd, mode);
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // The rename replaces the file in one step, so a reader sees either the old file or the new
    // one, never a partial write.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("keys: cannot write " + path);
}

} // namespace

ServerKeys ServerKeys::loadOrCreate(const std::string &stateDir)
{
    const std::string privatePath = stateDir + "/server-private-keys.json";
    const std::string publicPath = stateDir + "/server-keys.json";
    ServerKeys keys;

    std::ifstream in(privatePath);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        const Json j = Json::parse(text.str(), nullptr, false);
        if (j.is_object()) {
            keys.x25519Private = key32(j, "x25519Private");
            keys.ed25519Seed = key32(j, "ed25519Seed");
        }
    }
    // Unreadable JSON, a missing field or either key empty replaces both keys, so an old key is
    // never paired with a new one.
    if (keys.x25519Private.isEmpty() || keys.ed25519Seed.isEmpty()) {
        keys.x25519Private = zelvo::crypto::clampX25519(zelvo::crypto::randomBytes(32));
        keys.ed25519Seed = zelvo::crypto::randomBytes(32);
        if (keys.x25519Private.size() != 32 || keys.ed25519Seed.size() != 32)
            throw std::runtime_error("keys: the random source failed");
        Json priv = Json::object();
        priv["x25519Private"] = b64(keys.x25519Private);
        priv["ed25519Seed"] = b64(keys.ed25519Seed);
        writeFile(privatePath, priv.dump(2) + "\n", 0600);
    }
    keys.x25519Public = zelvo::crypto::x25519PublicKey(keys.x25519Private);
    keys.ed25519Public = zelvo::crypto::ed25519PublicKey(keys.ed25519Seed);
    if (keys.x25519Public.size() != 32 || keys.ed25519Public.size() != 32)
        throw std::runtime_error("keys: cannot derive the public keys");

    Json pub = Json::object();
    pub["x25519Public"] = b64(keys.x25519Public);
    pub["ed25519Public"] = b64(keys.ed25519Public);
    writeFile(publicPath, pub.dump(2) + "\n", 0644);
    return keys;
}

} // namespace zelvo::backend
