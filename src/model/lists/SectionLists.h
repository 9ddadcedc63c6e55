#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantSort.h"
#include "RowContext.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace qm {

// The settings that hide grants from every section list.
struct GrantVisibility {
    bool showAllPermissions = false;
    bool hideDeletedApps = false;
    bool hideTrustedApps = false;
};

// The section lists before the search field filters them, each of the granted
// grants the settings leave visible.
// Changed since the last review, by change.
QList<Grant> recentSectionGrants(const RowContext &context, const QList<Grant> &grantedGrants,
                                 const GrantVisibility &visibility);
// Due for review, missing or marked for removal, by risk.
QList<Grant> needsAttentionSectionGrants(const RowContext &context, const QList<Grant> &grantedGrants,
                                         const GrantVisibility &visibility);
// Of high risk, by risk.
QList<Grant> highRiskSectionGrants(const RowContext &context, const QList<Grant> &grantedGrants,
                                   const GrantVisibility &visibility);
// The app groups the Apps list shows before the search.
QList<AppGroup> listedAppGroups(const RowContext &context, const QList<AppGroup> &groups,
                                const GrantVisibility &visibility, bool highRiskOnly);

} // namespace qm
