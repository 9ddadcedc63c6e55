#pragma once

#include "KeyedListModel.h"
#include "LinkAction.h"
#include "ListRows.h"

namespace qm {

// A grant list keyed by Grant::id. Roles: id, journalKey, service, permission,
// explanation, appName, appIdentifier (the app key), appPath, targetName,
// riskRank, riskBand, state, lastModified, isMissing, badgeText and
// badgeTone (the row's standing, as standingBadge gives it; empty text and
// the secondary tone for none); riskBand and badgeTone are typed (RiskBand, Tone);
// grantID (the id again, for rows that declare it as a required property,
// where "id" cannot be a name), isAutomatic, canReset, offersDisable,
// isTrusted, and linkAction (typed: what its link row's button does).
class GrantListModel final : public RecordListModel<GrantRow> {
public:
    // How the rows are shown: as listed, or as refused grants (an app pane's
    // turned-off and refused sections), whose link rows offer to enable them.
    enum class Shown { asListed, asRefused };

    explicit GrantListModel(QObject *parent = nullptr, Shown shown = Shown::asListed);
};

} // namespace qm

