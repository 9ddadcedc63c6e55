/*
 * Checks that a number and the words around it agree wherever the model gives out a count. A table
 * maps the name of each place to a function that brings a fixture's model to hold n of the counted
 * thing and returns the text read back. Each everyPlace row gives a place, a count and the exact
 * text, and the test finds the function by that name, so row and table must spell it alike. The
 * helper test calls the CountText functions directly, with no model behind them.
 */
#include "CountText.h"
#include "ExtensionRecords.h"
#include "ModelFixture.h"
#include "RemovedGrantListModel.h"

#include <QAbstractItemModel>
#include <QTest>

#include <functional>
#include <map>
#include <string>

using namespace qm;
using namespace qm::test;

namespace {

// Shared by the grants and by the permission detail place, which selects this same service to find
// their holders.
const QString camera = QStringLiteral("kTCCServiceCamera");

// A role of a list row, by the name the views use.
QString roleText(const QAbstractItemModel &model, int row, const QByteArray &role)
{
    // QHash::key() gives 0, which is Qt::DisplayRole, for a name the model doesn't have. A
    // misspelt role therefore shows up as a wrong text, not as an error here.
    return model.data(model.index(row, 0), model.roleNames().key(role)).toString();
}

// `count` camera grants, each of its own app at `folder`.
QList<Grant> cameraGrants(int count, const QString &folder = QStringLiteral("/Applications/"))
{
    QList<Grant> grants;
    for (int i = 0; i < count; ++i) {
        // The index goes into the bundle identifier and the path, so no two grants share an app: a
        // count of 2 gives App0 and App1. The folder is joined as it stands and must end in a
        // slash.
        const QString name = QStringLiteral("App%1").arg(i);
        grants.append(TestGrant(camera, QStringLiteral("com.example.") + name).at(folder + name + QStringLiteral(".app")));
    }
    return grants;
}

// `count` grants of one app, each for another permission.
QList<Grant> grantsOfOneApp(int count)
{
    // Three services, so count may be 3 at most: at(i) asserts on an index past the end. A larger
    // count needs more entries here.
    static const QStringList services{camera, QStringLiteral("kTCCServiceMicrophone"),
                                      QStringLiteral("kTCCServiceScreenCapture")};
    QList<Grant> grants;
    for (int i = 0; i < count; ++i)
        grants.append(TestGrant(services.at(i), QStringLiteral("com.example.One")).at(QStringLiteral("/Applications/One.app")));
    return grants;
}

QList<InstalledApp> apps(int count, CodeSignature::Trust trust)
{
    QList<InstalledApp> list;
    for (int i = 0; i < count; ++i) {
        // Numbered like cameraGrants(), so each app has its own identifier and path; the trust is
        // the same for the whole list.
        const QString name = QStringLiteral("App%1").arg(i);
        list.append(InstalledApp{name, QStringLiteral("com.example.") + name, QStringLiteral("/Applications/") + name + QStringLiteral(".app"),
                                 CodeSignature{trust, std::nullopt}});
    }
    return list;
}

// A model whose app paths under /Gone/ are missing and all others present.
struct Fixture : BaseModelFixture {
    Fixture()
    {
        // Set in the constructor so that it is in place before shown() starts the model.
        pathExists = [](const QString &path) { return !path.startsWith(QLatin1String("/Gone/")); };
    }
    // Starts the model on these grants and refreshes its lists, so a caller can read texts from
    // the result at once. A caller that changes the model afterwards has to refresh the lists
    // again itself.
    AppModel &shown(const QList<Grant> &grants)
    {
        startScanned(grants);
        model->lists()->updateListModels();
        return *model;
    }
};

// Where a count is written or spoken, as the window reads it after a model
// was made to hold `count` of what it counts.
using Place = std::function<QString(Fixture &f, int count)>;

// Built once, on the first call. The functions capture nothing, so all that a place sets up lives
// in the fixture it is handed, and that has to be a fresh one.
const std::map<std::string, Place> &places()
{
    static const std::map<std::string, Place> table{
        {"Apps list total",
         [](Fixture &f, int n) { return f.shown(cameraGrants(n)).lists()->filteredAppGroupsModel()->countText(); }},
        {"Trusted list total",
         [](Fixture &f, int n) {
             AppModel &model = f.shown(cameraGrants(n));
             // A toggle undoes itself when called twice, so each app must come up exactly once.
             // Building the grants again gives the same identifiers as those just scanned.
             for (const Grant &grant : cameraGrants(n))
                 model.trust()->toggleTrust(*grant.app.bundleIdentifier);
             model.lists()->updateListModels();
             return model.lists()->trustedAppGroupsModel()->countText();
         }},
        {"app row's permissions",
         [](Fixture &f, int n) {
             // All n grants belong to one app, so its row is row 0 and the count is that of its
             // permissions.
             return roleText(*f.shown(grantsOfOneApp(n)).lists()->filteredAppGroupsModel(), 0, "grantedCountText");
         }},
        {"permission row, spoken",
         [](Fixture &f, int n) {
             PermissionListModel &rows = *f.shown(cameraGrants(n)).lists()->permissionListModel();
             // The list also has rows that are not permissions, so the first real one is searched
             // for instead of assuming row 0.
             for (int row = 0; row < rows.rowCount(); ++row) {
                 if (rows.data(rows.index(row), rows.roleNames().key("isPermission")).toBool())
                     return roleText(rows, row, "grantCountText");
             }
             // Matches none of the expected texts, so a list without a permission row fails the
             // comparison.
             return QString();
         }},
        {"permission detail heading",
         [](Fixture &f, int n) {
             AppModel &model = f.shown(cameraGrants(n));
             // The heading belongs to the selected permission, so the selection comes before the
             // refresh and the reading.
             model.selection()->setSelectedPermissionService(camera);
             model.lists()->updateListModels();
             return model.selectedPermission()->holdersHeading();
         }},
        {"deleted apps banner",
         [](Fixture &f, int n) {
             // With this folder the paths become /Gone/App0.app and so on, which the fixture's
             // pathExists reports as missing.
             return f.shown(cameraGrants(n, QStringLiteral("/Gone/"))).lists()->missingGrantsText();
         }},
        {"removed since the last review",
         [](Fixture &f, int n) {
             AppModel &model = f.shown(cameraGrants(n));
             // The first scan found n grants and this one finds none, so all n count as removed.
             f.scanWith({});
             model.lists()->updateListModels();
             // Only the count comes from the model; the rest of the sentence is added here.
             return model.baseline()->removedGrantsModel()->countText() + QStringLiteral(" removed since your last review");
         }},
        {"App Security summary, none identified",
         [](Fixture &f, int n) {
             AppModel &model = f.shown({});
             // The apps hold no grants: the summary is about installed apps and their signatures,
             // so the model starts with an empty grant list.
             f.installApps(apps(n, CodeSignature::Trust::unsigned_));
             model.lists()->updateListModels();
             return model.lists()->securityCheckup()->summary();
         }},
        {"App Security summary, all identified",
         [](Fixture &f, int n) {
             AppModel &model = f.shown({});
             f.installApps(apps(n, CodeSignature::Trust::developerID));
             model.lists()->updateListModels();
             return model.lists()->securityCheckup()->summary();
         }},
        {"App Security summary, marked safe",
         [](Fixture &f, int n) {
             AppModel &model = f.shown({});
             // Kept in a variable so that the keys toggled below come from the very records that
             // were installed. Each is toggled once, since a second call would take the mark off
             // again.
             const QList<InstalledApp> installed = apps(n, CodeSignature::Trust::unsigned_);
             f.installApps(installed);
             for (const InstalledApp &app : installed)
                 model.trust()->toggleSecurityTrust(app.securityKey());
             model.lists()->updateListModels();
             return model.lists()->securityCheckup()->summary();
         }},
        {"extensions total, spoken",
         [](Fixture &f, int n) {
             // Filled before shown() starts the model, because no later scan here would pick the
             // extensions up.
             for (int i = 0; i < n; ++i)
                 f.nextExtensions.append(makeExtension(QStringLiteral("share%1").arg(i), QStringLiteral("Sharing"), 1));
             return f.shown({}).extensions()->extensionCountText();
         }},
        {"extension group row, spoken",
         [](Fixture &f, int n) {
             // One label for all of them puts them in a single group, so row 0 holds the whole
             // count.
             for (int i = 0; i < n; ++i)
                 f.nextExtensions.append(makeExtension(QStringLiteral("share%1").arg(i), QStringLiteral("Sharing"), 1));
             return roleText(*f.shown({}).extensions()->extensionGroupModel(), 0, "itemCountText");
         }},
        {"extension detail heading, by app",
         [](Fixture &f, int n) {
             // The shared host path makes one app group of all n. No group is selected, so the
             // detail shows the first, which is this one.
             for (int i = 0; i < n; ++i)
                 f.nextExtensions.append(makeExtension(QStringLiteral("share%1").arg(i), QStringLiteral("Sharing"), 1,
                                                       QStringLiteral("/Applications/Host.app")));
             AppModel &model = f.shown({});
             model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
             return model.extensions()->extensionDetail()->countHeading();
         }},
    };
    return table;
}

} // namespace

