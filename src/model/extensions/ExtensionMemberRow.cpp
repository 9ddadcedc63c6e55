/*
 * Chooses a member row's two texts from the grouping and from whether the extension has a parent
 * app.
 */
#include "ExtensionMemberRow.h"

namespace qm {

QString ExtensionMemberRow::primaryText() const
{
    if (mode == ExtensionGrouping::byApp && ext.parentAppPath)
        return ext.typeLabel;
    return ext.displayName;
}

QString ExtensionMemberRow::secondaryText() const
{
    // Here the first text is the name, so the type goes in front of the bundle id.
    if (mode == ExtensionGrouping::byApp && !ext.parentAppPath)
        return ext.typeLabel + QStringLiteral(" \u00b7 ") + ext.extensionBundleID;
    return ext.extensionBundleID;
}

} // namespace qm
