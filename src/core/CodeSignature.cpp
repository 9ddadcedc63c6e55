#include "CodeSignature.h"

#include <array>
#include <utility>

namespace qm {

namespace {

using Trust = CodeSignature::Trust;

constexpr std::array<std::pair<Trust, const char *>, 6> rawValues{{
    {Trust::apple, "apple"},
    {Trust::developerID, "developerID"},
    {Trust::appStore, "appStore"},
    {Trust::otherSigned, "otherSigned"},
    {Trust::unsigned_, "unsigned"},
    {Trust::invalid, "invalid"},
}};

} // namespace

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
    for (const auto &[value, text] : rawValues) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

size_t qHash(const CodeSignature &signature, size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(signature.trust), signature.signer.has_value(),
                      signature.signer.value_or(QString()));
}

} // namespace qm
