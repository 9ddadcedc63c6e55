// The 15-second tick over a real scanner: a tick that finds the stores as
// they were changes nothing on screen and shows no busy indicator, yet the
// window still shows what a full scan would.
#include "AppModel.h"
#include "AppTrust.h"
#include "BundleBuilder.h"
#include "FileAge.h"
#include "FixedClock.h"
#include "ModelFixture.h"
#include "ShownLists.h"
#include "TCCScanner.h"
#include "TccDbBuilder.h"
#include "Unprivileged.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>

using namespace qm;
using namespace qm::test;

namespace {

// As if last written a minute ago, so that the scanner trusts its stamp.
void age(const QString &path)
{
    QVERIFY(ageFile(path));
}

// The shared model fixture over a real scanner of a store in the home. The
// store set may also hold a store that is missing, or a location register the
// system refuses, as the app's real one always does. Given `refusing`, the
// store itself is refused, really, as it is to an app without Full Disk Access.
struct Fixture : BaseModelFixture {
    QString database = home.filePath(QStringLiteral("TCC/TCC.db"));
    std::shared_ptr<TCCScanner> scanner;
    bool tickRead = false; // the last timer's scan read the stores
    // The system's own connection: it keeps the store open in WAL mode, so the
    // write-ahead log is always there, and what it writes may stay there.
    sqlite3 *system = nullptr;

