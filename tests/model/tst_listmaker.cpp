/*
 * Checks which rows each list of permission grants and apps holds, in what order and with what
 * flags, from a State made of plain values. A test fills the State and calls with(), which derives
 * the risk order and the groupings, packs them with the settings into a ListInput and hands a
 * ListMaker over it to the test's lambda. That lambda returns the list it asks for, and the tests
 * mostly flatten it with keys() to comma-joined text for comparison. The time, the time zone and
 * the check for existing paths are supplied here as well.
 */
#include "FixedClock.h"
#include "Groupings.h"
#include "ListMaker.h"
#include "MissingPaths.h"
#include "TestGrant.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Service names as macOS writes them for its privacy permissions. Camera is also the one service
// for which canReset in State::with() says yes.
const QString camera = QStringLiteral("kTCCServiceCamera");
const QString microphone = QStringLiteral("kTCCServiceMicrophone");
const QString screenCapture = QStringLiteral("kTCCServiceScreenCapture");
// The section lists leave it out until all permissions are shown, while missingGrantCount() counts
// it regardless.
const QString postEvent = QStringLiteral("kTCCServicePostEvent"); // no pane of its own

QString appPath(const QString &name)
{
    return QStringLiteral("/Applications/") + name + QStringLiteral(".app");
}

// A state of the objects the lists follow, as plain values: the lists are made
// from it without any of those objects.
struct State {
    QList<Grant> granted;
    QMap<QString, JournalEntry> journal;
    QMap<QString, GrantChangeKind> markers;
    // The app paths that are gone; every other path is there.
    QSet<QString> gone;
    // These three sets hold keys, not paths: the first two the app key, which is the client id in
    // these tests, the third the bundle id of an installed app.
    QSet<QString> trusted;
    QSet<QString> fullyTrusted;
    QSet<QString> securityTrusted;
    QList<InstalledApp> installed;
    ListSelection selection;
    // Filled in by position in most tests: show all permissions, hide deleted apps, hide trusted
    // apps.
    GrantVisibility visibility;
    bool defaultMacAppsOnly = false;
    // Noon leaves room on the same day for a review date that is still ahead.
    QDateTime now = utc(2026, 3, 10, 12);

    void mark(const Grant &grant, GrantChangeKind kind) { markers.insert(grant.journalKey(), kind); }
    void note(const Grant &grant, JournalStatus status, const std::optional<QDateTime> &reviewDate = {})
    {
        const QDateTime t = utc(2026, 1, 1);
        journal.insert(grant.journalKey(), JournalEntry{grant.journalKey(), QString(), status, t, t, reviewDate});
    }

