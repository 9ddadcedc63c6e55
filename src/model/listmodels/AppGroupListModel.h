#pragma once

#include "KeyedListModel.h"
#include "ListRows.h"

namespace qm {

// An app list keyed by the app key. Roles: id, appKey (the id again, for rows
// that declare it as a required property), name, identifier, path,
// grantedCount, grantedCountText, deniedCount, hasHighRisk, highestRiskBand, isTrusted,
// isFullyTrusted, isMissing, firstGrantID (the first granted grant's id, which
// the row's app menu is built for; null when there is none).
class AppGroupListModel final : public RecordListModel<AppGroupRow> {
public:
    explicit AppGroupListModel(QObject *parent = nullptr);
};

} // namespace qm