class CountTextTest : public QObject {
    Q_OBJECT
private slots:
    void helper_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("plural");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << "" << "0 apps";
        QTest::newRow("one") << 1 << "" << "1 app";
        QTest::newRow("two") << 2 << "" << "2 apps";
        // Large numbers are written without a thousands separator.
        QTest::newRow("many") << 1000 << "" << "1000 apps";
        // A plural of its own is used only when the count isn't one; left empty, the noun takes an
        // s.
        QTest::newRow("own plural, one") << 1 << "apps of note" << "1 app";
        QTest::newRow("own plural, two") << 2 << "apps of note" << "2 apps of note";
    }
    void helper()
    {
        QFETCH(int, count);
        QFETCH(QString, plural);
        QFETCH(QString, expected);
        QCOMPARE(CountText::of(count, QStringLiteral("app"), plural), expected);
        // Only 1 takes the singular verb, so the row with 0 expects "are".
        QCOMPARE(CountText::agreeing(count, QStringLiteral("is"), QStringLiteral("are")),
                 count == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }

    // Every place a count is written or spoken, for one and for more.
    void everyPlace_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // Place and count together name the row, as in "Apps list total, 0", so a pair should
        // appear once. The texts are read as UTF-8 because some contain a dash outside ASCII.
        const auto row = [](const char *place, int count, const char *expected) {
            QTest::addRow("%s, %d", place, count) << QString::fromUtf8(place) << count << QString::fromUtf8(expected);
        };
        row("Apps list total", 0, "0 apps");
        row("Apps list total", 1, "1 app");
        row("Apps list total", 2, "2 apps");
        row("Trusted list total", 1, "1 app");
        row("Trusted list total", 2, "2 apps");
        row("app row's permissions", 1, "1 permission");
        // Three is as many as grantsOfOneApp() can make.
        row("app row's permissions", 3, "3 permissions");
        row("permission row, spoken", 1, "1 app");
        row("permission row, spoken", 2, "2 apps");
        row("permission detail heading", 1, "1 app with this permission");
        row("permission detail heading", 2, "2 apps with this permission");
        // More than the noun changes here: "belongs to an app" becomes "belong to apps", and "it"
        // becomes "these".
        row("deleted apps banner", 1,
            "1 permission belongs to an app no longer on this Mac. Removing it takes a few manual steps — macOS "
            "doesn't let an app do it for you.");
        row("deleted apps banner", 2,
            "2 permissions belong to apps no longer on this Mac. Removing these takes a few manual steps — macOS "
            "doesn't let an app do it for you.");
        row("removed since the last review", 1, "1 permission removed since your last review");
        row("removed since the last review", 2, "2 permissions removed since your last review");
        row("App Security summary, none identified", 1, "1 of 1 app macOS can't identify");
        row("App Security summary, none identified", 2, "2 of 2 apps macOS can't identify");
        row("App Security summary, all identified", 1, "1 app has an identified developer");
        // With two apps the sentence also gains "All" and turns "has" into "have".
        row("App Security summary, all identified", 2, "All 2 apps have an identified developer");
        row("App Security summary, marked safe", 1, "1 app is identified or marked safe by you");
        row("App Security summary, marked safe", 2, "All 2 apps are identified or marked safe by you");
        row("extensions total, spoken", 0, "0 extensions");
        row("extensions total, spoken", 1, "1 extension");
        row("extensions total, spoken", 2, "2 extensions");
        row("extension group row, spoken", 1, "1 extension");
        row("extension group row, spoken", 2, "2 extensions");
        row("extension detail heading, by app", 1, "1 extension");
        row("extension detail heading, by app", 2, "2 extensions");
    }
    void everyPlace()
    {
        QFETCH(QString, place);
        QFETCH(int, count);
        QFETCH(QString, expected);
        const auto it = places().find(place.toStdString());
        // Stops the test with the unknown name before the iterator is used; calling through end()
        // would be undefined.
        QVERIFY2(it != places().end(), qPrintable(place));
        // A new fixture for each row, so no grants, trust marks or extensions carry over from the
        // row before.
        Fixture f;
        QCOMPARE(it->second(f, count), expected);
    }
};

QTEST_GUILESS_MAIN(CountTextTest)
#include "tst_counttext.moc"
