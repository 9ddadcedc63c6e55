#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace qm {

// The trusted-apps record kept in the user defaults: for each app key, the
// journal keys of the grants it held when the user trusted it, as a JSON
// object of string arrays.
namespace TrustedAppsRecord {

using Snapshots = QHash<QString, QSet<QString>>;

// None unless the data is exactly such an object.
std::optional<Snapshots> decode(const QByteArray &data);
// Compact JSON, each list sorted.
QByteArray encode(const Snapshots &snapshots);

} // namespace TrustedAppsRecord

} // namespace qm