    // `make` called with a ListMaker over this state, the groupings made as a scan makes them.
    template <typename Make>
    auto with(Make make) const
    {
        // The scan as the lists read it: these grants, all granted, none of
        // their paths looked at yet, so each is asked of `gone`.
        struct Shown final : ShownGrants {
            QList<Grant> grants;
            SharedGrants granted;
            QList<SharedGrant> byRisk;
            QHash<QString, bool> notLookedAt;
            PathCheck exists;
            GrantsByApp byApp;
            QList<AppGroup> apps;
            QList<PermissionGroup> permissions;
            QList<InstalledApp> installed;

            const QList<Grant> &scannedGrants() const override { return grants; }
            const QList<Grant> &displayGrants() const override { return grants; }
            const SharedGrants &grantedGrants() const override { return granted; }
            const QList<SharedGrant> &grantedByRisk() const override { return byRisk; }
            std::optional<Grant> displayedGrant(const QString &) const override { return std::nullopt; }
            bool isMissingAppOrFile(const Grant &grant) const override
            {
                // The map passed is empty, so for a grant with a path the answer comes from
                // exists, that is from State::gone. A grant without a path counts as missing too,
                // which missingGrantCount() relies on.
                return isMissingPath(grant.app.path, notLookedAt, exists);
            }
            const QHash<QString, bool> &missingPathCache() const override { return notLookedAt; }
            const PathCheck &pathCheck() const override { return exists; }
            const GrantsByApp &grantsByApp() const override { return byApp; }
            const QList<AppGroup> &appGroups() const override { return apps; }
            const QList<PermissionGroup> &permissionGroups() const override { return permissions; }
            const QList<InstalledApp> &installedApps() const override { return installed; }
        } shown;
        // The order below matters. The risk order, the app index and the app groups are made from
        // granted, so it has to be full first, and exists has to be set before the permissions are
        // grouped, because that step asks whether paths are missing.
        shown.grants = granted;
        for (const Grant &grant : granted)
            shown.granted.append(grant);
        shown.byRisk = grantsByRisk(shown.granted);
        // Paths are compared by exact text, so a test must put the same appPath() in the grant and
        // in gone. The function refers to this State, which lives longer than the call.
        shown.exists = [this](const QString &path) { return !gone.contains(path); };
        shown.byApp = GrantsByApp::of(shown.granted.shared());
        shown.apps = groupApps(shown.granted.shared(), shown.byApp, visibility.showAllPermissions);
        // Deleted apps are filtered out of the permissions here, before grouping, but the app
        // groups above take no such setting: they still contain com.ex.gone, and appRows() has to
        // drop it when hideDeletedApps is on.
        shown.permissions = groupPermissions(
            permissionAuditGrants(shown.granted.shared(), visibility.showAllPermissions, visibility.hideDeletedApps,
                                  [&shown](const Grant &grant) { return shown.isMissingAppOrFile(grant); }));
        shown.installed = installed;
        // UTC fixes the day borders, and with them what is due today, whatever the machine's own
        // zone. canReset answers by service alone, so that rows with either answer can be had.
        const RowContext context{.journalEntries = journal,
                                 .changeMarkers = markers,
                                 .missingPathCache = shown.notLookedAt,
                                 .pathExists = shown.exists,
                                 .trustedAppKeys = trusted,
                                 .fullyTrustedAppKeys = fullyTrusted,
                                 .securityTrustedApps = securityTrusted,
                                 .now = now,
                                 .zone = QTimeZone::utc(),
                                 .canReset = [](const Grant &grant) { return grant.service == camera; }};
        const ListInput input{.context = context,
                              .visibility = visibility,
                              .selection = selection,
                              .shown = shown,
                              .defaultMacAppsOnly = defaultMacAppsOnly};
        // The rows are read after shown is gone, for example through row.grant and row.group, so a
        // row has to own or share what it points to and must not refer back to shown.
        return make(ListMaker(input));
    }
};

// An empty list gives an empty text, which is how the tables write a list without rows. The order
// of the rows is part of the text, so a comparison checks it too.
template <typename Row, typename Key>
QString keys(const QList<Row> &rows, Key key)
{
    QStringList out;
    for (const Row &row : rows)
        out << key(row);
    return out.join(QLatin1Char(','));
}

QString clients(const QList<GrantRow> &rows)
{
    return keys(rows, [](const GrantRow &row) { return row.grant->client; });
}

QString appKeysOf(const QList<AppGroupRow> &rows)
{
    return keys(rows, [](const AppGroupRow &row) { return row.group->id; });
}

QString appNames(const QList<InstalledAppRow> &rows)
{
    return keys(rows, [](const InstalledAppRow &row) { return row.app.name; });
}

// The bundle id follows from the name: Plain becomes com.ex.plain, the client of the grant that
// securityCheckup() gives it. The folder needs its closing slash, as the name is put straight
// after it.
InstalledApp installedApp(const QString &name, CodeSignature::Trust trust, const QString &folder = QStringLiteral("/Applications/"))
{
    return InstalledApp{name, QStringLiteral("com.ex.") + name.toLower(), folder + name + QStringLiteral(".app"),
                        CodeSignature{trust, std::nullopt}};
}

} // namespace

