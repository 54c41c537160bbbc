#pragma once
// A region in which a private VPN server can run, and the regions of one country.

#include "models/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CountryRegionModel {
public:
    QString country;
    // The server's one "city" as the only element.
    QStringList cities;
    QString isoCode;
    // Sent back when a server is started there.
    QString regionName;

    static std::shared_ptr<CountryRegionModel> fromJson(const Json &json);
};

using CountryRegionModelPtr = std::shared_ptr<CountryRegionModel>;

// In memory only: a country's regions, in the order met.
class CountryRegionsGroup {
public:
    QString country;
    QString isoCode;
    QList<CountryRegionModelPtr> regions;
};

using CountryRegionsGroupPtr = std::shared_ptr<CountryRegionsGroup>;
