#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace qm {

// The trusted-apps record kept in the user defaults: for each app key, the
// journal keys of the grants it held when the user trusted it, as a JSON
// object of string arrays.
namespace TrustedAppsRecord {

using Snapshots = QHash<QString, QSet<QString>>;

// A record as read: what could be read, and what could not, kept as stored.
struct Record {
    Snapshots snapshots;
    // Each member that holds a value of another kind (a member that is no
    // list, or a list with an element that is no text), as its JSON text
    // stood in the record: never through another form, so a number past
    // what a double holds stays as written. A list's texts are read all the
    // same.
    QMap<QString, QByteArray> kept;
};

// None unless the data is a JSON object; a member of another kind is skipped
// and kept, never the reason to read nothing.
std::optional<Record> read(const QByteArray &data);
// The snapshots read() reads.
std::optional<Snapshots> decode(const QByteArray &data);
// Compact JSON, each list sorted.
QByteArray encode(const Snapshots &snapshots);
// The same, with each kept member laid back as it was stored: unless its
// app's snapshot changed since it was read (a new one is written in its
// place; a list whose snapshot is gone is dropped, the app no longer trusted).
QByteArray encode(const Record &record);

} // namespace TrustedAppsRecord

} // namespace qm
