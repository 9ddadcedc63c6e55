#include "FullyTrustPicker.h"

#include "AppModel.h"

namespace qm {

FullyTrustPicker::FullyTrustPicker(QObject *parent) : ModelFollower(parent) {}

void FullyTrustPicker::connectModel(AppModel &model)
{
    // The candidates are made of the apps with grants, which of them are
    // shown, which are on the disk and which are fully trusted already. The
    // lists are drawn again whenever one of the first three changes, a tick
    // that finds an app deleted or put back included; an app the user adds
    // leaves at once.
    connect(model.lists(), &Lists::listsUpdated, this, &FullyTrustPicker::refresh);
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
    m_candidates.setRows(appModel() ? namesMatching(appModel()->lists()->fullyTrustableApps(), m_search) : QList<FullyTrustableApp>{});
}

} // namespace qm
