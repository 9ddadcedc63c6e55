/*
 * Holds the group and grouping that the detail pane shows and turns the group's extensions into
 * member rows. All state comes in through show, which fills the member list before it announces
 * the header, so a listener to changed finds both in step.
 */
#include "ExtensionGroupDetail.h"

#include "CountText.h"

namespace qm {

ExtensionGroupDetail::ExtensionGroupDetail(QObject *parent)
    : QObject(parent)
    , m_members(new ExtensionMemberListModel(this))
{
}

QString ExtensionGroupDetail::countHeading() const
{
    return m_group ? countHeading(m_group->items.size(), m_grouping) : QString();
}

QString ExtensionGroupDetail::countHeading(qsizetype count, ExtensionGrouping grouping)
{
    return CountText::of(count, grouping == ExtensionGrouping::byApp ? QStringLiteral("extension") : QStringLiteral("app"));
}

void ExtensionGroupDetail::show(const std::optional<ExtensionGroup> &group, ExtensionGrouping grouping)
{
    QList<ExtensionMemberRow> rows;
    if (group) {
        rows.reserve(group->items.size());
        for (const InstalledExtension &ext : group->items)
            rows.append(ExtensionMemberRow{ext, grouping});
    }
    // Compared before the members are overwritten; after the assignments it would be true each
    // time and changed would never be emitted.
    const bool same = group == m_group && grouping == m_grouping;
    m_group = group;
    m_grouping = grouping;
    m_members->setRows(std::move(rows));
    if (!same)
        emit changed();
}

} // namespace qm
