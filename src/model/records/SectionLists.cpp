#include "SectionLists.h"

#include "GrantSort.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace qm {

namespace {

bool isVisible(const RowContext &context, const Grant &grant, const GrantVisibility &visibility)
{
    if (!visibility.showAllPermissions && !grant.isEverydayPermission())
        return false;
    if (visibility.hideDeletedApps && context.isAppOrFileMissing(grant))
        return false;
    return !(visibility.hideTrustedApps && context.trustedAppKeys.contains(grant.app.bestIdentifier()));
}

// Whether a grant's row belongs in Needs attention, as grantRow() would make it.
bool needsAttention(const RowContext &context, const Grant &grant)
{
    if (context.isAppOrFileMissing(grant))
        return true;
    const JournalEntry *entry = context.entryOrNone(grant);
    return entry && (entry->status == JournalStatus::removeSoon || context.isReviewDue(entry));
}

// Each grant list's rule: the grants it holds, and its order (by risk, the
// order the grants come in, unless it says another).
struct GrantListRule {
    GrantList list;
    bool (*holds)(const RowContext &context, const Grant &grant);
    std::optional<GrantSort> order;
    // `holds` or `order` reads the change markers.
    bool followsMarkers = false;
};

// In GrantList's order.
constexpr std::array<GrantListRule, grantListCount> grantListRules{{
    {GrantList::recent, [](const RowContext &context, const Grant &grant) { return context.isChangedSinceReview(grant); },
     GrantSort::change, true},
    {GrantList::needsAttention, needsAttention, std::nullopt},
    {GrantList::highRisk, [](const RowContext &, const Grant &grant) { return grant.riskBand() == RiskBand::high; },
     std::nullopt},
}};

constexpr bool rulesInListOrder()
{
    for (std::size_t i = 0; i < grantListCount; ++i) {
        if (std::size_t(grantListRules[i].list) != i)
            return false;
    }
    return true;
}
static_assert(rulesInListOrder(), "one rule a grant list, in GrantList's order");

// The grants of a list's rows, for the sort orders.
struct RowGrants {
    const QList<GrantRow> &rows;
    qsizetype size() const { return rows.size(); }
    const Grant &at(qsizetype i) const { return *rows.at(i).grant; }
};

} // namespace

QList<SharedGrant> grantsByRisk(const SharedGrants &grantedGrants)
{
    const QList<SharedGrant> &shared = grantedGrants.shared();
    QList<SharedGrant> byRisk;
    byRisk.reserve(shared.size());
    for (const qsizetype place : sortedPlaces(grantedGrants, GrantSort::risk, {}))
        byRisk.append(shared.at(place));
    return byRisk;
}

SectionGrantRows sectionGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility)
{
    SectionGrantRows lists;
    // A subset of the risk order is in the risk order.
    std::array<bool, grantListCount> holds{};
    for (const SharedGrant &grant : byRisk) {
        if (!isVisible(context, *grant, visibility))
            continue;
        // Most grants land in no list: whether one does is looked up first,
        // and its whole row made only then.
        bool any = false;
        for (std::size_t i = 0; i < grantListCount; ++i) {
            holds[i] = grantListRules[i].holds(context, *grant);
            any = any || holds[i];
        }
        if (!any)
            continue;
        const GrantRow row = grantRow(context, grant);
        for (std::size_t i = 0; i < grantListCount; ++i) {
            if (holds[i])
                lists.lists[i].append(row);
        }
    }
    // A list in another order is sorted; the rows come in the risk order,
    // which the sort keeps among equals.
    for (const GrantListRule &rule : grantListRules) {
        if (!rule.order)
            continue;
        QList<GrantRow> &rows = lists[rule.list];
        const QList<qsizetype> places = sortedPlaces(GrantsView(RowGrants{rows}), *rule.order, context.changeMarkers);
        QList<GrantRow> sorted;
        sorted.reserve(places.size());
        for (const qsizetype place : places)
            sorted.append(std::move(rows[place]));
        rows = std::move(sorted);
    }
    return lists;
}

