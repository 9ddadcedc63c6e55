#pragma once

#include "FullyTrustableApp.h"
#include "ListInput.h"
#include "ListRows.h"
#include "PermissionGroup.h"
#include "PermissionListModel.h"
#include "SectionLists.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

// The App Security checkup's three lists before its own search, and how
// many apps it covers.
struct SecurityCheckupRows {
    int total = 0;
    QList<InstalledAppRow> needingLook;
    QList<InstalledAppRow> trustedByYou;
    QList<InstalledAppRow> identified;
};

// Makes the rows of every list from one ListInput, and from nothing else:
// each answer is a function of the input, so it can be checked without the
// objects the input is gathered from. The detail panes make their own.
class ListMaker {
public:
    explicit ListMaker(const ListInput &input) : m_input(input) {}

    // The recent, needs-attention and high-risk lists before the search.
    SectionGrantRows sectionGrantRows() const;
    // The Apps list before the search: the groups the settings and the
    // high-risk switch leave.
    QList<AppGroupRow> appRows() const;
    // The trusted and fully trusted apps, in the groups' order, found by
    // their keys' places among the shown groups (groupPlaces), which a
    // caller may keep while the groups stand: a few look-ups a mark.
    QList<AppGroupRow> trustedAppRows(const QHash<QString, qsizetype> &places) const;
    QList<AppGroupRow> trustedAppRows() const { return trustedAppRows(groupPlaces(m_input.shown.appGroups())); }
    // Each group's place by its key.
    static QHash<QString, qsizetype> groupPlaces(const QList<AppGroup> &groups);
    SecurityCheckupRows securityCheckupRows() const;
    // Every fully trusted app, and the apps the user may still fully trust.
    QList<FullyTrustableApp> fullyTrustedApps() const;
    QList<FullyTrustableApp> fullyTrustableApps() const;
    // The granted grants whose app or file is gone; none while they are hidden.
    int missingGrantCount() const;
    // The Permissions list's rows for these searched groups.
    QList<PermissionListRow> permissionRows(const QList<PermissionGroupSummary> &searched) const;

private:
    const ListInput &m_input;
};

} // namespace qm
