#pragma once

#include "ExtensionGrouping.h"
#include "InstalledExtension.h"

#include <QString>

namespace qm {

// One extension of the group the detail pane shows, with the grouping in
// force, which decides the row's two texts and its icon.
struct ExtensionMemberRow {
    InstalledExtension ext;
    ExtensionGrouping mode = ExtensionGrouping::byExtension;

    // By type the header names the type, so a row names its extension; by
    // app it names the app, so a row names its type, except in the group of
    // extensions that belong to no app.
    QString primaryText() const;
    QString secondaryText() const;

    bool operator==(const ExtensionMemberRow &) const = default;
};

} // namespace qm
