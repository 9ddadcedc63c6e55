#pragma once

#include "Tone.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace qm {

// Who signed an app, as far as its signature can be verified.
struct CodeSignature {
    enum class Trust {
        apple,
        developerID,
        appStore,
        otherSigned,
        unsigned_, // raw value "unsigned"; the bare word is reserved in C++
        invalid,
    };

    Trust trust = Trust::unsigned_;
    // The signer's readable name; none when there is nobody to name.
    std::optional<QString> signer;

    // Signed by Apple, an identified developer or the App Store.
    bool isTrustworthy() const { return isTrustworthy(trust); }
    static bool isTrustworthy(Trust trust);

    // How views show the verdict.
    // The heading of an app's signature: the signer, where one is named.
    QString title() const;
    // The sentence under that heading.
    QString description() const;
    // The line under an app's name in a list: the signer, where one is named.
    QString listText() const;
    // The symbol beside the heading.
    QString symbolName() const;
    // Green for an identified developer, orange unsigned, red invalid,
    // otherwise secondary.
    Tone tone() const;
    // The verdict is a warning (unsigned or invalid): its whole box is tinted.
    bool warns() const;

    static QString rawValue(Trust trust);
    static std::optional<Trust> trustFromRawValue(const QString &raw);

    bool operator==(const CodeSignature &) const = default;
};

size_t qHash(const CodeSignature &signature, size_t seed = 0) noexcept;

} // namespace qm
