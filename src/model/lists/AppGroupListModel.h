#pragma once

#include "AppGroup.h"
#include "KeyedListModel.h"

namespace qm {

// One row of an app list: the app group with its trust and missing badges.
struct AppGroupRow {
    AppGroup group;
    bool isTrusted = false;
    bool isFullyTrusted = false;
    bool isMissing = false;

    bool operator==(const AppGroupRow &) const = default;
};

// An app list keyed by the app key. Roles: id, appKey (the id again, for rows
// that declare it as a required property), name, identifier, path,
// grantedCount, deniedCount, hasHighRisk, highestRiskBand, isTrusted,
// isFullyTrusted, isMissing, firstGrantID (the first granted grant's id, which
// the row's app menu is built for; null when there is none).
class AppGroupListModel final : public RecordListModel<AppGroupRow> {
public:
    explicit AppGroupListModel(QObject *parent = nullptr);
};

} // namespace qm

Q_DECLARE_TYPEINFO(qm::AppGroupRow, Q_RELOCATABLE_TYPE);
