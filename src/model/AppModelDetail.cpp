/*
 * Keeps the selected grant's detail object in step with the model. The getter creates the object,
 * connects the signals and fills it once; each later signal runs the same full update.
 */
#include "AppModel.h"

#include "IsoDate.h"
#include "ReportText.h"

#include <algorithm>

namespace qm {

SelectedGrantDetail *AppModel::selectedGrantDetail()
{
    if (!m_selectedGrantDetail) {
        // Made on first use: until a pane shows it, nothing follows the selection.
        m_selectedGrantDetail = new SelectedGrantDetail(this);
        // Connected only after the object exists, because updateSelectedGrantDetail() uses the
        // pointer without checking it.
        for (const auto signal : {&AppModel::selectedGrantIDChanged, &AppModel::resultChanged,
                                  &AppModel::journalEntriesChanged, &AppModel::listsUpdated})
            connect(this, signal, this, &AppModel::updateSelectedGrantDetail);
        updateSelectedGrantDetail();
    }
    return m_selectedGrantDetail;
}

void AppModel::updateSelectedGrantDetail()
{
    const auto grant = selectedGrant();
    if (!grant) {
        m_selectedGrantDetail->clear();
        return;
    }
    m_selectedGrantDetail->show(*grant, entry(*grant),
                                {isMissingAppOrFile(*grant), canReveal(grant->id()), canResetPermission(grant->id())});
}

} // namespace qm
