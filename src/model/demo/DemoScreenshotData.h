#pragma once

#include "AppIdentity.h"
#include "AppModelServices.h"
#include "Grant.h"
#include "GrantChangeKind.h"
#include "GrantSnapshotEntry.h"
#include "InstalledApp.h"
#include "JournalEntry.h"
#include "ScanResult.h"
#include "ScreenshotDataSet.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// The synthetic icon of a demonstration app: a symbol on a named colour.
struct DemoAppIconStyle {
    QString symbol;
    // One of the platform's standard colour names ("orange", "blue", ...).
    QString color;

    bool operator==(const DemoAppIconStyle &) const = default;
};

// The fixed demonstration data of screenshot mode: fictitious apps, their
// grants and the user's notes about them. Constants are built once; the
// members that depend on the time take the moment of reading.
namespace DemoScreenshotData {

const QString &clipTapKey();
const QString &screenLensKey();
const QString &backupVaultKey();
const QString &keyViewKey();
const QString &macroRunnerKey();
const QString &retiredCaptureKey();
const QString &deskNotesKey();
const QString &meetingCameraKey();

// "/Applications/" + name + ".app".
QString demoPath(const QString &name);
AppIdentity app(const QString &name, const QString &key);
Grant grant(const QString &service, const AppIdentity &app, const QString &state, const QString &modified,
            const std::optional<AppIdentity> &automationTarget = std::nullopt);

const AppIdentity &clipTap();
const AppIdentity &screenLens();
const AppIdentity &backupVault();
const AppIdentity &keyView();
const AppIdentity &macroRunner();
const AppIdentity &retiredCapture();
const AppIdentity &deskNotes();
const AppIdentity &meetingCamera();
const AppIdentity &finder();

const Grant &clipTapAccessibility();
const Grant &screenLensCapture();
const Grant &backupVaultFullDisk();
const Grant &keyViewInput();
const Grant &macroRunnerAutomation();
const Grant &retiredCaptureScreen();
const Grant &deskNotesDocuments();
const Grant &meetingCameraDenied();

const QList<Grant> &grants();
const ScanResult &scanResult();
const QList<InstalledApp> &installedApps();
const QSet<QString> &presentPaths();
const QHash<QString, DemoAppIconStyle> &iconStyles();

// Built at every call.
QMap<QString, JournalEntry> journalEntries(const QDateTime &now);
QMap<QString, GrantChangeKind> changeMarkers();
QList<GrantSnapshotEntry> removedGrants();
QHash<QString, QSet<QString>> trustedPermissionSnapshots();
QSet<QString> securityTrustedAppKeys();
QString screenLensGrantID();
QString clipTapGrantID();
QString retiredCaptureGrantID();

// The style to draw for an app path; none for a path that is not one of the
// fictitious apps.
std::optional<DemoAppIconStyle> iconStyle(const QString &path);

// What each section picks as it is assigned.
Preselections preselections();

// Everything screenshot mode shows, read at the given moment.
ScreenshotDataSet dataSet(const QDateTime &now);

// The fictitious apps (all but Retired Capture Tool) are present whatever
// the disk holds; other paths as the disk says.
bool pathExists(const QString &path);
// Makes `services` those of screenshot mode showing the data set that
// `dataSetAt` gives, read at the services' clock at launch and at every
// Refresh: a schedule that shows it and scans nothing (no timer, no
// extension scan), the user's settings read but with the welcome finished,
// nothing hidden and its trust lists, all kept from being written, its journal
// and baseline changes in stores that keep nothing, no notices, its
// preselections, its apps' signatures as it says them (other paths checked
// as before), and every app shown, not only the default Mac apps.
void useIn(AppModelServices &services, const std::function<ScreenshotDataSet(const QDateTime &now)> &dataSetAt);
// The same with the demonstration data and its path check.
void useIn(AppModelServices &services);

} // namespace DemoScreenshotData

} // namespace qm
