/*
 * Joins the path as text; it neither creates the folder nor checks that it exists.
 */
#include "SupportFolder.h"

namespace qm {

QString quillmereSupportFolder(const Paths &paths)
{
    QString base = paths.applicationSupportDirectory();
    if (base.isEmpty())
        base = paths.homeDirectory() + QStringLiteral("/Library/Application Support");
    return base + QStringLiteral("/Quillmere");
}

} // namespace qm
