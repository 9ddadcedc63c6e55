#pragma once

#include "Grant.h"
#include "JournalStore.h"
#include "StoreError.h"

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

} // namespace qm::test
