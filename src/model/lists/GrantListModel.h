#pragma once

#include "Grant.h"
#include "GrantChangeKind.h"
#include "JournalStatus.h"
#include "KeyedListModel.h"
#include "SharedGrant.h"

#include <optional>

namespace qm {

// Whether a view offers to disable the grant here (the destructive
// "Disable"), rather than send the user to Privacy Settings: only when the
// system tool can reset it and its app or file is still there.
inline bool offersDisable(bool isMissing, bool canReset)
{
    return canReset && !isMissing;
}

// One row of a grant list: the grant with the badges its row shows.
struct GrantRow {
    SharedGrant grant;
    std::optional<GrantChangeKind> change;
    bool isMissing = false;
    JournalStatus journalStatus = JournalStatus::unknown;
    // The entry is due for review today (in the user's calendar).
    bool reviewDue = false;
    // The model can reset it with the system tool (so a row may offer "Disable").
    bool canReset = false;
    // Its app is trusted or fully trusted.
    bool isTrusted = false;

    bool offersDisable() const { return qm::offersDisable(isMissing, canReset); }

    bool operator==(const GrantRow &) const = default;
};

// A grant list keyed by Grant::id. Roles: id, journalKey, service, permission,
// explanation, appName, appIdentifier (the app key), appPath, targetName,
// riskRank, riskBand, state, lastModified, changeKind, isMissing,
// journalStatus, reviewDue, grantID (the id again, for rows that declare it
// as a required property, where "id" cannot be a name), isAutomatic,
// canReset, offersDisable, isTrusted.
class GrantListModel final : public RecordListModel<GrantRow> {
public:
    explicit GrantListModel(QObject *parent = nullptr);
};

} // namespace qm

// Nothing in a row points into the row: lists of them grow by moving memory.
Q_DECLARE_TYPEINFO(qm::GrantRow, Q_RELOCATABLE_TYPE);
