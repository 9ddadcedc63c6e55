#pragma once

#include "AppModel.h"

#include <QList>

#include <optional>

namespace qm::test {

// What the window's lists and detail panes show, read from the very list
// models and detail objects it reads, brought up to date first.
struct ShownLists {
    AppModel &model;

    explicit ShownLists(AppModel &m) : model(m) { model.lists()->updateListModels(); }

    static QList<Grant> grantsOf(const GrantListModel *list)
    {
        QList<Grant> grants;
        for (const GrantRow &row : list->rows())
            grants.append(*row.grant);
        return grants;
    }
    static QList<AppGroup> groupsOf(const AppGroupListModel *list)
    {
        QList<AppGroup> groups;
        for (const AppGroupRow &row : list->rows())
            groups.append(*row.group);
        return groups;
    }

    QList<Grant> recent() const { return grantsOf(model.lists()->recentGrantsModel()); }
    QList<Grant> needsAttention() const { return grantsOf(model.lists()->needsAttentionGrantsModel()); }
    QList<Grant> highRisk() const { return grantsOf(model.lists()->highRiskGrantsModel()); }
    QList<AppGroup> apps() const { return groupsOf(model.lists()->filteredAppGroupsModel()); }
    QList<AppGroup> trustedApps() const { return groupsOf(model.lists()->trustedAppGroupsModel()); }
    // The App Security list's sections, as its one list shows them.
    QList<InstalledApp> needingLook() const { return appsOf(checkupRows(QStringLiteral("needingLook"))); }
    QList<InstalledApp> trustedByYou() const { return appsOf(checkupRows(QStringLiteral("trustedByYou"))); }
    QList<InstalledApp> identified() const { return appsOf(checkupRows(QStringLiteral("identified"))); }
    QList<InstalledAppRow> checkupRows(const QString &section) const
    {
        QList<InstalledAppRow> rows = model.lists()->securityCheckup()->rows()->rows();
        rows.removeIf([&section](const InstalledAppRow &row) { return row.section != section; });
        return rows;
    }
    static QList<InstalledApp> appsOf(const QList<InstalledAppRow> &rows)
    {
        QList<InstalledApp> apps;
        for (const InstalledAppRow &row : rows)
            apps.append(row.app);
        return apps;
    }
    QList<FullyTrustableApp> fullyTrusted() const { return model.lists()->fullyTrustedAppsModel()->rows(); }

    // The group an app detail pane shows, by its key.
    static std::optional<QString> shownKey(const AppGroupDetail *detail)
    {
        return detail->hasGroup() ? std::optional<QString>(detail->appKey()) : std::nullopt;
    }
    std::optional<QString> selectedApp() const { return shownKey(model.selectedAppDetail()); }
    std::optional<QString> selectedTrustedApp() const { return shownKey(model.selectedTrustedAppDetail()); }
    std::optional<QString> selectedPermission() const
    {
        const SelectedPermission *shown = model.selectedPermission();
        return shown->hasGroup() ? std::optional<QString>(shown->service()) : std::nullopt;
    }

    // The grants the report lists, as the filter, order and search pick them.
    QList<Grant> reported() const
    {
        QList<Grant> grants;
        for (const qsizetype place : model.reportExport()->reportedPlaces())
            grants.append(model.scan()->displayGrants().at(place));
        return grants;
    }
};

} // namespace qm::test
