#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantSort.h"
#include "RowContext.h"
#include "SharedGrant.h"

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

// The granted grants in the risk order, each shared by every row that shows
// it: a list sorted by risk is these filtered, with no sort of its own.
QList<SharedGrant> grantsByRisk(const SharedGrants &grantedGrants);

// The rows of the three section lists before the search field filters them,
// of the granted grants the settings leave visible, made in one look at each
// grant of grantsByRisk(), each grant shared instead of copied: changed since
// the last review, by change; due for review, missing or marked for removal,
// by risk; of high risk, by risk.
struct SectionGrantRows {
    QList<GrantRow> recent;
    QList<GrantRow> needsAttention;
    QList<GrantRow> highRisk;
};
SectionGrantRows sectionGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility);

// The app groups the Apps list shows before the search.
QList<AppGroup> listedAppGroups(const RowContext &context, const QList<AppGroup> &groups,
                                const GrantVisibility &visibility, bool highRiskOnly);

} // namespace qm
