/*
 * Turns a filter into its raw or display text by using the enum value as a table index, so both
 * tables must list their texts in the order GrantFilter declares its values.
 */
#include "GrantFilter.h"

namespace qm {

QString grantFilterRawValue(GrantFilter filter)
{
    static const char *const raw[] = {"all", "changes", "missingApp", "needsNote",
                                      "reviewDue", "reviewLater", "removeSoon", "highRisk"};
    return QString::fromLatin1(raw[static_cast<int>(filter)]);
}

QString grantFilterDisplayName(GrantFilter filter)
{
    static const char *const names[] = {"All", "Changes", "Missing app", "Needs note",
                                        "Review due", "Review later", "Remove soon", "High risk"};
    return QString::fromLatin1(names[static_cast<int>(filter)]);
}

} // namespace qm
