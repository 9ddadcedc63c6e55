#include "SelectedPermission.h"

#include "CountText.h"
#include "RowContextSource.h"
#include "Selection.h"
#include "ShownGrants.h"

#include <algorithm>
#include <utility>

namespace qm {

PermissionDetailContent permissionDetailContent(const RowContext &context, const QList<PermissionGroup> &groups,
                                                std::optional<QString> key)
{
    // Without a picked key the shown group is the first one, so its key is the list's.
    if (!key && !groups.isEmpty())
        key = groups.first().id;
    // Shown unsearched: the search text alone leaves it.
    std::optional<PermissionGroup> shown;
    if (key) {
        const auto it = std::find_if(groups.cbegin(), groups.cend(),
                                     [&key](const PermissionGroup &g) { return g.id == *key; });
        if (it != groups.cend())
            shown = *it;
    }
    QList<GrantRow> rows = shown ? grantRows(context, shown->grants) : QList<GrantRow>();
    return {std::move(key), std::move(shown), std::move(rows)};
}

QString SelectedPermission::holdersHeading() const
{
    return CountText::of(grantCount(), QStringLiteral("app")) + QStringLiteral(" with this permission");
}

SelectedPermission::SelectedPermission(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_grants(this)
{
}

void SelectedPermission::followSelection()
{
    // Lists made meanwhile have shown the pick already.
    m_later.ask();
}

void SelectedPermission::followLists()
{
    // Marks alone change no group: the rows of the grants they reach are
    // edited where they stand, rather than every row of the group made again.
    if (const std::optional<MarksChanged> marks = m_sources.rows->marksChangedOnly()) {
        if (!marks->isEmpty()) {
            const RowContext context = m_sources.rows->rowContext();
            m_grants.editRows([&](const GrantRow &row, GrantRow &edited) {
                std::optional<GrantRow> remarked = remarkedRow(context, row, *marks);
                if (!remarked)
                    return KeyedListModel::RowFate::kept;
                edited = std::move(*remarked);
                return KeyedListModel::RowFate::changed;
            });
        }
        return;
    }
    update();
}

void SelectedPermission::update()
{
    m_later.done();
    const PermissionDetailContent shown = permissionDetailContent(
        m_sources.rows->rowContext(), m_sources.shown->permissionGroups(), m_sources.selection->selectedPermissionService());
    set(shown.key, shown.group, shown.rows);
}

RiskBand SelectedPermission::riskBand() const
{
    return m_group ? m_group->riskBand : RiskBand::unknown;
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
