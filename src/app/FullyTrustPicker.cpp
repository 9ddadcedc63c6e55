#include "FullyTrustPicker.h"

#include "AppModel.h"

namespace qm {

FullyTrustPicker::FullyTrustPicker(QObject *parent) : ModelFollower(parent) {}

void FullyTrustPicker::connectModel(AppModel &model)
{
    // What the candidates are made of: the apps with grants, which of them
    // are shown, and which are fully trusted already.
    connect(model.scan(), &ScanState::resultChanged, this, &FullyTrustPicker::refresh);
    connect(model.settings(), &AppSettings::showAllPermissionsChanged, this, &FullyTrustPicker::refresh);
    connect(model.trust(), &AppTrust::fullyTrustedAppKeysChanged, this, &FullyTrustPicker::refresh);
}

void FullyTrustPicker::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    refresh();
}

void FullyTrustPicker::refresh()
{
    m_candidates.setRows(appModel() ? namesMatching(appModel()->fullyTrustableApps(), m_search) : QList<FullyTrustableApp>{});
}

} // namespace qm
