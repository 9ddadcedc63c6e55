#include "SelectedPermission.h"

#include "CountText.h"

namespace qm {

QString SelectedPermission::holdersHeading() const
{
    return CountText::of(grantCount(), QStringLiteral("app")) + QStringLiteral(" with this permission");
}

SelectedPermission::SelectedPermission(QObject *parent)
    : QObject(parent)
    , m_grants(this)
{
}

QString SelectedPermission::riskBand() const
{
    return m_group ? riskBandRawValue(m_group->riskBand) : QString();
}

void SelectedPermission::set(const std::optional<QString> &listKey, const std::optional<PermissionGroup> &group,
                             QList<GrantRow> grantRows)
{
    const QString key = listKey.value_or(QString());
    // The header's fields; the grants have their own rows.
    const auto header = [](const std::optional<PermissionGroup> &g) {
        return g ? std::optional<PermissionGroup>(PermissionGroup{g->id, g->displayName, g->explanation, g->riskBand,
                                                                  g->riskRank, {}})
                 : std::nullopt;
    };
    const bool headerChanged = key != m_listKey || header(group) != header(m_group)
        || (group ? group->grants.size() : 0) != (m_group ? m_group->grants.size() : 0);
    m_listKey = key;
    m_group = group;
    m_grants.setRows(std::move(grantRows));
    if (headerChanged)
        emit changed();
}

} // namespace qm
