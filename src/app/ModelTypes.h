#pragma once

// The model library knows nothing of QML. These register its types with the
// window's QML module by name, so that views declare `AppModel appModel` and
// the QML linter checks every member they use.

#include "AppModel.h"
#include "KeyedListModel.h"
#include "SavePanel.h"
#include "SecurityCheckup.h"
#include "SelectedPermission.h"

#include <QtQml/qqmlregistration.h>

namespace qm {

struct AppModelForeign {
    Q_GADGET
    QML_FOREIGN(qm::AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_UNCREATABLE("The window is given its one model.")
};

struct KeyedListModelForeign {
    Q_GADGET
    QML_FOREIGN(qm::KeyedListModel)
    QML_NAMED_ELEMENT(KeyedListModel)
    QML_UNCREATABLE("Lists come from the model.")
};

struct SecurityCheckupForeign {
    Q_GADGET
    QML_FOREIGN(qm::SecurityCheckup)
    QML_NAMED_ELEMENT(SecurityCheckup)
    QML_UNCREATABLE("The model owns the checkup.")
};

struct SelectedPermissionForeign {
    Q_GADGET
    QML_FOREIGN(qm::SelectedPermission)
    QML_NAMED_ELEMENT(SelectedPermission)
    QML_UNCREATABLE("The model owns the selection.")
};

struct DialogSavePanelForeign {
    Q_GADGET
    QML_FOREIGN(qm::DialogSavePanel)
    QML_NAMED_ELEMENT(SavePanel)
    QML_UNCREATABLE("The model owns the save panel.")
};

} // namespace qm
