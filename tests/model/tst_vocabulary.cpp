/*
 * Checks the rules for resolving settings, picking sidebar entries, sorting and grouping grants,
 * banding risk, and reading and saving user defaults. Table-driven slots take their inputs and
 * expected results from the _data() slot of the same name, while the others hold their cases
 * inline. Sorting is checked twice: against short results written by hand, and against a reference
 * stable sort over generated grants. The class has no members, so each slot builds its own data,
 * and the slots that need a defaults file make a TestHome for it. No slot relies on another having
 * run first.
 */
#include "AppConfig.h"
#include "AppGroup.h"
#include "BundleBuilder.h"
#include "GrantFilter.h"
#include "GrantSort.h"
#include "Groupings.h"
#include "PermissionGroup.h"
#include "PropertyList.h"
#include "SidebarItem.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "TextOrder.h"
#include "UserDefaults.h"

#include <QFile>
#include <QLocale>
#include <QTest>

#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

// The service and client are fixed so that the rank is the one thing that can move a group from
// one band to another.
Grant grantWithRank(std::int64_t rank)
{
    return qm::test::TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app")).withRank(rank);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once for each row of its
// _data() partner. The pairing is by name alone, so both must be renamed together or QFETCH finds
// no data.
class VocabularyTest : public QObject {
    Q_OBJECT
private slots:
    // Values are streamed by position, so a row must follow the column order: three inputs, then
    // the three expected results. A new column needs a value in every row.
    void configTruthTable_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("env");        // QM_DEMO_SCREENSHOT_DATA; "<unset>" for none
        QTest::addColumn<bool>("storedDemo");    // user default QMDemoScreenshotData
        QTest::addColumn<bool>("appStore");
        QTest::addColumn<bool>("extensions");
        QTest::addColumn<bool>("demo");
        const QVariantMap none;
        const QString unset = QStringLiteral("<unset>");
        QTest::newRow("nothing set") << none << unset << false << false << true << false;
        // YES and True both count, so letter case does not hold a word back. The next rows are
        // near misses: "on", a 1 after a blank, and 2 all leave the demo data off.
        QTest::newRow("env YES") << none << "YES" << false << false << true << true;
        QTest::newRow("env True") << none << "True" << false << false << true << true;
        QTest::newRow("env on") << none << "on" << false << false << true << false;
        QTest::newRow("env leading blank") << none << " 1" << false << false << true << false;
        QTest::newRow("env 2") << none << "2" << false << false << true << false;
        // Either source is enough to turn demo data on. The stored default is true here, and a 0
        // in the environment does not override it.
        QTest::newRow("env 0 cannot switch off") << none << "0" << true << false << true << true;
        QTest::newRow("store mode") << QVariantMap{{"QMAppStoreMode", true}} << unset << false << true << false << false;
        // Both keys are true, yet extensions come out off: store mode is applied over an explicit
        // extensions setting, not merely over its default.
        QTest::newRow("store mode beats extensions")
            << QVariantMap{{"QMAppStoreMode", true}, {"QMExtensionsEnabled", true}} << unset << false << true << false
            << false;
        // The number 1 is taken as true, but 2 in the next row is not: store mode then stays off
        // and extensions stay on, as if the key were absent.
        QTest::newRow("store mode as number 1") << QVariantMap{{"QMAppStoreMode", 1}} << unset << false << true << false
                                                << false;
        QTest::newRow("store mode as number 2") << QVariantMap{{"QMAppStoreMode", 2}} << unset << false << false << true
                                                << false;
        // Text is not read as a boolean in this dictionary. YES leaves store mode at its default
        // of off, and NO in the last row leaves extensions at their default of on.
        QTest::newRow("store mode as text YES") << QVariantMap{{"QMAppStoreMode", "YES"}} << unset << false << false
                                                << true << false;
        QTest::newRow("extensions off") << QVariantMap{{"QMExtensionsEnabled", false}} << unset << false << false
                                        << false << false;
        QTest::newRow("extensions text") << QVariantMap{{"QMExtensionsEnabled", "NO"}} << unset << false << false
                                         << true << false;
    }
    void configTruthTable()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, env);
        QFETCH(bool, storedDemo);
        TestHome home;
        PlistUserDefaults defaults(home.filePath(QStringLiteral("d.plist")));
        // The key is written even when the value is false, so these rows cover a stored false and
        // not an absent default.
        defaults.setBool(QStringLiteral("QMDemoScreenshotData"), storedDemo);
        const PropertyList plist = PropertyList::fromVariant(info);
        // Stands in for the process environment, so a variable set on the machine running the test
        // cannot change a row. Nullopt means unset, which differs from set but empty, and any
        // other name asked for also reads as unset.
        const AppConfig::Environment environment = [&](const char *name) -> std::optional<QString> {
            if (qstrcmp(name, "QM_DEMO_SCREENSHOT_DATA") == 0 && env != QLatin1String("<unset>"))
                return env;
            return std::nullopt;
        };
        const AppConfigValues values = AppConfig::compute(plist.root(), environment, defaults);
        QTEST(values.appStoreMode, "appStore");
        QTEST(values.extensionsEnabled, "extensions");
        QTEST(values.demoScreenshotData, "demo");
        // No row supplies anything for this value, so it has to stay false whatever the other
        // settings are.
        QCOMPARE(values.defaultMacAppsOnly, false);
    }

    void sidebarPerEdition()
    {
        auto titles = [](const AppConfigValues &config) {
            QStringList list;
            for (SidebarItem item : Sidebar::visibleCases(config))
                list << Sidebar::title(item);
            return list.join(QLatin1Char(','));
        };
        // The braces fill AppConfigValues by position: the first flag is store mode and the second
        // is extensions. Reordering boolean fields in that struct would change what these calls
        // mean without a compile error.
        QCOMPARE(titles({false, true, false, false}),
                 QStringLiteral("Apps,Permissions,App Security,Extensions,Recent changes,Needs attention,High risk,"
                                "Trusted,Learn,Settings"));
        // With extensions off just that one entry goes, ten titles becoming nine, and the rest
        // keep their order.
        QCOMPARE(titles({false, false, false, false}),
                 QStringLiteral("Apps,Permissions,App Security,Recent changes,Needs attention,High risk,Trusted,"
                                "Learn,Settings"));
        // Store mode is a different layout, not just a shorter one: App Security moves to the
        // front, and High risk is missing along with Extensions, which leaves eight titles.
        QCOMPARE(titles({true, false, false, false}),
                 QStringLiteral("App Security,Apps,Permissions,Recent changes,Needs attention,Trusted,Learn,Settings"));
        // The round trip also shows that raw values are unique. If two items shared one, the
        // lookup could return only one of them and the other would fail here.
        for (SidebarItem item : Sidebar::allCases())
            QCOMPARE(Sidebar::fromRawValue(Sidebar::rawValue(item)), std::optional<SidebarItem>(item));
        QCOMPARE(Sidebar::icon(SidebarItem::extensions), QStringLiteral("puzzlepiece.extension"));
        // "Apps" is the title shown to the user, not a raw value, so the lookup has to refuse it.
        QVERIFY(!Sidebar::fromRawValue(QStringLiteral("Apps")));
    }

    // Labels and raw values are checked separately because they differ: the raw value highRisk is
    // an identifier, while "Missing app" is text for display, and rewording one must not alter the
    // other.
    void filterAndSortNames()
    {
        QCOMPARE(grantFilterDisplayName(GrantFilter::missingApp), QStringLiteral("Missing app"));
        QCOMPARE(grantFilterRawValue(GrantFilter::highRisk), QStringLiteral("highRisk"));
        QCOMPARE(grantSortDisplayName(GrantSort::change), QStringLiteral("Change"));
        QCOMPARE(grantSortRawValue(GrantSort::permission), QStringLiteral("permission"));
    }

    // Every list of grants sorts here; each order breaks its ties by the next.
    void sortOrders_data()
    {
        QTest::addColumn<GrantSort>("order");
        QTest::addColumn<QString>("expected");
        // beta and Delta have rank 90 and go before Alpha and Beta with 70. Inside each pair the
        // name decides.
        QTest::newRow("risk: rank, then app without case, then permission") << GrantSort::risk << "beta,Delta,Alpha,Beta";
        // Alpha and Beta share the latest date and the same rank, so the name separates them.
        // Delta has no date and goes last despite its rank of 90.
        QTest::newRow("recent: latest first, then risk") << GrantSort::recent << "Alpha,Beta,beta,Delta";
        // beta and Beta are equal once case is ignored, so the permission decides: Camera comes
        // before Microphone. A plain comparison of the names would put Beta first.
        QTest::newRow("app: name without case, then permission") << GrantSort::app << "Alpha,beta,Beta,Delta";
        QTest::newRow("permission, then app") << GrantSort::permission << "Delta,Alpha,beta,Beta";
        // Delta is marked disabled and Beta new_, so they lead in that order. Alpha and beta have
        // no marker and fall back to the recent order, 2026-01-02 before 2026-01-01.
        QTest::newRow("change: off, new, then recent") << GrantSort::change << "Delta,Beta,Alpha,beta";
    }
    void sortOrders()
    {
        QFETCH(GrantSort, order);
        QFETCH(QString, expected);
        using qm::test::TestGrant;
        const auto grant = [](const QString &service, const QString &name, std::int64_t rank,
                              const std::optional<QString> &modified) {
            Grant g = TestGrant(service, QStringLiteral("com.example.") + name).named(name).withRank(rank);
            g.lastModified = modified;
            return g;
        };
        const Grant alpha = grant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("Alpha"), 70, QStringLiteral("2026-01-02"));
        const Grant beta = grant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("beta"), 90, QStringLiteral("2026-01-01"));
        const Grant betaMic = grant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("Beta"), 70, QStringLiteral("2026-01-02"));
        const Grant delta = grant(QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("Delta"), 90, std::nullopt);
        // Markers are looked up by journal key, and a grant without an entry counts as unchanged.
        // The map is passed for every order, though the expected results of the other four show no
        // effect from it.
        const QMap<QString, GrantChangeKind> markers{{betaMic.journalKey(), GrantChangeKind::new_},
                                                     {delta.journalKey(), GrantChangeKind::disabled}};
        QStringList names;
        // The input order matches none of the expected results, so a sort that left the list alone
        // would fail every row.
        for (const Grant &g : sortedGrants({delta, betaMic, beta, alpha}, order, markers))
            names << g.app.bestDisplayName();
        QCOMPARE(names.join(QLatin1Char(',')), expected);
    }

    // Over names that differ only in case or in their Unicode form, the
    // orders are those of comparing the texts themselves, ties kept in place.
    void sortOrdersCompareTexts_data()
    {
        QTest::addColumn<GrantSort>("order");
        QTest::newRow("risk") << GrantSort::risk;
        QTest::newRow("recent") << GrantSort::recent;
        QTest::newRow("app") << GrantSort::app;
        QTest::newRow("permission") << GrantSort::permission;
        QTest::newRow("change") << GrantSort::change;
    }
    // Builds the expected order with simple comparators that work on the texts directly, then
    // requires sortedGrants() to agree. A faster way of comparing inside sortedGrants() is fine as
    // long as this result stays the same.
    void sortOrdersCompareTexts()
    {
        QFETCH(GrantSort, order);
        const QStringList names{QStringLiteral("Émile"), QStringLiteral("E\u0301mile"), QStringLiteral("émile"),
                                QStringLiteral("beta"), QStringLiteral("Beta"), QStringLiteral("BETA"),
                                QStringLiteral("zed"), QStringLiteral("Ärger"), QStringLiteral("\u5f20\u4e09")};
        const QStringList services{QStringLiteral("kTCCServiceCamera"), QStringLiteral("kTCCServiceMicrophone"),
                                   QStringLiteral("kTCCServiceAccessibility")};
        QList<Grant> grants;
        QMap<QString, GrantChangeKind> markers;
        // The different divisors mix the keys while leaving many ties. 7 and 9 share no factor, so
        // each of the nine names turns up nine times. For i = 20 the grant gets Accessibility, the
        // name at 140 % 9 = 5 (BETA), rank 90, no date and a new_ marker.
        for (int i = 0; i < 81; ++i) {
            Grant g = TestGrant(services.at(i % 3), QStringLiteral("com.example.%1").arg(i))
                          .named(names.at(i * 7 % names.size()))
                          .withRank(i % 2 ? 70 : 90);
            if (i % 4)
                g.lastModified = QStringLiteral("2026-01-0%1").arg(i % 5);
            if (i % 5 == 0)
                markers.insert(g.journalKey(), i % 3 ? GrantChangeKind::new_ : GrantChangeKind::changed);
            grants.append(g);
        }
        const QLocale locale;
        // The names are lowercased first, then the permission decides, and the unfolded name comes
        // last. BETA, beta and Beta tie in lowercase here but carry Accessibility, Camera and
        // Microphone, so they come out in that order.
        const auto appThenPermission = [&](const Grant &l, const Grant &r) {
            const QString a = l.app.bestDisplayName();
            const QString b = r.app.bestDisplayName();
            if (const int c = TextOrder::plainCompare(locale.toLower(a), locale.toLower(b)))
                return c < 0;
            if (const int c = TextOrder::plainCompare(l.permission, r.permission))
                return c < 0;
            return TextOrder::plainLess(a, b);
        };
        const auto byRisk = [&](const Grant &l, const Grant &r) {
            return l.riskRank != r.riskRank ? l.riskRank > r.riskRank : appThenPermission(l, r);
        };
        const auto byRecent = [&](const Grant &l, const Grant &r) {
            // A missing date is compared as empty text, which is less than any date, so with the
            // latest first these grants end up last.
            const int c = TextOrder::plainCompare(l.lastModified.value_or(QString()), r.lastModified.value_or(QString()));
            return c != 0 ? c > 0 : byRisk(l, r);
        };
        const auto change = [&](const Grant &g) {
            // The contains() test matters because QMap::value() returns a default-constructed kind
            // for a missing key, and an unmarked grant would then rank as if it had changed.
            return changeSortRank(markers.contains(g.journalKey()) ? std::optional(markers.value(g.journalKey()))
                                                                   : std::nullopt);
        };
        // Stable sorting is what defines the right answer for full ties. Grants 0 and 18 share
        // name, permission and rank, so under the risk order 0 must stay ahead of 18.
        QList<Grant> expected = grants;
        switch (order) {
        case GrantSort::risk: std::stable_sort(expected.begin(), expected.end(), byRisk); break;
        case GrantSort::recent: std::stable_sort(expected.begin(), expected.end(), byRecent); break;
        case GrantSort::app: std::stable_sort(expected.begin(), expected.end(), appThenPermission); break;
        case GrantSort::permission:
            std::stable_sort(expected.begin(), expected.end(), [](const Grant &l, const Grant &r) {
                if (const int c = TextOrder::plainCompare(l.permission, r.permission))
                    return c < 0;
                // Unlike the app order, this one breaks ties on the name as written, without
                // lowercasing it first.
                return TextOrder::plainLess(l.app.bestDisplayName(), r.app.bestDisplayName());
            });
            break;
        case GrantSort::change:
            std::stable_sort(expected.begin(), expected.end(), [&](const Grant &l, const Grant &r) {
                return change(l) != change(r) ? change(l) < change(r) : byRecent(l, r);
            });
            break;
        }
        QStringList want;
        for (const Grant &g : expected)
            want << g.client;
        QStringList got;
        for (const Grant &g : sortedGrants(grants, order, markers))
            got << g.client;
        QCOMPARE(got, want);
    }

    // A permission's grants are listed by app name in the user's order, case
    // ignored, grants of equal names in the order they came.
    void permissionGroupsListAppsByName()
    {
        const QStringList names{QStringLiteral("zed"), QStringLiteral("Apple"), QStringLiteral("Zed"),
                                QStringLiteral("banana"), QStringLiteral("apple"), QStringLiteral("Émile")};
        QList<Grant> grants;
        // Clients i and i + 6 get the same name. Clients 1 and 7 are Apple, 4 and 10 are apple, so
        // with case ignored the four must be listed as 1, 4, 7, 10.
        for (int i = 0; i < 12; ++i)
            grants.append(TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.%1").arg(i))
                              .named(names.at(i % names.size())));
        QList<Grant> expected = grants;
        std::stable_sort(expected.begin(), expected.end(), [](const Grant &l, const Grant &r) {
            return TextOrder::localizedLess(l.app.bestDisplayName(), r.app.bestDisplayName());
        });
        // All twelve grants have one service and so form one group. The size check must come
        // before first(), which needs a list that is not empty; a failed QCOMPARE leaves the slot.
        const QList<PermissionGroup> groups = groupPermissions(SharedGrant::of(grants));
        QCOMPARE(groups.size(), 1);
        QStringList got;
        for (const Grant &g : groups.first().grants)
            got << g.client;
        QStringList want;
        for (const Grant &g : expected)
            want << g.client;
        QCOMPARE(got, want);
    }

    void appGroupBands_data()
    {
        QTest::addColumn<QList<qint64>>("granted");
        QTest::addColumn<QList<qint64>>("denied");
        QTest::addColumn<int>("band");
        QTest::addColumn<bool>("high");
        // The highest granted rank sets the band, so 85 decides and 30 has no say.
        QTest::newRow("30 and 85") << QList<qint64>{30, 85} << QList<qint64>{} << int(RiskBand::high) << true;
        // Denied grants do not count towards the band: a rank of 90 that was refused leaves the
        // group low, not high.
        QTest::newRow("only denied 90") << QList<qint64>{} << QList<qint64>{90} << int(RiskBand::low) << false;
        // 80 is the lowest rank in the high band, and 79 in the next row falls to medium. These
        // two rows hold the boundary from both sides.
        QTest::newRow("exactly 80") << QList<qint64>{80} << QList<qint64>{} << int(RiskBand::high) << true;
        QTest::newRow("79") << QList<qint64>{79} << QList<qint64>{} << int(RiskBand::medium) << false;
        QTest::newRow("unknown only") << QList<qint64>{-1} << QList<qint64>{} << int(RiskBand::unknown) << false;
    }
    void appGroupBands()
    {
        QFETCH(QList<qint64>, granted);
        QFETCH(QList<qint64>, denied);
        AppGroup group;
        for (qint64 rank : granted)
            group.granted.append(grantWithRank(rank));
        for (qint64 rank : denied)
            group.denied.append(grantWithRank(rank));
        QTEST(int(group.highestRiskBand()), "band");
        QTEST(group.hasHighRisk(), "high");
    }

    void bandSections()
    {
        // Unknown comes after low, so grants that could not be ranked form the last section.
        QCOMPARE(orderedRiskBands(), (QList<RiskBand>{RiskBand::high, RiskBand::medium, RiskBand::low, RiskBand::unknown}));
        QCOMPARE(riskBandSectionTitle(RiskBand::low), QStringLiteral("Lower risk"));
        QCOMPARE(riskBandSectionTitle(RiskBand::unknown), QString::fromUtf8("Unrecognized \u2014 review"));
    }

    void userDefaultsTypedReads()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral(".config/Quillmere/UserDefaults.plist"));
        QVERIFY(writePlist(path, QVariantMap{
            {QStringLiteral("numberTrue"), 5},
            {QStringLiteral("textYes"), QStringLiteral("YES")},
            {QStringLiteral("textNo"), QStringLiteral("no")},
            {QStringLiteral("mixed"), QVariantList{QStringLiteral("a"), 1}},
            {QStringLiteral("texts"), QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
            {QStringLiteral("blob"), QByteArray("{}")},
        }));
        PlistUserDefaults defaults(path);
        // Reads from user defaults are looser than those in the configuration table above: 5 is
        // true here and the text YES counts, while an absent key reads as false.
        QVERIFY(defaults.boolForKey(QStringLiteral("numberTrue")));
        QVERIFY(defaults.boolForKey(QStringLiteral("textYes")));
        QVERIFY(!defaults.boolForKey(QStringLiteral("textNo")));
        QVERIFY(!defaults.boolForKey(QStringLiteral("absent")));
        // One element that is not text makes the whole typed read fail instead of being dropped or
        // converted. The untyped read still returns both elements.
        QVERIFY(!defaults.stringArrayForKey(QStringLiteral("mixed")));
        QCOMPARE(defaults.arrayForKey(QStringLiteral("mixed"))->size(), 2);
        QCOMPARE(defaults.stringArrayForKey(QStringLiteral("texts")), std::optional<QStringList>(QStringList{"a", "b"}));
        QVERIFY(!defaults.dataForKey(QStringLiteral("texts")));
        QCOMPARE(defaults.dataForKey(QStringLiteral("blob")), std::optional<QByteArray>("{}"));

        // Writes persist atomically, the file keeping the permissions it had and the
        // folder, which the app did not make, its own; a read-only store writes nothing.
        struct stat info {};
        const QByteArray folder = QFile::encodeName(home.filePath(QStringLiteral(".config/Quillmere")));
        QCOMPARE(::stat(folder.constData(), &info), 0);
        // The mask keeps the permission bits and drops the file type. The modes are recorded
        // rather than written out as numbers because they depend on the umask of whoever runs the
        // test.
        const mode_t folderModeBefore = info.st_mode & 0777;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        const mode_t modeBefore = info.st_mode & 0777;
        defaults.setBool(QStringLiteral("hideDeletedApps"), true);
        defaults.setStringArray(QStringLiteral("fullyTrustedApps"), {QStringLiteral("x")});
        // A second object has to load the file again, so these checks see what reached the disk
        // and not values held in memory by the first.
        PlistUserDefaults reread(path);
        QVERIFY(reread.boolForKey(QStringLiteral("hideDeletedApps")));
        QCOMPARE(reread.stringArrayForKey(QStringLiteral("fullyTrustedApps")), std::optional<QStringList>(QStringList{"x"}));
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, modeBefore);
        QCOMPARE(::stat(folder.constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, folderModeBefore);
        const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        reread.setReadOnly(true);
        // The stored value is true, so writing false would change the file if it went through.
        // Comparing the raw bytes also catches a rewrite that altered anything else.
        reread.setBool(QStringLiteral("hideDeletedApps"), false);
        const QByteArray after = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QCOMPARE(after, before);
    }
};

QTEST_GUILESS_MAIN(VocabularyTest)
#include "tst_vocabulary.moc"
