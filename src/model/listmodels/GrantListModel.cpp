/*
 * Maps GrantRow records to named roles for a view, keyed by the grant's id. Most values come from
 * the grant itself, while standing, trust and reset state come from the row around it. The
 * constructor picks how link rows behave, and that choice reaches the role table as a bool before
 * the base class stores the table.
 */
#include "GrantListModel.h"

namespace qm {

namespace {

using Role = RecordListModel<GrantRow>::Role;

// The flag is captured by value, so the linkAction reader stays valid after this function returns.
// That role also depends on offersDisable(), so one changed row can announce both roles.
QList<Role> grantRoles(bool shownRefused)
{
    return {
        {"id", [](const GrantRow &r) { return QVariant(r.grant.id()); }},
        {"journalKey", [](const GrantRow &r) { return QVariant(r.grant.journalKey()); }},
        {"service", [](const GrantRow &r) { return QVariant(r.grant->service); }},
        {"permission", [](const GrantRow &r) { return QVariant(r.grant->permission); }},
        {"explanation", [](const GrantRow &r) { return QVariant(r.grant->explanation); }},
        {"appName", [](const GrantRow &r) { return QVariant(r.grant->app.bestDisplayName()); }},
        {"appNameIsIdentifier", [](const GrantRow &r) { return QVariant(r.grant->app.isNamedByIdentifier()); }},
        {"appIdentifier", [](const GrantRow &r) { return QVariant(r.grant->app.bestIdentifier()); }},
        {"appPath", [](const GrantRow &r) { return optionalRole(r.grant->app.path); }},
        {"targetName",
         [](const GrantRow &r) {
             // The target is tested before it is followed, and a grant without one gives a null
             // value.
             return r.grant->automationTarget ? QVariant(r.grant->automationTarget->bestDisplayName()) : QVariant();
         }},
        {"riskRank", [](const GrantRow &r) { return QVariant(qint64(r.grant->riskRank)); }},
        {"riskBand", [](const GrantRow &r) { return QVariant::fromValue(r.grant->riskBand()); }},
        {"state", [](const GrantRow &r) { return QVariant(r.grant->state); }},
        {"lastModified", [](const GrantRow &r) { return optionalRole(r.grant->lastModified); }},
        {"isMissing", [](const GrantRow &r) { return QVariant(r.isMissing); }},
        {"badgeText", [](const GrantRow &r) { return QVariant(r.badge().value_or(StandingBadge{}).text); }},
        {"badgeTone", [](const GrantRow &r) { return QVariant::fromValue(r.badge().value_or(StandingBadge{}).tone); }},
        {"grantID", [](const GrantRow &r) { return QVariant(r.grant.id()); }},
        {"isAutomatic", [](const GrantRow &r) { return QVariant(r.grant->isAutomaticGrant()); }},
        {"canReset", [](const GrantRow &r) { return QVariant(r.canReset); }},
        {"offersDisable", [](const GrantRow &r) { return QVariant(r.offersDisable()); }},
        {"isTrusted", [](const GrantRow &r) { return QVariant(r.isTrusted); }},
        {"linkAction",
         [shownRefused](const GrantRow &r) { return QVariant::fromValue(linkActionOf(shownRefused, r.offersDisable())); }},
    };
}

} // namespace

// Shown::asListed passes false and Shown::asRefused true. The base class has no way to replace its
// roles, so the mode is fixed for the model's life and a list in the other mode needs its own
// model.
GrantListModel::GrantListModel(QObject *parent, Shown shown)
    : RecordListModel<GrantRow>([](const GrantRow &row) { return row.grant.id(); },
                                grantRoles(shown == Shown::asRefused), parent)
{
}

} // namespace qm
