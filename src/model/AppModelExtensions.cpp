/*
 * Picks the selected extension group and refreshes the group list and the detail together.
 */
#include "AppModel.h"

namespace qm {

std::optional<ExtensionGroup> AppModel::selectedExtensionGroup() const
{
    return qm::pickExtensionGroup(extensionGroups(), m_selectedExtensionGroupID);
}

QVariant AppModel::selectedExtensionGroupVariant() const
{
    const auto group = selectedExtensionGroup();
    return group ? QVariant::fromValue(*group) : QVariant();
}

void AppModel::updateExtensionGroups()
{
    // Fetched once, so that the list and the detail show the same groups; the signal follows when
    // both are set.
    const QList<ExtensionGroup> groups = extensionGroups();
    m_extensionGroupModel->setGroups(groups);
    m_extensionDetail->show(qm::pickExtensionGroup(groups, m_selectedExtensionGroupID), m_extensionGrouping);
    emit extensionGroupsChanged();
}

} // namespace qm
