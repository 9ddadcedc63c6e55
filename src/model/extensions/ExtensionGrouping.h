#pragma once

#include <QString>
#include <optional>

namespace qm {

// How the extensions list groups its rows; the raw values are the picker's labels.
enum class ExtensionGrouping { byExtension, byApp };

QString extensionGroupingRawValue(ExtensionGrouping grouping);
// Exactly "By Extension" or "By App".
std::optional<ExtensionGrouping> extensionGroupingFromRawValue(const QString &raw);

} // namespace qm
