#pragma once

#include "Grant.h"
#include "IsoDate.h"
#include "JournalStore.h"
#include "StoreError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace qm::test {

// One edit saved as the app saves it, through saveEdits(): the entry as then
// stored. A value the window would refuse, an edit the journal cannot hold,
// and a save that wrote nothing throw the store's own error.
inline JournalEntry saveEdit(JournalStore &store, const Grant &grant, const JournalEdit &edit,
                             int lockWait = JournalStore::lockWaitMs)
{
    if (const auto refused = store.refusal(edit))
        throw StoreError(StoreError::Kind::refused, store.fileURL(), *refused);
    const JournalSaveResult result = store.saveEdits({{grant.journalKey(), edit}}, lockWait);
    if (result.failure)
        throw *result.failure;
    if (result.refusal)
        throw *result.refusal;
    if (result.status == JournalSaveResult::Status::notDurable)
        throw StoreError(StoreError::Kind::notDurable, store.fileURL(), result.error);
    return store.entry(grant.journalKey()).value_or(JournalEntry());
}

// The same for a store made for this one save.
inline JournalEntry saveEdit(JournalStore &&store, const Grant &grant, const JournalEdit &edit,
                             int lockWait = JournalStore::lockWaitMs)
{
    return saveEdit(store, grant, edit, lockWait);
}

// The file of these entries as a JSON document gives it: laid out as the
// store writes it, in its order, unless `compact`.
inline QByteArray journalFile(const QMap<QString, JournalEntry> &entries, bool compact = false)
{
    QStringList keys = entries.keys();
    std::sort(keys.begin(), keys.end(), JournalStore::PlainOrder());
    QJsonArray array;
    for (const QString &key : std::as_const(keys)) {
        const JournalEntry entry = entries.value(key);
        QJsonObject object{{QStringLiteral("key"), entry.key},
                           {QStringLiteral("note"), entry.note},
                           {QStringLiteral("status"), journalStatusRawValue(entry.status)},
                           {QStringLiteral("createdAt"), IsoDate::format(entry.createdAt)},
                           {QStringLiteral("updatedAt"), IsoDate::format(entry.updatedAt)}};
        if (entry.reviewDate)
            object.insert(QStringLiteral("reviewDate"), IsoDate::format(*entry.reviewDate));
        array.append(object);
    }
    return QJsonDocument(array).toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

} // namespace qm::test
