#pragma once

#include "AppIdentity.h"
#include "Grant.h"
#include "InstalledApp.h"

#include <QString>
#include <QStringList>

namespace qm {

// What the edition limited to the Mac's own apps shows. Plain functions over
// values, safe on any thread.
namespace DefaultMacApps {

// Where the apps that come with the Mac live.
const QStringList &pathPrefixes();
// Apple bundle identifiers of apps the user installs, not part of the Mac.
const QStringList &nonDefaultAppleBundlePrefixes();

bool isDefaultMacPath(const QString &path);
// By its path when it has one, else by an Apple bundle identifier that is
// not one of the apps the user installs.
bool isDefaultMacIdentity(const AppIdentity &identity);
// The client and any automation target both come with the Mac.
bool isDefaultMacGrant(const Grant &grant);
// Signed by Apple and in one of the Mac's own app folders.
bool isDefaultMacApp(const InstalledApp &app);

} // namespace DefaultMacApps

} // namespace qm
