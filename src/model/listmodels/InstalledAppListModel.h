#pragma once

#include "KeyedListModel.h"
#include "ListRows.h"

namespace qm {

// An installed-app list keyed by the app's path. Roles: id, name, bundleID,
// path, trust, signer, signerText (CodeSignature::listText), isTrustworthy,
// securityKey, isSecurityTrusted, hasPermissions, canShowPermissions,
// canMarkSafe, section, heading,
// badgeText, badgeTone, badgeTip.
class InstalledAppListModel final : public RecordListModel<InstalledAppRow> {
public:
    explicit InstalledAppListModel(QObject *parent = nullptr);
};

} // namespace qm
