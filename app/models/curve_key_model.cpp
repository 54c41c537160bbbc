#include "models/curve_key_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

CurveKeyModelPtr CurveKeyModel::fromJson(const Json &json)
{
    static constexpr const char *R = "CurveKeyModel";
    requireObject(json, R);
    auto m = std::make_shared<CurveKeyModel>();
    m->privateKey = requireText(json, "privateKey", R);
    m->wgPubKey = requireText(json, "wgPubKey", R);
    m->edPubKey = requireText(json, "edPubKey", R);
    return m;
}

Json CurveKeyModel::toJson() const
{
    Json j = Json::object();
    j["privateKey"] = write(privateKey);
    j["wgPubKey"] = write(wgPubKey);
    j["edPubKey"] = write(edPubKey);
    return j;
}
