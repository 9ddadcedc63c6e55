/*
 * Turns grants, app groups and installed apps into list rows by joining each with what a
 * RowContext holds: change markers, journal entries, trust sets and missing-path lookups. Grants
 * find their marker and journal entry through the same journalKey(). The row builders make one row
 * per input item and keep the input's order, so sorting and filtering belong to the caller.
 * appDetailContent() builds on grantRows(), so an app's detail derives its flags just as any other
 * list made through it.
 */
#include "RowContext.h"

#include "MissingPaths.h"

namespace qm {

std::optional<GrantChangeKind> changeKindOf(const QMap<QString, GrantChangeKind> &markers, const Grant &grant)
{
    // A failed lookup has to stay distinct from a found one: value() would hand back a default
    // kind for an unmarked grant, which reads as a real change.
    const auto it = markers.constFind(grant.journalKey());
    if (it == markers.constEnd())
        return std::nullopt;
    return *it;
}

// Falls back to a placeholder made for the key when the grant has no entry. The placeholder is
// only returned, never stored in the map, so reading a row doesn't create journal data.
JournalEntry journalEntryOf(const QMap<QString, JournalEntry> &entries, const Grant &grant, const QDateTime &now)
{
    const QString key = grant.journalKey();
    const auto it = entries.constFind(key);
    if (it != entries.constEnd())
        return *it;
    return JournalEntry::placeholder(key, now);
}

std::optional<GrantChangeKind> RowContext::changeKind(const Grant &grant) const
{
    return changeKindOf(changeMarkers, grant);
}

JournalEntry RowContext::entry(const Grant &grant) const
{
    return journalEntryOf(journalEntries, grant, now);
}

bool RowContext::isMissing(const std::optional<QString> &path) const
{
    return isMissingPath(path, missingPathCache, pathExists);
}

// Either set is enough, so a key held only in fullyTrustedAppKeys still counts as trusted.
bool RowContext::isTrusted(const QString &appKey) const
{
    return trustedAppKeys.contains(appKey) || fullyTrustedAppKeys.contains(appKey);
}

QList<GrantRow> grantRows(const RowContext &context, const QList<Grant> &grants)
{
    QList<GrantRow> rows;
    rows.reserve(grants.size());
    for (const Grant &grant : grants) {
        const JournalEntry journal = context.entry(grant);
        rows.append(GrantRow{SharedGrant(grant), context.changeKind(grant), context.isMissing(grant.app.path),
                             journal.status, journal.isReviewDue(context.now, context.zone),
                             context.canReset && context.canReset(grant.id()),
                             context.isTrusted(grant.app.bestIdentifier())});
    }
    return rows;
}

QList<AppGroupRow> appGroupRows(const RowContext &context, const QList<AppGroup> &groups)
{
    QList<AppGroupRow> rows;
    rows.reserve(groups.size());
    for (const AppGroup &group : groups) {
        rows.append(AppGroupRow{group, context.isTrusted(group.id), context.fullyTrustedAppKeys.contains(group.id),
                                context.isMissing(group.path)});
    }
    return rows;
}

QList<InstalledAppRow> installedAppRows(const RowContext &context, const QList<InstalledApp> &apps,
                                        const QSet<QString> &holders)
{
    QList<InstalledAppRow> rows;
    rows.reserve(apps.size());
    for (const InstalledApp &app : apps) {
        rows.append(InstalledAppRow{app, context.securityTrustedApps.contains(app.securityKey()),
                                    holdsPermissions(app, holders), {}, {}});
    }
    return rows;
}

AppGroupDetail::Content appDetailContent(const RowContext &context, const std::optional<AppGroup> &group)
{
    AppGroupDetail::Content content;
    content.group = group;
    // Without a group the content keeps its default flags and empty lists.
    if (!group)
        return content;
    content.isTrusted = context.isTrusted(group->id);
    content.isFullyTrusted = context.fullyTrustedAppKeys.contains(group->id);
    QList<Grant> turnedOff;
    QList<Grant> refused;
    // Splits the denied grants by marker. An unmarked grant compares unequal to disabled and so
    // lands in refused: with one marked disabled, one marked otherwise and one unmarked, turnedOff
    // gets one and refused two.
    for (const Grant &grant : group->denied) {
        if (context.changeKind(grant) == GrantChangeKind::disabled)
            turnedOff.append(grant);
        else
            refused.append(grant);
    }
    content.granted = grantRows(context, group->granted);
    content.turnedOff = grantRows(context, turnedOff);
    content.refused = grantRows(context, refused);
    if (context.extensions)
        content.extensions = AppGroupDetail::extensionsOf(*context.extensions, *group);
    return content;
}

} // namespace qm
