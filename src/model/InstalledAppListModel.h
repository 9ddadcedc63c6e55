#pragma once

#include "InstalledApp.h"
#include "KeyedListModel.h"

namespace qm {

// One row of an App Security list: the app with the user's safe mark and
// whether it holds a permission the Apps section lists.
struct InstalledAppRow {
    InstalledApp app;
    bool isSecurityTrusted = false;
    bool hasPermissions = false;

    bool operator==(const InstalledAppRow &) const = default;
};

// An installed-app list keyed by the app's path. Roles: id, name, bundleID,
// path, trust, signer, isTrustworthy, securityKey, isSecurityTrusted,
// hasPermissions.
class InstalledAppListModel final : public RecordListModel<InstalledAppRow> {
public:
    explicit InstalledAppListModel(QObject *parent = nullptr);
};

} // namespace qm
