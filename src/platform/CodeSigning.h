#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace qm {

// Flag bits a caller passes to the code-signing service. No other bits exist.
namespace CodeSigningFlag {
inline constexpr std::uint32_t defaults = 0;
// Ask for the signing certificates along with the signing information.
inline constexpr std::uint32_t signingInformation = 2;
// Verify the executable and its signature, not the bundle's sealed resources.
inline constexpr std::uint32_t doNotValidateResources = 4;
} // namespace CodeSigningFlag

// Results of the service's calls. Callers only tell success and unsigned
// code apart; every other value means "failed" and is the service's own.
namespace CodeSigningStatus {
inline constexpr int success = 0;
inline constexpr int unsignedCode = -67062;
inline constexpr int noCode = -1;            // nothing at the path to examine
inline constexpr int invalidSignature = -2;  // signed, but the signature does not verify
inline constexpr int requirementNotMet = -3; // valid, but not what the requirement asks for
inline constexpr int badRequirement = -4;    // the requirement text does not compile
inline constexpr int notAvailable = -5;      // the information cannot be produced
} // namespace CodeSigningStatus

// The code at one path as the service sees it. Made only by a service and
// only meaningful to the service that made it; released with its owner.
class StaticCode {
public:
    explicit StaticCode(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

struct StaticCodeResult {
    int status = CodeSigningStatus::noCode;
    std::unique_ptr<const StaticCode> code; // may be null even on success
};

struct SigningInformation {
    int status = CodeSigningStatus::notAvailable;
    // The common name of each certificate of the signing chain, leaf first;
    // none for a certificate whose name cannot be read. Absent when the
    // information carries no certificate list at all.
    std::optional<QList<std::optional<QString>>> certificateCommonNames;
};

// The calls the signature checker makes of the system's code-signing service.
// Implementations keep no per-call state: any number of threads may use one
// service at once, each with its own code objects.
class CodeSigning {
public:
    virtual ~CodeSigning() = default;

    virtual StaticCodeResult createStaticCode(const QString &path, std::uint32_t flags) const = 0;
    // Verifies the signature and, when a requirement text is given, that the
    // code satisfies it.
    virtual int checkValidity(const StaticCode &code, std::uint32_t flags,
                              const std::optional<QString> &requirement) const = 0;
    virtual SigningInformation signingInformation(const StaticCode &code, std::uint32_t flags) const = 0;
};

// Linux cannot verify a signature, so nothing it answers is ever trustworthy:
// a bundle with Contents/_CodeSignature/ is "validly signed" by a party it
// cannot name and satisfies no requirement; anything else that exists is
// unsigned; a missing path yields no code object.
class LinuxCodeSigning final : public CodeSigning {
public:
    StaticCodeResult createStaticCode(const QString &path, std::uint32_t flags) const override;
    int checkValidity(const StaticCode &code, std::uint32_t flags,
                      const std::optional<QString> &requirement) const override;
    SigningInformation signingInformation(const StaticCode &code, std::uint32_t flags) const override;
};

std::shared_ptr<const CodeSigning> defaultCodeSigning();

} // namespace qm
