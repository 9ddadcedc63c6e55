/*
 * Maps each kind of grant change to its raw text and its display text, and raw text back to a
 * kind.
 */
#include "GrantChangeKind.h"

namespace qm {

QString grantChangeKindRawValue(GrantChangeKind kind)
{
    switch (kind) {
    case GrantChangeKind::new_: return QStringLiteral("new");
    case GrantChangeKind::disabled: return QStringLiteral("disabled");
    // `changed` shares the final return, so every path gives a text.
    case GrantChangeKind::changed: break;
    }
    return QStringLiteral("changed");
}

QString grantChangeKindDisplayName(GrantChangeKind kind)
{
    switch (kind) {
    case GrantChangeKind::new_: return QStringLiteral("New");
    case GrantChangeKind::disabled: return QStringLiteral("Turned off");
    case GrantChangeKind::changed: break;
    }
    return QStringLiteral("Changed");
}

std::optional<GrantChangeKind> grantChangeKindFromRawValue(const QString &rawValue)
{
    // Compares against the raw texts written above, so both directions agree; the match is exact:
    // "new" is found, "New" is not.
    for (GrantChangeKind kind : {GrantChangeKind::new_, GrantChangeKind::changed, GrantChangeKind::disabled}) {
        if (grantChangeKindRawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

} // namespace qm
