// libFuzzer target for the record readers: any JSON text either reads as a record or fails with
// the records' own error, never anything else, and what a reader took its writer gives back in a
// form the reader takes again. The listing's records read straight from the parsed document give
// what they give from the JSON values: the same record or the same failure.
#include "models/country_region_model.h"
#include "models/curve_key_model.h"
#include "models/device.h"
#include "models/encrypted_object.h"
#include "models/group_model.h"
#include "models/json_dom.h"
#include "models/model_error.h"
#include "models/network_data_model.h"
#include "models/network_setup_response.h"
#include "models/notification_model.h"
#include "models/pending_response.h"
#include "models/signed_zelvo_object.h"
#include "models/virtual_machine.h"
#include "models/warning_model.h"
#include "models/wg_config_model.h"
#include "models/zelvo_certificate.h"
#include "models/zelvo_network_model.h"

#include <cstdlib>
#include <string_view>

namespace {

template <typename Read>
void readWriteRead(const Json &json, Read read)
{
    Json written;
    try {
        written = read(json)->toJson();
    } catch (const ModelReadError &) {
        return;
    }
    try {
        read(written);
    } catch (const ModelReadError &) {
        std::abort(); // the writer gave what its own reader refuses
    }
}

template <typename T>
void through(const Json &json)
{
    readWriteRead(json, [](const Json &j) { return T::fromJson(j); });
}

template <typename T>
void throughWithId(const Json &json)
{
    readWriteRead(json, [](const Json &j) { return T::fromJson(QStringLiteral("id-1"), j); });
}

// The record from the document and from the JSON values: both fail alike or both read alike,
// unless the document reader says only the values tell.
template <typename T>
void sameFromDocument(const simdjson::dom::element &root, const Json &json)
{
    std::string fromDom;
    std::string fromValues;
    try {
        fromDom = T::fromDom(root)->toJson().dump();
    } catch (const zelvo::json::NeedsPlainRead &) {
        return;
    } catch (const ModelReadError &e) {
        fromDom = std::string("failed: ") + e.what();
    }
    try {
        fromValues = T::fromJson(json)->toJson().dump();
    } catch (const ModelReadError &e) {
        fromValues = std::string("failed: ") + e.what();
    }
    if (fromDom != fromValues)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Json json = zelvo::json::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (json.is_discarded())
        return 0;
    through<DeviceInfo>(json);
    through<ExitNode>(json);
    through<Device>(json);
    through<WgInterfaceModel>(json);
    through<WgPeerModel>(json);
    through<WgConfigModel>(json);
    through<GroupModel>(json);
    through<NetworkDataModel>(json);
    through<NetworkSetupResponse>(json);
    through<ZelvoNetworkModel>(json);
    through<ZelvoCertificate>(json);
    through<SignedZelvoObject>(json);
    through<EncryptedObject>(json);
    through<CurveKeyModel>(json);
    through<VirtualMachine>(json);
    throughWithId<NotificationModel>(json);
    throughWithId<WarningModel>(json);
    {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(reinterpret_cast<const char *>(data), size, true).get(root) == simdjson::SUCCESS) {
            sameFromDocument<GroupModel>(root, json);
            sameFromDocument<Device>(root, json);
            sameFromDocument<WgConfigModel>(root, json);
        }
    }
    // Readers without a writer: they read or refuse.
    try {
        CountryRegionModel::fromJson(json);
    } catch (const ModelReadError &) {
    }
    try {
        PendingResponse::fromJson(json);
    } catch (const ModelReadError &) {
    }
    return 0;
}
