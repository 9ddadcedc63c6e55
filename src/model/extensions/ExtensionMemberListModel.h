#pragma once

#include "ExtensionMemberRow.h"
#include "KeyedListModel.h"

namespace qm {

// The members of one extension group, keyed by the extension's id. Roles:
// extensionID, primaryText, secondaryText, typeLabel, typeSymbol,
// extensionBundleID, parentAppPath, isEnabled.
class ExtensionMemberListModel final : public RecordListModel<ExtensionMemberRow> {
public:
    explicit ExtensionMemberListModel(QObject *parent = nullptr);
};

} // namespace qm
