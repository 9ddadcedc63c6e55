#include "TCCScanner.h"

#include "IsoDate.h"
#include "LocationClientsReader.h"
#include "NotificationPrefsReader.h"
#include "PlistStore.h"
#include "ScannerError.h"
#include "TccDatabaseReader.h"
#include "TccValues.h"
#include "TextOrder.h"
#include "TextRanks.h"

#include <QDateTime>
#include <QScopeGuard>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace qm {

// Grants are moved between containers many times per scan; a throwing move
// would make the containers copy instead.
static_assert(std::is_nothrow_move_constructible_v<Grant>);

namespace {

// ---- the merge -----------------------------------------------------------------

// Equal exactly when the journal keys are equal (Base64 is one-to-one and "."
// is no Base64 character; absent and empty both give an empty part), without
// encoding every grant.
QString mergeTarget(const Grant &grant)
{
    return grant.automationTarget ? grant.automationTarget->bestIdentifier() : QString();
}

size_t mergeHash(const Grant &grant)
{
    return qHashMulti(0, grant.client, grant.service, mergeTarget(grant));
}

bool sameMergeKey(const Grant &a, const Grant &b)
{
    return a.client == b.client && a.service == b.service && a.identityKind == b.identityKind
        && mergeTarget(a) == mergeTarget(b);
}

// Finds the slot of a grant's merge key, a slot being a place in `kept`: an
// open-addressing table of slot numbers, with each slot's hash beside it so
// that a probe that meets another key rarely compares texts.
class MergeSlots {
public:
    explicit MergeSlots(size_t count)
    {
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        m_table.assign(size, empty);
        m_hashes.reserve(count);
    }
    // The slot holding the key of `grant`, or `newSlot` after making it one.
    template <typename GrantAt>
    size_t find(const Grant &grant, size_t newSlot, const GrantAt &grantInSlot)
    {
        const size_t hash = mergeHash(grant);
        const size_t mask = m_table.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = m_table[at];
            if (slot == empty) {
                m_table[at] = std::uint32_t(newSlot);
                m_hashes.push_back(hash);
                return newSlot;
            }
            if (m_hashes[slot] == hash && sameMergeKey(grantInSlot(slot), grant))
                return slot;
        }
    }

private:
    static constexpr std::uint32_t empty = ~std::uint32_t(0);
    std::vector<std::uint32_t> m_table;
    std::vector<size_t> m_hashes;
};


// Puts the element at `from[i]` at `i`, for every i; `from` is a permutation
// of the list's indexes. Each element moves once, along the cycles.
void gatherInPlace(QList<Grant> &list, const std::vector<size_t> &from)
{
    std::vector<bool> done(from.size(), false);
    for (size_t start = 0; start < from.size(); ++start) {
        if (done[start] || from[start] == start) {
            done[start] = true;
            continue;
        }
        Grant held = std::move(list[qsizetype(start)]);
        size_t at = start;
        for (;;) {
            done[at] = true;
            const size_t next = from[at];
            if (next == start) {
                list[qsizetype(at)] = std::move(held);
                break;
            }
            list[qsizetype(at)] = std::move(list[qsizetype(next)]);
            at = next;
        }
    }
}

int stateStrength(const QString &state)
{
    if (state == TccValues::stateAllowed || state == TccValues::stateLimited)
        return 3;
    if (state == TccValues::stateDenied)
        return 1;
    return 0;
}

// Every file whose stamp shows a change to what a scan reads.
QStringList stampedFiles(const TCCScannerOptions &options)
{
    QStringList files;
    for (const QString &path : options.databasePaths)
        files << TccDatabaseReader::stampedFiles(path);
    return files << options.locationClientsPaths << options.notificationPrefsPaths;
}

} // namespace

TCCScanner::TCCScanner(TCCScannerOptions options)
    : TCCScanner(std::move(options), Environment{})
{
}

TCCScanner::TCCScanner(TCCScannerOptions options, Environment environment)
    : m_options(std::move(options))
    , m_resolver(std::move(environment.searchRoots), std::move(environment.registry))
    , m_openCheck(std::move(environment.openCheck))
    , m_stampedFiles(stampedFiles(m_options))
    , m_changes(m_openCheck)
{
}

ScanResult TCCScanner::scan()
{
    StoreChangeCheck::Scan seen;
    seen.stampedAtNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    seen.inputs = StoreChangeCheck::stampsOf(m_stampedFiles);
    ScanResult result = scanAll(seen);
    m_changes.scanned(std::move(seen));
    return result;
}

std::optional<ScanResult> TCCScanner::scanIfChanged()
{
    if (!m_changes.mayHaveChanged(StoreChangeCheck::stampsOf(m_stampedFiles)))
        return std::nullopt;
    return scan();
}

void TCCScanner::givenUp()
{
    m_changes.givenUp();
}

QString TCCScanner::storeBeingRead() const
{
    const std::lock_guard lock(m_reading->mutex);
    return m_reading->store;
}

void TCCScanner::setStoreBeingRead(const QString &path)
{
    const std::lock_guard lock(m_reading->mutex);
    m_reading->store = path;
}

