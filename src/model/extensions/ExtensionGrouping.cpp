/*
 * Converts the grouping to its text and back; both directions must keep the same spellings, and
 * case counts, so "by app" gives no grouping.
 */
#include "ExtensionGrouping.h"

namespace qm {

QString extensionGroupingRawValue(ExtensionGrouping grouping)
{
    return grouping == ExtensionGrouping::byApp ? QStringLiteral("By App") : QStringLiteral("By Extension");
}

std::optional<ExtensionGrouping> extensionGroupingFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("By Extension"))
        return ExtensionGrouping::byExtension;
    if (raw == QLatin1String("By App"))
        return ExtensionGrouping::byApp;
    return std::nullopt;
}

} // namespace qm