    explicit Fixture(const QString &storeSet = QString(), Unprivileged *refusing = nullptr)
    {
        makeBundle(appsFolder, QStringLiteral("Alpha.app"), QStringLiteral("com.example.alpha"));
        makeBundle(appsFolder, QStringLiteral("Beta.app"), QStringLiteral("com.example.beta"));
        QDir().mkpath(home.filePath(QStringLiteral("TCC")));
        TccDbBuilder builder(database);
        builder.createAccessTable();
        builder.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        builder.insertAll({tccRow(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.alpha"), 0, 2),
                           tccRow(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.beta"), 0, 2)});
        builder.close();
        sqlite3_open(QFile::encodeName(database).constData(), &system);
        write("SELECT count(*) FROM access");
        age(database);
        age(database + QStringLiteral("-wal"));
        if (refusing)
            QVERIFY(refusing->refuse(database));

        TCCScannerOptions options;
        options.databasePaths = {database};
        options.locationClientsPaths = {};
        options.notificationPrefsPaths = {};
        TCCScanner::Environment environment;
        environment.searchRoots = QStringList{appsFolder};
        environment.registry = std::make_shared<FakeAppRegistry>();
        if (storeSet == QLatin1String("missing store")) {
            options.databasePaths.append(home.filePath(QStringLiteral("System/TCC.db")));
        } else if (storeSet == QLatin1String("refused location")) {
            const QString location = home.filePath(QStringLiteral("locationd/clients.plist"));
            QDir().mkpath(home.filePath(QStringLiteral("locationd")));
            writePlist(location, QVariantMap{{QStringLiteral("com.example.alpha"),
                                              QVariantMap{{QStringLiteral("Authorized"), true}}}});
            age(location);
            options.locationClientsPaths = {location};
            environment.openCheck = [location](const QString &path) { return path == location ? EACCES : 0; };
        }
        scanner = std::make_shared<TCCScanner>(options, environment);

        defaults = std::make_shared<PlistUserDefaults>(QString());
        start();
        for (QAbstractItemModel *list : listModels())
            QVERIFY(list);
        model->scanning()->refresh();
        settle();
    }

    AppModelServices services() override
    {
        AppModelServices services = BaseModelFixture::services();
        services.scan.privacyScan = [this] { return scanner->scan(); };
        services.scan.privacyRescan = [this] {
            auto result = scanner->scanIfChanged();
            tickRead = result.has_value();
            return result;
        };
        return services;
    }

    ~Fixture()
    {
        model.reset();
        sqlite3_close(system);
    }

    void write(const char *sql) { QCOMPARE(sqlite3_exec(system, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

    // As the window does, every list model exists.
    QList<QAbstractItemModel *> listModels() const
    {
        return {model->lists()->recentGrantsModel(),        model->lists()->needsAttentionGrantsModel(),
                model->lists()->highRiskGrantsModel(),      model->lists()->filteredAppGroupsModel(),
                model->lists()->trustedAppGroupsModel(),    model->lists()->securityCheckup()->rows(),
                model->lists()->permissionListModel(),
                model->selectedPermission()->grants()};
    }

    Grant grantOf(const QString &client) const
    {
        for (const Grant &grant : model->scan()->displayGrants()) {
            if (grant.client == client)
                return grant;
        }
        qFatal("no grant for %s", qPrintable(client));
    }

    QStringList needsAttention() const
    {
        QStringList clients;
        for (const Grant &grant : ShownLists(*model).needsAttention())
            clients.append(grant.client);
        return clients;
    }
};

} // namespace

// Every store read, and the two ways a real store set has an issue that no
// tick mends.
void storeSets()
{
    QTest::addColumn<QString>("storeSet");
    QTest::newRow("every store read") << QString();
    QTest::newRow("a store missing") << QStringLiteral("missing store");
    QTest::newRow("location register refused") << QStringLiteral("refused location");
}

class QuietTickTest : public QObject {
    Q_OBJECT
private slots:
    void unchangedTickChangesNothing_data() { storeSets(); }
    void unchangedTickChangesNothing()
    {
        QFETCH(QString, storeSet);
        Fixture f(storeSet);
        AppModel &model = *f.model;
        QCOMPARE(model.scan()->displayGrants().size(), 2);
        QCOMPARE(model.scan()->result().issues.size(), storeSet.isEmpty() ? 0 : 1);
        f.tick(); // the launch scan's stamps are trusted from here on

        QList<std::shared_ptr<QSignalSpy>> spies;
        spies.append(std::make_shared<QSignalSpy>(model.scan(), &ShownScan::resultChanged));
        spies.append(std::make_shared<QSignalSpy>(model.scanning(), &Scanning::isShowingScanProgressChanged));
        for (const auto signal : {&Baseline::changeMarkersChanged, &Baseline::removedGrantsChanged})
            spies.append(std::make_shared<QSignalSpy>(model.baseline(), signal));
        spies.append(std::make_shared<QSignalSpy>(model.journal(), &Journal::journalEntriesChanged));
        spies.append(std::make_shared<QSignalSpy>(model.lists(), &Lists::listsUpdated));
        spies.append(std::make_shared<QSignalSpy>(model.trust(), &AppTrust::trustedAppKeysChanged));
        spies.append(std::make_shared<QSignalSpy>(model.lists()->securityCheckup(), &SecurityCheckup::summaryChanged));
        spies.append(std::make_shared<QSignalSpy>(model.selectedPermission(), &SelectedPermission::changed));
        for (const auto signal : {&SelectedGrantDetail::hasGrantChanged, &SelectedGrantDetail::grantChanged,
                                  &SelectedGrantDetail::offersChanged, &SelectedGrantDetail::journalChanged})
            spies.append(std::make_shared<QSignalSpy>(model.selectedGrantDetail(), signal));
        for (QAbstractItemModel *list : f.listModels()) {
            for (const char *signal : {SIGNAL(modelReset()), SIGNAL(rowsInserted(QModelIndex, int, int)),
                                       SIGNAL(rowsRemoved(QModelIndex, int, int)),
                                       SIGNAL(dataChanged(QModelIndex, QModelIndex, QList<int>)),
                                       SIGNAL(layoutChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint))})
                spies.append(std::make_shared<QSignalSpy>(list, signal));
        }
        QSignalSpy scanning(model.scanning(), &Scanning::isScanningChanged);
        const ScanResult before = model.scan()->result();

        f.tick();
        QVERIFY(!f.tickRead);
        QCOMPARE(scanning.count(), 2); // the scan did run
        QVERIFY(!model.scanning()->isScanning());
        for (const auto &spy : std::as_const(spies))
            QVERIFY2(spy->isEmpty(), spy->signal().constData());
        QCOMPARE(model.scan()->result().grants, before.grants);

        // A result equal to the one shown is no change either, however it came.
        model.scan()->applyScan(f.scanner->scan());
        QCoreApplication::processEvents();
        for (const auto &spy : std::as_const(spies))
            QVERIFY2(spy->isEmpty(), spy->signal().constData());
    }

    void writeAheadLogChangeIsShown_data() { storeSets(); }
    void writeAheadLogChangeIsShown()
    {
        QFETCH(QString, storeSet);
        Fixture f(storeSet);
        AppModel &model = *f.model;
        model.baseline()->markReviewed();
        QTRY_VERIFY(!model.baseline()->isSaving());
        f.tick();
        const qint64 databaseSize = QFileInfo(f.database).size();
        f.write("INSERT INTO access (service, client, client_type, auth_value) "
                "VALUES ('kTCCServiceCamera', 'com.example.beta', 0, 2)");
        QCOMPARE(QFileInfo(f.database).size(), databaseSize); // in the log alone

        f.tick();
        QVERIFY(f.tickRead);
        QCOMPARE(model.scan()->displayGrants().size(), 3);
        QCOMPARE(model.scan()->result().issues.size(), storeSet.isEmpty() ? 0 : 1);
        // A scan with issues is compared with no baseline, so marks nothing new.
        if (!storeSet.isEmpty())
            return;
        QCOMPARE(model.lists()->recentGrantsModel()->rowCount(), 1);
        const Grant added = ShownLists(model).recent().first();
        QCOMPARE(added.client, QStringLiteral("com.example.beta"));
        QCOMPARE(model.baseline()->changeKind(added), GrantChangeKind::new_);
    }

    void deletedAndReinstalledAppsAreSeen_data() { storeSets(); }
    void deletedAndReinstalledAppsAreSeen()
    {
        QFETCH(QString, storeSet);
        Fixture f(storeSet);
        AppModel &model = *f.model;
        f.tick();
        const int before = model.lists()->needsAttentionGrantsModel()->rowCount();
        QVERIFY(QDir(f.appsFolder + QStringLiteral("/Alpha.app")).removeRecursively());

        f.tick();
        QVERIFY(!f.tickRead);
        QVERIFY(model.scan()->isMissingAppOrFile(f.grantOf(QStringLiteral("com.example.alpha"))));
        QCOMPARE(model.lists()->missingGrantCount(), 1);
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->rowCount(), before + 1);
        QVERIFY(f.needsAttention().contains(QStringLiteral("com.example.alpha")));

        makeBundle(f.appsFolder, QStringLiteral("Alpha.app"), QStringLiteral("com.example.alpha"));
        f.tick();
        QVERIFY(!model.scan()->isMissingAppOrFile(f.grantOf(QStringLiteral("com.example.alpha"))));
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->rowCount(), before);
    }

    // The two-scans rule on ticks that read no store: a trusted app gone
    // from the disk on two ticks running loses its trust, also when it was
    // trusted after the ticks began, and keeps it when it came back or was
    // made fully trusted in between.
    void trustedAppGoneOnTwoTicks_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("stillTrusted");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("trusted after it was gone") << "trusted late" << false;
        QTest::newRow("back before the second tick") << "back" << true;
        QTest::newRow("fully trusted before the second tick") << "fully trusted" << true;
    }
    void trustedAppGoneOnTwoTicks()
    {
        QFETCH(QString, between);
        QFETCH(bool, stillTrusted);
        Fixture f;
        AppModel &model = *f.model;
        AppTrust &trust = *model.trust();
        const QString alpha = QStringLiteral("com.example.alpha");
        const QString beta = QStringLiteral("com.example.beta");
        trust.toggleTrust(beta);
        if (between != QLatin1String("trusted late"))
            trust.toggleTrust(alpha);
        f.tick();
        QVERIFY(QDir(f.appsFolder + QStringLiteral("/Alpha.app")).removeRecursively());

        f.tick();
        if (between == QLatin1String("trusted late")) {
            QVERIFY(trust.missingTrustedLastScan().isEmpty());
            trust.toggleTrust(alpha);
            f.tick();
        }
        QVERIFY(!f.tickRead);
        QCOMPARE(trust.missingTrustedLastScan(), QSet<QString>{alpha});
        QVERIFY(trust.isTrusted(alpha));
        if (between == QLatin1String("back"))
            makeBundle(f.appsFolder, QStringLiteral("Alpha.app"), alpha);
        else if (between == QLatin1String("fully trusted"))
            trust.toggleFullyTrust(alpha);

        f.tick();
        QVERIFY(!f.tickRead);
        QCOMPARE(trust.isTrusted(alpha), stillTrusted);
        QVERIFY(trust.isTrusted(beta));
        QCOMPARE(trust.missingTrustedLastScan().isEmpty(), stillTrusted);
    }

    // Folders that stood still for a while are trusted to say their apps did
    // too, so a tick looks at them instead of at each app; every way an app
    // can go is still seen, a link's target going included.
    void appsInSettledFoldersAreSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("folder replaced") << "folder replaced";
        QTest::newRow("link's target deleted") << "link's target deleted";
    }
    void appsInSettledFoldersAreSeen()
    {
        QFETCH(QString, change);
        Fixture f;
        AppModel &model = *f.model;
        const QString alpha = f.appsFolder + QStringLiteral("/Alpha.app");
        const QString elsewhere = f.home.filePath(QStringLiteral("Elsewhere"));
        if (change == QLatin1String("link's target deleted")) {
            QVERIFY(QDir(alpha).removeRecursively());
            makeBundle(elsewhere, QStringLiteral("Alpha.app"), QStringLiteral("com.example.alpha"));
            QVERIFY(QFile::link(elsewhere + QStringLiteral("/Alpha.app"), alpha));
        }
        QVERIFY(ageFolder(f.appsFolder));
        for (int i = 0; i < 3; ++i) // until the folder is trusted
            f.tick();
        QVERIFY(!model.scan()->isMissingAppOrFile(f.grantOf(QStringLiteral("com.example.alpha"))));

        if (change == QLatin1String("deleted")) {
            QVERIFY(QDir(alpha).removeRecursively());
        } else if (change == QLatin1String("renamed")) {
            QVERIFY(QDir().rename(alpha, f.appsFolder + QStringLiteral("/Alpha 2.app")));
        } else if (change == QLatin1String("folder replaced")) {
            QVERIFY(QDir().rename(f.appsFolder, f.home.filePath(QStringLiteral("Applications old"))));
            makeBundle(f.appsFolder, QStringLiteral("Beta.app"), QStringLiteral("com.example.beta"));
            QVERIFY(ageFolder(f.appsFolder)); // its time alone says nothing new
        } else {
            QVERIFY(QDir(elsewhere).removeRecursively());
        }
        f.tick();
        QVERIFY(!f.tickRead);
        QVERIFY(model.scan()->isMissingAppOrFile(f.grantOf(QStringLiteral("com.example.alpha"))));
        QVERIFY(!model.scan()->isMissingAppOrFile(f.grantOf(QStringLiteral("com.example.beta"))));
        QVERIFY(f.needsAttention().contains(QStringLiteral("com.example.alpha")));
    }

    // An app that is a link to a volume not mounted at the last look: the
    // link's folder stands still when the volume comes back, yet the app is
    // there again and a full look at its path would say so.
    void linkedAppWhoseVolumeComesBackIsSeen()
    {
        Fixture f;
        AppModel &model = *f.model;
        const QString volume = f.home.filePath(QStringLiteral("Volume"));
        const QString tool = f.appsFolder + QStringLiteral("/Gamma.app");
        QVERIFY(QFile::link(volume + QStringLiteral("/Gamma.app"), tool));
        f.write(qPrintable(QStringLiteral("INSERT INTO access (service, client, client_type, auth_value) "
                                          "VALUES ('kTCCServiceCamera', '%1', 1, 2)")
                               .arg(tool)));
        age(f.database);
        age(f.database + QStringLiteral("-wal"));
        QVERIFY(ageFolder(f.appsFolder));
        f.tick();
        QVERIFY(f.tickRead);
        f.tick();
        f.tick();
        QVERIFY(model.scan()->isMissingAppOrFile(f.grantOf(tool)));

        makeBundle(volume, QStringLiteral("Gamma.app"), QStringLiteral("com.example.gamma"));
        f.tick();
        QVERIFY(!f.tickRead);
        QCOMPARE(model.scan()->isMissingAppOrFile(f.grantOf(tool)), !QFileInfo::exists(tool));
    }

    void reviewDateComingDueIsSeen_data() { storeSets(); }
    void reviewDateComingDueIsSeen()
    {
        QFETCH(QString, storeSet);
        Fixture f(storeSet);
        AppModel &model = *f.model;
        model.journal()->updateReviewDate(utc(2026, 3, 12, 12), f.grantOf(QStringLiteral("com.example.beta")).id());
        f.tick();
        QVERIFY(!f.needsAttention().contains(QStringLiteral("com.example.beta")));
        const int before = model.lists()->needsAttentionGrantsModel()->rowCount();

        f.clock = utc(2026, 3, 11, 23);
        f.tick();
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->rowCount(), before);

        f.clock = utc(2026, 3, 12, 0, 5);
        f.tick();
        QVERIFY(!f.tickRead);
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->rowCount(), before + 1);
        QVERIFY(f.needsAttention().contains(QStringLiteral("com.example.beta")));
    }