ScanResult TCCScanner::scanAll(StoreChangeCheck::Scan &seen)
{
    const auto readingNone = qScopeGuard([this] { setStoreBeingRead(QString()); });
    TccDatabaseReader databases(m_options, m_resolver, m_openCheck);
    LocationClientsReader locationClients(m_resolver, m_openCheck);
    NotificationPrefsReader notificationPrefs(m_resolver, m_openCheck);
    QList<Grant> grants;
    QList<ScanIssue> issues;
    QStringList unreadSources;

    for (const QString &path : m_options.databasePaths) {
        setStoreBeingRead(path);
        StoreChangeCheck::Failure missing{};
        if (TccDatabaseReader::isMissing(path, missing)) {
            issues.append({path, QStringLiteral("Database not found."), std::nullopt});
            seen.failed(missing, {path});
            continue;
        }
        try {
            databases.read(path, grants);
        } catch (const ScannerError &error) {
            issues.append(TccDatabaseReader::issue(path, error));
            seen.failed(error.failure(), TccDatabaseReader::files(path));
        }
    }

    const bool accessBlocked =
        std::any_of(issues.cbegin(), issues.cend(), [](const ScanIssue &issue) { return issue.isAccessDenied(); });

    if (!m_options.locationClientsPaths.isEmpty()) {
        std::optional<PlistStore::ReadError> lastError;
        QString lastPath;
        bool read = false;
        for (const QString &path : m_options.locationClientsPaths) {
            setStoreBeingRead(path);
            try {
                QList<Grant> location = locationClients.read(path);
                for (Grant &grant : location) {
                    if (TccValues::passesStateFilter(grant, m_options.includeDenied))
                        grants.append(std::move(grant));
                }
                read = true;
                break;
            } catch (const PlistStore::ReadError &error) {
                lastError = error;
                lastPath = path;
                seen.failed(error.failure(), {path});
            }
        }
        if (!read) {
            const bool missing = lastError && lastError->isMissing();
            const bool refused = lastError && lastError->isRefused();
            QString suggestion;
            // Neither access nor the system's version is to blame when the
            // register is no file at all: say what it is.
            if (lastError && lastError->isNotRegularFile())
                suggestion = TccValues::notRegularFileMessage(lastPath);
            else if (refused || accessBlocked)
                suggestion = QStringLiteral("This locationd file looks protected on your macOS \u2014 grant "
                                            "Quillmere Full Disk Access and reopen.");
            else
                suggestion = QStringLiteral("Location is read from locationd (no special access needed where the "
                                            "file exists); it may not be present on this macOS version.");
            issues.append({
                m_options.locationClientsPaths.first(),
                missing ? QStringLiteral("Location data isn't present on this Mac.")
                        : QStringLiteral("Location data couldn't be read."),
                suggestion,
            });
            unreadSources += m_options.locationClientsPaths.mid(1);
        }
    }

    for (const QString &path : m_options.notificationPrefsPaths) {
        setStoreBeingRead(path);
        try {
            grants.append(notificationPrefs.read(path));
        } catch (const PlistStore::ReadError &error) {
            // Notification preferences are optional: unreadable ones add nothing
            // to the issues, but new-grant notices must know they were not read.
            unreadSources.append(path);
            seen.failed(error.failure(), {path});
        }
    }

    setStoreBeingRead(QString());

    // One grant per journal key; a later one replaces the held one only when
    // strictly stronger. Grants stay where they are; only indexes move.
    std::vector<size_t> kept;
    kept.reserve(size_t(grants.size()));
    {
        MergeSlots merge(size_t(grants.size()));
        const auto grantInSlot = [&](size_t slot) -> const Grant & { return grants.at(qsizetype(kept[slot])); };
        for (size_t i = 0; i < size_t(grants.size()); ++i) {
            const Grant &grant = grants.at(qsizetype(i));
            const size_t slot = merge.find(grant, kept.size(), grantInSlot);
            if (slot == kept.size())
                kept.push_back(i);
            else if (stateStrength(grant.state) > stateStrength(grants.at(qsizetype(kept[slot])).state))
                kept[slot] = i;
        }
    }

    // Risk first, then permission and app name in plain order.
    const std::vector<int> permissionRanks =
        TextOrder::plainRanks(kept.size(), [&](size_t k) { return grants.at(qsizetype(kept[k])).permission; });
    const std::vector<int> appNameRanks =
        TextOrder::plainRanks(kept.size(), [&](size_t k) { return grants.at(qsizetype(kept[k])).app.bestDisplayName(); });
    struct SortEntry {
        std::int64_t riskRank;
        int permission;
        int appName;
        size_t index;
    };
    std::vector<SortEntry> order;
    order.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        order.push_back({grants.at(qsizetype(kept[k])).riskRank, permissionRanks[k], appNameRanks[k], kept[k]});
    std::stable_sort(order.begin(), order.end(), [](const SortEntry &a, const SortEntry &b) {
        if (a.riskRank != b.riskRank)
            return a.riskRank > b.riskRank;
        if (a.permission != b.permission)
            return a.permission < b.permission;
        return a.appName < b.appName;
    });

    // Into that order where they stand, the grants merged away behind, then
    // cut off: the list is never held twice.
    std::vector<size_t> from;
    from.reserve(size_t(grants.size()));
    for (const SortEntry &entry : order)
        from.push_back(entry.index);
    {
        std::vector<bool> placed(size_t(grants.size()), false);
        for (size_t k : kept)
            placed[k] = true;
        for (size_t i = 0; i < size_t(grants.size()); ++i) {
            if (!placed[i])
                from.push_back(i);
        }
    }
    gatherInPlace(grants, from);
    grants.resize(qsizetype(order.size()));
    // Row numbers far beyond the rows reserved room the result need not keep.
    if (grants.capacity() > 2 * grants.size() + 1024)
        grants.squeeze();

    ScanResult result;
    result.generatedAt = IsoDate::format(QDateTime::currentDateTimeUtc());
    result.databases = m_options.databasePaths + m_options.locationClientsPaths;
    result.grants = std::move(grants);
    result.issues = std::move(issues);
    result.unreadSources = std::move(unreadSources);
    return result;
}

} // namespace qm
