#pragma once

#include "ExtensionGroup.h"
#include "ExtensionGrouping.h"
#include "InstalledExtension.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// The extensions list's groups, made afresh from the extensions each time.
// By type: one group per type label, in type order, members by name.
QList<ExtensionGroup> extensionGroupsByType(const QList<InstalledExtension> &extensions);
// By app: one group per parent app, by name, then one "macOS" group for the
// extensions without a parent app; members by type order, then name.
QList<ExtensionGroup> extensionGroupsByApp(const QList<InstalledExtension> &extensions);
QList<ExtensionGroup> extensionGroups(const QList<InstalledExtension> &extensions, ExtensionGrouping grouping);
// The group with this id; without an id, or when no group has it, the first
// group; none when there are no groups.
std::optional<ExtensionGroup> pickExtensionGroup(const QList<ExtensionGroup> &groups, const std::optional<QString> &id);

} // namespace qm
