/*
 * Turns a property list of location clients into one Grant per dictionary entry under its root.
 * read() opens the list through PlistStore, picks a client name and type for each entry, has
 * locationState() judge whether access is allowed, and asks the resolver for the app. Beside these
 * derived fields, each grant carries a raw map of text values, so the evidence for its state can
 * still be seen.
 */
#include "LocationClientsReader.h"

#include "AppResolver.h"
#include "Catalog.h"
#include "CountText.h"
#include "IsoDate.h"
#include "PlistStore.h"
#include "TccValues.h"

#include <QLocale>
#include <QMap>

namespace qm {

using namespace TccValues;

namespace {

const QString serviceLocation = QStringLiteral("kTCCServiceLocation");

// Text form of a property-list value for the raw map.
QString plistValueText(const PlistNode &node)
{
    // Each dereference relies on the case label: the accessor called is the one for the type just
    // switched on. A boolean gives the same text as the integers 1 and 0.
    switch (node.type()) {
    case PlistNode::Type::boolean: return *node.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case PlistNode::Type::integer: return QString::number(*node.toInteger());
    case PlistNode::Type::string: return *node.toString();
    case PlistNode::Type::real: return QString::number(*node.toReal(), 'g', QLocale::FloatingPointShortest);
    case PlistNode::Type::date: return IsoDate::format(*node.toDate());
    case PlistNode::Type::data: return QString::fromLatin1(node.toData()->toBase64());
    // Containers are summed up by their count alone; their contents do not reach the raw map.
    case PlistNode::Type::array:
        return QLatin1Char('(') + CountText::of(node.count(), QStringLiteral("item")) + QLatin1Char(')');
    case PlistNode::Type::dictionary:
        return QLatin1Char('{') + CountText::of(node.members().size(), QStringLiteral("entry"), QStringLiteral("entries"))
            + QLatin1Char('}');
    case PlistNode::Type::uid:
    case PlistNode::Type::none: break;
    }
    return QString();
}

void insertIfPresent(QMap<QString, QString> &raw, const QString &key, const std::optional<QString> &value)
{
    if (value)
        raw.insert(key, *value);
}

// `Authorized` wins over `Authorization` whenever it is a boolean or an integer: false beside an
// `Authorization` of 3 gives denied. With neither readable the state is unknown, not denied.
QString locationState(const PlistNode &entry)
{
    const PlistNode authorized = entry.value("Authorized");
    if (const auto flag = authorized.toBool())
        return *flag ? stateAllowed : stateDenied;
    if (const auto number = authorized.toInteger())
        return *number != 0 ? stateAllowed : stateDenied;
    if (const auto number = entry.value("Authorization").toInteger()) {
        switch (*number) {
        case 2:
        case 3:
        case 4: return stateAllowed;
        case 0: return stateUnknown;
        // Any number not listed counts as denied, so 1 or 7 does, while 0 stays unknown.
        default: return stateDenied;
        }
    }
    return stateUnknown;
}

} // namespace

LocationClientsReader::LocationClientsReader(AppResolver &resolver, const std::function<int(const QString &)> &openCheck)
    : m_resolver(resolver), m_openCheck(openCheck)
{
}

QList<Grant> LocationClientsReader::read(const QString &path)
{
    const PropertyList plist = PlistStore::read(path, m_openCheck);
    const PlistNode root = plist.root();
    QList<Grant> grants;
    if (!root.isDictionary())
        return grants;

    const ServiceInfo info = quillmereServiceInfo(serviceLocation);
    for (const auto &[key, entry] : root.members()) {
        if (!entry.isDictionary())
            continue;
        const auto bundleId = PlistStore::nonEmptyText(entry.value("BundleId"));
        const auto executable = PlistStore::nonEmptyText(entry.value("Executable"));
        QString client;
        std::int64_t clientType = 0;
        // The bundle ID is preferred even when an executable is given too; both still go into the
        // raw map below.
        if (bundleId) {
            client = *bundleId;
        } else if (executable) {
            client = *executable;
            clientType = 1;
        } else {
            // With neither value, the entry's own key names the client, and a leading slash makes
            // it a path: "/usr/bin/tool" gets type 1, "com.example.tool" type 0.
            client = key;
            clientType = key.startsWith(QLatin1Char('/')) ? 1 : 0;
        }

        Grant grant;
        grant.sourceDatabase = path;
        grant.setService(info);
        grant.state = locationState(entry);
        grant.client = client;
        grant.clientType = clientType;
        grant.identityKind = identityKind(clientType);
        grant.app = m_resolver.resolve(client, clientType);

        QMap<QString, QString> &raw = grant.raw;
        raw.insert(QStringLiteral("service"), serviceLocation);
        raw.insert(QStringLiteral("client"), client);
        raw.insert(QStringLiteral("client_type"), QString::number(clientType));
        raw.insert(QStringLiteral("source"), QStringLiteral("locationd"));
        // Recorded whatever its type, so a value locationState() could not use still shows.
        if (const PlistNode authorized = entry.value("Authorized"); !authorized.isNull())
            raw.insert(QStringLiteral("Authorized"), plistValueText(authorized));
        if (const PlistNode authorization = entry.value("Authorization"); !authorization.isNull())
            raw.insert(QStringLiteral("Authorization"), plistValueText(authorization));
        insertIfPresent(raw, QStringLiteral("BundleId"), bundleId);
        insertIfPresent(raw, QStringLiteral("Executable"), executable);
        insertIfPresent(raw, QStringLiteral("Registered"), entry.value("Registered").toString());
        // Must stay last: `raw` refers into `grant`, which is moved from here.
        grants.append(std::move(grant));
    }
    return grants;
}

} // namespace qm
