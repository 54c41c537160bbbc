/*
 * Reads a CountryRegionModel from a JSON object in which country, city, isoCode and regionName are
 * all required; the single "city" text becomes a one-element cities list.
 */
#include "models/country_region_model.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

// The server's one "city", held as the only element of the list.
struct OneCity {
    static QStringList read(const Json &value, const char *record, const char *key)
    {
        return {kind::Text::read(value, record, key)};
    }
};

using M = CountryRegionModel;

constexpr auto kFields = fields<M>("CountryRegionModel", required("country", &M::country),
                                   required<OneCity>("city", &M::cities), required("isoCode", &M::isoCode),
                                   required("regionName", &M::regionName));

} // namespace

CountryRegionModelPtr CountryRegionModel::fromJson(const Json &json)
{
    requireObject(json, "CountryRegionModel");
    // A missing city, isoCode or regionName gives this one general error before the field table
    // runs; a missing country is left to the table to report.
    if (!present(json, "city") || !present(json, "isoCode") || !present(json, "regionName"))
        throw ModelReadError("Invalid JSON data for CountryRegionModel");
    return kFields.read(json);
}
