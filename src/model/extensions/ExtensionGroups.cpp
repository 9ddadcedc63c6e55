/*
 * Sorts a flat list of extensions into groups, by type label or by parent app, and picks the group
 * to show. Both groupings work alike: one pass makes a group at the first extension of each key
 * and appends the extension to it, then the members are sorted, then the groups. Group ids carry a
 * prefix for their grouping, so an id such as "type|Finder" matches no group made by app.
 */
#include "ExtensionGroups.h"

#include "TextOrder.h"

#include <QHash>

#include <algorithm>

namespace qm {

namespace {

// Stands in for the parent path of extensions that have none, which gathers them under the id
// "app|__system__".
const QString systemGroupKey = QStringLiteral("__system__");

} // namespace

QList<ExtensionGroup> extensionGroups(const QList<InstalledExtension> &extensions, ExtensionGrouping grouping)
{
    return grouping == ExtensionGrouping::byApp ? extensionGroupsByApp(extensions) : extensionGroupsByType(extensions);
}

QList<ExtensionGroup> extensionGroupsByType(const QList<InstalledExtension> &extensions)
{
    QList<ExtensionGroup> groups;
    // Maps a type label to its group's position in the list. Positions stay right while the list
    // grows, where pointers to its elements might not; the groups are therefore sorted only after
    // this pass.
    QHash<QString, qsizetype> index;
    for (const InstalledExtension &extension : extensions) {
        auto it = index.constFind(extension.typeLabel);
        if (it == index.constEnd()) {
            ExtensionGroup group;
            group.id = QStringLiteral("type|") + extension.typeLabel;
            group.title = extension.typeLabel;
            group.subtitle = extensionTypeDescription(extension.typeLabel);
            group.symbol = extensionTypeSymbol(extension.typeLabel);
            group.order = extension.typeOrder;
            // The size before the append is the new group's position: 0 for the first. Appending
            // first would make it one too high.
            it = index.insert(extension.typeLabel, groups.size());
            groups.append(group);
        }
        groups[*it].items.append(extension);
    }
    for (ExtensionGroup &group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(), [](const InstalledExtension &a, const InstalledExtension &b) {
            return TextOrder::localizedLess(a.displayName, b.displayName);
        });
    }
    // The order is the typeOrder of the first extension met with that label. Groups of equal order
    // stay as they were first met, since the sort is stable.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ExtensionGroup &a, const ExtensionGroup &b) { return a.order < b.order; });
    return groups;
}

QList<ExtensionGroup> extensionGroupsByApp(const QList<InstalledExtension> &extensions)
{
    QList<ExtensionGroup> groups;
    QHash<QString, qsizetype> index;
    for (const InstalledExtension &extension : extensions) {
        const QString key = extension.parentAppPath.value_or(systemGroupKey);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            ExtensionGroup group;
            group.id = QStringLiteral("app|") + key;
            if (!extension.parentAppPath) {
                group.title = QStringLiteral("macOS");
                group.subtitle = QStringLiteral("Built-in system extensions");
                group.symbol = QStringLiteral("apple.logo");
                group.order = 1;
            } else {
                // Title and subtitle come from the first extension met for this app; later ones
                // only join the items.
                group.title = extension.displayName;
                group.subtitle = extension.parentBundleID.value_or(QString());
                group.iconPath = extension.parentAppPath;
                group.order = 0;
            }
            it = index.insert(key, groups.size());
            groups.append(group);
        }
        groups[*it].items.append(extension);
    }
    for (ExtensionGroup &group : groups) {
        // Type order decides first, so an app's extensions of one order stand together and names
        // matter only within it.
        std::stable_sort(group.items.begin(), group.items.end(), [](const InstalledExtension &a, const InstalledExtension &b) {
            if (a.typeOrder != b.typeOrder)
                return a.typeOrder < b.typeOrder;
            return TextOrder::localizedLess(a.displayName, b.displayName);
        });
    }
    // Apps have order 0 and the macOS group 1, so macOS comes last whatever the titles: an app
    // titled "Zebra" still stands before it.
    std::stable_sort(groups.begin(), groups.end(), [](const ExtensionGroup &a, const ExtensionGroup &b) {
        if (a.order != b.order)
            return a.order < b.order;
        return TextOrder::localizedLess(a.title, b.title);
    });
    return groups;
}

std::optional<ExtensionGroup> pickExtensionGroup(const QList<ExtensionGroup> &groups, const std::optional<QString> &id)
{
    if (groups.isEmpty())
        return std::nullopt;
    // An id that matches nothing, such as one kept from the other grouping, falls through to the
    // first group.
    if (id) {
        for (const ExtensionGroup &group : groups) {
            if (group.id == *id)
                return group;
        }
    }
    return groups.first();
}

} // namespace qm