class ListMakerTest : public QObject {
    Q_OBJECT
private slots:
    // Which of the three section lists one grant lands in, and what its row
    // shows, by what the state says of it.
    void sectionMembership_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("rank");
        QTest::addColumn<bool>("appGone");
        QTest::addColumn<int>("marker"); // -1 none
        QTest::addColumn<int>("status"); // -1 no entry
        QTest::addColumn<QDateTime>("reviewDate");
        QTest::addColumn<QString>("settings"); // "all", "hideDeleted", "hideTrusted", "trusted" (trusted, not hidden)
        QTest::addColumn<QString>("lists"); // r: recent, a: needs attention, h: high risk
        QTest::addColumn<bool>("due");
        const int later = int(JournalStatus::reviewLater);
        const int marked = int(GrantChangeKind::new_);
        QTest::newRow("nothing to say") << camera << 50 << false << -1 << -1 << QDateTime() << QString() << "" << false;
        // Rank 85 is high risk here, as are the 90 and 95 used elsewhere; 50 above is not, nor is
        // the 70 in recentByChangeThenRisk().
        QTest::newRow("high risk") << screenCapture << 85 << false << -1 << -1 << QDateTime() << QString() << "h" << false;
        QTest::newRow("changed") << camera << 50 << false << marked << -1 << QDateTime() << QString() << "r" << false;
        QTest::newRow("app gone") << camera << 50 << true << -1 << -1 << QDateTime() << QString() << "a" << false;
        // Both the marker and the missing app would list this row, but hiding deleted apps keeps
        // it out of either list.
        QTest::newRow("app gone, hidden") << camera << 50 << true << marked << -1 << QDateTime() << "hideDeleted" << "" << false;
        // Compared by day: 23:00 on the 10th lies eleven hours after now and is due, while the
        // next case, midnight on the 11th, is not.
        QTest::newRow("due today") << camera << 50 << false << -1 << later << utc(2026, 3, 10, 23) << QString() << "a" << true;
        QTest::newRow("due tomorrow") << camera << 50 << false << -1 << later << utc(2026, 3, 11) << QString() << "" << false;
        QTest::newRow("remove soon") << camera << 50 << false << -1 << int(JournalStatus::removeSoon) << QDateTime()
                                     << QString() << "a" << false;
        // The date is more than a year past and still does nothing, because the status is expected
        // and not reviewLater.
        QTest::newRow("expected, past date") << camera << 50 << false << -1 << int(JournalStatus::expected)
                                             << utc(2025, 1, 1) << QString() << "" << false;
        // The lists do not exclude each other: one grant is in all three.
        QTest::newRow("everything at once") << screenCapture << 90 << true << marked << later << utc(2025, 1, 1)
                                            << QString() << "rah" << true;
        QTest::newRow("no pane of its own") << postEvent << 90 << false << marked << -1 << QDateTime() << QString()
                                            << "" << false;
        QTest::newRow("no pane of its own, all shown") << postEvent << 90 << false << marked << -1 << QDateTime()
                                                       << "all" << "rh" << false;
        QTest::newRow("trusted, shown") << screenCapture << 90 << false << marked << -1 << QDateTime() << "trusted"
                                        << "rh" << false;
        QTest::newRow("trusted, hidden") << screenCapture << 90 << false << marked << -1 << QDateTime()
                                         << "hideTrusted" << "" << false;
    }

    void sectionMembership()
    {
        QFETCH(QString, service);
        QFETCH(int, rank);
        QFETCH(bool, appGone);
        QFETCH(int, marker);
        QFETCH(int, status);
        QFETCH(QDateTime, reviewDate);
        QFETCH(QString, settings);
        QFETCH(QString, lists);
        QFETCH(bool, due);
        State state;
        const Grant grant = TestGrant(service, QStringLiteral("com.ex.a")).at(appPath(QStringLiteral("A"))).withRank(rank);
        state.granted = {grant};
        if (appGone)
            state.gone.insert(appPath(QStringLiteral("A")));
        if (marker >= 0)
            state.mark(grant, GrantChangeKind(marker));
        // An unset table date is an invalid QDateTime. It is turned into an empty optional, as an
        // optional around an invalid date would still claim to hold a review day.
        if (status >= 0)
            state.note(grant, JournalStatus(status),
                       reviewDate.isValid() ? std::optional<QDateTime>(reviewDate) : std::nullopt);
        // The text sets at most one flag. "trusted" sets none and only marks the app below, which
        // tells a marked app from a hidden one.
        state.visibility = {settings == QLatin1String("all"), settings == QLatin1String("hideDeleted"),
                            settings == QLatin1String("hideTrusted")};
        if (settings == QLatin1String("hideTrusted") || settings == QLatin1String("trusted"))
            state.trusted.insert(QStringLiteral("com.ex.a"));

        const SectionGrantRows rows = state.with([](const ListMaker &maker) { return maker.sectionGrantRows(); });
        // Letters are added in the order r, a, h, so the table has to write them that way, as in
        // "rah".
        QString in;
        if (!rows[GrantList::recent].isEmpty())
            in += QLatin1Char('r');
        if (!rows[GrantList::needsAttention].isEmpty())
            in += QLatin1Char('a');
        if (!rows[GrantList::highRisk].isEmpty())
            in += QLatin1Char('h');
        QCOMPARE(in, lists);
        // Every list shows the one row the same way, with what decided it.
        for (const QList<GrantRow> &list : rows.lists) {
            // Runs only for rows that were listed. That is why isTrusted is compared with
            // "trusted" alone: under "hideTrusted" the app is trusted as well, but no row is left
            // to look at.
            for (const GrantRow &row : list) {
                QCOMPARE(row.isMissing, appGone);
                QCOMPARE(row.change.has_value(), marker >= 0);
                QCOMPARE(row.reviewDue, due);
                QCOMPARE(row.isTrusted, settings == QLatin1String("trusted"));
            }
        }
    }

    // Turned off first, then new, then changed; the risk order among equals.
    void recentByChangeThenRisk()
    {
        State state;
        const Grant low = TestGrant(camera, QStringLiteral("com.ex.low")).at(appPath(QStringLiteral("Low"))).withRank(10);
        const Grant high = TestGrant(camera, QStringLiteral("com.ex.high")).at(appPath(QStringLiteral("High"))).withRank(70);
        const Grant off = TestGrant(microphone, QStringLiteral("com.ex.off")).at(appPath(QStringLiteral("Off")));
        const Grant changed = TestGrant(screenCapture, QStringLiteral("com.ex.changed")).at(appPath(QStringLiteral("Changed"))).withRank(95);
        // Put in an order unlike the expected one, so a list that merely kept it would fail.
        state.granted = {low, changed, off, high};
        state.mark(low, GrantChangeKind::new_);
        state.mark(high, GrantChangeKind::new_);
        state.mark(off, GrantChangeKind::disabled);
        state.mark(changed, GrantChangeKind::changed);
        const SectionGrantRows rows = state.with([](const ListMaker &maker) { return maker.sectionGrantRows(); });
        // The two new grants are ordered by risk, 70 before 10, and the changed one comes last in
        // spite of its 95.
        QCOMPARE(clients(rows[GrantList::recent]), QStringLiteral("com.ex.off,com.ex.high,com.ex.low,com.ex.changed"));
        QCOMPARE(clients(rows[GrantList::highRisk]), QStringLiteral("com.ex.changed"));
        // The row says whether the system tool can reset its grant.
        QCOMPARE(rows[GrantList::recent].at(1).canReset, true);
        // Row 1 is com.ex.high with the camera, row 0 is com.ex.off with the microphone.
        QCOMPARE(rows[GrantList::recent].at(0).canReset, false);
    }

    void appLists_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("highRiskOnly");
        QTest::addColumn<QString>("apps");
        QTest::addColumn<QString>("trustedApps");
        // By highest rank: high (90), trusted (60), fully (55), gone (50).
        QTest::newRow("everything") << QString() << false << "com.ex.high,com.ex.trusted,com.ex.fully,com.ex.gone"
                                    << "com.ex.trusted,com.ex.fully";
        // The filter narrows the list of all apps only; the trusted list keeps its apps of rank 60
        // and 55.
        QTest::newRow("high risk only") << QString() << true << "com.ex.high" << "com.ex.trusted,com.ex.fully";
        QTest::newRow("deleted hidden") << "hideDeleted" << false << "com.ex.high,com.ex.trusted,com.ex.fully"
                                        << "com.ex.trusted,com.ex.fully";
        // The setting hides the apps marked trusted; the trusted list keeps them.
        QTest::newRow("trusted hidden") << "hideTrusted" << false << "com.ex.high,com.ex.fully,com.ex.gone"
                                        << "com.ex.trusted,com.ex.fully";
    }

    void appLists()
    {
        QFETCH(QString, settings);
        QFETCH(bool, highRiskOnly);
        QFETCH(QString, apps);
        QFETCH(QString, trustedApps);
        State state;
        state.granted = {TestGrant(screenCapture, QStringLiteral("com.ex.high")).at(appPath(QStringLiteral("High"))).withRank(90),
                         TestGrant(camera, QStringLiteral("com.ex.trusted")).at(appPath(QStringLiteral("Trusted"))).withRank(60),
                         TestGrant(camera, QStringLiteral("com.ex.fully")).at(appPath(QStringLiteral("Fully"))).withRank(55),
                         TestGrant(camera, QStringLiteral("com.ex.gone")).at(appPath(QStringLiteral("Gone"))).withRank(50)};
        state.gone.insert(appPath(QStringLiteral("Gone")));
        state.trusted.insert(QStringLiteral("com.ex.trusted"));
        state.fullyTrusted.insert(QStringLiteral("com.ex.fully"));
        state.visibility = {false, settings == QLatin1String("hideDeleted"), settings == QLatin1String("hideTrusted")};
        state.selection.appsHighRiskOnly = highRiskOnly;
        const QList<AppGroupRow> listed = state.with([](const ListMaker &maker) { return maker.appRows(); });
        QCOMPARE(appKeysOf(listed), apps);
        QCOMPARE(appKeysOf(state.with([](const ListMaker &maker) { return maker.trustedAppRows(); })), trustedApps);
        for (const AppGroupRow &row : listed) {
            QCOMPARE(row.isMissing, row.group->id == QLatin1String("com.ex.gone"));
            // com.ex.fully is only in fullyTrusted, yet its row must say trusted as well: full
            // trust includes trust, not the other way round.
            QCOMPARE(row.isTrusted, row.group->id == QLatin1String("com.ex.trusted") || row.group->id == QLatin1String("com.ex.fully"));
            QCOMPARE(row.isFullyTrusted, row.group->id == QLatin1String("com.ex.fully"));
        }
    }

    void missingGrantCount_data()
    {
        QTest::addColumn<bool>("hideDeleted");
        QTest::addColumn<int>("count");
        // The two are com.ex.gone, whose path is in gone, and com.ex.nopath, which has no path at
        // all.
        QTest::newRow("shown") << false << 2;
        // Hiding deleted apps brings the count to 0, even for the grant without a path.
        QTest::newRow("hidden") << true << 0;
    }

    // Every granted grant counts, whatever the lists show: a permission
    // without a pane, and one without a path.
    void missingGrantCount()
    {
        QFETCH(bool, hideDeleted);
        QFETCH(int, count);
        State state;
        state.granted = {TestGrant(camera, QStringLiteral("com.ex.here")).at(appPath(QStringLiteral("Here"))),
                         TestGrant(postEvent, QStringLiteral("com.ex.gone")).at(appPath(QStringLiteral("Gone"))),
                         TestGrant(camera, QStringLiteral("com.ex.nopath"))};
        state.gone.insert(appPath(QStringLiteral("Gone")));
        state.visibility.hideDeletedApps = hideDeleted;
        QCOMPARE(state.with([](const ListMaker &maker) { return maker.missingGrantCount(); }), count);
    }

    void securityCheckup_data()
    {
        QTest::addColumn<bool>("defaultAppsOnly");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("needingLook");
        QTest::addColumn<QString>("trustedByYou");
        QTest::addColumn<QString>("identified");
        // The three lists share out the five apps: 2, 1 and 2. Names stand in the order of
        // State::installed, so Plain comes before Broken.
        QTest::newRow("every app") << false << 5 << "Plain,Broken" << "Marked" << "Dev,Notes";
        // Notes alone is left, the app signed by Apple in /System/Applications/; the total counts
        // what remains under the setting, not all five.
        QTest::newRow("default apps only") << true << 1 << "" << "" << "Notes";
    }

    void securityCheckup()
    {
        QFETCH(bool, defaultAppsOnly);
        QFETCH(int, total);
        QFETCH(QString, needingLook);
        QFETCH(QString, trustedByYou);
        QFETCH(QString, identified);
        State state;
        // Unsigned and invalid both need a look, Apple and Developer ID count as identified, and
        // the otherSigned app gets into trustedByYou through the mark set below.
        state.installed = {installedApp(QStringLiteral("Plain"), CodeSignature::Trust::unsigned_),
                           installedApp(QStringLiteral("Dev"), CodeSignature::Trust::developerID),
                           installedApp(QStringLiteral("Marked"), CodeSignature::Trust::otherSigned),
                           installedApp(QStringLiteral("Broken"), CodeSignature::Trust::invalid),
                           installedApp(QStringLiteral("Notes"), CodeSignature::Trust::apple,
                                        QStringLiteral("/System/Applications/"))};
        state.securityTrusted.insert(QStringLiteral("com.ex.marked"));
        // Marked safe, but macOS names its developer: identified all the same.
        state.securityTrusted.insert(QStringLiteral("com.ex.dev"));
        state.granted = {TestGrant(camera, QStringLiteral("com.ex.plain")).at(appPath(QStringLiteral("Plain")))};
        state.defaultMacAppsOnly = defaultAppsOnly;
        const SecurityCheckupRows rows = state.with([](const ListMaker &maker) { return maker.securityCheckupRows(); });
        QCOMPARE(rows.total, total);
        QCOMPARE(appNames(rows.needingLook), needingLook);
        QCOMPARE(appNames(rows.trustedByYou), trustedByYou);
        QCOMPARE(appNames(rows.identified), identified);
        for (const QList<InstalledAppRow> *list : {&rows.needingLook, &rows.trustedByYou, &rows.identified}) {
            for (const InstalledAppRow &row : *list) {
                QCOMPARE(row.hasPermissions, row.app.name == QLatin1String("Plain"));
                // Dev is listed as identified because of its signature, but its row still says
                // that it was marked.
                QCOMPARE(row.isSecurityTrusted, row.app.name == QLatin1String("Marked") || row.app.name == QLatin1String("Dev"));
            }
        }
    }

    void fullyTrustedApps()
    {
        State state;
        // Of these four apps zed is already fully trusted and Gone is missing, which leaves Alpha
        // and Beta as trustable.
        state.granted = {TestGrant(camera, QStringLiteral("com.ex.zed")).at(appPath(QStringLiteral("Zed"))).named(QStringLiteral("zed")),
                         TestGrant(camera, QStringLiteral("com.ex.alpha")).at(appPath(QStringLiteral("Alpha"))).named(QStringLiteral("Alpha")),
                         TestGrant(camera, QStringLiteral("com.ex.beta")).at(appPath(QStringLiteral("Beta"))).named(QStringLiteral("Beta")),
                         TestGrant(camera, QStringLiteral("com.ex.gone")).at(appPath(QStringLiteral("Gone"))).named(QStringLiteral("Gone"))};
        state.gone.insert(appPath(QStringLiteral("Gone")));
        // com.ex.unknown has no grant to take a name from, so its key serves as the name and sorts
        // before zed. A QSet has no fixed order, so the expected order can only come from sorting.
        state.fullyTrusted = {QStringLiteral("com.ex.zed"), QStringLiteral("com.ex.unknown")};
        const auto names = [](const QList<FullyTrustableApp> &apps) {
            return keys(apps, [](const FullyTrustableApp &app) { return app.name; });
        };
        // Fully trusted: every key, by name ignoring case; a key nothing
        // knows shows as itself.
        QCOMPARE(names(state.with([](const ListMaker &maker) { return maker.fullyTrustedApps(); })),
                 QStringLiteral("com.ex.unknown,zed"));
        // Trustable: the downloaded apps still there, not yet fully trusted.
        QCOMPARE(names(state.with([](const ListMaker &maker) { return maker.fullyTrustableApps(); })),
                 QStringLiteral("Alpha,Beta"));
    }
};

QTEST_GUILESS_MAIN(ListMakerTest)
#include "tst_listmaker.moc"
