/*
 * Base for the state tests: it returns AppState to its start state before and after each test. It
 * also builds network models and certificates carrying a role text. resetAllFields leaves the tab,
 * notifications, certificates, their network id, dismissed warnings and failed proxy index alone,
 * so startState sets each of these itself. Only after both steps does a test see the same values
 * as a fresh process.
 */
#pragma once
// Every test starts from the process's start state.

#include "core/state/app_state.h"

#include <QByteArray>
#include <gtest/gtest.h>

class AppStateTest : public ::testing::Test {
protected:
    void SetUp() override { startState(); }
    void TearDown() override { startState(); }

    static void startState()
    {
        // Reset runs first; the lines after it cover the fields that reset does not touch.
        AppState::resetAllFields();
        AppState::currentTab = TabsEnum::unknown;
        AppState::userNotifications.clear();
        AppState::allCerts.clear();
        AppState::allCertsNetworkID.reset();
        AppState::dismissedWarningIds.clear();
        AppState::lastFailedProxyIndex = -1;
    }

    // A signed object whose data carries a certificate with this role text.
    static SignedZelvoObjectPtr certWithRole(const char *role)
    {
        Json content = Json::object();
        content["certificateID"] = "cert_1";
        content["networkID"] = "n-1";
        content["ownerID"] = "owner-1";
        content["role"] = role;
        content["expireAt"] = "1800000000000";
        auto cert = std::make_shared<SignedZelvoObject>();
        // The JSON is dumped and base64-encoded into data, which the current-network setter
        // decodes to read the role.
        cert->data = QString::fromLatin1(QByteArray::fromStdString(content.dump()).toBase64());
        return cert;
    }

    // The networkID is always "n-1", and the device id is set both on the model and on its setup
    // response. A nullopt owner id models a network without one, and cert may be null.
    static ZelvoNetworkModelPtr network(const QString &deviceID, std::optional<QString> ownerID,
                                        SignedZelvoObjectPtr cert = nullptr)
    {
        auto setup = std::make_shared<NetworkSetupResponse>();
        setup->deviceID = deviceID;
        setup->ownerID = std::move(ownerID);
        setup->cert = std::move(cert);
        auto net = std::make_shared<ZelvoNetworkModel>();
        net->networkID = "n-1";
        net->deviceID = deviceID;
        net->networkSetupResponse = setup;
        return net;
    }
};
