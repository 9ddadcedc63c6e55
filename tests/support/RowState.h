#pragma once

#include "MissingPaths.h"
#include "RowContext.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace qm::test {

// What list rows show beside a grant, held as plain values, for tests that
// make rows or a report without the model's objects. The context it gives
// reads these members: it lives no longer than this state.
struct RowState {
    QMap<QString, JournalEntry> journal{};
    QMap<QString, GrantChangeKind> markers{};
    // Path -> missing; every other path is asked of `pathExists`.
    QHash<QString, bool> missingPathCache{};
    PathCheck pathExists = [](const QString &) { return true; };
    QSet<QString> trusted{};
    QSet<QString> fullyTrusted{};
    QSet<QString> securityTrusted{};
    QDateTime now{};
    QTimeZone zone = QTimeZone::utc();
    std::function<bool(const Grant &grant)> canReset{};

    RowContext context() const
    {
        return RowContext{.journalEntries = journal,
                          .changeMarkers = markers,
                          .missingPathCache = missingPathCache,
                          .pathExists = pathExists,
                          .trustedAppKeys = trusted,
                          .fullyTrustedAppKeys = fullyTrusted,
                          .securityTrustedApps = securityTrusted,
                          .now = now,
                          .zone = zone,
                          .canReset = canReset};
    }
};

} // namespace qm::test
