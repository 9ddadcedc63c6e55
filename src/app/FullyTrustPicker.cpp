#include "FullyTrustPicker.h"

#include "TakeSource.h"

namespace qm {

// The candidates are made of the apps with grants, which of them are shown,
// which are on the disk and which are fully trusted already. The lists are
// drawn again whenever one of the first three changes, a tick that finds an
// app deleted or put back included; an app the user adds leaves at once.
// Nothing else changes them, so a keystroke searches the ones kept.

void FullyTrustPicker::setLists(Lists *lists)
{
    if (!takeSource(this, m_lists, lists))
        return;
    if (lists)
        connect(lists, &Lists::appListsRemade, this, &FullyTrustPicker::refresh);
    emit sourcesChanged();
    refresh();
}

void FullyTrustPicker::setTrust(AppTrust *trust)
{
    if (!takeSource(this, m_trust, trust))
        return;
    if (trust)
        connect(trust, &AppTrust::fullyTrustedAppKeysChanged, this, &FullyTrustPicker::refresh);
    emit sourcesChanged();
    refresh();
}

void FullyTrustPicker::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    applySearch();
}

void FullyTrustPicker::refresh()
{
    m_offered = m_lists ? m_lists->fullyTrustableApps() : QList<FullyTrustableApp>{};
    applySearch();
}

void FullyTrustPicker::applySearch()
{
    m_candidates.setRows(namesMatching(m_offered, m_search));
}

} // namespace qm
