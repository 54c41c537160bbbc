#include "models/enums.h"

QString ZelvomeshRole::toString() const
{
    switch (m_value) {
    case owner:
        return QStringLiteral("Owner");
    case hubAdmin:
        return QStringLiteral("Hub Admin");
    case device:
        return QStringLiteral("Device");
    case admin:
        return QStringLiteral("Admin");
    }
    // Reached only by a value outside the enumeration, which is shown as a device.
    return QStringLiteral("Device");
}

ZelvomeshRole ZelvomeshRole::fromNameString(const QString &text)
{
    if (text == u"Owner" || text == u"owner")
        return owner;
    if (text == u"Admin" || text == u"admin")
        return admin;
    if (text == u"HubAdmin" || text == u"hubadmin")
        return hubAdmin;
    // Any other text, the empty text included, reads as a device; the comparisons are exact.
    return device;
}