    // Only a scan without issues is compared with the baseline.
    void baselineWrittenElsewhereIsSeen()
    {
        Fixture f;
        AppModel &model = *f.model;
        model.baseline()->markReviewed();
        QTRY_VERIFY(!model.baseline()->isSaving());
        f.tick();
        QVERIFY(model.baseline()->changeMarkers().isEmpty());

        // Another copy of the app marks a scan reviewed that lacked one grant.
        QList<Grant> older = model.scan()->grantedGrants().toList();
        older.removeIf([](const Grant &g) { return g.client == QLatin1String("com.example.beta"); });
        ScanSnapshotStore(f.home.filePath(QStringLiteral(".local/share/Quillmere/LastScan.json"))).saveBaseline(older);

        f.tick();
        QVERIFY(!f.tickRead);
        QCOMPARE(model.baseline()->changeMarkers().size(), 1);
        QCOMPARE(model.baseline()->changeKind(f.grantOf(QStringLiteral("com.example.beta"))), GrantChangeKind::new_);
    }

    // Access given touches no file, yet the next tick shows the grants and
    // the Full Disk Access page leaves, with no "Scan Again"; until then the
    // ticks read nothing.
    void accessGivenIsShownByTheNextTick()
    {
        Unprivileged nobody;
        QVERIFY(nobody.isValid());
        Fixture f(QString(), &nobody);
        AppModel &model = *f.model;
        QVERIFY(model.scan()->shouldShowFullDiskAccessState());
        f.tick();
        f.tick();
        QVERIFY(!f.tickRead);
        QVERIFY(model.scan()->shouldShowFullDiskAccessState());

        QVERIFY(nobody.giveAccess());
        f.tick();
        QVERIFY(f.tickRead);
        QVERIFY(!model.scan()->shouldShowFullDiskAccessState());
        QCOMPARE(model.scan()->displayGrants().size(), 2);
        QCOMPARE(model.scan()->result().issues, QList<ScanIssue>{});
    }

