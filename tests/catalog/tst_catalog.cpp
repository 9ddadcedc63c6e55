/*
 * Pins the contents and the helper rules of the service catalog. The first tests compare the
 * built-in rows, the index by key and the pane list with fixed counts and chosen entries, so a row
 * added, dropped or re-ranked shows up here. The later ones feed made-up keys and ranks to the
 * lookup, naming and band functions, and two hand-made rows to the index builder. The tests share
 * no state, so their order does not matter.
 */
#include "Catalog.h"

#include <QTest>

using namespace qm;

class CatalogTest : public QObject {
    Q_OBJECT
private slots:
    // The totals must move together with the catalog: 8 high, 23 medium and 16 low add up to the
    // 47 rows, so a new row changes the count and one band.
    void knownRowsAndBands()
    {
        const auto &rows = quillmereKnownServices();
        QCOMPARE(rows.size(), 47);
        // A key listed twice would collapse into one index entry, so equal sizes show that the
        // keys are distinct.
        QCOMPARE(quillmereServiceIndex().size(), 47);
        int high = 0, medium = 0, low = 0;
        for (const ServiceInfo &row : rows) {
            switch (riskBandFor(row.riskRank)) {
            case RiskBand::high: ++high; break;
            case RiskBand::medium: ++medium; break;
            case RiskBand::low: ++low; break;
            // Only a negative rank lands here. QFAIL leaves the test at once and names the
            // offending row.
            case RiskBand::unknown: QFAIL(qPrintable(row.tccName));
            }
        }
        QCOMPARE(high, 8);
        QCOMPARE(medium, 23);
        QCOMPARE(low, 16);

        const ServiceInfo camera = quillmereServiceInfo(QStringLiteral("kTCCServiceCamera"));
        QCOMPARE(camera, (ServiceInfo{QStringLiteral("kTCCServiceCamera"), QStringLiteral("Camera"), 70,
                                      QStringLiteral("Can access your camera."), true}));
        // Positions are checked as well as contents, so inserting or reordering rows breaks this
        // line and the two after it.
        QCOMPARE(rows.at(5), camera);
        QCOMPARE(rows.first().tccName, QStringLiteral("kTCCServiceAccessibility"));
        QCOMPARE(rows.at(33).explanation, QStringLiteral("Can read what you copy from other apps' clipboards."));
    }

    void notificationsRowHasEmDash()
    {
        const ServiceInfo row = quillmereServiceInfo(QStringLiteral("Notifications"));
        QCOMPARE(row.riskRank, 20);
        // The escape in a narrow literal is held as UTF-8 bytes, which fromUtf8 turns back into
        // one dash; read as Latin-1 it would be three characters.
        QCOMPARE(row.explanation,
                 QString::fromUtf8("Can show you notifications \u2014 alerts, banners, badges, and sounds."));
        QVERIFY(quillmerePaneBackedServices().contains(QStringLiteral("Notifications")));
    }

    void paneBackedServicesAreCatalogued()
    {
        const auto &pane = quillmerePaneBackedServices();
        QCOMPARE(pane.size(), 28);
        // A pane key without a catalog row would get the fallback name and the unknown band, so
        // each one must be in the index.
        for (const QString &key : pane)
            QVERIFY2(quillmereServiceIndex().contains(key), qPrintable(key));
        QVERIFY(!pane.contains(QStringLiteral("kTCCServicePostEvent")));
        QVERIFY(pane.contains(QStringLiteral("kTCCServicePhotosAdd")));
    }

    // The reset offers exactly these; a flag lost or added on a row changes
    // what the user can reset.
    void resettableServices()
    {
        // Sets are compared, so row order is free, but one key too many fails just as one too few
        // does.
        QSet<QString> resettable;
        for (const ServiceInfo &row : quillmereKnownServices()) {
            if (row.resettable)
                resettable.insert(row.tccName);
        }
        const QSet<QString> expected{
            "kTCCServiceAccessibility",
            "kTCCServiceScreenCapture",
            "kTCCServiceSystemPolicyAllFiles",
            "kTCCServiceListenEvent",
            "kTCCServiceAppleEvents",
            "kTCCServiceCamera",
            "kTCCServiceMicrophone",
            "kTCCServiceSystemPolicyDocumentsFolder",
            "kTCCServiceSystemPolicyDesktopFolder",
            "kTCCServiceSystemPolicyDownloadsFolder",
            "kTCCServiceSystemPolicyNetworkVolumes",
            "kTCCServiceSystemPolicyRemovableVolumes",
            "kTCCServicePhotos",
            "kTCCServiceAddressBook",
            "kTCCServiceCalendar",
            "kTCCServiceReminders",
        };
        QCOMPARE(resettable, expected);
    }

