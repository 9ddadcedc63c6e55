#pragma once

#include "BundleFactsCache.h"
#include "CodeSigning.h"
#include "InstalledApp.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

// Lists the app bundles lying directly in a set of folders, each with the
// verdict on its signature. Keeps no state but what it leaves in the bundle
// facts it is given: scans may run at once on any thread.
namespace InstalledAppsScanner {

// "/Applications", "/Applications/Utilities" and the home folder's
// "Applications", the home joined as text.
QStringList defaultDirectories();
QStringList defaultDirectories(const QString &homeDirectory);
// The folders of the Mac's built-in apps.
QStringList defaultMacOSDirectories();

// Never fails: a folder that cannot be listed is skipped. Sorted by name in
// the user's locale, ignoring case; equal names keep the order found. With
// `facts`, an app's Info.plist is read only when its stamp moved since any
// scan sharing them last read it.
QList<InstalledApp> scan(const QStringList &directories, const CodeSigning &signing = *defaultCodeSigning(),
                         BundleFactsCache *facts = nullptr);

} // namespace InstalledAppsScanner

} // namespace qm
