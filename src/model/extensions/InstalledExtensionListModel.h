#pragma once

#include "InstalledExtension.h"
#include "KeyedListModel.h"

namespace qm {

// A list of app extensions keyed by InstalledExtension::id. Roles: id,
// extensionBundleID, displayName, typeLabel, typeOrder, symbol (of the type
// label), isEnabled, parentAppPath, parentBundleID, appexPath.
class InstalledExtensionListModel final : public RecordListModel<InstalledExtension> {
public:
    explicit InstalledExtensionListModel(QObject *parent = nullptr);
};

} // namespace qm
