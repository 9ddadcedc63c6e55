/*
 * Gives an installed app's badge its word, tone and tip, each method testing a trustworthy
 * signature first, then the user's safe mark, then the kind of signature, so a case changed in one
 * must be changed in all three for them to agree.
 */
#include "ListRows.h"

namespace qm {

QString InstalledAppRow::badgeText() const
{
    if (app.signature.isTrustworthy())
        return QStringLiteral("Identified");
    // The mark is tested before the signature's faults: a marked app with an invalid signature
    // reads "Marked safe", in green.
    if (isSecurityTrusted)
        return QStringLiteral("Marked safe");
    switch (app.signature.trust) {
    case CodeSignature::Trust::unsigned_: return QStringLiteral("Unsigned");
    case CodeSignature::Trust::invalid: return QStringLiteral("Invalid");
    default: return QStringLiteral("Unrecognized");
    }
}

Tone InstalledAppRow::badgeTone() const
{
    if (app.signature.isTrustworthy() || isSecurityTrusted)
        return Tone::green;
    // Only an invalid signature is red; unsigned and unrecognized ones are both orange.
    return app.signature.trust == CodeSignature::Trust::invalid ? Tone::red : Tone::orange;
}

QString InstalledAppRow::badgeTip() const
{
    if (app.signature.isTrustworthy())
        return QStringLiteral("macOS can name the developer who signed this app.");
    if (isSecurityTrusted)
        return QStringLiteral("You marked this app as safe, so it's no longer flagged.");
    switch (app.signature.trust) {
    case CodeSignature::Trust::unsigned_:
        return QStringLiteral("No code signature, so the developer can't be identified.");
    case CodeSignature::Trust::invalid:
        return QStringLiteral("The code signature failed verification — this app may have been tampered with.");
    default: return QStringLiteral("Signed, but by a certificate macOS doesn't recognize.");
    }
}

} // namespace qm
