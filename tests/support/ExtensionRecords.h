#pragma once

#include "InstalledExtension.h"

#include <QString>

#include <optional>

namespace qm::test {

// An extension row as the scan would record it: id from type, name and
// parent, identifier "com.example." + name.
inline InstalledExtension makeExtension(const QString &name, const QString &label, int order,
                                        const std::optional<QString> &parent = std::nullopt,
                                        const std::optional<QString> &parentID = std::nullopt, bool enabled = false)
{
    InstalledExtension e;
    e.id = label + QLatin1Char('|') + name + parent.value_or(QString());
    e.extensionBundleID = QStringLiteral("com.example.") + name;
    e.displayName = name;
    e.typeLabel = label;
    e.typeOrder = order;
    e.parentAppPath = parent;
    e.parentBundleID = parentID;
    e.isEnabled = enabled;
    return e;
}

} // namespace qm::test