    void busyIndicatorOnlyForScansSomeoneWaitsFor()
    {
        Fixture f;
        AppModel &model = *f.model;
        QSignalSpy progress(model.scanning(), &Scanning::isShowingScanProgressChanged);

        // A quick tick: in flight, but nothing shown.
        model.scanning()->backgroundRefresh();
        QVERIFY(model.scanning()->isScanning());
        QVERIFY(!model.scanning()->isShowingScanProgress());
        f.settle();
        QVERIFY(!model.scanning()->isScanning());
        QVERIFY(progress.isEmpty());

        // A tick that runs past the delay shows it, then clears it.
        model.scanning()->backgroundRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(model.scanning()->isShowingScanProgress(), 5000);
        f.settle();
        QVERIFY(!model.scanning()->isShowingScanProgress());

        // Refresh during a quiet tick waits for that scan, visibly; its own
        // scan starts only once that one ends.
        model.scanning()->backgroundRefresh();
        model.scanning()->refresh(true);
        QVERIFY(model.scanning()->isShowingScanProgress());
        QCOMPARE(f.scans->tasks.size(), 1);
        f.settle();
        QVERIFY(!model.scanning()->isShowingScanProgress());

        // A requested scan shows it at once.
        model.scanning()->refresh();
        QVERIFY(model.scanning()->isShowingScanProgress());
        f.settle();
        QVERIFY(!model.scanning()->isShowingScanProgress());
    }
};

QTEST_MAIN(QuietTickTest)
#include "tst_quiettick.moc"