    void unknownKeyFallback_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("plain") << "kTCCServiceShinyNewThing" << "Shiny New Thing";
        // Lookup is case-sensitive: this key misses the Camera row, and its remainder has no
        // capital to split at, so it stays "camera".
        QTest::newRow("case differs") << "kTCCServicecamera" << "camera";
        // Even an empty key gets a full row; its explanation then ends in "Its identifier is ."
        // with nothing before the full stop.
        QTest::newRow("empty") << "" << "";
    }
    void unknownKeyFallback()
    {
        QFETCH(QString, key);
        QFETCH(QString, displayName);
        const ServiceInfo row = quillmereServiceInfo(key);
        QCOMPARE(row.tccName, key);
        QCOMPARE(row.displayName, displayName);
        // The rank is -1 rather than 0 because 0 already counts as low, which would present an
        // unknown service as harmless.
        QCOMPARE(row.riskRank, -1);
        QCOMPARE(riskBandFor(row.riskRank), RiskBand::unknown);
        QCOMPARE(row.explanation,
                 QString::fromUtf8("Quillmere doesn't have details for this access type yet \u2014 review what the "
                                   "app uses it for. Its identifier is ")
                     + key + QLatin1Char('.'));
        // Checked after the lookup above, so it also shows that asking for an unknown key does not
        // add it to the index.
        QVERIFY(!quillmereServiceIndex().contains(key));
    }

    void humanizedNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Both prefixes come off, first kTCCService and then SystemPolicy, before "AllFiles" is
        // split into words.
        QTest::newRow("all files") << "kTCCServiceSystemPolicyAllFiles" << "All Files";
        QTest::newRow("long") << "kTCCServiceWebBrowserPublicKeyCredential" << "Web Browser Public Key Credential";
        QTest::newRow("photos add") << "kTCCServicePhotosAdd" << "Photos Add";
        // Stripping would leave nothing to show, so a key made up of prefixes alone comes back
        // whole, as in the next row.
        QTest::newRow("only prefix") << "kTCCService" << "kTCCService";
        QTest::newRow("both prefixes only") << "kTCCServiceSystemPolicy" << "kTCCServiceSystemPolicy";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("notifications") << "Notifications" << "Notifications";
        QTest::newRow("system policy alone") << "SystemPolicyFooBar" << "Foo Bar";
        // A space goes in only where a capital follows a lowercase letter or a digit. "L" before
        // "H" is neither, so the run stays joined, while "2" before "T" in the next row does
        // split.
        QTest::newRow("capital run kept") << "kTCCServiceURLHandler" << "URLHandler";
        QTest::newRow("digit boundary") << "kTCCServiceV2Thing" << "V2 Thing";
        QTest::newRow("punctuation passes") << "kTCCService_fooBar.baz" << "_foo Bar.baz";
    }
    void humanizedNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(humanizedServiceName(key), expected);
    }

    void riskBandEdges_data()
    {
        QTest::addColumn<qint64>("rank");
        QTest::addColumn<int>("band");
        // The extremes guard against narrowing: cut to 32 bits, this value would become 0 and
        // count as low, and the maximum would become -1 and count as unknown.
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << int(RiskBand::unknown);
        QTest::newRow("-1") << qint64(-1) << int(RiskBand::unknown);
        QTest::newRow("0") << qint64(0) << int(RiskBand::low);
        QTest::newRow("44") << qint64(44) << int(RiskBand::low);
        QTest::newRow("45") << qint64(45) << int(RiskBand::medium);
        QTest::newRow("79") << qint64(79) << int(RiskBand::medium);
        QTest::newRow("80") << qint64(80) << int(RiskBand::high);
        QTest::newRow("100") << qint64(100) << int(RiskBand::high);
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << int(RiskBand::high);
    }
    void riskBandEdges()
    {
        QFETCH(qint64, rank);
        QFETCH(int, band);
        QCOMPARE(int(riskBandFor(rank)), band);
    }

    void bandTexts()
    {
        QCOMPARE(riskBandDisplayName(RiskBand::high), QStringLiteral("High"));
        QCOMPARE(riskBandDisplayName(RiskBand::unknown), QStringLiteral("Unknown"));
        QCOMPARE(riskBandRawValue(RiskBand::medium), QStringLiteral("medium"));
    }

    // Plain insertion into a hash would keep the last row of a key; the builder has to keep the
    // first. The two rows differ in name and rank, so the final comparison tells which one
    // survived.
    void firstRowOfAKeyWins()
    {
        const ServiceInfo first{QStringLiteral("k"), QStringLiteral("First"), 1, QString()};
        const ServiceInfo second{QStringLiteral("k"), QStringLiteral("Second"), 2, QString()};
        const auto index = buildServiceIndex({first, second});
        QCOMPARE(index.size(), 1);
        QCOMPARE(index.value(QStringLiteral("k")), first);
    }
};

QTEST_GUILESS_MAIN(CatalogTest)
#include "tst_catalog.moc"
