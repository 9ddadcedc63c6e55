/*
 * Turns the "apps" array of a property list into Notifications grants, in file order. A first pass
 * checks the shape of the whole array; a second filters the entries, decodes each one's flag bits
 * and has the resolver look up the app. A failed read leaves as the exception PlistStore::read
 * throws, while an unexpected layout yields an empty list.
 */
#include "NotificationPrefsReader.h"

#include "AppResolver.h"
#include "Catalog.h"
#include "PlistStore.h"
#include "TccValues.h"

#include <QMap>
#include <QSet>

#include <cmath>
#include <cstdint>

namespace qm {

using namespace TccValues;

namespace {

const QString serviceNotifications = QStringLiteral("Notifications");

// The integer of a number node; a real is cut toward zero, anything else is 0.
std::int64_t flagsValue(const PlistNode &node)
{
    if (const auto number = node.toInteger())
        return *number;
    // Reached only when the node gives no integer: 2.9 becomes 2 and -2.9 becomes -2. The limits
    // sit just inside 2^63, about 9.22e18.
    if (const auto real = node.toReal()) {
        // Outside the 64-bit range the conversion would be undefined.
        if (std::isfinite(*real) && *real > -9.2e18 && *real < 9.2e18)
            return static_cast<std::int64_t>(*real);
    }
    return 0;
}

constexpr std::int64_t notificationsAllowedBit = 0x2000000;
constexpr std::int64_t alertsBit = 0x10;
constexpr std::int64_t bannersBit = 0x8;
constexpr std::int64_t lockScreenHiddenBit = 0x1000;
constexpr std::int64_t badgeBit = 0x2;
constexpr std::int64_t soundBit = 0x4;

} // namespace

// Both arguments are kept by reference, so the resolver and the function object must outlive this
// reader.
NotificationPrefsReader::NotificationPrefsReader(AppResolver &resolver, const std::function<int(const QString &)> &openCheck)
    : m_resolver(resolver), m_openCheck(openCheck)
{
}

QList<Grant> NotificationPrefsReader::read(const QString &path)
{
    const PropertyList plist = PlistStore::read(path, m_openCheck);
    QList<Grant> grants;
    const PlistNode apps = plist.root().value("apps");
    if (!apps.isArray())
        return grants;
    const qsizetype count = apps.count();
    for (qsizetype i = 0; i < count; ++i) {
        // One entry that is no dictionary empties the whole result; checking before any grant is
        // built means no partial list is returned.
        if (!apps.at(i).isDictionary())
            return grants;
    }

    const ServiceInfo info = quillmereServiceInfo(serviceNotifications);
    QSet<QString> seen;
    for (qsizetype i = 0; i < count; ++i) {
        const PlistNode entry = apps.at(i);
        const auto bundleId = PlistStore::nonEmptyText(entry.value("bundle-id"));
        if (!bundleId || bundleId->startsWith(QLatin1String("_SYSTEM_CENTER_")))
            continue;
        const std::int64_t flags = flagsValue(entry.value("flags"));
        if (!(flags & notificationsAllowedBit))
            continue;
        // Only entries that passed the allowed test are in `seen`, so the first allowed entry of a
        // bundle id wins and an earlier switched-off one does not block it.
        if (seen.contains(*bundleId))
            continue;
        seen.insert(*bundleId);

        // The alerts bit takes precedence: 0x2000018 has both style bits and gives "Alerts",
        // 0x2000008 gives "Banners", 0x2000000 gives "None".
        const QString alertStyle = (flags & alertsBit) ? QStringLiteral("Alerts")
            : (flags & bannersBit)                     ? QStringLiteral("Banners")
                                                       : QStringLiteral("None");
        Grant grant;
        grant.sourceDatabase = path;
        grant.setService(info);
        grant.state = stateAllowed;
        grant.client = *bundleId;
        grant.clientType = 0;
        grant.identityKind = kindBundleIdentifier;
        grant.app = m_resolver.resolve(*bundleId, 0);

        QMap<QString, QString> &raw = grant.raw;
        raw.insert(QStringLiteral("service"), serviceNotifications);
        raw.insert(QStringLiteral("client"), *bundleId);
        raw.insert(QStringLiteral("client_type"), QStringLiteral("0"));
        raw.insert(QStringLiteral("source"), QStringLiteral("ncprefs"));
        raw.insert(QStringLiteral("flags"), QString::number(flags));
        raw.insert(QStringLiteral("alert_style"), alertStyle);
        // This bit works in reverse to badge and sound: set means hidden, clear means shown.
        raw.insert(QStringLiteral("lock_screen"),
                   (flags & lockScreenHiddenBit) ? QStringLiteral("hidden") : QStringLiteral("shown"));
        raw.insert(QStringLiteral("badge"), (flags & badgeBit) ? QStringLiteral("on") : QStringLiteral("off"));
        raw.insert(QStringLiteral("sound"), (flags & soundBit) ? QStringLiteral("on") : QStringLiteral("off"));
        grants.append(std::move(grant));
    }
    return grants;
}

} // namespace qm
