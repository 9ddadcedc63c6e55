#pragma once

#include "ExtensionGroup.h"
#include "KeyedListModel.h"

namespace qm {

// The extension groups as rows for the extensions list, keyed by group id.
// Roles: groupID, title, subtitle, iconPath, symbol, itemCount.
class ExtensionGroupListModel final : public RecordListModel<ExtensionGroup> {
public:
    explicit ExtensionGroupListModel(QObject *parent = nullptr);

    const QList<ExtensionGroup> &groups() const { return rows(); }
    void setGroups(const QList<ExtensionGroup> &groups) { setRows(groups); }
};

} // namespace qm
