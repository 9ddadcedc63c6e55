/*
 * Maps each sort order to its texts. The enum's value indexes both tables, so their entries must
 * follow the order in which GrantSort declares its cases.
 */
#include "GrantSort.h"

namespace qm {

QString grantSortRawValue(GrantSort sort)
{
    static const char *const raw[] = {"risk", "recent", "app", "permission", "change"};
    return QString::fromLatin1(raw[static_cast<int>(sort)]);
}

QString grantSortDisplayName(GrantSort sort)
{
    static const char *const names[] = {"Risk", "Recent", "App", "Permission", "Change"};
    return QString::fromLatin1(names[static_cast<int>(sort)]);
}

} // namespace qm
