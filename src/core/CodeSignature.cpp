/*
 * Turns a signature verdict into the words, symbol and tone that views show, and into a raw text
 * value and back. The display methods choose by trust, and the title and list text put the
 * signer's name in place of a stock phrase for Developer ID and otherwise signed apps. The raw
 * value conversions share one table, so the two directions agree. Hashing covers the same fields
 * as equality, so signatures can serve as hash keys.
 */
#include "CodeSignature.h"

#include <array>
#include <utility>

namespace qm {

namespace {

using Trust = CodeSignature::Trust;

// Each trust value needs a row here: without one, rawValue() gives a null string and
// trustFromRawValue() cannot return it.
constexpr std::array<std::pair<Trust, const char *>, 6> rawValues{{
    {Trust::apple, "apple"},
    {Trust::developerID, "developerID"},
    {Trust::appStore, "appStore"},
    {Trust::otherSigned, "otherSigned"},
    {Trust::unsigned_, "unsigned"},
    {Trust::invalid, "invalid"},
}};

// The signer's name, when there is one to show.
std::optional<QString> namedSigner(const std::optional<QString> &signer)
{
    // An empty name counts as none, so a Developer ID signature whose signer is "" reads
    // "Identified developer", not a blank heading.
    return signer && !signer->isEmpty() ? signer : std::nullopt;
}

} // namespace

QString CodeSignature::title() const
{
    switch (trust) {
    case Trust::apple: return QStringLiteral("Apple");
    case Trust::developerID: return namedSigner(signer).value_or(QStringLiteral("Identified developer"));
    case Trust::appStore: return QStringLiteral("Mac App Store");
    case Trust::otherSigned: return namedSigner(signer).value_or(QStringLiteral("Signed"));
    case Trust::unsigned_: return QStringLiteral("Unsigned");
    // Leaves the switch for the return below, so a value outside the enum also reads as invalid.
    case Trust::invalid: break;
    }
    return QStringLiteral("Invalid signature");
}

QString CodeSignature::description() const
{
    switch (trust) {
    case Trust::apple: return QStringLiteral("Apple system software");
    case Trust::developerID: return QStringLiteral("Identified developer (Developer ID)");
    case Trust::appStore: return QStringLiteral("Distributed through the Mac App Store");
    case Trust::otherSigned: return QStringLiteral("Signed, but not a recognized distribution certificate");
    case Trust::unsigned_:
        return QStringLiteral("The developer can't be verified — be cautious granting it powerful access");
    case Trust::invalid: break;
    }
    return QStringLiteral("The code signature failed verification — this app may have been tampered with");
}

QString CodeSignature::listText() const
{
    switch (trust) {
    case Trust::apple: return QStringLiteral("Apple");
    case Trust::developerID: return namedSigner(signer).value_or(QStringLiteral("Identified developer"));
    case Trust::appStore: return QStringLiteral("Mac App Store");
    case Trust::otherSigned: return namedSigner(signer).value_or(QStringLiteral("Signed (unrecognized certificate)"));
    case Trust::invalid: return QStringLiteral("Signature failed verification");
    // Here unsigned, not invalid, shares the final return with values outside the enum.
    case Trust::unsigned_: break;
    }
    return QStringLiteral("No code signature");
}

QString CodeSignature::symbolName() const
{
    switch (trust) {
    case Trust::apple:
    case Trust::developerID:
    case Trust::appStore: return QStringLiteral("checkmark.seal.fill");
    case Trust::otherSigned: return QStringLiteral("seal");
    case Trust::unsigned_: return QStringLiteral("exclamationmark.triangle.fill");
    case Trust::invalid: break;
    }
    return QStringLiteral("xmark.seal.fill");
}

Tone CodeSignature::tone() const
{
    switch (trust) {
    case Trust::developerID: return Tone::green;
    case Trust::unsigned_: return Tone::orange;
    case Trust::invalid: return Tone::red;
    // Apple, App Store and otherwise signed apps land here, as would a newly added trust value.
    default: return Tone::secondary;
    }
}

bool CodeSignature::warns() const
{
    return trust == Trust::unsigned_ || trust == Trust::invalid;
}

bool CodeSignature::isTrustworthy(Trust trust)
{
    return trust == Trust::apple || trust == Trust::developerID || trust == Trust::appStore;
}

QString CodeSignature::rawValue(Trust trust)
{
    for (const auto &[value, raw] : rawValues) {
        if (value == trust)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<CodeSignature::Trust> CodeSignature::trustFromRawValue(const QString &raw)
{
    // The match is exact, case included: "unsigned" gives Trust::unsigned_, while "Unsigned" gives
    // nullopt.
    for (const auto &[value, text] : rawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

size_t qHash(const CodeSignature &signature, size_t seed) noexcept
{
    // Equality tells a missing signer from an empty one, though value_or() gives both the same
    // text; hashing has_value() keeps them apart here too.
    return qHashMulti(seed, static_cast<int>(signature.trust), signature.signer.has_value(),
                      signature.signer.value_or(QString()));
}

} // namespace qm
