#include "MissingPaths.h"

namespace qm {

bool refreshMissingPaths(QHash<QString, bool> &missing, const std::function<bool(const QString &)> &isMissing)
{
    bool changed = false;
    for (auto it = missing.begin(); it != missing.end(); ++it) {
        const bool gone = isMissing(it.key());
        changed = changed || gone != *it;
        *it = gone;
    }
    return changed;
}

} // namespace qm
