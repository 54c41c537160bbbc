#include "models/country_region_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

CountryRegionModelPtr CountryRegionModel::fromJson(const Json &json)
{
    static constexpr const char *R = "CountryRegionModel";
    requireObject(json, R);
    if (!present(json, "city") || !present(json, "isoCode") || !present(json, "regionName"))
        throw ModelReadError("Invalid JSON data for CountryRegionModel");
    auto m = std::make_shared<CountryRegionModel>();
    m->country = requireText(json, "country", R);
    m->cities = QStringList{requireText(json, "city", R)};
    m->isoCode = requireText(json, "isoCode", R);
    m->regionName = requireText(json, "regionName", R);
    return m;
}
