#pragma once
// The backend client. The transport (api_caller.cpp) seals a request map, chooses one of the
// endpoints, posts the envelope with the identity header, opens and verifies the reply, and
// fails over to the next endpoint when a call fails; it also makes the handshake that introduces
// a new identity. Each backend operation is one method that sends one remote function
// (api_caller_operations_*.cpp).

#include "core/crypto/crypto_envelope.h"
#include "core/state/app_state.h"
#include "models/faq_conversations_config.h"
#include "models/group_model.h"
#include "models/json.h"
#include "models/json_document.h"
#include "models/network_setup_response.h"
#include "models/notification_model.h"
#include "models/ordered_map.h"
#include "models/pending_response.h"
#include "models/virtual_machine.h"
#include "models/warning_model.h"
#include "models/zelvo_certificate.h"
#include "models/zelvo_network_model.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiCaller {
public:
    // The single instance, made on first use.
    static ApiCaller &shared();

    // ---- Transport and handshake ----

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    struct HttpResponse {
        int status = 0;
        QByteArray body;
        Json json; // the body, parsed; null when it is kept parsed in `document`
        // A large body kept parsed: its envelope is opened in place, never copied.
        zelvo::json::Document document;
    };

    // The opened and verified reply map of `functionName`, or nothing on any failure.
    QCoro::Task<std::optional<Json>> callFunctionsReturningDecryptedMap(QString functionName, Json requestMap);
    // The same as a document: a large map stays parsed, for its records to be read from it.
    QCoro::Task<std::optional<zelvo::json::Document>> callReturningDocument(QString functionName, Json requestMap);
    // POSTs the JSON text of `bodyMap` with "Content-Type: application/json" and `headers`. Any
    // status comes back as it is; nothing on a failure to connect, TLS, a time-out or a body that
    // is not JSON.
    QCoro::Task<std::optional<HttpResponse>> postRequest(QString url, Json bodyMap, Headers headers);
    // Introduces this device and the user id to the backend; true when it answered "success"
    // and the flag was stored.
    QCoro::Task<bool> processHandShake();
    QCoro::Task<bool> handShakeEnc();

    // The endpoint for the next call: the last one chosen unless an endpoint at or after its
    // place has failed since the last success; otherwise the one after the endpoint that
    // failed last, wrapping to the first.
    static QString selectNextProxy(bool fromChina);
    // The relays alone in China mode, otherwise the main endpoint followed by the relays.
    static QStringList endpointList(bool fromChina);
    // The endpoint chosen last (process-wide; untouched by AppState::resetAllFields).
    static std::optional<QString> lastUsedEndpoint();
    static void setLastUsedEndpoint(std::optional<QString> endpoint);

    // ---- Operations ----

    QCoro::Task<std::shared_ptr<RegionList>> getGCPRegions();
    QCoro::Task<std::shared_ptr<RegionList>> getAllVMPRegions();
    QCoro::Task<std::optional<QString>> getDevicePublicIP();
    QCoro::Task<std::shared_ptr<GroupList>> listGroups();
    QCoro::Task<bool> useExitNode(QString exitNodeDeviceID, std::optional<QString> deviceID = std::nullopt);
    QCoro::Task<bool> stopExitNode(QString exitNodeDeviceID, std::optional<QString> deviceID = std::nullopt);
    QCoro::Task<bool> broadcastExitNode(QString exitNodeDeviceID);
    QCoro::Task<bool> stopBroadcastExitNode(QString exitNodeDeviceID);
    QCoro::Task<bool> editDeviceNameAndGroups(QString deviceID, QString deviceName, OrderedMap<bool> groupAdminIDs,
                                              OrderedMap<bool> groupIDs, bool shouldBeAdmin);
    QCoro::Task<bool> removeGroup(GroupModelPtr hub);
    QCoro::Task<bool> createGroup(GroupModelPtr hub);
    QCoro::Task<NetworkSetupResponsePtr> addUserOrDevice(QString codeToAdd, QString nickname,
                                                         NetworkSetupResponsePtr setup);
    QCoro::Task<bool> removeDevice(QString deviceID, NetworkSetupResponsePtr setup);
    QCoro::Task<bool> removeDeviceSelf(ZelvoNetworkModelPtr network);
    QCoro::Task<VirtualMachinePtr> startZelvoVPNServer(QString region);
    QCoro::Task<std::optional<QList<NotificationModelPtr>>> getUserNotifications();
    QCoro::Task<std::optional<qint64>> markNotificationsAsRead();
    QCoro::Task<NetworkSetupResponsePtr> createNetwork();
    QCoro::Task<PendingResponsePtr> sendPendingRequest(QString codeHash);
    QCoro::Task<PendingResponsePtr> callCheckPending(PendingResponsePtr pending);
    QCoro::Task<std::optional<Json>> validateOrvellaPass(QString code);
    QCoro::Task<std::optional<Json>> redeemOrvellaPass(QString code, Json devices, QString networkID);
    QCoro::Task<QList<ZelvoCertificatePtr>> listZelvoCertificates();
    QCoro::Task<bool> saveZelvoCertificate(ZelvoCertificatePtr certificate);
    QCoro::Task<bool> removeZelvoCertificate(ZelvoCertificatePtr certificate);
    QCoro::Task<std::optional<OrderedMap<WarningModelPtr>>> getWarnings();
    // The FAQ configuration of the answer; none when the call fails, the answer is missing or it
    // does not parse.
    QCoro::Task<FaqConversationsConfigPtr> getLatestFAQ(std::optional<qint64> since = std::nullopt);

private:
    ApiCaller() = default;
    // One call; `mayLogInAgain` allows the one re-login of a call.
    QCoro::Task<std::optional<zelvo::json::Document>> call(QString functionName, Json requestMap, bool mayLogInAgain,
                                                           zelvo::envelope::MapForm form);
};
