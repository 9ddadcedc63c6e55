/*
 * Makes the rows that lists show for grants, app groups and installed apps, with the marks read
 * from one RowContext. The free functions hold the rules, and the context's methods bind them to
 * its own maps, date and zone. grantRow() builds a complete row, while remarkedRow() edits an
 * existing one for trust and change marks alone, using the hashes that MarksChanged::of()
 * prepares. The journal comparisons judge two journals by status and review mark, not by their
 * full content.
 */
#include "RowContext.h"

#include "GrantStanding.h"
#include "MissingPaths.h"

namespace qm {

std::optional<GrantChangeKind> changeKindOf(const QMap<QString, GrantChangeKind> &markers, const Grant &grant)
{
    const auto it = markers.constFind(grant.journalKey());
    if (it == markers.constEnd())
        return std::nullopt;
    return *it;
}

JournalEntry journalEntryOf(const QMap<QString, JournalEntry> &entries, const Grant &grant, const QDateTime &now)
{
    const QString key = grant.journalKey();
    const auto it = entries.constFind(key);
    if (it != entries.constEnd())
        return *it;
    // The fresh entry goes back by value and is not put into the map, so asking about a grant
    // leaves the journal as it was.
    return JournalEntry::placeholder(key, now);
}

bool entriesShowAlike(const JournalEntry *a, const JournalEntry *b, const QDateTime &now, const QTimeZone &zone)
{
    // Reduces an entry to the pair compared. Having no entry counts as unknown and not due, so it
    // equals an entry with status unknown and no review due; nothing else in the entries is
    // compared.
    const auto shown = [&](const JournalEntry *entry) {
        return entry ? std::pair(entry->status, entry->isReviewDue(now, zone)) : std::pair(JournalStatus::unknown, false);
    };
    return shown(a) == shown(b);
}

bool journalsShowAlike(const QMap<QString, JournalEntry> &a, const QMap<QString, JournalEntry> &b,
                       const QDateTime &now, const QTimeZone &zone)
{
    // Maps that share their data hold the same entries, so the walk can be skipped. Not sharing
    // proves no difference, hence the walk below.
    if (a.isSharedWith(b))
        return true;
    // Both in key order: one walk pairs the entries of each key.
    auto inA = a.cbegin();
    auto inB = b.cbegin();
    while (inA != a.cend() || inB != b.cend()) {
        const JournalEntry *entryA = nullptr;
        const JournalEntry *entryB = nullptr;
        // The smaller key is taken alone and only its side moves on, leaving the other pointer
        // null. With keys 1, 3 in a and 2, 3 in b, the rounds are 1 against none, none against 2,
        // then 3 with 3. The end tests come first because an end iterator has no key to read.
        if (inB == b.cend() || (inA != a.cend() && inA.key() < inB.key())) {
            entryA = &*inA++;
        } else if (inA == a.cend() || inB.key() < inA.key()) {
            entryB = &*inB++;
        } else {
            entryA = &*inA++;
            entryB = &*inB++;
            // Equal entries need no review-due calculation; unequal ones may still show alike and
            // go on to the test below.
            if (*entryA == *entryB)
                continue;
        }
        if (!entriesShowAlike(entryA, entryB, now, zone))
            return false;
    }
    return true;
}

std::optional<GrantChangeKind> RowContext::changeKind(const Grant &grant) const
{
    return changeKindOf(changeMarkers, grant);
}

JournalEntry RowContext::entry(const Grant &grant) const
{
    return journalEntryOf(journalEntries, grant, now);
}

RowContext RowContext::withJournalEntries(const QMap<QString, JournalEntry> &entries) const
{
    // The new context refers to the given entries without copying them, so they must outlive it.
    // Members with default values fall back to those if left out of this list, so a member added
    // to RowContext has to be added here too.
    RowContext context{.journalEntries = entries,
                       .changeMarkers = changeMarkers,
                       .missingPathCache = missingPathCache,
                       .pathExists = pathExists,
                       .trustedAppKeys = trustedAppKeys,
                       .fullyTrustedAppKeys = fullyTrustedAppKeys,
                       .securityTrustedApps = securityTrustedApps,
                       .now = now,
                       .zone = zone,
                       .canReset = canReset,
                       .extensions = extensions,
                       .extensionsPending = extensionsPending};
    return context;
}

bool RowContext::isMissing(const std::optional<QString> &path) const
{
    return isMissingPath(path, missingPathCache, pathExists);
}

bool RowContext::isChangedSinceReview(const Grant &grant) const
{
    // The qm:: is needed: inside the class, the method of the same name hides the free function.
    return qm::isChangedSinceReview(changeMarkers, grant);
}

bool RowContext::isAppOrFileMissing(const Grant &grant) const
{
    return qm::isAppOrFileMissing(grant, missingPathCache, pathExists);
}

const JournalEntry *RowContext::entryOrNone(const Grant &grant) const
{
    const auto entry = journalEntries.constFind(grant.journalKey());
    // The pointer leads into the journal map itself, so it holds only as long as that map is
    // neither changed nor destroyed.
    return entry != journalEntries.constEnd() ? &*entry : nullptr;
}

bool RowContext::isReviewDue(const JournalEntry *entry) const
{
    return qm::isReviewDue(entry, now, zone);
}

bool RowContext::isTrusted(const QString &appKey) const
{
    return trustedAppKeys.contains(appKey) || fullyTrustedAppKeys.contains(appKey);
}

GrantRow grantRow(const RowContext &context, SharedGrant grant)
{
    // The entry looked up, not copied: a grant without one shows a fresh entry's status.
    const JournalEntry *entry = context.entryOrNone(*grant);
    const auto marker = context.changeMarkers.constFind(grant.journalKey());
    const std::optional<GrantChangeKind> change =
        marker != context.changeMarkers.constEnd() ? std::optional<GrantChangeKind>(*marker) : std::nullopt;
    const bool missing = context.isAppOrFileMissing(*grant);
    const bool reviewDue = context.isReviewDue(entry);
    // Calling an empty std::function throws, so it is tested first; without one, no row can be
    // reset.
    const bool canReset = context.canReset && context.canReset(*grant);
    const QString appKey = grant->app.bestIdentifier();
    const bool trusted = context.isTrusted(appKey);
    // The braces are evaluated left to right, so the grant is moved away first. Whatever is needed
    // from it, the app key included, has to be read above this line.
    return GrantRow{std::move(grant), change,  missing,      entry ? entry->status : JournalStatus::unknown,
                    reviewDue,        canReset, trusted, qHash(appKey)};
}

MarksChanged MarksChanged::of(QSet<QString> apps, QSet<QString> journalKeys)
{
    // The sets are moved into the result first, so the hashes must be taken from its own member
    // and not from the emptied parameter. They must be made with the same qHash call as in
    // grantRow(), or remarkedRow() would miss rows.
    MarksChanged changed{std::move(apps), std::move(journalKeys), {}};
    for (const QString &app : std::as_const(changed.apps))
        changed.appHashes.insert(qHash(app));
    return changed;
}

std::optional<GrantRow> remarkedRow(const RowContext &context, const GrantRow &row, const MarksChanged &changed)
{
    // The hash kept in the row turns away other apps without reading the grant. Two keys can share
    // a hash, so the set of keys has the last word.
    const bool appChanged =
        changed.appHashes.contains(row.appKeyHash) && changed.apps.contains(row.grant->app.bestIdentifier());
    const bool keyChanged = !changed.journalKeys.isEmpty() && changed.journalKeys.contains(row.grant.journalKey());
    if (!appChanged && !keyChanged)
        return std::nullopt;
    GrantRow edited = row;
    if (appChanged)
        edited.isTrusted = context.isTrusted(row.grant->app.bestIdentifier());
    if (keyChanged)
        edited.change = context.changeKind(*row.grant);
    // A changed mark need not change the row: an app going from trusted to fully trusted has
    // isTrusted true before and after, so its row is left alone.
    if (edited == row)
        return std::nullopt;
    return edited;
}

QList<GrantRow> grantRows(const RowContext &context, const QList<Grant> &grants)
{
    QList<GrantRow> rows;
    rows.reserve(grants.size());
    for (const SharedGrant &grant : SharedGrant::of(grants))
        rows.append(grantRow(context, grant));
    return rows;
}

QList<GrantRow> grantRows(const RowContext &context, const SharedGrants &grants)
{
    QList<GrantRow> rows;
    rows.reserve(grants.size());
    for (const SharedGrant &grant : grants.shared())
        rows.append(grantRow(context, grant));
    return rows;
}

QList<AppGroupRow> appGroupRows(const RowContext &context, const QList<AppGroup> &groups)
{
    QList<AppGroupRow> rows;
    rows.reserve(groups.size());
    for (const AppGroup &group : groups) {
        // The group's id serves as the app key. The two trust flags differ: a key only in
        // trustedAppKeys gives true and false, one in fullyTrustedAppKeys gives true and true.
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
        // Trust here comes from securityTrustedApps alone; the trusted app keys that mark grant
        // and group rows play no part.
        rows.append(InstalledAppRow{app, context.securityTrustedApps.contains(app.securityKey()),
                                    holdsPermissions(app, holders), {}, {}});
    }
    return rows;
}

} // namespace qm
