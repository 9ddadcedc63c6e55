/*
 * Builds a fixed set of made-up apps with their grants, notes, change markers and trust, and
 * installs it in an AppModelServices in place of real scan results. The pieces lean on one
 * another: keys make identities, identities make grants, and the journal, markers and trust take
 * their keys from those grants, so they agree without being typed twice. Shared constants are
 * built at their first call and kept, while whatever is returned by value is built again per call.
 * dataSet gathers the pieces for one moment, and useIn reads them once for the service fields and
 * hands the same reader to the schedule.
 */
#include "DemoScreenshotData.h"

#include "AppSettings.h"
#include "AppTrust.h"
#include "JournalStore.h"
#include "MissingPaths.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "ScreenshotDefaults.h"
#include "ScreenshotSchedule.h"
#include "SidebarItem.h"
#include "TrustedAppsRecord.h"
#include "UserDefaults.h"

#include "Catalog.h"
#include "CodeSignature.h"

namespace qm::DemoScreenshotData {

namespace {

// Both each grant's sourceDatabase and the scan result's list take this name, so a grant's source
// is found among the scanned ones.
const QString demoDatabase = QStringLiteral("Screenshot demo data");

} // namespace

// A static inside the function is built at the first call, so a key is ready whichever file asks
// first, and the reference stays valid until exit. Identities, installed apps and trust all refer
// to an app through these keys.
const QString &clipTapKey() { static const QString key = QStringLiteral("example.demo.ClipTapHelper"); return key; }
const QString &screenLensKey() { static const QString key = QStringLiteral("example.demo.ScreenLensPreview"); return key; }
const QString &backupVaultKey() { static const QString key = QStringLiteral("example.demo.BackupVault"); return key; }
const QString &keyViewKey() { static const QString key = QStringLiteral("example.demo.KeyViewTrainer"); return key; }
const QString &macroRunnerKey() { static const QString key = QStringLiteral("example.demo.MacroRunner"); return key; }
const QString &retiredCaptureKey() { static const QString key = QStringLiteral("example.demo.RetiredCaptureTool"); return key; }
const QString &deskNotesKey() { static const QString key = QStringLiteral("example.demo.DeskNotes"); return key; }
const QString &meetingCameraKey() { static const QString key = QStringLiteral("example.demo.MeetingCamera"); return key; }

// Goes by the display name, not the key: "ClipTap Helper" gives "/Applications/ClipTap
// Helper.app". Installed apps, present paths and icons take the path from the identity, so a
// renamed app keeps matching in all of them.
QString demoPath(const QString &name)
{
    return QStringLiteral("/Applications/") + name + QStringLiteral(".app");
}

// Always sets the identifier and the path, which is why the tables below may dereference path
// without testing it.
AppIdentity app(const QString &name, const QString &key)
{
    return AppIdentity{name, key, demoPath(name)};
}

// Fills a grant from one identity so that its typed fields and the raw row tell the same story.
// The client fields depend on each other and are set in order: client, then clientType, then the
// identityKind that reads clientType.
Grant grant(const QString &service, const AppIdentity &app, const QString &state, const QString &modified,
            const std::optional<AppIdentity> &automationTarget)
{
    Grant g;
    g.sourceDatabase = demoDatabase;
    g.setService(quillmereServiceInfo(service));
    g.state = state;
    g.app = app;
    g.automationTarget = automationTarget;
    // The bundle identifier wins, then the path, then the display name. Clip Tap's grant therefore
    // has the client "example.demo.ClipTapHelper", clientType 0 and the kind "bundle id"; an
    // identity with just a path would get that path, 1 and "path".
    g.client = app.bundleIdentifier ? *app.bundleIdentifier : app.path ? *app.path : app.bestDisplayName();
    g.clientType = app.bundleIdentifier ? 0 : 1;
    g.identityKind = *g.clientType == 0 ? QStringLiteral("bundle id") : QStringLiteral("path");
    g.lastModified = modified;
    g.authReason = 4;
    // The same values again as text, to be kept in step with the fields above: auth_reason repeats
    // authReason. For auth_value, "denied" gives "0" and every other state "2", so a new kind of
    // state needs its own case here.
    g.raw = {
        {QStringLiteral("service"), service},
        {QStringLiteral("client"), g.client},
        {QStringLiteral("client_type"), QString::number(*g.clientType)},
        {QStringLiteral("auth_value"), state == QLatin1String("denied") ? QStringLiteral("0") : QStringLiteral("2")},
        {QStringLiteral("auth_reason"), QStringLiteral("4")},
        {QStringLiteral("last_modified"), modified},
    };
    return g;
}

// Each identity is built once and shared by reference. The display names are typed again in
// installedApps(), so a name changed here must be changed there too.
const AppIdentity &clipTap() { static const AppIdentity a = app(QStringLiteral("ClipTap Helper"), clipTapKey()); return a; }
const AppIdentity &screenLens() { static const AppIdentity a = app(QStringLiteral("ScreenLens Preview"), screenLensKey()); return a; }
const AppIdentity &backupVault() { static const AppIdentity a = app(QStringLiteral("Backup Vault"), backupVaultKey()); return a; }
const AppIdentity &keyView() { static const AppIdentity a = app(QStringLiteral("KeyView Trainer"), keyViewKey()); return a; }
const AppIdentity &macroRunner() { static const AppIdentity a = app(QStringLiteral("Macro Runner"), macroRunnerKey()); return a; }
const AppIdentity &deskNotes() { static const AppIdentity a = app(QStringLiteral("Desk Notes"), deskNotesKey()); return a; }
const AppIdentity &meetingCamera() { static const AppIdentity a = app(QStringLiteral("Meeting Camera"), meetingCameraKey()); return a; }

// Has a grant and an icon but is left out of installedApps() and presentPaths(), which is what
// makes its grant a leftover. The path is spelled out and equals what demoPath would give for this
// name.
const AppIdentity &retiredCapture()
{
    static const AppIdentity a{QStringLiteral("Retired Capture Tool"), retiredCaptureKey(),
                               QStringLiteral("/Applications/Retired Capture Tool.app")};
    return a;
}

// Serves as the automation target of Macro Runner's grant. It is not among presentPaths(), so
// whether it exists is asked of the disk.
const AppIdentity &finder()
{
    static const AppIdentity a{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"),
                               QStringLiteral("/System/Library/CoreServices/Finder.app")};
    return a;
}

namespace {

// The grants in their list order: service, app, state, last change, and
// whether the app automates Finder.
struct GrantRow {
    const char *service;
    // A function rather than an identity: the table can then be set up without building any
    // identity, and each one is made when grants() walks the rows.
    const AppIdentity &(*app)();
    const char *state;
    const char *modified;
    bool automatesFinder;
};

// The named accessors below pick grants by position, so a row inserted or moved here shifts them
// silently. Add new rows at the end, or renumber the accessors with them.
const GrantRow grantRows[] = {
    {"kTCCServiceAccessibility", clipTap, "allowed", "2026-06-30T18:12:00Z", false},
    {"kTCCServiceScreenCapture", screenLens, "allowed", "2026-06-30T17:45:00Z", false},
    {"kTCCServiceSystemPolicyAllFiles", backupVault, "allowed", "2026-06-28T12:20:00Z", false},
    {"kTCCServiceListenEvent", keyView, "allowed", "2026-06-25T09:33:00Z", false},
    {"kTCCServiceAppleEvents", macroRunner, "allowed", "2026-06-30T16:05:00Z", true},
    {"kTCCServiceScreenCapture", retiredCapture, "allowed", "2026-06-14T08:10:00Z", false},
    {"kTCCServiceSystemPolicyDocumentsFolder", deskNotes, "allowed", "2026-06-20T14:25:00Z", false},
    {"kTCCServiceCamera", meetingCamera, "denied", "2026-06-26T11:03:00Z", false},
};

} // namespace

// Built on the first call and never changed after, so references to its elements stay valid. The
// Finder target is attached where the row asks for it, which is Macro Runner's row alone; the
// others get no target.
const QList<Grant> &grants()
{
    static const QList<Grant> list = [] {
        QList<Grant> built;
        for (const GrantRow &row : grantRows)
            built.append(grant(QString::fromLatin1(row.service), row.app(), QString::fromLatin1(row.state),
                               QString::fromLatin1(row.modified),
                               row.automatesFinder ? std::optional<AppIdentity>(finder()) : std::nullopt));
        return built;
    }();
    return list;
}

// Positions in grantRows, counted from 0: at(4) is the Apple Events row of Macro Runner, the one
// with a target. An index past the last row is a programming error that at() does not report in a
// release build.
const Grant &clipTapAccessibility() { return grants().at(0); }
const Grant &screenLensCapture() { return grants().at(1); }
const Grant &backupVaultFullDisk() { return grants().at(2); }
const Grant &keyViewInput() { return grants().at(3); }
const Grant &macroRunnerAutomation() { return grants().at(4); }
const Grant &retiredCaptureScreen() { return grants().at(5); }
const Grant &deskNotesDocuments() { return grants().at(6); }
const Grant &meetingCameraDenied() { return grants().at(7); }

// The scan time is fixed and later than every last change in the rows, the newest being
// 2026-06-30T18:12:00Z. Keep it so when a row gets a newer date. The journal's dates, by contrast,
// follow the clock.
const ScanResult &scanResult()
{
    static const ScanResult result{QStringLiteral("2026-07-01T04:00:00Z"), {demoDatabase}, grants(), {}};
    return result;
}

// The signatures given here are also the verdicts that useIn hands out by path. Between them the
// entries cover unsigned, invalid, other-signed, developer, store and platform signatures. Safari
// has no grant and no icon style, so it stands for an installed app without either.
const QList<InstalledApp> &installedApps()
{
    using Trust = CodeSignature::Trust;
    static const QList<InstalledApp> apps{
        {QStringLiteral("ClipTap Helper"), clipTapKey(), *clipTap().path, {Trust::unsigned_, std::nullopt}},
        {QStringLiteral("KeyView Trainer"), keyViewKey(), *keyView().path, {Trust::unsigned_, std::nullopt}},
        {QStringLiteral("Macro Runner"), macroRunnerKey(), *macroRunner().path,
         {Trust::otherSigned, QStringLiteral("Unrecognized Certificate")}},
        {QStringLiteral("ScreenLens Preview"), screenLensKey(), *screenLens().path, {Trust::invalid, std::nullopt}},
        {QStringLiteral("Backup Vault"), backupVaultKey(), *backupVault().path,
         {Trust::developerID, QStringLiteral("Sample Backup Co.")}},
        {QStringLiteral("Desk Notes"), deskNotesKey(), *deskNotes().path,
         {Trust::developerID, QStringLiteral("Example Notes LLC")}},
        {QStringLiteral("Meeting Camera"), meetingCameraKey(), *meetingCamera().path,
         {Trust::appStore, QStringLiteral("Mac App Store")}},
        {QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"),
         QStringLiteral("/System/Volumes/Preboot/Cryptexes/App/System/Applications/Safari.app"),
         {Trust::apple, QStringLiteral("Apple")}},
    };
    return apps;
}

const QSet<QString> &presentPaths()
{
    // Retired Capture Tool is gone: its grant is a leftover.
    static const QSet<QString> paths{*clipTap().path,    *screenLens().path, *backupVault().path,
                                     *keyView().path,    *macroRunner().path, *deskNotes().path,
                                     *meetingCamera().path};
    return paths;
}

// Keyed by the full path, and Retired Capture Tool is included: its grant is still listed, and
// there is no bundle to take an icon from.
const QHash<QString, DemoAppIconStyle> &iconStyles()
{
    static const QHash<QString, DemoAppIconStyle> styles{
        {*clipTap().path, {QStringLiteral("cursorarrow.click.2"), QStringLiteral("orange")}},
        {*screenLens().path, {QStringLiteral("rectangle.inset.filled.and.person.filled"), QStringLiteral("blue")}},
        {*backupVault().path, {QStringLiteral("externaldrive.badge.checkmark"), QStringLiteral("green")}},
        {*keyView().path, {QStringLiteral("keyboard"), QStringLiteral("purple")}},
        {*macroRunner().path, {QStringLiteral("gearshape.2"), QStringLiteral("indigo")}},
        {*retiredCapture().path, {QStringLiteral("video.slash"), QStringLiteral("red")}},
        {*deskNotes().path, {QStringLiteral("doc.text"), QStringLiteral("teal")}},
        {*meetingCamera().path, {QStringLiteral("video"), QStringLiteral("cyan")}},
    };
    return styles;
}

QMap<QString, JournalEntry> journalEntries(const QDateTime &now)
{
    // Takes the key from the grant, the same one the map below files the entry under, so the two
    // cannot differ. Both timestamps are the moment of reading.
    const auto entry = [&now](const Grant &grant, JournalStatus status, const QString &note,
                              std::optional<QDateTime> reviewDate = std::nullopt) {
        return JournalEntry{grant.journalKey(), note, status, now, now, reviewDate};
    };
    // Four grants get a note and the rest stay without one. Key View's review date is a day before
    // `now`, so it has already passed whenever the data is read: at noon on the 2nd it is noon on
    // the 1st.
    return {
        {backupVaultFullDisk().journalKey(),
         entry(backupVaultFullDisk(), JournalStatus::expected, QStringLiteral("Expected for nightly encrypted backups."))},
        {keyViewInput().journalKey(),
         entry(keyViewInput(), JournalStatus::reviewLater,
               QStringLiteral("Try without Input Monitoring before keeping it."), now.addDays(-1))},
        {retiredCaptureScreen().journalKey(),
         entry(retiredCaptureScreen(), JournalStatus::removeSoon,
               QStringLiteral("App is gone; remove the leftover grant in Settings."))},
        {deskNotesDocuments().journalKey(),
         entry(deskNotesDocuments(), JournalStatus::expected, QStringLiteral("Only needs project notes."))},
    };
}

// Keyed by journal key, as the journal is. Backup Vault, KeyView Trainer and Desk Notes have no
// entry, so unmarked grants appear beside marked ones.
QMap<QString, GrantChangeKind> changeMarkers()
{
    return {
        {clipTapAccessibility().journalKey(), GrantChangeKind::new_},
        {screenLensCapture().journalKey(), GrantChangeKind::changed},
        {macroRunnerAutomation().journalKey(), GrantChangeKind::new_},
        {retiredCaptureScreen().journalKey(), GrantChangeKind::new_},
        {meetingCameraDenied().journalKey(), GrantChangeKind::disabled},
    };
}

// These apps have no grant in grants(), so nothing is listed as removed and still granted at once.
// With no Grant to derive from, their fields are written out in full.
QList<GrantSnapshotEntry> removedGrants()
{
    return {
        {QStringLiteral("demo.removed.camera"), QStringLiteral("demo.removed.camera"),
         QStringLiteral("Old Webcam Utility"), QStringLiteral("example.demo.OldWebcamUtility"),
         QStringLiteral("Camera"), QStringLiteral("allowed"), QStringLiteral("2026-06-10T10:30:00Z")},
        {QStringLiteral("demo.removed.microphone"), QStringLiteral("demo.removed.microphone"),
         QStringLiteral("Meeting Recorder Trial"), QStringLiteral("example.demo.MeetingRecorderTrial"),
         QStringLiteral("Microphone"), QStringLiteral("allowed"), QStringLiteral("2026-06-09T15:12:00Z")},
    };
}

// Collects the keys from the grants instead of naming them, so another allowed grant for Backup
// Vault would join the snapshot by itself. With the present rows the set holds one key, that of
// its full disk grant.
QHash<QString, QSet<QString>> trustedPermissionSnapshots()
{
    QSet<QString> keys;
    for (const Grant &g : grants()) {
        if (g.app.bestIdentifier() == backupVaultKey() && g.state == QLatin1String("allowed"))
            keys.insert(g.journalKey());
    }
    return {{backupVaultKey(), keys}};
}

QSet<QString> securityTrustedAppKeys()
{
    return {macroRunnerKey()};
}

// Selections go by a grant's id(), while the journal and the markers go by journalKey(); the two
// are not to be swapped.
QString screenLensGrantID() { return screenLensCapture().id(); }
QString clipTapGrantID() { return clipTapAccessibility().id(); }
QString retiredCaptureGrantID() { return retiredCaptureScreen().id(); }

// The path must match exactly: a trailing slash is enough to find nothing. Both calls to
// iconStyles() return the same hash, so the iterators can be compared.
std::optional<DemoAppIconStyle> iconStyle(const QString &path)
{
    const auto it = iconStyles().constFind(path);
    if (it == iconStyles().constEnd())
        return std::nullopt;
    return *it;
}

Preselections preselections()
{
    // Every section empties the search as it is assigned; most pick an example.
    Preselections table;
    // Gives every section an entry first, so those not named below are still in the table, with
    // nothing picked.
    for (const SidebarItem section : Sidebar::allCases())
        table.insert(section, {});
    table[SidebarItem::apps].appKey = screenLensKey();
    table[SidebarItem::permissions].permissionService = QStringLiteral("kTCCServiceAccessibility");
    table[SidebarItem::recentChanges].grantID = screenLensGrantID();
    table[SidebarItem::needsAttention].grantID = retiredCaptureGrantID();
    table[SidebarItem::highRisk].grantID = clipTapGrantID();
    table[SidebarItem::trusted].trustedAppKey = backupVaultKey();
    return table;
}

// Just the journal depends on `now`; two readings at different moments agree in everything else.
ScreenshotDataSet dataSet(const QDateTime &now)
{
    ScreenshotDataSet data;
    data.scanResult = scanResult();
    data.installedApps = installedApps();
    data.journalEntries = journalEntries(now);
    data.changeMarkers = changeMarkers();
    data.removedGrants = removedGrants();
    data.trustedPermissionSnapshots = trustedPermissionSnapshots();
    data.securityTrustedAppKeys = securityTrustedAppKeys();
    data.preselections = preselections();
    return data;
}

// The set is asked first, so the disk is not touched for a fictitious app. Retired Capture Tool's
// path is not in the set and falls through to the disk, which reports it gone unless such a bundle
// really exists there.
bool pathExists(const QString &path)
{
    return presentPaths().contains(path) || pathExistsOnDisk(path);
}

namespace {

// The settings of screenshot mode: the user's own, the welcome finished and
// nothing hidden for this run, and the data set's trust in the form the
// trust code reads it; nothing is written.
std::shared_ptr<UserDefaults> settings(std::shared_ptr<const UserDefaults> user, const ScreenshotDataSet &data)
{
    // A QSet has no fixed order; sorting makes the stored list the same at every run.
    QStringList securityTrusted(data.securityTrustedAppKeys.cbegin(), data.securityTrustedAppKeys.cend());
    securityTrusted.sort();
    return std::make_shared<ScreenshotDefaults>(
        std::move(user),
        QVariantMap{
            {AppSettings::hasCompletedOnboardingKey, true},
            {AppSettings::hideDeletedAppsKey, false},
            {AppSettings::hideTrustedAppsKey, false},
            {AppSettings::showAllPermissionsKey, false},
            {AppTrust::trustedAppsKey, TrustedAppsRecord::encode(data.trustedPermissionSnapshots)},
            {AppTrust::fullyTrustedAppsKey, QVariantList()},
            {AppTrust::missingTrustedLastScanKey, QVariantList()},
            {AppTrust::securityTrustedAppsKey, QVariant(securityTrusted).toList()},
        });
}

} // namespace

// Order matters here. The clock, signature check and defaults already in `services` are read
// before they are replaced, so they must be set before this call, and the stores must be in place
// before the schedule copies them. `dataSetAt` is called at once and must not be empty.
void useIn(AppModelServices &services, const std::function<ScreenshotDataSet(const QDateTime &now)> &dataSetAt)
{
    // One clock serves the data set, the journal store and the schedule, so their dates agree;
    // without one of its own, the system's is used.
    const Clock clock = services.clock ? services.clock : systemClock();
    // Read anew at every showing: the journal's dates move with the time.
    auto read = [dataSetAt, clock] { return dataSetAt(clock()); };
    // The launch reading fills the fields below, and later readings reach the schedule alone. The
    // installed apps, signatures, settings and preselections set here therefore stay as they were
    // at launch.
    const ScreenshotDataSet data = read();
    // Nothing reads this Mac's stores or folders, whoever asks.
    services.scan.firstScanWhenShown = false;
    // The lambdas hold copies, since `data` is gone when they are called.
    services.scan.privacyScan = [result = data.scanResult] { return result; };
    services.scan.privacyRescan = [] { return std::optional<ScanResult>(); };
    services.scan.storeBeingScanned = {};
    services.scan.installedAppsScan = [apps = data.installedApps](const QStringList &) { return apps; };
    // The data set's apps are signed as it says, wherever a signature is
    // shown: their bundles are not on this disk for a real check to read.
    QHash<QString, CodeSignature> verdicts;
    for (const InstalledApp &app : data.installedApps)
        verdicts.insert(app.path, app.signature);
    // The capture copies the former check before the assignment replaces it; looking it up in
    // `services` at call time would make the new check call itself without end. Macro Runner's
    // path is answered from the data set, while an unknown path goes to the former check.
    services.signatureCheck = [verdicts, check = services.signatureCheck](const QString &path) {
        const auto it = verdicts.constFind(path);
        if (it != verdicts.cend())
            return *it;
        // Without a check of its own, a path is what a missing bundle is.
        return check ? check(path) : CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt};
    };
    // The data set has no extensions: none are looked for.
    services.extensionRunner.reset();
    services.extensionScan = {};
    services.defaults = settings(services.defaults, data);
    services.journalStore = JournalStore::inMemory(data.journalEntries, clock);
    services.snapshotStore =
        std::make_shared<ScanSnapshotStore>(ScanSnapshotStore::fixed({data.changeMarkers, data.removedGrants}));
    // Copies the two store pointers now, so this has to follow their assignment above: placed
    // earlier, the schedule would hold the stores being replaced rather than those the model uses.
    services.scanSchedule = [read, stores = ScreenshotSchedule::Stores{services.journalStore, services.snapshotStore,
                                                                      clock}](const ScheduledObjects &objects) {
        return std::make_unique<ScreenshotSchedule>(objects, read, stores);
    };
    services.notifications = std::make_shared<NotificationManager>(std::make_shared<SilentNotificationService>());
    services.sectionPreselections = data.preselections;
    // Every app shows, not only the default Mac apps.
    services.config.defaultMacAppsOnly = false;
}

void useIn(AppModelServices &services)
{
    useIn(services, &dataSet);
    // Set here and not in the general form, which leaves the path check as it found it: these
    // present paths belong to the demonstration apps, and another data set brings its own.
    services.scan.pathExists = &pathExists;
}

} // namespace qm::DemoScreenshotData
