/*
 * Maps an extension's type label to a one-line description and a symbol name, both read from one
 * constant table. Both public lookups go through findType and then apply their own fallback, so a
 * label without a row, or a row without a description, still gives usable text.
 */
#include "ExtensionGroup.h"

#include <array>

namespace qm {

namespace {

// Holds pointers to string literals only, which lets the table be constexpr and leaves nothing to
// free.
struct TypeRow {
    const char *label;
    // None: the generic description.
    const char *description;
    // Read without a null check once the row is found, so each new row needs one: a null here
    // would give an empty text, not the generic symbol.
    const char *symbol;
};

// The scan's thirteen labels, and two that older sources name.
constexpr std::array<TypeRow, 15> typeRows{{
    {"Actions", "Offer quick actions on selected content.", "bolt"},
    {"Camera Extensions", "Provide a virtual camera other apps can use (system extension).", "camera"},
    {"Dock Tiles", "Customize the app's Dock icon \u2014 badges, menus, or previews.", "dock.rectangle"},
    {"Driver Extensions", "Provide device drivers that run in user space (system extension).", "cpu"},
    {"File Providers", "Provide files (e.g. cloud storage) that show up in Finder.", "cloud"},
    {"File System Extensions", "Let macOS mount and read additional disk / file-system formats.", "externaldrive"},
    {"Finder", "Quick Actions available in Finder \u2014 its preview pane and right-click menu.", "wand.and.stars"},
    {"Finder Extensions", nullptr, "macwindow"},
    {"Network Extensions", "Filter, tunnel, or proxy network traffic (VPNs, content filters).", "network"},
    {"Photos Editing", "Edit images from inside the Photos app.", "photo"},
    {"Quick Look", "Provide previews and thumbnails for file types.", "eye"},
    {"Sharing", "Add destinations to the system Share menu.", "square.and.arrow.up"},
    {"Spotlight", "Index app content so it appears in Spotlight search.", "magnifyingglass"},
    {"Audio Plug-ins", "Provide audio effects or instruments to other apps.", "waveform"},
    {"Screen Savers", nullptr, "display"},
}};

// Compares whole labels with case, so "finder" finds nothing. The result points into the static
// table and stays valid; null means an unknown label.
const TypeRow *findType(const QString &label)
{
    for (const TypeRow &row : typeRows) {
        if (label == QString::fromUtf8(row.label))
            return &row;
    }
    return nullptr;
}

} // namespace

QString extensionTypeDescription(const QString &typeLabel)
{
    const TypeRow *row = findType(typeLabel);
    // Two cases end in the generic text: no row, and a row with a null description. "Finder
    // Extensions" takes the second, yet still has its own symbol, "macwindow".
    return row && row->description ? QString::fromUtf8(row->description)
                                   : QStringLiteral("App extension registered with macOS.");
}

QString extensionTypeSymbol(const QString &typeLabel)
{
    const TypeRow *row = findType(typeLabel);
    return row ? QString::fromUtf8(row->symbol) : QStringLiteral("puzzlepiece.extension");
}

} // namespace qm
