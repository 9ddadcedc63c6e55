/*
 * Creates the extension list, the extension detail and the grant actions, and connects them to the
 * model. GrantActions reads the model through the callbacks in its inputs and reports back through
 * signals, so the flow runs both ways without it calling AppModel by name.
 */
#include "AppModel.h"

#include "JournalEntry.h"

namespace qm {

void AppModel::setUpActions()
{
    m_extensionGroupModel = new ExtensionGroupListModel(this);
    m_extensionDetail = new ExtensionGroupDetail(this);
    connect(this, &AppModel::extensionsChanged, this, &AppModel::updateExtensionGroups);
    connect(this, &AppModel::extensionGroupingChanged, this, &AppModel::updateExtensionGroups);
    connect(this, &AppModel::selectedExtensionGroupIDChanged, this, &AppModel::updateExtensionGroups);

    GrantActions::Inputs inputs;
    // The callbacks look things up when they are called, so an action sees the grants as they are
    // then, not as they were at set-up.
    inputs.displayedGrant = [this](const QString &grantID) { return displayedGrant(grantID); };
    inputs.isMissingAppOrFile = [this](const Grant &grant) { return isMissingAppOrFile(grant); };
    inputs.reviewStatus = [this](const Grant &grant) {
        const JournalEntry journal = entry(grant);
        // A due review hides the stored status in the text.
        return journal.isReviewDue(now(), calendarZone()) ? QStringLiteral("Review due")
                                                          : journalStatusDisplayName(journal.status);
    };
    inputs.report = [this] { return markdownReport(); };
    m_grantActions = new GrantActions(m_services, std::move(inputs), this);
    connect(m_grantActions, &GrantActions::grantChosen, this, &AppModel::select);
    connect(m_grantActions, &GrantActions::said, this, [this](const QString &message) { setActionMessage(message); });
    connect(m_grantActions, &GrantActions::storesChanged, this, [this] { refresh(false); });
}

} // namespace qm
