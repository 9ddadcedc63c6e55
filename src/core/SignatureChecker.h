#pragma once

#include "CodeSignature.h"
#include "CodeSigning.h"

#include <QString>

namespace qm {

// Verdicts on app signatures. Keeps no state: calls may run at once on any
// thread, each with its own code object.
namespace SignatureChecker {

// A requirement that only Apple's own code meets.
inline constexpr char appleRequirement[] = "anchor apple";
// Met only by code signed with a Developer ID certificate issued by Apple.
inline constexpr char developerIDRequirement[] =
    "anchor apple generic and certificate 1[field.1.2.840.113635.100.6.2.6] exists"
    " and certificate leaf[field.1.2.840.113635.100.6.1.13] exists";
// Met only by code that Apple signed for the App Store.
inline constexpr char appStoreRequirement[] =
    "anchor apple generic and certificate leaf[field.1.2.840.113635.100.6.1.9] exists";

inline constexpr char developerIDPrefix[] = "Developer ID Application:";

// Never fails: code that cannot be examined or verified is a trust class.
CodeSignature check(const QString &appPath, const CodeSigning &signing = *defaultCodeSigning());

} // namespace SignatureChecker

} // namespace qm
