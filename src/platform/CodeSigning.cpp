/*
 * Answers signature questions from the file system alone: createStaticCode checks that the path
 * exists and wraps it, and checkValidity later looks for the signature folder under that stored
 * path.
 */
#include "CodeSigning.h"

#include <QFileInfo>

namespace qm {

namespace {

bool carriesSignatureFolder(const QString &path)
{
    return QFileInfo(path + QStringLiteral("/Contents/_CodeSignature")).isDir();
}

} // namespace

StaticCodeResult LinuxCodeSigning::createStaticCode(const QString &path, std::uint32_t) const
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {CodeSigningStatus::noCode, nullptr};
    return {CodeSigningStatus::success, std::make_unique<const StaticCode>(path)};
}

int LinuxCodeSigning::checkValidity(const StaticCode &code, std::uint32_t,
                                    const std::optional<QString> &requirement) const
{
    // Tested before the requirement, so code without the folder reports unsignedCode even when a
    // requirement is given.
    if (!carriesSignatureFolder(code.path()))
        return CodeSigningStatus::unsignedCode;
    // Nothing is verified here, so no requirement can be vouched for.
    return requirement ? CodeSigningStatus::requirementNotMet : CodeSigningStatus::success;
}

SigningInformation LinuxCodeSigning::signingInformation(const StaticCode &, std::uint32_t) const
{
    return {CodeSigningStatus::success, std::nullopt};
}

std::shared_ptr<const CodeSigning> defaultCodeSigning()
{
    // Built on the first call, which C++ makes thread-safe, then shared by all callers; the object
    // holds no state.
    static const auto signing = std::make_shared<const LinuxCodeSigning>();
    return signing;
}

} // namespace qm
