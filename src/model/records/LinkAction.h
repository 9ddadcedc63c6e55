#pragma once

#include <QObject>

namespace qm {

// What the one button of a grant's link row does.
namespace LinkActions {
Q_NAMESPACE
// "Enable in Settings", the destructive "Disable" (a confirmed reset), or
// "Remove in Settings".
enum class LinkAction { enableInSettings, disable, removeInSettings };
Q_ENUM_NS(LinkAction)
} // namespace LinkActions

using LinkActions::LinkAction;

// A row shown among the refused grants is enabled in the Settings, whatever
// else holds; a granted one is disabled here where the model offers that, and
// otherwise removed in the Settings.
inline LinkAction linkActionOf(bool shownRefused, bool offersDisable)
{
    if (shownRefused)
        return LinkAction::enableInSettings;
    return offersDisable ? LinkAction::disable : LinkAction::removeInSettings;
}

} // namespace qm