std::optional<GrantRowsAdded> grantRowsAdding(const RowContext &context, const QList<SharedGrant> &byRisk,
                                              const GrantVisibility &visibility, const SectionGrantRows &lists,
                                              const QSet<QString> &apps)
{
    GrantRowsAdded result;
    // A list in the risk order is walked beside the grants, its next row
    // compared by address; a list in another order has its grants looked
    // up, and is sorted again once the new rows are among them.
    std::array<qsizetype, grantListCount> next{};
    std::array<QHash<const Grant *, qsizetype>, grantListCount> placeOf;
    std::array<QList<qsizetype>, grantListCount> byRiskOrder;
    for (const GrantListRule &rule : grantListRules) {
        if (!rule.order)
            continue;
        const QList<GrantRow> &rows = lists[rule.list];
        QHash<const Grant *, qsizetype> &places = placeOf[std::size_t(rule.list)];
        places.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            places.insert(&*rows.at(i).grant, i);
    }
    for (const SharedGrant &grant : byRisk) {
        const Grant *at = &*grant;
        std::optional<GrantRow> row;
        if (apps.contains(grant->app.bestIdentifier()) && isVisible(context, *grant, visibility))
            row = grantRow(context, grant);
        for (const GrantListRule &rule : grantListRules) {
            const std::size_t i = std::size_t(rule.list);
            const QList<GrantRow> &rows = lists.lists[i];
            QList<qsizetype> &order = rule.order ? byRiskOrder[i] : result.order[i];
            if (rule.order) {
                if (const auto found = placeOf[i].constFind(at); found != placeOf[i].cend())
                    order.append(*found);
            } else if (next[i] < rows.size() && &*rows.at(next[i]).grant == at) {
                order.append(next[i]++);
            }
            if (row && rule.holds(context, *grant)) {
                result.added.lists[i].append(*row);
                order.append(-result.added.lists[i].size());
            }
        }
    }
    for (const GrantListRule &rule : grantListRules) {
        const std::size_t i = std::size_t(rule.list);
        const QList<GrantRow> &rows = lists.lists[i];
        if (!rule.order) {
            if (next[i] != rows.size())
                return std::nullopt;
            continue;
        }
        const QList<qsizetype> &merged = byRiskOrder[i];
        if (merged.size() != rows.size() + result.added.lists[i].size())
            return std::nullopt;
        // Sorted as sectionGrantRows() sorts the list: stable, over the rows in the risk order.
        QList<GrantRow> inRiskOrder;
        inRiskOrder.reserve(merged.size());
        for (const qsizetype place : merged)
            inRiskOrder.append(place >= 0 ? rows.at(place) : result.added.lists[i].at(-place - 1));
        for (const qsizetype place :
             sortedPlaces(GrantsView(RowGrants{inRiskOrder}), *rule.order, context.changeMarkers))
            result.order[i].append(merged.at(place));
    }
    return result;
}

bool followsChangeMarkers(GrantList list)
{
    return grantListRules[std::size_t(list)].followsMarkers;
}

QList<GrantRow> remarkedGrantRows(const RowContext &context, const QList<SharedGrant> &byRisk,
                                  const GrantVisibility &visibility, GrantList list, const QList<GrantRow> &rows,
                                  const QSet<QString> &changed, const QSet<QString> &gained)
{
    const GrantListRule &rule = grantListRules[std::size_t(list)];
    QList<GrantRow> remade;
    remade.reserve(rows.size() + gained.size());
    QSet<const Grant *> held;
    for (const GrantRow &row : rows) {
        if (!gained.isEmpty())
            held.insert(&*row.grant);
        if (!changed.contains(row.grant.journalKey()))
            remade.append(row);
        else if (rule.holds(context, *row.grant))
            remade.append(grantRow(context, row.grant));
    }
    // The grants that came in are found among all: only when some did.
    if (!gained.isEmpty()) {
        for (const SharedGrant &grant : byRisk) {
            if (gained.contains(grant.journalKey()) && !held.contains(&*grant) && isVisible(context, *grant, visibility)
                && rule.holds(context, *grant))
                remade.append(grantRow(context, grant));
        }
    }
    // Put in the order sectionGrantRows() gives, which sorts a subset of
    // the risk order stably: the granted grants share one list, so their
    // addresses are in its order, which the risk order keeps among equals.
    std::sort(remade.begin(), remade.end(),
              [](const GrantRow &a, const GrantRow &b) { return std::less<const Grant *>()(&*a.grant, &*b.grant); });
    const auto reordered = [&remade](const QList<qsizetype> &places) {
        QList<GrantRow> sorted;
        sorted.reserve(places.size());
        for (const qsizetype place : places)
            sorted.append(std::move(remade[place]));
        remade = std::move(sorted);
    };
    reordered(sortedPlaces(GrantsView(RowGrants{remade}), GrantSort::risk, context.changeMarkers));
    if (rule.order)
        reordered(sortedPlaces(GrantsView(RowGrants{remade}), *rule.order, context.changeMarkers));
    return remade;
}

QList<AppGroup> listedAppGroups(const RowContext &context, const QList<AppGroup> &all,
                                const GrantVisibility &visibility, bool highRiskOnly)
{
    QList<AppGroup> groups;
    for (const AppGroup &group : all) {
        if (visibility.hideDeletedApps && context.isMissing(group.path))
            continue;
        if (visibility.hideTrustedApps && context.trustedAppKeys.contains(group.id))
            continue;
        if (highRiskOnly && !group.hasHighRisk())
            continue;
        groups.append(group);
    }
    return groups;
}

} // namespace qm
