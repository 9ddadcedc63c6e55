#pragma once

#include "FullyTrustableApp.h"
#include "KeyedListModel.h"

namespace qm {

// Apps named by their app key: the fully trusted apps of the advanced
// settings, and the picker's candidates. Roles: id (the key), key, name, path.
class FullyTrustableAppListModel final : public RecordListModel<FullyTrustableApp> {
public:
    explicit FullyTrustableAppListModel(QObject *parent = nullptr);
};

} // namespace qm
