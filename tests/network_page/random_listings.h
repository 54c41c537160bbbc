#pragma once
// Random listings of a network for the page's list tests: hubs in order, each with its devices
// in order, changed a step at a time the ways a refresh changes them.

#include "models/device.h"
#include "models/group_model.h"
#include "models/json.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

namespace zelvo::test {

// A network's listing as the page gets it: hubs in order, each with its devices in order. Every
// listing is made of new records, as a group listing makes them.
struct Listing {
    struct Hub {
        QString id;
        QString name;
        QStringList devices;
    };
    QList<Hub> hubs;
    QHash<QString, QString> names; // device id -> the name its card shows

    // The reply of "listNetworkGroups" that lists it, with this device as a network admin.
    Json reply(const QString &networkID) const
    {
        Json groups = Json::object();
        for (const Hub &h : hubs) {
            Json devices = Json::object();
            for (const QString &id : h.devices)
                devices[id.toStdString()] = {{"deviceID", id.toStdString()}, {"deviceInfo", {{"name", names.value(id).toStdString()}}}};
            groups[h.id.toStdString()] = {{"groupID", h.id.toStdString()}, {"networkID", networkID.toStdString()},
                                          {"groupName", h.name.toStdString()}, {"devices", devices}};
        }
        return {{"groups", groups}, {"isNetworkAdmin", true}};
    }

    QList<GroupModelPtr> records() const
    {
        QList<GroupModelPtr> out;
        for (const Hub &h : hubs) {
            auto hub = std::make_shared<GroupModel>();
            hub->groupID = h.id;
            hub->groupName = h.name;
            hub->devices.emplace();
            for (const QString &id : h.devices) {
                auto device = std::make_shared<Device>();
                device->deviceID = id;
                device->deviceInfo = std::make_shared<DeviceInfo>();
                device->deviceInfo->name = names.value(id);
                hub->devices->insert(id, device);
            }
            out << hub;
        }
        return out;
    }
};

class RandomListings {
public:
    explicit RandomListings(quint32 seed) : m_random(seed) {}

    Listing network(const QString &prefix)
    {
        Listing listing;
        const int hubs = 1 + pick(6);
        for (int h = 0; h < hubs; ++h)
            listing.hubs << Listing::Hub{prefix + QStringLiteral("hub%1").arg(h), QStringLiteral("Hub %1").arg(h), {}};
        listing.hubs[0].name = QStringLiteral("Main hub");
        // Around the size from which the model works in slices, some above it, some below.
        const int devices = 40 + pick(400);
        for (int d = 0; d < devices; ++d)
            addDevice(listing, prefix, pick(3) == 0 ? 0 : -1);
        return listing;
    }

    // One change of the kinds a refresh brings.
    Listing step(Listing listing)
    {
        switch (pick(12)) {
        case 0: // a device added at the top of the main hub
            addDevice(listing, QStringLiteral("n"), 0);
            break;
        case 1: // a device added anywhere
            addDevice(listing, QStringLiteral("n"), -1);
            break;
        case 2: { // a device removed
            Listing::Hub &hub = anyHub(listing);
            if (!hub.devices.isEmpty())
                hub.devices.removeAt(pick(int(hub.devices.size())));
            break;
        }
        case 3: { // a device moved to another hub
            Listing::Hub &from = anyHub(listing);
            Listing::Hub &to = anyHub(listing);
            if (from.devices.isEmpty() || &from == &to)
                break;
            const QString id = from.devices.takeAt(pick(int(from.devices.size())));
            to.devices.insert(pick(int(to.devices.size()) + 1), id);
            break;
        }
        case 4: { // a device in a second hub too
            Listing::Hub &from = anyHub(listing);
            Listing::Hub &to = anyHub(listing);
            if (!from.devices.isEmpty() && &from != &to) {
                const QString id = from.devices[pick(int(from.devices.size()))];
                if (!to.devices.contains(id))
                    to.devices.insert(pick(int(to.devices.size()) + 1), id);
            }
            break;
        }
        case 5: { // names changed
            for (int i = 0; i < 1 + pick(5); ++i) {
                Listing::Hub &hub = anyHub(listing);
                if (!hub.devices.isEmpty())
                    listing.names[hub.devices[pick(int(hub.devices.size()))]] = QStringLiteral("renamed %1").arg(++m_serial);
            }
            break;
        }
        case 6: // a hub deleted
            if (listing.hubs.size() > 1)
                listing.hubs.removeAt(1 + pick(int(listing.hubs.size()) - 1));
            break;
        case 7: // a hub added
            listing.hubs.insert(pick(int(listing.hubs.size()) + 1),
                                Listing::Hub{QStringLiteral("hubN%1").arg(++m_serial), QStringLiteral("New hub"), {}});
            break;
        case 8: // a hub renamed
            anyHub(listing).name = QStringLiteral("Hub renamed %1").arg(++m_serial);
            break;
        case 9: { // a device moved inside its hub
            Listing::Hub &hub = anyHub(listing);
            if (hub.devices.size() > 1)
                hub.devices.move(pick(int(hub.devices.size())), pick(int(hub.devices.size())));
            break;
        }
        case 10: // hubs in another order
            if (listing.hubs.size() > 1)
                listing.hubs.move(pick(int(listing.hubs.size())), pick(int(listing.hubs.size())));
            break;
        default: // nothing changed
            break;
        }
        return listing;
    }

    int pick(int below) { return below <= 0 ? 0 : int(m_random.bounded(below)); }

private:
    void addDevice(Listing &listing, const QString &prefix, int at)
    {
        const QString id = prefix + QStringLiteral("dev%1").arg(++m_serial);
        listing.names[id] = QStringLiteral("Device %1").arg(m_serial);
        Listing::Hub &hub = at == 0 ? listing.hubs[0] : anyHub(listing);
        hub.devices.insert(at == 0 ? 0 : pick(int(hub.devices.size()) + 1), id);
    }
    Listing::Hub &anyHub(Listing &listing) { return listing.hubs[pick(int(listing.hubs.size()))]; }

    QRandomGenerator m_random;
    int m_serial = 0;
};

} // namespace zelvo::test
