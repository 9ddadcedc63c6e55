#include "SignatureChecker.h"

namespace qm::SignatureChecker {

namespace {

using Trust = CodeSignature::Trust;
constexpr std::uint32_t validityFlags = CodeSigningFlag::doNotValidateResources;

// Certificate names end in a parenthesised identifier; only the last such
// part goes, together with the blank before it.
QString prettyName(const QString &name)
{
    const qsizetype open = name.lastIndexOf(QLatin1String(" ("));
    return open >= 0 ? name.left(open) : name;
}

std::optional<QString> leafCommonName(const CodeSigning &signing, const StaticCode &code)
{
    const SigningInformation info = signing.signingInformation(code, CodeSigningFlag::signingInformation);
    if (info.status != CodeSigningStatus::success || !info.certificateCommonNames
        || info.certificateCommonNames->isEmpty())
        return std::nullopt;
    return info.certificateCommonNames->constFirst();
}

// The prefix and the blank after it go; a name that is the bare prefix
// leaves an empty signer, not none.
QString afterPrefix(const QString &name, qsizetype prefixSize)
{
    return name.size() > prefixSize + 1 ? name.mid(prefixSize + 1) : QStringLiteral("");
}

bool meets(const CodeSigning &signing, const StaticCode &code, const char *requirement)
{
    return signing.checkValidity(code, validityFlags, QString::fromLatin1(requirement))
        == CodeSigningStatus::success;
}

bool namesAppStore(const QString &name)
{
    return name == QLatin1String("Apple Mac OS Application Signing")
        || name.contains(QLatin1String("Mac App"), Qt::CaseSensitive);
}

} // namespace

CodeSignature check(const QString &appPath, const CodeSigning &signing)
{
    const StaticCodeResult created = signing.createStaticCode(appPath, CodeSigningFlag::defaults);
    if (created.status != CodeSigningStatus::success || !created.code)
        return {Trust::unsigned_, std::nullopt};
    const StaticCode &code = *created.code;

    const int validity = signing.checkValidity(code, validityFlags, std::nullopt);
    if (validity == CodeSigningStatus::unsignedCode)
        return {Trust::unsigned_, std::nullopt};
    if (validity != CodeSigningStatus::success)
        return {Trust::invalid, std::nullopt};

    if (meets(signing, code, appleRequirement))
        return {Trust::apple, QStringLiteral("Apple")};

    const QString name = leafCommonName(signing, code).value_or(QString());

    // Anyone can make a certificate with any name: the name picks the class,
    // but only Apple's anchored requirement confirms it.
    static const QLatin1String prefix(developerIDPrefix);
    if (name.startsWith(prefix) && meets(signing, code, developerIDRequirement))
        return {Trust::developerID, prettyName(afterPrefix(name, prefix.size()))};
    if (namesAppStore(name) && meets(signing, code, appStoreRequirement))
        return {Trust::appStore, QStringLiteral("Mac App Store")};

    if (name.isEmpty())
        return {Trust::otherSigned, std::nullopt};
    return {Trust::otherSigned, prettyName(name)};
}

} // namespace qm::SignatureChecker
