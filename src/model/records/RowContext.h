#pragma once

#include "AppGroup.h"
#include "Grant.h"
#include "GrantChangeKind.h"
#include "InstalledApp.h"
#include "InstalledExtension.h"
#include "JournalEntry.h"
#include "ListRows.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace qm {

// The change marker of the grant among these, if any.
std::optional<GrantChangeKind> changeKindOf(const QMap<QString, GrantChangeKind> &markers, const Grant &grant);
// The grant's entry among these, or a fresh one dated `now`.
JournalEntry journalEntryOf(const QMap<QString, JournalEntry> &entries, const Grant &grant, const QDateTime &now);

// Whether grant rows show these two entries alike: the same status and
// review-due mark, no entry showing as a fresh one.
bool entriesShowAlike(const JournalEntry *a, const JournalEntry *b, const QDateTime &now, const QTimeZone &zone);
// The same for every key of two journals.
bool journalsShowAlike(const QMap<QString, JournalEntry> &a, const QMap<QString, JournalEntry> &b,
                       const QDateTime &now, const QTimeZone &zone);

// What the list rows show beside their grant, app or installed app, as the
// state stands when the lists are made. Holds references: it lives no longer
// than one update of the lists.
struct RowContext {
    const QMap<QString, JournalEntry> &journalEntries;
    const QMap<QString, GrantChangeKind> &changeMarkers;
    // Path -> missing, as the last look found them; other paths are looked up.
    const QHash<QString, bool> &missingPathCache;
    // Whether something exists at a path the cache has not seen.
    const std::function<bool(const QString &path)> &pathExists;
    const QSet<QString> &trustedAppKeys;
    const QSet<QString> &fullyTrustedAppKeys;
    // By InstalledApp::securityKey.
    const QSet<QString> &securityTrustedApps;
    QDateTime now{};
    // The user's calendar: review dates count in its days.
    QTimeZone zone{};
    // Whether the system tool can reset this displayed grant; none for none.
    std::function<bool(const Grant &grant)> canReset{};
    // The installed extensions, when the app detail lists them.
    const QList<InstalledExtension> *extensions = nullptr;
    // They are listed but the first extension scan has not answered yet.
    bool extensionsPending = false;

    // The same context reading these journal entries instead.
    RowContext withJournalEntries(const QMap<QString, JournalEntry> &entries) const;
    std::optional<GrantChangeKind> changeKind(const Grant &grant) const;
    // The grant's entry, or a fresh one dated now.
    JournalEntry entry(const Grant &grant) const;
    bool isMissing(const std::optional<QString> &path) const;
    // The grant's entry among journalEntries, or none.
    const JournalEntry *entryOrNone(const Grant &grant) const;
    // The grant's standing (GrantStanding.h) as this state has it; review
    // due of the grant's entry or none, looked up once by the caller.
    bool isChangedSinceReview(const Grant &grant) const;
    bool isAppOrFileMissing(const Grant &grant) const;
    bool isReviewDue(const JournalEntry *entry) const;
    // Trusted, or fully trusted.
    bool isTrusted(const QString &appKey) const;
};

// What changed of the marks rows show when nothing else did: the apps whose
// trust mark changed and the journal keys whose change marker came, went or
// changed kind. A row of any other app and key shows what it showed.
struct MarksChanged {
    QSet<QString> apps;
    QSet<QString> journalKeys;
    // qHash of each of `apps`, which a grant row keeps of its own app's key.
    QSet<size_t> appHashes;

    static MarksChanged of(QSet<QString> apps, QSet<QString> journalKeys);
    bool isEmpty() const { return apps.isEmpty() && journalKeys.isEmpty(); }
};

// The row of a grant list that shows this grant, with its badges and flags.
GrantRow grantRow(const RowContext &context, SharedGrant grant);
// A row made before only these marks changed, as `context` shows it now;
// none when it shows the same. Only a row of a changed app or key has its
// grant read.
std::optional<GrantRow> remarkedRow(const RowContext &context, const GrantRow &row, const MarksChanged &changed);
// The rows of a grant list, with the badges and flags each row shows.
QList<GrantRow> grantRows(const RowContext &context, const QList<Grant> &grants);
// Rows sharing the grants' records.
QList<GrantRow> grantRows(const RowContext &context, const SharedGrants &grants);
QList<AppGroupRow> appGroupRows(const RowContext &context, const QList<AppGroup> &groups);
// `holders`: the app keys of the apps that hold a listed permission.
QList<InstalledAppRow> installedAppRows(const RowContext &context, const QList<InstalledApp> &apps,
                                        const QSet<QString> &holders);
} // namespace qm
