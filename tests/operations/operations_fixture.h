#pragma once
// Integration tests of the backend operations: the real transport against the stand-in backend
// on loopback. Each test has its own backend, a fresh identity introduced by the handshake, and a
// frozen virtual clock. A second device (OtherDevice) speaks the protocol itself, for the other
// side of pairing and for a network this device does not administer.

#include "backend_process.h"

#include "core/network/api_caller.h"
#include "support/run_task.h"
#include "support/virtual_scheduler.h"

#include <QObject>
#include <gtest/gtest.h>

namespace zelvo::test {

class OtherDevice {
public:
    explicit OtherDevice(BackendProcess &backend);

    QString userID;
    QString deviceID;
    QByteArray wgPublicKey() const { return m_wgPub; }

    // The opened reply map, or null (an error reply, or none at all).
    Json call(const QString &function, const Json &request);
    // Creates a network that this device owns; its membership record.
    Json createNetwork();

private:
    BackendProcess &m_backend;
    QByteArray m_privateKey;
    QByteArray m_wgPub;
    QByteArray m_edPub;
};

class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ApiCaller &api() { return ApiCaller::shared(); }

    // A model command ({"op": op, ...}); fails the test when it is refused.
    Json model(const std::string &op, Json arguments = Json::object());
    // The next reply of `function` is `data` instead of the model's answer.
    void overrideReply(const std::string &function, Json data);
    // What the stand-in received for `function`, oldest first.
    Json requests(const std::string &function);
    Json lastRequest(const std::string &function);

    // Creates a network through the client and makes it current as the application does.
    NetworkSetupResponsePtr joinNewNetwork();
    QString myDeviceID() const;
    QString networkID() const;

    // Counts posts of a notification name.
    int countPosts(const char *name);

    VirtualScheduler clock;
    BackendProcess backend;

private:
    QObject m_observer;
    std::map<std::string, int> m_posts;
};

} // namespace zelvo::test
