/*
 * Feeds grants, settings, trust marks, journal edits and baseline changes into an AppModel and
 * checks what its lists and detail panes then show, and which signals they send on the way. Most
 * tests build a Fixture, start the model on a set of grants, change one thing through the model's
 * own parts and compare names, ids or rows with expected text. Many updates are gathered until the
 * event loop turns, so those tests call processEvents or wait on a signal spy before reading,
 * while others call updateListModels to bring the lists up to date at once. Spies are created
 * after the setup has settled, so that their counts cover the tested change alone.
 */
#include "AppModel.h"
#include "BundleBuilder.h"
#include "FakeNotificationService.h"
#include "FakePlatform.h"
#include "FakeWorkspace.h"
#include "FixedClock.h"
#include "InstalledAppListModel.h"
#include "JournalStore.h"
#include "ManualTaskRunner.h"
#include "ModelFixture.h"
#include "SearchMatcher.h"
#include "SearchedLists.h"
#include "RowState.h"
#include "ShownLists.h"
#include "PreparedScan.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace qm;
using namespace qm::test;

namespace {

// Used here only as text inside scan results and issues; the tests never open this path.
const QString userDb = QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC/TCC.db");
// The tests expect a grant made with one of these keys to show the part after "kTCCService" as its
// permission name, so this one reads "Camera" in the strings built by names().
const QString camera = QStringLiteral("kTCCServiceCamera");
const QString microphone = QStringLiteral("kTCCServiceMicrophone");
const QString screenCapture = QStringLiteral("kTCCServiceScreenCapture");
const QString accessibility = QStringLiteral("kTCCServiceAccessibility");
const QString postEvent = QStringLiteral("kTCCServicePostEvent"); // no pane of its own

// "app:permission" for each grant, in order.
QString names(const QList<Grant> &grants)
{
    // A grant without a name of its own shows its identifier, so expected texts read
    // "com.ex.beta:Microphone", while one named Editor reads "Editor:Microphone". An empty list
    // gives an empty string.
    QStringList out;
    for (const Grant &g : grants)
        out << g.app.bestDisplayName() + QLatin1Char(':') + g.permission;
    return out.join(QLatin1Char(','));
}

// Groups hold their grants as SharedGrants, so they go through the list form above and both kinds
// can be compared with the same expected text.
QString names(const SharedGrants &grants)
{
    return names(grants.toList());
}

// The granted grants whose app or file is gone, unless the setting hides them.
QList<Grant> missingGrants(AppModel &model)
{
    // Worked out here from the scan's granted grants, one by one, so that it can stand beside the
    // missingGrantCount property as a second way to the same number. Refused grants never enter,
    // because grantedGrants() is the source, and neither the search nor the trust settings are
    // consulted.
    QList<Grant> grants;
    if (model.settings()->hideDeletedApps())
        return grants;
    for (const Grant &grant : model.scan()->grantedGrants()) {
        if (model.scan()->isMissingAppOrFile(grant))
            grants.append(grant);
    }
    return grants;
}

// Needs nothing of Group but a string member `id`, so one helper serves app groups, whose id is
// the app key, and permission groups, whose id is the service key.
template <typename Group>
QString ids(const QList<Group> &groups)
{
    QStringList out;
    for (const Group &g : groups)
        out << g.id;
    return out.join(QLatin1Char(','));
}

// The ids of a list model's rows, in order.
QStringList idsOf(const KeyedListModel *list)
{
    // Reads the ids through the model's own count() and idAt(), so the result is the order a view
    // would show and not the order of the grants handed in.
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->idAt(row);
    return out;
}

// Only the names are compared, so a test using this must give its apps different names; order
// counts, since the names are joined as they come.
QString appNames(const QList<InstalledApp> &apps)
{
    QStringList out;
    for (const InstalledApp &a : apps)
        out << a.name;
    return out.join(QLatin1Char(','));
}

// The shared model fixture with signature checks that are recorded and find
// a known developer, a time zone, and demonstration data.
struct Fixture : BaseModelFixture {
    // The demonstration data is read through a callback that returns this member when it is
    // called, so a test can fill it after constructing the fixture, as long as it does so before
    // the model is started.
    ScreenshotDataSet screenshot;
    // Paths in the order their checks ran, repeats included, so a test can tell one check from two
    // and also see a check that ran after the model was gone.
    QStringList signatureChecks;
    // Copied into the services when they are built, so a test that wants another zone must set it
    // before it calls start() or startWith(); a later assignment would not reach that model.
    QTimeZone zone = QTimeZone::utc();

    using BaseModelFixture::BaseModelFixture;

    // Starts from the base fixture's services and replaces only the signature check and the time
    // zone. The demonstration callback is set ahead of the base call and only when the
    // configuration asks for it, so ordinary tests run without one.
    AppModelServices services() override
    {
        if (config.demoScreenshotData)
            screenshotData = [this](const QDateTime &) { return screenshot; };
        AppModelServices services = BaseModelFixture::services();
        // Captures the fixture, not the model, so a check that runs after the model was destroyed
        // still has somewhere to record its path. The fixture itself must outlive every task that
        // holds this callback.
        services.signatureCheck = [this](const QString &path) {
            signatureChecks.append(path);
            return CodeSignature{CodeSignature::Trust::developerID, QStringLiteral("Dev")};
        };
        services.timeZone = zone;
        return services;
    }

    // Hands back the model with the first scan of these grants already applied, so a test can read
    // groups straight away. Tests that need the state before any scan, or that put other things in
    // place first, use start() and finishScan() instead.
    AppModel &startWith(const QList<Grant> &grants, const QList<ScanIssue> &issues = {})
    {
        return startScanned(grants, issues);
    }
};

// Both the creation and the update time are 1 January 2026, well before the fixture's clock of 10
// March 2026. An edit that wrongly took a new creation time would therefore show, which the
// demonstration journal test relies on.
JournalEntry journal(const Grant &grant, JournalStatus status, const std::optional<QDateTime> &reviewDate = {},
                     const QString &note = QString())
{
    const QDateTime t = utc(2026, 1, 1);
    return JournalEntry{grant.journalKey(), note, status, t, t, reviewDate};
}


// Every property of `object` and, for each list model it holds, every role
// of every row, as text: what a view bound to it can show.
QStringList shownBy(const QObject *object)
{
    // Walks the properties by their meta-object, so a property added to a pane later is compared
    // without touching this helper. Starting at QObject's own property count leaves out
    // objectName, which says nothing about what is shown.
    QStringList out;
    const QMetaObject *meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(object);
        const auto *list = value.value<QAbstractItemModel *>();
        // A null list pointer also ends up here, because its type is still a pointer to a QObject.
        // Without this step the text would hold an object's address, which differs between two
        // models that show the same thing.
        if (!list && (value.metaType().flags() & QMetaType::PointerToQObject))
            continue; // another object, shown on its own
        if (!list) {
            // Streaming through QDebug turns a variant of many different types into text,
            // including those without a plain string conversion, so differing values show up in
            // the comparison without a case for each type.
            QString text;
            QDebug(&text) << value;
            out << QString::fromLatin1(property.name()) + QLatin1Char('=') + text;
            continue;
        }
        // roleNames() is a hash, and the order of its keys may differ from one hash to the next.
        // Sorting them makes the text of two models line up role by role, so only a differing
        // value can make the rows differ.
        QList<int> roles = list->roleNames().keys();
        std::sort(roles.begin(), roles.end());
        for (int row = 0; row < list->rowCount(); ++row) {
            QString text = QString::fromLatin1(property.name()) + QLatin1Char('[') + QString::number(row) + QLatin1Char(']');
            for (const int role : std::as_const(roles))
                QDebug(&text) << list->roleNames().value(role) << list->index(row, 0).data(role);
            out << text;
        }
    }
    return out;
}

// What the lists and the detail panes of this model show, each searched list
// as its section shows it: a list the search left behind while another
// section was shown is filtered as its section opens.
QStringList shownBy(const AppModel &model)
{
    // Opens each of the five sections in turn and then goes back to the one that was shown, so the
    // caller's view mode is as before. No event loop turn follows, so a section's list has to be
    // filtered during setViewMode for the text below to be right.
    Selection &selection = *model.selection();
    const SidebarItem shown = selection.viewMode();
    for (const SidebarItem section : {SidebarItem::apps, SidebarItem::permissions, SidebarItem::recentChanges,
                                      SidebarItem::needsAttention, SidebarItem::highRisk})
        selection.setViewMode(section);
    selection.setViewMode(shown);
    QStringList out;
    // The element type is spelled out because the pointers are of different classes, from which no
    // common list type could be deduced. The order is fixed, so the lines of two models can be
    // compared as plain lists.
    for (const QObject *object : std::initializer_list<const QObject *>{
             model.lists(), model.lists()->securityCheckup(), model.selectedAppDetail(),
             model.selectedTrustedAppDetail(), model.selectedPermission(), model.selectedGrantDetail()})
        out << shownBy(object);
    return out;
}
} // namespace

// Qt Test runs these slots in the order they are declared, and a slot named like another with
// "_data" added supplies its rows, the other running once for each. The tests that need a model
// build a Fixture of their own, so no marks, settings or journal carry over from one to the next.
class ModelListsTest : public QObject {
    Q_OBJECT
private slots:
    // The system's zone is UTC here, so a row in another zone shows which one was used.
    void initTestCase() { qputenv("TZ", "UTC"); }

    // --- section lists -----------------------------------------------------------

    void sectionListsTakeTheirMembersInTheirOrder()
    {
        // Each grant is there for one reason to be in or out: alpha is new with a time, beta is
        // turned off, gamma changed and ranks high, ghost has no path, refused is denied despite
        // rank 90, and poster has a permission that is hidden by default.
        Fixture f;
        Grant alpha = TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha"));
        alpha.lastModified = QStringLiteral("2026-01-01T00:00:00Z");
        const Grant beta = TestGrant(microphone, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(60);
        const Grant gamma = TestGrant(screenCapture, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(85);
        const Grant ghost = TestGrant(camera, QStringLiteral("com.ex.ghost")); // missing
        const Grant refused = TestGrant(accessibility, QStringLiteral("com.ex.eps")).at(f.app("Eps")).withRank(90).withState(QStringLiteral("denied"));
        const Grant poster = TestGrant(postEvent, QStringLiteral("com.ex.zed")).at(f.app("Zed")).withRank(88);
        AppModel &model = f.startWith({alpha, beta, gamma, ghost, refused, poster});

        // Refused and poster get markers as well, so their absence from the recent list comes from
        // the denied state and the hidden permission and not from a missing marker.
        f.showBaselineChanges({{{alpha.journalKey(), GrantChangeKind::new_},
                                {beta.journalKey(), GrantChangeKind::disabled},
                                {gamma.journalKey(), GrantChangeKind::changed},
                                {refused.journalKey(), GrantChangeKind::new_},
                                {poster.journalKey(), GrantChangeKind::new_}},
                               {}});
        // Turned off first, then new (newest first, no time last), then changed;
        // refused rows and hidden permissions never.
        QCOMPARE(names(ShownLists(model).recent()), QStringLiteral("com.ex.beta:Microphone,com.ex.alpha:Camera,com.ex.gamma:ScreenCapture"));
        // Of the ranks 85, 88, 90 and 60, only gamma's 85 remains: poster's 88 belongs to a hidden
        // permission, refused's 90 is denied, and beta's 60 does not count as high risk.
        QCOMPARE(names(ShownLists(model).highRisk()), QStringLiteral("com.ex.gamma:ScreenCapture"));
        QCOMPARE(names(ShownLists(model).needsAttention()), QStringLiteral("com.ex.ghost:Camera"));

        // Showing hidden permissions lets poster in. It is new but has no time, so it comes after
        // alpha, which has one, and before gamma, which only changed. In the high risk list its 88
        // goes ahead of gamma's 85, while refused stays out.
        model.settings()->setShowAllPermissions(true);
        QCOMPARE(names(ShownLists(model).recent()),
                 QStringLiteral("com.ex.beta:Microphone,com.ex.alpha:Camera,com.ex.zed:PostEvent,com.ex.gamma:ScreenCapture"));
        QCOMPARE(names(ShownLists(model).highRisk()), QStringLiteral("com.ex.zed:PostEvent,com.ex.gamma:ScreenCapture"));

        // A grant both due and high risk is in both lists; the search trims every list.
        f.storeJournal({{gamma.journalKey(), journal(gamma, JournalStatus::removeSoon)}});
        QCOMPARE(names(ShownLists(model).needsAttention()), QStringLiteral("com.ex.gamma:ScreenCapture,com.ex.ghost:Camera"));
        // The blank in front, the line break behind and the capitals must all make no difference.
        // Compare the App Security search further down, where a line break is part of the query.
        model.selection()->setSearchText(QStringLiteral(" GAMMA\n"));
        QCOMPARE(names(ShownLists(model).needsAttention()), QStringLiteral("com.ex.gamma:ScreenCapture"));
        QCOMPARE(names(ShownLists(model).recent()), QStringLiteral("com.ex.gamma:ScreenCapture"));
        QCOMPARE(names(ShownLists(model).highRisk()), QStringLiteral("com.ex.gamma:ScreenCapture"));

        model.selection()->setSearchText(QString());
        // Ghost leaves because its app is gone; gamma stays because it is listed for its journal
        // status and its app is on disk.
        model.settings()->setHideDeletedApps(true);
        QCOMPARE(names(ShownLists(model).needsAttention()), QStringLiteral("com.ex.gamma:ScreenCapture"));
    }

    // The status travels as an int and is cast back in the test, and an invalid QDateTime stands
    // for "no date". The last column says whether the grant belongs in the needs-attention list.
    void reviewDueBoundary_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("status");
        QTest::addColumn<QDateTime>("reviewDate");
        QTest::addColumn<bool>("listed");
        // The clock reads 2026-03-10 12:00 UTC.
        const int later = int(JournalStatus::reviewLater);
        // A review is due by calendar day and not by the moment: 23:59 today is almost twelve
        // hours ahead of the clock and already counts, while one minute later the date falls on
        // tomorrow and does not.
        QTest::newRow("today, late in the day") << "UTC" << later << utc(2026, 3, 10, 23, 59) << true;
        QTest::newRow("tomorrow, first minute") << "UTC" << later << utc(2026, 3, 11, 0, 0) << false;
        QTest::newRow("long past") << "UTC" << later << utc(2025, 12, 1) << true;
        QTest::newRow("no date") << "UTC" << later << QDateTime() << false;
        QTest::newRow("past date, other status") << "UTC" << int(JournalStatus::expected) << utc(2025, 12, 1) << false;
        // Remove soon is listed whatever its date, so this row is in the list without being
        // "review due"; the test below tells the two apart.
        QTest::newRow("remove soon, no date") << "UTC" << int(JournalStatus::removeSoon) << QDateTime() << true;
        // 01:00 on the 11th in Auckland: the user's 11th is today, though UTC's is not.
        QTest::newRow("user's day, not UTC's") << "Pacific/Auckland" << later << utc(2026, 3, 11, 10) << true;
    }

    // Checks one date in four places: the needs-attention list, the permission summary, the
    // report's row and the report's filter. They would disagree if one of them took the day in
    // another zone than the rest.
    void reviewDueBoundary()
    {
        QFETCH(QString, zone);
        QFETCH(int, status);
        QFETCH(QDateTime, reviewDate);
        QFETCH(bool, listed);
        Fixture f;
        // In the Auckland row the review date, 10:00 UTC on the 11th, is 23:00 on the 11th there,
        // where the clock already reads 01:00 on the 11th, so it is due today. Counted in UTC, the
        // 11th would still be tomorrow and the grant would be left out.
        f.zone = QTimeZone(zone.toUtf8());
        QVERIFY(f.zone.isValid());
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"));
        AppModel &model = f.startWith({grant});
        // The invalid date becomes an empty optional here. Passed on as it is, it would sit inside
        // an optional that has a value, and the entry would claim to have a review date.
        f.storeJournal({{grant.journalKey(),
                                  journal(grant, JournalStatus(status),
                                          reviewDate.isValid() ? std::optional<QDateTime>(reviewDate) : std::nullopt)}});
        QCOMPARE(ShownLists(model).needsAttention().size(), listed ? 1 : 0);
        // The summary and the report count the same days as the lists.
        const bool due = listed && JournalStatus(status) == JournalStatus::reviewLater;
        // The line breaks on both sides make this match a whole line of the summary, so a longer
        // status that merely contains the words would not pass.
        QCOMPARE(model.links()->permissionSummary(grant).contains(QStringLiteral("\nStatus: Review due\n")), due);
        // The report is searched for lines with the app's identifier and must have just one. Cell
        // 6, counted from 0, holds the answer; value() gives an empty string when the row has
        // fewer cells, so a changed table fails the comparison instead of reading past the end.
        const QStringList reportRows = model.reportExport()->markdownReport().split(QLatin1Char('\n')).filter(QStringLiteral("com.ex.a"));
        QCOMPARE(reportRows.size(), 1);
        QCOMPARE(reportRows.first().split(QStringLiteral(" | ")).value(6), due ? QStringLiteral("Yes") : QStringLiteral("No"));
        model.selection()->setSelectedFilter(GrantFilter::reviewDue); // the report's filter counts the same days
        QCOMPARE(ShownLists(model).reported().size(), due ? 1 : 0);
    }

    // Ghost is trusted with trusted apps hidden, hidden has a permission that is not shown, and
    // the search matches nothing, yet both still count as missing. Refused has no path either but
    // is denied, and present is on disk, so the count is 2.
    void missingGrantsIgnoreTheListFilters()
    {
        Fixture f;
        const Grant ghost = TestGrant(camera, QStringLiteral("com.ex.ghost"));
        const Grant hidden = TestGrant(postEvent, QStringLiteral("com.ex.hidden"));
        const Grant refused = TestGrant(camera, QStringLiteral("com.ex.gone")).withState(QStringLiteral("denied"));
        const Grant present = TestGrant(camera, QStringLiteral("com.ex.here")).at(f.app("Here"));
        AppModel &model = f.startWith({ghost, present, hidden, refused});
        model.trust()->toggleTrust(QStringLiteral("com.ex.ghost"));
        QVERIFY(model.trust()->trustedAppKeys().contains(QStringLiteral("com.ex.ghost")));
        model.settings()->setHideTrustedApps(true);
        model.selection()->setSearchText(QStringLiteral("nothing like it"));

        QCOMPARE(names(missingGrants(model)), QStringLiteral("com.ex.ghost:Camera,com.ex.hidden:PostEvent"));
        QCOMPARE(model.lists()->property("missingGrantCount").toInt(), 2);
        // Created before the setting changes, so that the signal cannot slip by. wait() returns
        // true only for a signal that arrives while it waits, so it also shows that the update
        // comes in a later turn and not from inside the setter.
        QSignalSpy updated(model.lists(), &Lists::listsUpdated);
        model.settings()->setHideDeletedApps(true);
        QVERIFY(missingGrants(model).isEmpty());
        QVERIFY(updated.wait(1000)); // a view reading the count hears of the change
        QCOMPARE(model.lists()->property("missingGrantCount").toInt(), 0);
    }

    // What is made of the app groups alone (the fully trusted apps' picker)
    // hears when they are made again: a scan, the paths a tick finds changed,
    // a setting that groups or hides them; not a mark.
    void appListsRemadeOnlyWhenTheGroupsMayHaveChanged()
    {
        Fixture f;
        const QString path = f.app(QStringLiteral("Leaving"));
        const Grant leaving = TestGrant(camera, QStringLiteral("com.ex.leaving")).at(path);
        const Grant other = TestGrant(microphone, QStringLiteral("com.ex.other")).at(f.app(QStringLiteral("Other")));
        AppModel &model = f.startWith({leaving, other});
        // Lets the updates from the first scan go by, so that the spies below start from a settled
        // model and do not count them.
        QCoreApplication::processEvents();
        QSignalSpy remade(model.lists(), &Lists::appListsRemade);
        QSignalSpy updated(model.lists(), &Lists::listsUpdated);
        // Gives the number of remakes since the last call and clears it, so each step below is
        // counted by itself. The events are processed first, because a remake still waiting in the
        // queue would otherwise be counted for the next step.
        const auto settled = [&] {
            QCoreApplication::processEvents();
            const qsizetype count = remade.size();
            remade.clear();
            return count;
        };

        // Waiting for listsUpdated proves that the mark really went through an update; a count of
        // 0 taken before any update had run would prove nothing.
        model.trust()->toggleTrust(QStringLiteral("com.ex.other"));
        QVERIFY(updated.wait(1000));
        QCOMPARE(settled(), 0);
        f.showBaselineChanges({{{other.journalKey(), GrantChangeKind::new_}}, {}});
        QCOMPARE(settled(), 0);

        // Removing the folder alone tells the model nothing. It is the tick that looks at the
        // paths and finds one changed, and the lists are then remade once.
        QVERIFY(QDir(path).removeRecursively());
        f.tick();
        QCOMPARE(settled(), 1);
        f.scanWith({other});
        QCOMPARE(settled(), 1);
        // By now the only grant left belongs to an app that is on disk, so hiding deleted apps
        // takes no group away. The signal is expected all the same: it says that the groups may
        // have changed, not that they did.
        model.settings()->setHideDeletedApps(true);
        QCOMPARE(settled(), 1);
        model.settings()->setShowAllPermissions(true);
        QCOMPARE(settled(), 1);
    }

    // The count the views read follows an app that leaves the disk, also
    // when it was read before, and when it was read after marks alone
    // changed (which keep the count as it was).
    void missingGrantCountFollowsTheDisk()
    {
        // Reads the count before and after each step on purpose, since a value kept from an
        // earlier reading is what could go stale. Marks leave it at 0 and later at 1; the rescan
        // after the deletion is what moves it from 0 to 1.
        Fixture f;
        const QString path = f.app(QStringLiteral("Leaving"));
        const QString app = QStringLiteral("com.ex.leaving");
        AppModel &model = f.startWith({TestGrant(camera, app).at(path)});
        // Read as a property by its name, the way a bound view reads it.
        const auto count = [&] { return model.lists()->property("missingGrantCount").toInt(); };
        QSignalSpy updated(model.lists(), &Lists::listsUpdated);
        QCOMPARE(count(), 0);
        model.trust()->toggleTrust(app);
        QVERIFY(updated.wait(1000));
        QCOMPARE(count(), 0);
        QVERIFY(QDir(path).removeRecursively());
        f.rescan();
        QCOMPARE(count(), 1);
        model.trust()->toggleTrust(app);
        QVERIFY(updated.wait(1000));
        QCOMPARE(count(), 1);
        model.settings()->setHideDeletedApps(true);
        // Brings the lists up to date within the call, so the count can be read at once without
        // waiting for the signal.
        model.lists()->updateListModels();
        QCOMPARE(count(), 0);
    }

    // Each row gives the edition, whether some denied rows could be read, and the issues; the last
    // three columns are the whole-window state, the state in the permissions pane, and the issue
    // messages still shown on their own.
    void fullDiskAccessStates_data()
    {
        QTest::addColumn<bool>("appStore");
        QTest::addColumn<bool>("readDeniedRows");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("wholeWindow");
        QTest::addColumn<bool>("permissionsPane");
        QTest::addColumn<QStringList>("shown");
        const QString refused = QStringLiteral("Authorization denied while reading TCC.db.");
        const QString notFound = QStringLiteral("Database not found.");
        const QString fda = QStringLiteral("Grant FULL DISK ACCESS in System Settings.");
        QTest::newRow("refused, nothing read") << false << false << QStringList{refused} << true << false << QStringList{refused};
        // One denied row is enough to show that a store could be read, so the whole window is not
        // taken over; the refused read is then only listed as an issue.
        QTest::newRow("refused, denied rows read") << false << true << QStringList{refused} << false << false << QStringList{refused};
        QTest::newRow("another issue") << false << false << QStringList{notFound} << false << false << QStringList{notFound};
        // Only a refused read counts, whatever another issue's words say.
        QTest::newRow("access mention stays") << false << false << QStringList{fda, notFound} << false << false << QStringList{fda, notFound};
        // In this edition the refusal is told by the permissions pane, so it is taken out of the
        // list of issues: of three messages two remain, in their order. In the ordinary edition
        // above it stays in the list.
        QTest::newRow("store edition refused") << true << false << QStringList{fda, refused, notFound} << false << true << QStringList{fda, notFound};
        QTest::newRow("store edition, rows read") << true << true << QStringList{refused} << false << false << QStringList{};
    }

    // Asks for both states before and after the first result. Before it they must be false, so
    // that a window does not ask for access while the first scan is still running.
    void fullDiskAccessStates()
    {
        QFETCH(bool, appStore);
        QFETCH(bool, readDeniedRows);
        QFETCH(QStringList, messages);
        QFETCH(bool, wholeWindow);
        QFETCH(bool, permissionsPane);
        QFETCH(QStringList, shown);
        AppConfigValues edition;
        edition.appStoreMode = appStore;
        Fixture f(edition);
        const QString refused = QStringLiteral("Authorization denied while reading TCC.db.");
        QList<ScanIssue> issues;
        // Every issue carries the same detail text, which mentions full disk access, and only the
        // refused message gets the accessDenied kind. A model that judged by words instead of the
        // kind would fail the rows with other issues.
        for (const QString &message : messages)
            issues.append(ScanIssue{userDb, message, QStringLiteral("authorization denied, full disk access"),
                                    message == refused ? ScanIssue::Kind::accessDenied : ScanIssue::Kind::unreadable});
        QList<Grant> grants;
        if (readDeniedRows)
            grants.append(TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A")).withState(QStringLiteral("denied")));
        AppModel &model = f.start();
        QVERIFY(!model.scan()->shouldShowFullDiskAccessState() && !model.scan()->appStoreNeedsFDA()); // nothing applied yet
        // The result the next scan gives is set first and then finishScan() lets the scan end, so
        // the states below come from one applied scan.
        f.nextScan = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, grants, issues};
        f.finishScan();

        QCOMPARE(model.scan()->shouldShowFullDiskAccessState(), wholeWindow);
        QCOMPARE(model.scan()->appStoreNeedsFDA(), permissionsPane);
        QStringList got;
        for (const ScanIssue &issue : model.scan()->appWideIssues())
            got << issue.message;
        QCOMPARE(got, shown);
    }

    // --- app and permission groups ---------------------------------------------------

    void appGroupsHoldGrantedAppsOnly()
    {
        // Editor has one plain grant, one hidden and three refused ones; Refuser has only refused
        // grants and Poster only a hidden one, so neither has a group until hidden permissions are
        // shown, and Refuser not even then.
        Fixture f;
        const QString editorPath = f.app("Editor");
        const QList<Grant> grants{
            TestGrant(camera, QStringLiteral("com.ex.editor")).at(editorPath).withState(QStringLiteral("denied")).named(QStringLiteral("Editor (old)")),
            TestGrant(microphone, QStringLiteral("com.ex.editor")).at(editorPath).withRank(60).named(QStringLiteral("Editor")),
            TestGrant(postEvent, QStringLiteral("com.ex.editor")).at(editorPath).withRank(88),
            TestGrant(accessibility, QStringLiteral("com.ex.editor")).at(editorPath).withRank(90).withState(QStringLiteral("unknown(7)")),
            TestGrant(postEvent, QStringLiteral("com.ex.editor")).at(editorPath).withRank(95).withState(QStringLiteral("denied")),
            TestGrant(camera, QStringLiteral("com.ex.refuser")).at(f.app("Refuser")).withState(QStringLiteral("denied")),
            TestGrant(microphone, QStringLiteral("com.ex.refuser")).at(f.app("Refuser")).withRank(60).withState(QStringLiteral("denied")),
            TestGrant(postEvent, QStringLiteral("com.ex.poster")).at(f.app("Poster")).withRank(88).named(QStringLiteral("Poster")),
            TestGrant(camera, QStringLiteral("com.ex.banana")).at(f.app("Banana")).withRank(70).named(QStringLiteral("Banana")),
            TestGrant(camera, QStringLiteral("com.ex.apple")).at(f.app("apple")).withRank(70).named(QStringLiteral("apple")),
        };
        AppModel &model = f.startWith(grants);

        // Same top rank: by name, letter case aside.
        QCOMPARE(ids(model.scan()->appGroups()), QStringLiteral("com.ex.apple,com.ex.banana,com.ex.editor"));
        const AppGroup editor = model.scan()->appGroups().last();
        QCOMPARE(editor.name, QStringLiteral("Editor (old)")); // from the first row, a refused one
        QCOMPARE(editor.path, std::optional<QString>(editorPath));
        QCOMPARE(names(editor.granted), QStringLiteral("Editor:Microphone"));
        // Highest rank first: Accessibility at 90, then Camera. The state "unknown(7)" counts as
        // not granted, and the refused PostEvent grant is left out while its permission is hidden.
        QCOMPARE(names(editor.denied), QStringLiteral("com.ex.editor:Accessibility,Editor (old):Camera"));

        // Editor's top granted rank is now 88, the same as Poster's, and its name puts it first.
        // Its refused grants grow from two to three, as the hidden PostEvent one at 95 joins them.
        model.settings()->setShowAllPermissions(true);
        QCOMPARE(ids(model.scan()->appGroups()), QStringLiteral("com.ex.editor,com.ex.poster,com.ex.apple,com.ex.banana"));
        QCOMPARE(names(model.scan()->appGroups().first().granted), QStringLiteral("com.ex.editor:PostEvent,Editor:Microphone"));
        QCOMPARE(model.scan()->appGroups().first().denied.size(), 3);
    }

    // Sets one filter at a time, clearing the one before, so each expected list shows the effect
    // of a single filter. The detail pane is checked along with the list, because with nothing
    // selected it follows the first listed app.
    void appListFiltersAndSelection()
    {
        Fixture f;
        const Grant high = TestGrant(screenCapture, QStringLiteral("com.ex.high")).at(f.app("High")).withRank(90).named(QStringLiteral("High"));
        // The path lies in the fixture's apps folder but no app is made there, so this one is
        // missing although it has a path. It differs from the grants elsewhere that have no path
        // at all.
        const Grant gone = TestGrant(camera, QStringLiteral("com.ex.gone")).at(f.appsFolder + QStringLiteral("/Gone.app")).withRank(60).named(QStringLiteral("Gone"));
        const Grant trusted = TestGrant(microphone, QStringLiteral("com.ex.trusted")).at(f.app("Trusted")).named(QStringLiteral("Trusted"));
        AppModel &model = f.startWith({high, gone, trusted});
        model.trust()->toggleTrust(QStringLiteral("com.ex.trusted"));
        // The detail pane shows what selectedAppGroup() gives, after the list update.
        AppGroupDetail *detail = model.selectedAppDetail();
        // Gives the app key the pane shows, or an empty string when it shows none. The pane
        // follows the lists when the event loop turns, so asking it without processing events
        // could give the app from before the change.
        const auto shownInDetail = [detail] {
            QCoreApplication::processEvents();
            return detail->hasGroup() ? detail->appKey() : QString();
        };
        const QString all = QStringLiteral("com.ex.high,com.ex.gone,com.ex.trusted");
        QCOMPARE(ids(ShownLists(model).apps()), all);

        model.settings()->setHideDeletedApps(true);
        QCOMPARE(ids(ShownLists(model).apps()), QStringLiteral("com.ex.high,com.ex.trusted"));
        model.settings()->setHideDeletedApps(false);
        model.settings()->setHideTrustedApps(true);
        QCOMPARE(ids(ShownLists(model).apps()), QStringLiteral("com.ex.high,com.ex.gone"));
        QVERIFY(ids(model.scan()->permissionGroups()).contains(microphone)); // its grants stay by permission
        model.settings()->setHideTrustedApps(false);
        model.selection()->setAppsHighRiskOnly(true);
        QCOMPARE(ids(ShownLists(model).apps()), QStringLiteral("com.ex.high"));
        model.selection()->setAppsHighRiskOnly(false);
        // A part of the app key is enough to match, whatever its case: "EX.GO" is found in
        // com.ex.gone and in neither of the others.
        model.selection()->setSearchText(QStringLiteral("EX.GO"));
        QCOMPARE(ids(ShownLists(model).apps()), QStringLiteral("com.ex.gone"));
        model.selection()->setSearchText(QStringLiteral(" \t\n"));
        QCOMPARE(ids(ShownLists(model).apps()), all);

        // With nothing selected the first filtered app is shown, and none when
        // the search leaves none.
        QCOMPARE(*ShownLists(model).selectedApp(), QStringLiteral("com.ex.high"));
        QCOMPARE(shownInDetail(), QStringLiteral("com.ex.high"));
        model.selection()->setSearchText(QStringLiteral("trust"));
        QCOMPARE(*ShownLists(model).selectedApp(), QStringLiteral("com.ex.trusted"));
        QCOMPARE(shownInDetail(), QStringLiteral("com.ex.trusted"));
        // A second look at the same pane: its rows have to belong to the app it names, not to the
        // one shown before the search.
        QCOMPARE(detail->granted()->idAt(0), trusted.id());
        model.selection()->setSearchText(QStringLiteral("no such app"));
        QVERIFY(!ShownLists(model).selectedApp());
        QCOMPARE(shownInDetail(), QString());
        QCOMPARE(detail->granted()->count(), 0);
        model.selection()->setSearchText(QString());
        QCOMPARE(shownInDetail(), QStringLiteral("com.ex.high"));
        // A selected app stays shown while the filters hide it; one without grants is gone.
        model.selection()->setSelectedAppKey(QStringLiteral("com.ex.high"));
        model.selection()->setSearchText(QStringLiteral("trust"));
        QCOMPARE(*ShownLists(model).selectedApp(), QStringLiteral("com.ex.high"));
        QCOMPARE(shownInDetail(), QStringLiteral("com.ex.high"));
        model.selection()->setSelectedAppKey(QStringLiteral("com.ex.nobody"));
        QVERIFY(!ShownLists(model).selectedApp());
        QCOMPARE(shownInDetail(), QString());
    }

    // The grants are given out of order, with gamma first, so each sorted result below is the
    // model's doing and not left over from the input.
    void permissionGroupsAndTheirSearch()
    {
        Fixture f;
        const QList<Grant> grants{
            TestGrant(camera, QStringLiteral("com.ex.gamma")).at(f.app("gamma")).withRank(60).named(QStringLiteral("gamma")),
            TestGrant(microphone, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(60).named(QStringLiteral("Alpha")),
            TestGrant(camera, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(60).named(QStringLiteral("Beta")),
            TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(60).named(QStringLiteral("Alpha")),
            TestGrant(screenCapture, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(85).named(QStringLiteral("Beta")),
            TestGrant(microphone, QStringLiteral("com.ex.ghost")).withRank(60).named(QStringLiteral("Ghost")),
            TestGrant(accessibility, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90).withState(QStringLiteral("denied")),
        };
        AppModel &model = f.startWith(grants);
        // By rank, then name; apps in each by name, letter case aside.
        QCOMPARE(ids(model.scan()->permissionGroups()), QStringList({screenCapture, camera, microphone}).join(QLatin1Char(',')));
        QCOMPARE(names(model.scan()->permissionGroups().at(1).grants), QStringLiteral("Alpha:Camera,Beta:Camera,gamma:Camera"));
        QCOMPARE(names(model.scan()->permissionGroups().at(2).grants), QStringLiteral("Alpha:Microphone,Ghost:Microphone"));
        model.settings()->setHideDeletedApps(true);
        // Ghost has no path and so counts as a deleted app; hiding those narrows the group without
        // removing it, because Alpha still holds the permission.
        QCOMPARE(names(model.scan()->permissionGroups().at(2).grants), QStringLiteral("Alpha:Microphone"));
        model.settings()->setHideDeletedApps(false);

        // A permission's name keeps the whole permission; an app's name keeps
        // only that app's grants, and only the permissions it holds.
        model.selection()->setSearchText(QStringLiteral("amer"));
        // "amer" is part of "Camera" and of no app's name, so the group matches by its own name
        // and keeps its three grants.
        QCOMPARE(ids(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText()))), camera);
        QCOMPARE(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText())).first().grants.size(), 3);
        model.selection()->setSearchText(QStringLiteral("BETA"));
        // Beta holds both permissions, so both groups stay but are cut to Beta's grants. The
        // camera group goes from three grants to one.
        QCOMPARE(ids(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText()))), screenCapture + QLatin1Char(',') + camera);
        QCOMPARE(names(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText())).at(1).grants), QStringLiteral("Beta:Camera"));
        QCOMPARE(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText())).at(1).riskRank, 60);
        // Every app matches: every group stays whole.
        model.selection()->setSearchText(QStringLiteral("com.ex."));
        QCOMPARE(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText())), model.scan()->permissionGroups());

        // With nothing selected, the first permission of the unfiltered list.
        QCOMPARE(*ShownLists(model).selectedPermission(), screenCapture);
        model.selection()->setSearchText(QStringLiteral("gamma"));
        QCOMPARE(ids(searched(model.scan()->permissionGroups(), SearchMatcher(model.selection()->searchText()))), camera);
        QCOMPARE(*ShownLists(model).selectedPermission(), screenCapture);
        model.selection()->setSelectedPermissionService(accessibility); // only refused
        QVERIFY(!ShownLists(model).selectedPermission());
    }

    // The groupings point at the model's own grants: a copy per grouping
    // would cost as much memory as the scan itself, many times over.
    void groupingsShareTheModelsGrants()
    {
        // The second scan adds a grant, so the check falls on groups derived again after a change
        // and not only on those from the first scan.
        Fixture f;
        const Grant camera1 = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A")).withRank(60);
        const Grant mic1 = TestGrant(microphone, QStringLiteral("com.ex.a")).at(f.app("A")).withRank(70);
        const Grant refused = TestGrant(camera, QStringLiteral("com.ex.b")).at(f.app("B")).withState(QStringLiteral("denied"));
        const Grant camera2 = TestGrant(camera, QStringLiteral("com.ex.b")).at(f.app("B")).withRank(60);
        AppModel &model = f.startWith({camera1, mic1, refused, camera2});
        f.scanWith({camera1, mic1, refused, camera2, TestGrant(microphone, QStringLiteral("com.ex.c")).at(f.app("C"))});
        // A grant belongs to the list when its address lies inside the list's block of memory,
        // from the first element up to but not including the one past the end. Comparing values
        // would not do, since a copy is equal too.
        const auto within = [](const QList<Grant> &list, const SharedGrants &grants) {
            return std::all_of(grants.begin(), grants.end(), [&list](const Grant &grant) {
                return &grant >= list.constData() && &grant < list.constData() + list.size();
            });
        };
        const QList<AppGroup> apps = model.scan()->appGroups();
        QCOMPARE(apps.size(), 3);
        for (const AppGroup &group : apps) {
            QVERIFY2(within(model.scan()->displayGrants(), group.granted), qPrintable(group.id));
            QVERIFY2(within(model.scan()->displayGrants(), group.denied), qPrintable(group.id));
        }
        // The loop above passes for a group without refused grants, as a test over an empty range
        // is always true. This makes sure that one group really had a refused grant to look at.
        const auto b = std::find_if(apps.cbegin(), apps.cend(), [](const AppGroup &g) { return g.id == QStringLiteral("com.ex.b"); });
        QVERIFY(b != apps.cend());
        QCOMPARE(b->denied.size(), 1);
        const QList<PermissionGroup> permissions = model.scan()->permissionGroups();
        QCOMPARE(permissions.size(), 2);
        // The granted grants, and the permission groups made of them, are the displayed grants too.
        QVERIFY(within(model.scan()->displayGrants(), model.scan()->grantedGrants()));
        for (const PermissionGroup &group : permissions)
            QVERIFY2(within(model.scan()->displayGrants(), group.grants), qPrintable(group.id));
    }

    // The groupings are kept between calls: each change of what they derive
    // from (the grants, the settings, an app gone from disk) shows at once.
    void groupingsFollowWhatTheyDeriveFrom()
    {
        // Each step changes one source and reads the groups right after it, without an event loop
        // turn between them, so a grouping kept from before would show at once.
        Fixture f;
        const QString gonePath = f.app(QStringLiteral("Gone"));
        const Grant stays = TestGrant(camera, QStringLiteral("com.ex.stays")).at(f.app("Stays")).withRank(60);
        const Grant gone = TestGrant(microphone, QStringLiteral("com.ex.gone")).at(gonePath).withRank(70);
        const Grant hidden = TestGrant(postEvent, QStringLiteral("com.ex.hidden")).at(f.app("Hidden")).withRank(80);
        AppModel &model = f.startWith({stays, gone, hidden});
        QCOMPARE(ids(model.scan()->appGroups()), QStringLiteral("com.ex.gone,com.ex.stays"));
        QCOMPARE(ids(model.scan()->permissionGroups()), microphone + QLatin1Char(',') + camera);

        model.settings()->setShowAllPermissions(true);
        QCOMPARE(ids(model.scan()->appGroups()), QStringLiteral("com.ex.hidden,com.ex.gone,com.ex.stays"));
        QCOMPARE(ids(model.scan()->permissionGroups()), postEvent + QLatin1Char(',') + microphone + QLatin1Char(',') + camera);
        model.settings()->setShowAllPermissions(false);

        // The app is still on disk here, so hiding deleted apps changes nothing yet. The setting
        // is turned on first so that the deletion below is what takes the microphone group away.
        model.settings()->setHideDeletedApps(true);
        QCOMPARE(ids(model.scan()->permissionGroups()), microphone + QLatin1Char(',') + camera);
        // An unchanged scan that finds the app deleted.
        QVERIFY(QDir(gonePath).removeRecursively());
        f.rescan();
        QCOMPARE(ids(model.scan()->permissionGroups()), camera);
        // The list model is asked as well as the scan: camera has a row, while microphone, whose
        // only app is gone, has none and gives -1.
        QVERIFY(model.lists()->permissionListModel()->rowOfService(camera) >= 0);
        QCOMPARE(model.lists()->permissionListModel()->rowOfService(microphone), -1);
        model.settings()->setHideDeletedApps(false);
        QCOMPARE(ids(model.scan()->permissionGroups()), microphone + QLatin1Char(',') + camera);

        // A changed scan.
        f.scanWith({stays});
        QCOMPARE(ids(model.scan()->appGroups()), QStringLiteral("com.ex.stays"));
        QCOMPARE(ids(model.scan()->permissionGroups()), camera);
        // The grant left with the last scan, so neither a group nor a granted row knows the app;
        // its key then serves as its name.
        QCOMPARE(appRecord(model.scan()->appGroups(), model.scan()->grantedGrants(), QStringLiteral("com.ex.gone")).name, QStringLiteral("com.ex.gone"));
    }

    // Ties in rank and name (letter case aside) fall to the service key, so
    // the order never follows the order the grants came in.
    void permissionGroupTiesFollowTheServiceKey()
    {
        // Two permissions are given the same rank and names that differ only in letter case, so
        // just the service key can decide. The second scan turns the grants round, and Alpha must
        // still come before Zeta.
        Fixture f;
        Grant a = TestGrant(QStringLiteral("kTCCServiceZeta"), QStringLiteral("com.ex.a")).at(f.app("A")).withRank(60);
        Grant b = TestGrant(QStringLiteral("kTCCServiceAlpha"), QStringLiteral("com.ex.b")).at(f.app("B")).withRank(60);
        a.permission = QStringLiteral("Same name");
        b.permission = QStringLiteral("same NAME");
        AppModel &model = f.startWith({a, b});
        model.settings()->setShowAllPermissions(true);
        QCOMPARE(ids(model.scan()->permissionGroups()), QStringLiteral("kTCCServiceAlpha,kTCCServiceZeta"));
        f.nextScan.grants = {b, a};
        f.rescan();
        QCOMPARE(ids(model.scan()->permissionGroups()), QStringLiteral("kTCCServiceAlpha,kTCCServiceZeta"));
    }

    // The Permissions list: bands in order, each band's permissions in the
    // model's order, "None" for an empty band only with an empty search
    // (untrimmed) outside the App Store edition.
    void permissionListRows_data()
    {
        // Each expected row is "band:service", or "band:none" for the placeholder of an empty
        // band, so one string checks the bands, their order and their contents.
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("appStore");
        QTest::addColumn<QString>("rows");

        // Ranks 95 and 90 fall in the high band and 60 in the medium one. The remaining two bands
        // are empty and are shown with one placeholder each, which makes five rows.
        const QString all = QStringLiteral("High risk:kTCCServiceScreenCapture,High risk:kTCCServiceAccessibility,"
                                           "Medium risk:kTCCServiceCamera,Lower risk:none,"
                                           "Unrecognized — review:none");
        QTest::newRow("no search") << "" << false << all;
        // For matching, the blanks count as no search, so all three permissions stay. For the
        // placeholders the text is taken as typed and is not empty, so they are left out.
        QTest::newRow("spaces only: every group, no None") << "   " << false
            << "High risk:kTCCServiceScreenCapture,High risk:kTCCServiceAccessibility,Medium risk:kTCCServiceCamera";
        QTest::newRow("search by app") << "beta" << false << "High risk:kTCCServiceScreenCapture";
        QTest::newRow("search matching nothing") << "zzz" << false << "";
        QTest::newRow("app store: no None rows") << "" << true
            << "High risk:kTCCServiceScreenCapture,High risk:kTCCServiceAccessibility,Medium risk:kTCCServiceCamera";
    }

    // The rows are compared in full for each data row. The keyboard checks after them need all
    // three permissions, so they run only for an empty or blank search outside the store edition.
    void permissionListRows()
    {
        QFETCH(QString, search);
        QFETCH(bool, appStore);
        QFETCH(QString, rows);
        AppConfigValues edition;
        edition.appStoreMode = appStore;
        Fixture f(edition);
        AppModel &model = f.startWith({
            TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(60),
            TestGrant(accessibility, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(90),
            TestGrant(screenCapture, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(95),
        });
        model.selection()->setSearchText(search);
        model.lists()->updateListModels();
        PermissionListModel *list = model.lists()->permissionListModel();
        QStringList shown;
        // A placeholder row is told apart by its kind, so that its group, which has nothing to say
        // here, is not read.
        for (const PermissionListRow &row : list->rows()) {
            shown << riskBandSectionTitle(row.band) + QLatin1Char(':')
                    + (row.kind == PermissionListRow::Kind::none ? QStringLiteral("none") : row.group.id);
        }
        QCOMPARE(shown.join(QLatin1Char(',')), rows);
        if (!search.trimmed().isEmpty() || appStore)
            return;
        // The keyboard steps over the "None" rows and stops at either end.
        QCOMPARE(list->rowOfService(camera), 2);
        QCOMPARE(list->rowOfService(QStringLiteral("kTCCServiceMissing")), -1);
        // With no search, rows 0 to 2 are permissions and 3 and 4 placeholders. One step down from
        // 2 finds no further permission and stays at 2, ten steps down from 1 stop at 2, and one
        // step up from 5, just past the end, passes both placeholders and lands on 2.
        QCOMPARE(list->permissionRowFrom(2, 1), 2);
        QCOMPARE(list->permissionRowFrom(0, 1), 1);
        QCOMPARE(list->permissionRowFrom(2, -1), 1);
        QCOMPARE(list->permissionRowFrom(1, 10), 2);
        // Row -1 stands for no current row, so the first step down reaches row 0.
        QCOMPARE(list->permissionRowFrom(-1, 1), 0);
        QCOMPARE(list->permissionRowFrom(list->count(), -1), 2);
    }

    // The detail pane's permission: the stored key, else the first
    // unfiltered group; looked up unfiltered, so the search never changes it.
    void selectedPermissionFollowsTheKey()
    {
        // Camera is held by two apps, one of them missing, so the pane can be told from the
        // searched list: it keeps both rows while the list no longer has the permission.
        Fixture f;
        const Grant beta = TestGrant(screenCapture, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(95);
        const Grant alpha = TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(60);
        const Grant gone = TestGrant(camera, QStringLiteral("com.ex.gone")).withRank(60);
        AppModel &model = f.startWith({beta, alpha, gone});
        SelectedPermission *shown = model.selectedPermission();
        QCOMPARE(shown->listKey(), screenCapture);
        QCOMPARE(shown->displayName(), QStringLiteral("ScreenCapture"));
        QCOMPARE(shown->grantCount(), 1);

        // The selection and the search both change before the update, and the pane announces
        // itself once. The search on its own would be no reason to, since the pane does not depend
        // on it.
        QSignalSpy changes(shown, &SelectedPermission::changed);
        model.selection()->setSelectedPermissionService(camera);
        model.selection()->setSearchText(QStringLiteral("beta")); // hides Camera from the list only
        model.lists()->updateListModels();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(shown->listKey(), camera);
        QCOMPARE(shown->riskBand(), RiskBand::medium);
        QCOMPARE(shown->grants()->count(), 2);
        QCOMPARE(shown->grants()->idAt(0), alpha.id());
        // The app without a path is still a row of the pane, marked as missing, since deleted apps
        // are not hidden in this test.
        const QModelIndex ghostRow = shown->grants()->index(1);
        QCOMPARE(ghostRow.data(shown->grants()->roleFor("isMissing")).toBool(), true);
        QCOMPARE(model.lists()->permissionListModel()->rowOfService(camera), -1);

        // A rescan that changes nothing announces nothing.
        f.rescan();
        model.lists()->updateListModels();
        QCOMPARE(changes.count(), 1);

        // A key without a group: nothing to show, the key stays.
        model.selection()->setSelectedPermissionService(accessibility);
        model.lists()->updateListModels();
        QVERIFY(!shown->hasGroup());
        QCOMPARE(shown->listKey(), accessibility);
        QCOMPARE(shown->grants()->count(), 0);

        f.nextScan.grants = {};
        model.selection()->setSelectedPermissionService(std::nullopt);
        f.rescan();
        model.lists()->updateListModels();
        QVERIFY(!shown->hasGroup());
        QVERIFY(shown->listKey().isEmpty());
    }

    // A view that switches sections reads the selection as soon as viewModeChanged arrives. If the
    // section changed first, it would open on the old selection and then jump, so the selection
    // has to be in place by then.
    void jumpsSetTheSelectionBeforeTheSection()
    {
        Fixture f;
        AppModel &model = f.startWith({TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"))});
        std::optional<QString> appAtSwitch;
        std::optional<QString> serviceAtSwitch;
        // Takes down both selections at the moment the signal is sent. Reading them after
        // showPermission() had returned would give the right values even if they had been set too
        // late.
        connect(model.selection(), &Selection::viewModeChanged, &model, [&] {
            appAtSwitch = model.selection()->selectedAppKey();
            serviceAtSwitch = model.selection()->selectedPermissionService();
        });
        model.selection()->showPermission(camera);
        QCOMPARE(model.selection()->viewMode(), SidebarItem::permissions);
        QCOMPARE(serviceAtSwitch, std::optional<QString>(camera));
        model.selection()->setAppsHighRiskOnly(true); // hides the app from the list, not from the detail
        model.selection()->showApp(QStringLiteral("com.ex.a"));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::apps);
        QCOMPARE(appAtSwitch, std::optional<QString>(QStringLiteral("com.ex.a")));
        // The high risk filter empties the list, as this app does not rank high, yet the app that
        // was jumped to is still the selected one.
        QVERIFY(ShownLists(model).apps().isEmpty());
        QCOMPARE(*ShownLists(model).selectedApp(), QStringLiteral("com.ex.a"));
    }

    // --- App Security --------------------------------------------------------------

    void securityLists_data()
    {
        // The last column names the one list the app belongs to: "look" for those needing a look,
        // "yours" for those marked safe by the user, "verified" for the identified, or "none".
        QTest::addColumn<bool>("defaultAppsOnly");
        QTest::addColumn<int>("trust");
        QTest::addColumn<bool>("markedSafe");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        using T = CodeSignature::Trust;
        const QString apps = QStringLiteral("/Applications/X.app");
        const QString system = QStringLiteral("/System/Applications/X.app");
        QTest::newRow("unsigned") << false << int(T::unsigned_) << false << apps << "look";
        QTest::newRow("unsigned, marked safe") << false << int(T::unsigned_) << true << apps << "yours";
        QTest::newRow("invalid, marked safe") << false << int(T::invalid) << true << apps << "yours";
        QTest::newRow("other signer") << false << int(T::otherSigned) << false << apps << "look";
        // The user's mark moves an app only if macOS cannot identify it. An identified app stays
        // among the identified whether it is marked or not.
        QTest::newRow("apple, marked safe") << false << int(T::apple) << true << apps << "verified";
        QTest::newRow("developer ID") << false << int(T::developerID) << false << apps << "verified";
        QTest::newRow("app store") << false << int(T::appStore) << false << apps << "verified";
        // With default apps only, two things are needed to be listed: Apple's signature and a
        // place under /System. The rows after this one each lack one of the two, and for the
        // unsigned one the safe mark does not help.
        QTest::newRow("default only: apple system app") << true << int(T::apple) << false << system << "verified";
        QTest::newRow("default only: core service") << true << int(T::apple) << false
                                                      << "/System/Library/CoreServices/Finder.app" << "verified";
        QTest::newRow("default only: apple elsewhere") << true << int(T::apple) << false << apps << "none";
        QTest::newRow("default only: unsigned system app") << true << int(T::unsigned_) << true << system << "none";
    }

    // Adds up in how many lists the app appears, so an app shown twice fails just as one shown
    // nowhere does, and only then looks at which list it is.
    void securityLists()
    {
        QFETCH(bool, defaultAppsOnly);
        QFETCH(int, trust);
        QFETCH(bool, markedSafe);
        QFETCH(QString, path);
        QFETCH(QString, list);
        AppConfigValues edition;
        edition.defaultMacAppsOnly = defaultAppsOnly;
        Fixture f(edition);
        AppModel &model = f.start();
        const InstalledApp app{QStringLiteral("X"), QStringLiteral("com.ex.x"), path,
                               CodeSignature{CodeSignature::Trust(trust), std::nullopt}};
        // Has neither a bundle identifier nor a signature and is never marked. It therefore stays
        // among those needing a look in the ordinary edition and gives the tested app a neighbour
        // to keep its place behind.
        const InstalledApp plain{QStringLiteral("Plain"), std::nullopt, QStringLiteral("/Applications/Plain.app"), {}};
        f.installApps({plain, app});
        if (markedSafe)
            model.trust()->toggleSecurityTrust(app.securityKey());

        const QString look = appNames(ShownLists(model).needingLook());
        const QString yours = appNames(ShownLists(model).trustedByYou());
        const QString verified = appNames(ShownLists(model).identified());
        // The lists are searched for the name "X", which is not part of "Plain", so the neighbour
        // cannot be counted by mistake. The sum must be 1, or 0 when the app belongs in no list.
        const int listed = int(look.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(QStringLiteral("X")))
            + int(yours.contains(QLatin1Char('X'))) + int(verified.contains(QLatin1Char('X')));
        QCOMPARE(listed, list == QLatin1String("none") ? 0 : 1);
        if (list == QLatin1String("look"))
            QVERIFY(look.split(QLatin1Char(',')).contains(QStringLiteral("X")));
        else if (list == QLatin1String("yours"))
            QCOMPARE(yours, QStringLiteral("X"));
        else if (list == QLatin1String("verified"))
            QCOMPARE(verified, QStringLiteral("X"));
        QCOMPARE((ShownLists(model).needingLook() + ShownLists(model).trustedByYou() + ShownLists(model).identified()).contains(app),
                 list != QLatin1String("none"));
        if (!defaultAppsOnly) // the unsigned unmarked app keeps its place ahead
            QVERIFY(look.startsWith(QStringLiteral("Plain")));

        // Taken only where the mark had an effect: an identified app was never moved by it, and
        // with default apps only this app is in no list. Unmarking has to bring it back behind
        // Plain, in its old place.
        if (markedSafe && !CodeSignature::isTrustworthy(CodeSignature::Trust(trust)) && !defaultAppsOnly) {
            model.trust()->toggleSecurityTrust(app.securityKey()); // unmarking moves it back
            QCOMPARE(appNames(ShownLists(model).needingLook()), QStringLiteral("Plain,X"));
            QVERIFY(ShownLists(model).trustedByYou().isEmpty());
        }
    }

    // The capsule counts the whole checkup and never claims more than holds:
    // apps only the user vouched for are not called identified.
    void securitySummary_data()
    {
        // Trusts and marks are lists of equal length, one item for each app; the test makes as
        // many apps as there are trusts.
        QTest::addColumn<QList<int>>("trusts");
        QTest::addColumn<QList<bool>>("marks");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QList<int>>("sizes"); // needing a look, marked safe, identified
        using T = CodeSignature::Trust;
        const auto t = [](std::initializer_list<T> list) {
            QList<int> out;
            for (T trust : list)
                out << int(trust);
            return out;
        };
        QTest::newRow("all identified") << t({T::apple, T::developerID, T::appStore}) << QList<bool>{false, false, false}
                                        << "All 3 apps have an identified developer" << false << QList<int>{0, 0, 3};
        // Of the four apps, two are flagged, one would be but is marked safe, and one is
        // identified. The summary therefore says 2 of 4, and the sizes are 2, 1 and 1.
        QTest::newRow("some unidentified") << t({T::unsigned_, T::invalid, T::otherSigned, T::apple})
                                           << QList<bool>{false, true, false, false}
                                           << "2 of 4 apps macOS can't identify" << true << QList<int>{2, 1, 1};
        // The word after the numbers follows the total, so a single app reads "app" and not
        // "apps".
        QTest::newRow("one flagged, one app") << t({T::unsigned_}) << QList<bool>{false}
                                              << "1 of 1 app macOS can't identify" << true
                                                      << QList<int>{1, 0, 0};
        QTest::newRow("rest marked safe") << t({T::unsigned_, T::apple}) << QList<bool>{true, false}
                                          << "All 2 apps are identified or marked safe by you" << false
                                          << QList<int>{0, 1, 1};
        // The mark is on an app that is identified by now, so it does not count as vouched for:
        // the list of marked apps is empty and the wording is that of a checkup without any marks.
        QTest::newRow("marked safe, now identified") << t({T::developerID, T::apple}) << QList<bool>{true, false}
                                                     << "All 2 apps have an identified developer" << false
                                                     << QList<int>{0, 0, 2};
    }

    void securitySummary()
    {
        QFETCH(QList<int>, trusts);
        QFETCH(QList<bool>, marks);
        QFETCH(QString, summary);
        QFETCH(bool, warns);
        QFETCH(QList<int>, sizes);
        Fixture f;
        AppModel &model = f.start();
        QList<InstalledApp> apps;
        // The index makes each name, and so each bundle identifier and security key, different
        // from the others. A mark set by key below then reaches one app only.
        for (qsizetype i = 0; i < trusts.size(); ++i) {
            const QString name = QStringLiteral("App%1").arg(i);
            apps << InstalledApp{name, QStringLiteral("com.ex.") + name, QStringLiteral("/Applications/") + name,
                                 CodeSignature{CodeSignature::Trust(trusts.at(i)), std::nullopt}};
        }
        f.installApps(apps);
        for (qsizetype i = 0; i < marks.size(); ++i) {
            if (marks.at(i))
                model.trust()->toggleSecurityTrust(apps.at(i).securityKey());
        }
        model.lists()->updateListModels();
        SecurityCheckup *checkup = model.lists()->securityCheckup();
        QCOMPARE(checkup->summary(), summary);
        QCOMPARE(checkup->summaryWarns(), warns);
        QCOMPARE(checkup->total(), int(apps.size()));
        // The sizes come from the lists and the summary from the checkup, so the test also holds
        // the two to the same count. In each row they add up to the number of apps.
        const ShownLists shown(model);
        QCOMPARE((QList<int>{int(shown.needingLook().size()), int(shown.trustedByYou().size()),
                             int(shown.identified().size())}),
                 sizes);
    }

    // What an App Security row shows beside the app: the signer line, and the
    // badge with its tone and tip, which the user's safe mark turns green
    // only for an app macOS cannot identify.
    void securityRowTexts_data()
    {
        // The trust is given as its raw text and turned back by trustFromRawValue, whose result is
        // used without a check, so a row must use a text that function knows. An empty signer
        // stands for no signer.
        QTest::addColumn<QString>("trust");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("signerText");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("tip");
        const QString identified = QStringLiteral("macOS can name the developer who signed this app.");
        const QString safe = QStringLiteral("You marked this app as safe, so it's no longer flagged.");
        QTest::newRow("apple") << "apple" << "Software Signing" << false << "Apple" << "Identified" << Tone::green << identified;
        QTest::newRow("developer ID, marked") << "developerID" << "Acme Labs" << true << "Acme Labs" << "Identified"
                                              << Tone::green << identified;
        QTest::newRow("developer ID, no name") << "developerID" << "" << false << "Identified developer"
                                               << "Identified" << Tone::green << identified;
        // The signer's name appears only where it says something: an App Store app and one with a
        // failed signature show a fixed text even when a signer is stored, as with "x" here and
        // "Someone" below.
        QTest::newRow("App Store") << "appStore" << "x" << false << "Mac App Store" << "Identified" << Tone::green << identified;
        QTest::newRow("other") << "otherSigned" << "Local Cert" << false << "Local Cert" << "Unrecognized" << Tone::orange
                               << "Signed, but by a certificate macOS doesn't recognize.";
        QTest::newRow("other, no name, marked") << "otherSigned" << "" << true << "Signed (unrecognized certificate)"
                                                << "Marked safe" << Tone::green << safe;
        QTest::newRow("unsigned") << "unsigned" << "" << false << "No code signature" << "Unsigned" << Tone::orange
                                  << "No code signature, so the developer can't be identified.";
        QTest::newRow("invalid") << "invalid" << "Someone" << false << "Signature failed verification" << "Invalid"
                                 << Tone::red
                                 << "The code signature failed verification — this app may have been tampered with.";
        QTest::newRow("invalid, marked") << "invalid" << "" << true << "Signature failed verification" << "Marked safe"
                                         << Tone::green << safe;
    }

    void securityRowTexts()
    {
        QFETCH(QString, trust);
        QFETCH(QString, signer);
        QFETCH(bool, marked);
        QFETCH(QString, signerText);
        QFETCH(QString, badge);
        QFETCH(Tone, tone);
        QFETCH(QString, tip);
        const CodeSignature signature{*CodeSignature::trustFromRawValue(trust),
                                      signer.isEmpty() ? std::nullopt : std::optional<QString>(signer)};
        InstalledAppListModel list;
        // The row is built by hand and given to a list model of its own, so no AppModel, scan or
        // trust store takes part; the texts depend on the app's signature and the mark alone.
        list.setRows({InstalledAppRow{InstalledApp{QStringLiteral("App"), QStringLiteral("com.ex.app"),
                                                   QStringLiteral("/Applications/App.app"), signature},
                                      marked, false, {}, {}}});
        // Looks the role up by its name, as a delegate does, so the test does not depend on the
        // numbers given to the roles.
        const auto role = [&](const QByteArray &name) { return list.data(list.index(0), list.roleNames().key(name)); };
        QCOMPARE(role("signerText").toString(), signerText);
        QCOMPARE(role("badgeText").toString(), badge);
        QCOMPARE(role("badgeTone").value<Tone>(), tone);
        QCOMPARE(role("badgeTip").toString(), tip);
    }

    // The pane's search: app name, else the stored signer name, letter case
    // aside; only spaces and tabs are trimmed. The lists follow it, the
    // summary does not.
    void securitySearch_data()
    {
        // The second column lists the app names left, in order. An empty query shows the four apps
        // with the one needing a look first, then the marked one, then the identified two.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "Tool,Raw,Pages,Editor";
        QTest::newRow("spaces and tabs") << " \t " << "Tool,Raw,Pages,Editor";
        QTest::newRow("name, any case") << "  PAGES\t" << "Pages";
        // Matches the signer's name "Acme Labs", as no app has "acme" in its name.
        QTest::newRow("developer") << "acme" << "Editor";
        QTest::newRow("apple signer") << "Apple" << "Pages";
        QTest::newRow("row texts never match") << "No code signature" << "";
        QTest::newRow("nothing") << "zzz" << "";
        // Line breaks are part of the query, at either end.
        QTest::newRow("line break before") << "\nPages" << "";
        QTest::newRow("line break after") << "Pages\n" << "";
        QTest::newRow("return before, tab after") << "\rPages\t" << "";
        QTest::newRow("line break alone") << "\n" << "";
        // Only the blanks at the ends are trimmed, which leaves a line break. No app or signer
        // name contains one, so nothing is found, whereas a blank query shows everything.
        QTest::newRow("spaces around a line break") << " \n " << "";
    }

    void securitySearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, shown);
        Fixture f;
        AppModel &model = f.start();
        using T = CodeSignature::Trust;
        f.installApps({
            InstalledApp{QStringLiteral("Tool"), QStringLiteral("com.ex.tool"), QStringLiteral("/Applications/Tool.app"), {}},
            InstalledApp{QStringLiteral("Raw"), std::nullopt, QStringLiteral("/Applications/Raw.app"),
                         CodeSignature{T::otherSigned, std::nullopt}},
            InstalledApp{QStringLiteral("Pages"), QStringLiteral("com.ex.pages"), QStringLiteral("/Applications/Pages.app"),
                         CodeSignature{T::apple, QStringLiteral("Apple")}},
            InstalledApp{QStringLiteral("Editor"), QStringLiteral("com.ex.editor"),
                         QStringLiteral("/Applications/Editor.app"),
                         CodeSignature{T::developerID, QStringLiteral("Acme Labs")}},
        });
        // An app without a bundle identifier is marked by its path, and the last check of this
        // test finds that same path among the stored marks.
        model.trust()->toggleSecurityTrust(QStringLiteral("/Applications/Raw.app")); // no bundle id: marked by path
        model.lists()->updateListModels();
        SecurityCheckup *checkup = model.lists()->securityCheckup();
        // Created after the lists were brought up to date and before the query is set, so any
        // signal it counts can only come from the query.
        QSignalSpy summaries(checkup, &SecurityCheckup::summaryChanged);
        checkup->setQuery(query);
        QStringList names;
        for (const InstalledAppRow &row : checkup->rows()->rows())
            names << row.app.name;
        QCOMPARE(names.join(QLatin1Char(',')), shown);
        // Tool is unsigned and flagged; Raw would be but is marked safe, and the other two are
        // identified, which makes 1 of 4. The number stays the same even when the query leaves no
        // row.
        QCOMPARE(checkup->summary(), QStringLiteral("1 of 4 apps macOS can't identify"));
        QCOMPARE(summaries.count(), 0);
        QVERIFY(f.defaults->stringArrayForKey(AppTrust::securityTrustedAppsKey)
                    .value_or(QStringList()).contains(QStringLiteral("/Applications/Raw.app")));
    }

    // A row holds permissions when its bundle identifier is an app key of the
    // Apps section; an app without one never does, even when a grant names
    // its path.
    void securityRowsKnowWhoHoldsPermissions()
    {
        // Denied is known only from a refused grant, so it has no app group. Loose does have one,
        // but under its path, which no row without a bundle identifier is matched with. Only
        // Tool's identifier is also an app key.
        Fixture f;
        const QString toolPath = f.app("Tool");
        const QString loosePath = f.app("Loose");
        AppModel &model = f.startWith({
            TestGrant(camera, QStringLiteral("com.ex.tool")).at(toolPath),
            TestGrant(camera, loosePath).at(loosePath), // app key is the path
            TestGrant(microphone, QStringLiteral("com.ex.denied")).withState(QStringLiteral("denied")),
        });
        f.installApps({
            InstalledApp{QStringLiteral("Denied"), QStringLiteral("com.ex.denied"), QStringLiteral("/A/Denied.app"), {}},
            InstalledApp{QStringLiteral("Loose"), std::nullopt, loosePath, {}},
            InstalledApp{QStringLiteral("Tool"), QStringLiteral("com.ex.tool"), toolPath, {}},
        });
        model.lists()->updateListModels();
        QStringList holders;
        for (const InstalledAppRow &row : ShownLists(model).checkupRows(QStringLiteral("needingLook")))
            holders << row.app.name + QLatin1Char('=') + (row.hasPermissions ? QLatin1Char('y') : QLatin1Char('n'));
        QCOMPARE(holders.join(QLatin1Char(',')), QStringLiteral("Denied=n,Loose=n,Tool=y"));

        // Marking by key, the way the row asks; an empty key marks nothing.
        QSignalSpy marks(model.trust(), &AppTrust::securityTrustedAppsChanged);
        model.trust()->toggleSecurityTrust(QString());
        QCOMPARE(marks.count(), 0);
        model.trust()->toggleSecurityTrust(QStringLiteral("com.ex.tool"));
        model.lists()->updateListModels();
        const QList<InstalledAppRow> yours = ShownLists(model).checkupRows(QStringLiteral("trustedByYou"));
        QCOMPARE(yours.first().app.path, toolPath);
        QVERIFY(yours.first().isSecurityTrusted);
    }

    void signatureChecksRunOncePerPath()
    {
        // The fixture's tasks wait until the test runs them, so a check can be held at any point:
        // before it starts, while it is pending, or after the model has gone.
        Fixture f;
        AppModel &model = f.start();
        const QString path = QStringLiteral("/Applications/A.app");
        model.signatures()->load(path);
        model.signatures()->load(path);
        model.signatures()->load(QString()); // a row without a path
        // Of the three requests only the first one made a task: the second asks for a path already
        // being checked, and the third has no path to check.
        QCOMPARE(f.work->tasks.size(), 1);
        QVERIFY(model.signatures()->verdicts().isEmpty()); // nothing until the check hands back
        QSignalSpy changed(model.signatures(), &Signatures::verdictsChanged);
        f.work->runAll();
        // Running the task only ends the check. Its verdict is handed back through the event loop,
        // so the events have to be processed before the verdict can be read.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.signatures()->verdicts().value(path).trust, CodeSignature::Trust::developerID);
        model.signatures()->load(path);
        QVERIFY(f.work->tasks.isEmpty());

        // A check that ends after the model is gone writes nothing anywhere.
        model.signatures()->load(QStringLiteral("/Applications/B.app"));
        // The check is already waiting when the model is destroyed, and it still runs, as the
        // second recorded path shows. Its hand-back then has no model to reach, and processing the
        // events must do no harm.
        f.model.reset();
        f.work->runAll();
        QCoreApplication::processEvents();
        QCOMPARE(f.signatureChecks.size(), 2);
    }

    // --- journal editing --------------------------------------------------------------

    void journalEditsKeepTheOtherFields()
    {
        // Moves the clock between edits, so each time in the entry tells which edit set it:
        // creation stays at the first one and the update time follows the latest.
        Fixture f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"));
        AppModel &model = f.startWith({grant});
        QSignalSpy entriesChanged(model.journal(), &Journal::journalEntriesChanged);

        model.journal()->updateNote(QStringLiteral("  spaces stay  "), grant.id());
        JournalEntry e = model.journal()->entry(grant);
        QCOMPARE(e.note, QStringLiteral("  spaces stay  "));
        QCOMPARE(e.status, JournalStatus::unknown);
        QVERIFY(!e.reviewDate);
        QCOMPARE(e.createdAt, utc(2026, 3, 10, 12));
        // A note shows in no list.
        QCOMPARE(entriesChanged.size(), 0);

        // Choosing "review later" for an entry without a date sets one 90 days on: from 11 March,
        // 20 days end the month, April and May bring it to 81, and nine more give 9 June, at the
        // same 08:00.
        f.clock = utc(2026, 3, 11, 8);
        model.journal()->updateStatus(JournalStatus::reviewLater, grant.id());
        e = model.journal()->entry(grant);
        QCOMPARE(e.status, JournalStatus::reviewLater);
        QCOMPARE(e.reviewDate, std::optional<QDateTime>(utc(2026, 6, 9, 8)));
        QCOMPARE(e.note, QStringLiteral("  spaces stay  "));
        QCOMPARE(e.createdAt, utc(2026, 3, 10, 12));
        QCOMPARE(e.updatedAt, utc(2026, 3, 11, 8));

        // The date stays through other statuses and comes back with review later.
        f.clock = utc(2026, 3, 12);
        model.journal()->updateStatus(JournalStatus::expected, grant.id());
        QCOMPARE(model.journal()->entry(grant).reviewDate, std::optional<QDateTime>(utc(2026, 6, 9, 8)));
        // On 1 July the kept date of 9 June is already past. It is taken up again as it was and
        // not replaced by a new one 90 days on, which is why the grant is due at once.
        f.clock = utc(2026, 7, 1);
        model.journal()->updateStatus(JournalStatus::reviewLater, grant.id());
        QCOMPARE(model.journal()->entry(grant).reviewDate, std::optional<QDateTime>(utc(2026, 6, 9, 8)));
        QCOMPARE(names(ShownLists(model).needsAttention()), QStringLiteral("com.ex.a:Camera")); // past, so due at once

        // Picking a date makes the entry "review later".
        model.journal()->updateStatus(JournalStatus::expected, grant.id());
        model.journal()->updateReviewDate(utc(2026, 8, 1, 9, 30), grant.id());
        e = model.journal()->entry(grant);
        QCOMPARE(e.status, JournalStatus::reviewLater);
        QCOMPARE(e.reviewDate, std::optional<QDateTime>(utc(2026, 8, 1, 9, 30)));
        QCOMPARE(model.journal()->journalError(), std::nullopt);

        // The file holds what the model shows.
        JournalStore reread(f.journalPath());
        reread.load();
        QCOMPARE(reread.entries(), model.journal()->journalEntries());
    }

    // The three edit calls take a grant's id, while the journal itself is stored under its journal
    // key. Handing over the key by mistake must change nothing, and neither must a status or a
    // date that is not valid.
    void viewFormsNameTheGrantById()
    {
        Fixture f;
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"));
        AppModel &model = f.startWith({grant});
        model.journal()->updateStatus(JournalStatus::removeSoon, grant.id());
        QCOMPARE(model.journal()->entry(grant).status, JournalStatus::removeSoon);
        model.journal()->updateNote(QStringLiteral("n"), grant.id());
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("n"));
        model.journal()->updateReviewDate(utc(2026, 5, 1), grant.id());
        QCOMPARE(model.journal()->entry(grant).status, JournalStatus::reviewLater);

        // A copy of the whole journal, so that an entry added under a wrong key would be noticed
        // as well as a changed one.
        const QMap<QString, JournalEntry> before = model.journal()->journalEntries();
        model.journal()->updateStatus(JournalStatus(42), grant.id()); // not a status
        model.journal()->updateNote(QStringLiteral("x"), grant.journalKey()); // not an id
        model.journal()->updateReviewDate(QDateTime(), grant.id());
        QCOMPARE(model.journal()->journalEntries(), before);
    }

    void ninetyCalendarDays_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected");
        // Noon local time stays noon local time on the far side of the change.
        QTest::newRow("into summer time") << "Europe/Berlin" << utc(2026, 1, 10, 11) << utc(2026, 4, 10, 10);
        // 12:00 in New York on 1 September is 16:00 UTC; 90 calendar days later, on 30 November,
        // summer time is over and 12:00 is 17:00 UTC. Adding 90 times 24 hours would give 16:00
        // UTC, which is 11:00 there.
        QTest::newRow("out of summer time") << "America/New_York" << utc(2026, 9, 1, 16) << utc(2026, 11, 30, 17);
        QTest::newRow("no change") << "UTC" << utc(2026, 3, 10, 12, 30, 15) << utc(2026, 6, 8, 12, 30, 15);
    }

    // The zone and the clock are set before the model is started, and the date is compared in UTC,
    // so an hour lost or gained at the change of time shows.
    void ninetyCalendarDays()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);
        Fixture f;
        f.zone = QTimeZone(zone.toUtf8());
        QVERIFY(f.zone.isValid());
        f.clock = now;
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"));
        AppModel &model = f.startWith({grant});
        model.journal()->updateStatus(JournalStatus::reviewLater, grant.id());
        QCOMPARE(model.journal()->entry(grant).reviewDate, std::optional<QDateTime>(expected));
    }

    // The order matters: the first note makes the journal's folder, which is then replaced by a
    // plain file, so the next save has nowhere to write. Removing that file lets saving work
    // again.
    void failedSaveKeepsTheShownJournal()
    {
        Fixture f;
        const Grant a = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"));
        const Grant b = TestGrant(microphone, QStringLiteral("com.ex.b")).at(f.app("B"));
        AppModel &model = f.startWith({a, b});
        model.journal()->updateNote(QStringLiteral("first"), a.id());
        // A file where the journal's folder must be.
        QVERIFY(QDir(f.supportFolder()).removeRecursively());
        // A plain file under the folder's name stops the folder from being made whoever runs the
        // test, which taking away permissions would not do for root.
        QVERIFY(writeFile(f.supportFolder(), "in the way"));

        model.journal()->updateNote(QStringLiteral("second"), b.id());
        QVERIFY(model.journal()->journalError().has_value());
        QVERIFY2(model.journal()->journalError()->startsWith(QStringLiteral("Journal save failed: ")), qPrintable(*model.journal()->journalError()));
        // Still shown as typed, never taken back: it waits for the next save.
        QCOMPARE(model.journal()->entry(b).note, QStringLiteral("second"));
        QVERIFY(!QFile::exists(f.journalPath()));

        // The next good write carries the edit that failed.
        QVERIFY(QFile::remove(f.supportFolder()));
        // The edit is to a, yet b's note reaches the file too, because the whole journal is
        // written each time. That is why two entries are read back below.
        model.journal()->updateStatus(JournalStatus::expected, a.id());
        QCOMPARE(model.journal()->journalError(), std::nullopt);
        QCOMPARE(model.journal()->entry(b).note, QStringLiteral("second"));
        JournalStore reread(f.journalPath());
        reread.load();
        QCOMPARE(reread.entries().size(), 2);
    }

    void editAfterAFailedLoadKeepsTheUnreadableFile()
    {
        // The file is in place before the model starts, so the failed load happens on the way up,
        // and the first edit then meets a file that could not be read.
        Fixture f;
        const QByteArray unreadable = "[{\"key\": \"half a record\"";
        QVERIFY(writeFile(f.journalPath(), unreadable));
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("A"));
        AppModel &model = f.startWith({grant});
        QVERIFY(model.journal()->journalError() && model.journal()->journalError()->startsWith(QStringLiteral("Journal load failed: ")));

        model.journal()->updateNote(QStringLiteral("new"), grant.id());
        // The edit needs a file it can write, so the unreadable one is put aside under a name that
        // begins like this. Only its beginning is known to the test, hence the pattern, and there
        // must be just one such file.
        const QStringList aside = QDir(f.supportFolder()).entryList({QStringLiteral("Journal.json.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString kept = f.supportFolder() + QLatin1Char('/') + aside.first();
        // Compared byte for byte: whatever the user had in the file must be kept as it was, not
        // read and written again.
        QCOMPARE(readAll(kept), unreadable);
        QCOMPARE(model.journal()->entry(grant).note, QStringLiteral("new"));
        // The text says where it went, and still does after the next edit.
        QVERIFY(model.journal()->journalError() && model.journal()->journalError()->contains(kept));
        // A second edit must not move another file aside or drop the message, since the user may
        // not yet have seen where the first file went.
        model.journal()->updateNote(QStringLiteral("newer"), grant.id());
        QVERIFY(model.journal()->journalError() && model.journal()->journalError()->contains(kept));
        JournalStore reread(f.journalPath());
        reread.load();
        QCOMPARE(reread.entries().value(grant.journalKey()).note, QStringLiteral("newer"));
    }

    // The demonstration data has to be filled in before start(), as the model takes its grants and
    // its journal from there. A missing journal file at the end shows that the edits never reached
    // the disk.
    void screenshotModeEditsMemoryOnly()
    {
        Fixture f({false, true, false, true});
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.demo")).at(QStringLiteral("/Applications/Demo.app"));
        const Grant other = TestGrant(microphone, QStringLiteral("com.ex.other")).at(QStringLiteral("/Applications/Other.app"));
        f.screenshot.scanResult = ScanResult{QStringLiteral("2026-03-10T12:00:00Z"), {userDb}, {grant, other}, {}};
        f.screenshot.journalEntries = {{grant.journalKey(), journal(grant, JournalStatus::expected, std::nullopt, QStringLiteral("demo"))},
                                       {other.journalKey(), journal(other, JournalStatus::removeSoon)}};
        AppModel &model = f.start();
        f.finishScan();

        model.journal()->updateNote(QStringLiteral("edited"), grant.id());
        // The demonstration entry has no date, so it gets one 90 days after the clock's 10 March
        // at 12:00, which is 8 June at 12:00. The creation time stays the entry's own 1 January.
        model.journal()->updateStatus(JournalStatus::reviewLater, grant.id());
        const JournalEntry e = model.journal()->entry(grant);
        QCOMPARE(e.note, QStringLiteral("edited"));
        QCOMPARE(e.createdAt, utc(2026, 1, 1));
        QCOMPARE(e.reviewDate, std::optional<QDateTime>(utc(2026, 6, 8, 12)));
        QCOMPARE(model.journal()->entry(other).status, JournalStatus::removeSoon); // the rest of the demo journal stays
        QCOMPARE(model.journal()->journalError(), std::nullopt);
        QVERIFY(!QFile::exists(f.journalPath()));
    }

    // --- trusted app lists ---------------------------------------------------------------

    void downloadedApps_data()
    {
        // A row counts as downloaded when three things hold: the path exists, it ends in an app
        // bundle, and it is not under /System. Each of the refused rows fails one of them.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("downloaded app") << "/Applications/Present.app" << true;
        QTest::newRow("under /System") << "/System/Applications/Present.app" << false;
        QTest::newRow("not an app bundle") << "/Applications/present-tool" << false;
        QTest::newRow("missing") << "/Applications/Gone.app" << false;
        QTest::newRow("no path") << "" << false;
    }

    void downloadedApps()
    {
        QFETCH(QString, path);
        QFETCH(bool, downloaded);
        // The rows' path check finds these paths present without a disk.
        const std::function<bool(const QString &)> exists = [](const QString &p) {
            return QSet<QString>{QStringLiteral("/Applications/Present.app"),
                                 QStringLiteral("/System/Applications/Present.app"),
                                 QStringLiteral("/Applications/present-tool")}
                .contains(p);
        };
        const RowState rows{.pathExists = exists};
        const RowContext context = rows.context();
        // Only the id and the path are filled in: the question is about the path, and the group's
        // grants play no part in it.
        AppGroup group;
        group.id = QStringLiteral("k");
        group.path = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
        QCOMPARE(isDownloadedApp(context, group), downloaded);
    }

    // The picker offers apps with a group whose bundle is on disk and that are not fully trusted
    // yet. Tool is no bundle, Gone is not there, Full is already trusted and Poster's permission
    // is hidden, which leaves two of six.
    void fullyTrustableAppsAndNames()
    {
        Fixture f;
        QDir().mkpath(f.appsFolder + QStringLiteral("/tool"));
        const QList<Grant> grants{
            TestGrant(camera, QStringLiteral("com.ex.zoo")).at(f.app("Zoo")).named(QStringLiteral("Zoo")),
            TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("alpha")).named(QStringLiteral("alpha")),
            TestGrant(camera, QStringLiteral("com.ex.tool")).at(f.appsFolder + QStringLiteral("/tool")).named(QStringLiteral("Tool")),
            TestGrant(camera, QStringLiteral("com.ex.gone")).at(f.appsFolder + QStringLiteral("/Gone.app")).named(QStringLiteral("Gone")),
            TestGrant(camera, QStringLiteral("com.ex.full")).at(f.app("Full")).named(QStringLiteral("Full")),
            TestGrant(postEvent, QStringLiteral("com.ex.poster")).at(f.app("Poster")).withRank(88).named(QStringLiteral("Poster")),
        };
        AppModel &model = f.startWith(grants);
        // Ordinary trust does not take an app off the offer, full trust does. Alpha is therefore
        // still offered and Full is not.
        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        model.trust()->toggleFullyTrust(QStringLiteral("com.ex.full"));

        QStringList offered;
        for (const FullyTrustableApp &app : model.lists()->fullyTrustableApps())
            offered << app.key;
        QCOMPARE(offered, (QStringList{QStringLiteral("com.ex.alpha"), QStringLiteral("com.ex.zoo")}));
        QCOMPARE(model.lists()->fullyTrustableApps().last().path, std::optional<QString>(f.appsFolder + QStringLiteral("/Zoo.app")));

        // Names and paths: from the group, else from a granted row, else the key.
        QCOMPARE(appRecord(model.scan()->appGroups(), model.scan()->grantedGrants(), QStringLiteral("com.ex.zoo")).name, QStringLiteral("Zoo"));
        // Poster has no group, but its hidden grant is still among the granted ones, so its name
        // and path are found there and the key is not needed.
        QCOMPARE(appRecord(model.scan()->appGroups(), model.scan()->grantedGrants(), QStringLiteral("com.ex.poster")).name, QStringLiteral("Poster")); // no group: hidden permission
        QCOMPARE(appRecord(model.scan()->appGroups(), model.scan()->grantedGrants(), QStringLiteral("com.ex.poster")).path, std::optional<QString>(f.appsFolder + QStringLiteral("/Poster.app")));
        QCOMPARE(appRecord(model.scan()->appGroups(), model.scan()->grantedGrants(), QStringLiteral("com.ex.unknown")).name, QStringLiteral("com.ex.unknown"));
        QCOMPARE(appRecord(model.scan()->appGroups(), model.scan()->grantedGrants(), QStringLiteral("com.ex.unknown")).path, std::nullopt);
    }

    // The advanced settings list fully trusted apps by name, ignoring case,
    // whatever their keys; a key without any grant still has a row.
    void fullyTrustedAppsByName()
    {
        // The keys a, b, c and d run against the order of the names, so a list sorted by key would
        // start with gamma and fail.
        Fixture f;
        const QList<Grant> grants{
            TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app("gamma")).named(QStringLiteral("gamma")),
            TestGrant(camera, QStringLiteral("com.ex.b")).at(f.app("Beta")).named(QStringLiteral("Beta")),
            TestGrant(camera, QStringLiteral("com.ex.c")).at(f.app("alpha")).named(QStringLiteral("alpha")),
            TestGrant(postEvent, QStringLiteral("com.ex.d")).at(f.app("Delta")).withRank(88).named(QStringLiteral("Delta")),
        };
        AppModel &model = f.startWith(grants);
        FullyTrustableAppListModel *list = model.lists()->fullyTrustedAppsModel();
        QCOMPARE(list->count(), 0);
        for (const char *key : {"com.ex.a", "com.ex.b", "com.ex.c", "com.ex.d", "com.ex.gone"})
            model.trust()->toggleFullyTrust(QString::fromLatin1(key));
        QCoreApplication::processEvents();

        QStringList order;
        for (const FullyTrustableApp &app : ShownLists(model).fullyTrusted())
            order << app.name;
        // "com.ex.gone" has no grant: its key is its name.
        QCOMPARE(order, (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("com.ex.gone"),
                                     QStringLiteral("Delta"), QStringLiteral("gamma")}));
        QCOMPARE(list->count(), 5);
        // The row's id is the app key and not its name: alpha comes first, and its key is
        // com.ex.c.
        QCOMPARE(list->idAt(0), QStringLiteral("com.ex.c"));
        const QModelIndex delta = list->index(3);
        QCOMPARE(delta.data(list->roleFor("path")).toString(), f.appsFolder + QStringLiteral("/Delta.app"));
        // Row 2 is com.ex.gone, which has no grant to take a path from, so its path is null.
        QVERIFY(list->index(2).data(list->roleFor("path")).isNull());

        model.trust()->removeFullyTrust(QStringLiteral("com.ex.b"));
        QCoreApplication::processEvents();
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->indexOf(QStringLiteral("com.ex.b")), -1);
    }

    // The picker's search is taken as typed, ignoring case.
    void fullyTrustableAppsBySearch_data()
    {
        // Matched against the name only and without trimming, unlike the main search, which drops
        // blanks at both ends.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty") << "" << QStringList{"Visual Studio", "Zoom", "zoomer"};
        QTest::newRow("capitals find lower case") << "ZOOM" << QStringList{"Zoom", "zoomer"};
        // "Zoom" and "zoomer" have no blank after "zoom", so the blank typed at the end rules both
        // out.
        QTest::newRow("trailing space kept") << "zoom " << QStringList{};
        QTest::newRow("inner space") << "visual " << QStringList{"Visual Studio"};
        // A lone blank is a search like any other: of the three names only "Visual Studio"
        // contains one.
        QTest::newRow("only a space") << " " << QStringList{"Visual Studio"};
        QTest::newRow("no match") << "slack" << QStringList{};
    }

    void fullyTrustableAppsBySearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        Fixture f;
        AppModel &model = f.startWith({
            TestGrant(camera, QStringLiteral("us.zoom")).at(f.app("zoom")).named(QStringLiteral("Zoom")),
            TestGrant(camera, QStringLiteral("com.ex.zoomer")).at(f.app("zoomer")).named(QStringLiteral("zoomer")),
            TestGrant(camera, QStringLiteral("com.ex.vs")).at(f.app("vs")).named(QStringLiteral("Visual Studio")),
        });
        QStringList found;
        for (const FullyTrustableApp &app : namesMatching(model.lists()->fullyTrustableApps(), search))
            found << app.name;
        QCOMPARE(found, names);
    }

    // The trusted list holds trusted and fully trusted apps in the order of the groups, so Mid at
    // rank 60 comes before Low although Low was trusted first. With no key selected, its first app
    // is the selected one.
    void trustedAppGroupsAndTheirSelection()
    {
        Fixture f;
        const QList<Grant> grants{
            TestGrant(screenCapture, QStringLiteral("com.ex.top")).at(f.app("Top")).withRank(90),
            TestGrant(microphone, QStringLiteral("com.ex.mid")).at(f.app("Mid")).withRank(60),
            TestGrant(camera, QStringLiteral("com.ex.low")).at(f.app("Low")),
        };
        AppModel &model = f.startWith(grants);
        QVERIFY(!ShownLists(model).selectedTrustedApp());
        model.trust()->toggleTrust(QStringLiteral("com.ex.low"));
        model.trust()->toggleFullyTrust(QStringLiteral("com.ex.mid")); // full trust counts too
        QCOMPARE(ids(ShownLists(model).trustedApps()), QStringLiteral("com.ex.mid,com.ex.low"));
        QCOMPARE(*ShownLists(model).selectedTrustedApp(), QStringLiteral("com.ex.mid"));

        // The key is picked first and the app then loses its trust. It leaves the list but stays
        // selected, since the key is looked up among all app groups; a key that no group has gives
        // nothing.
        model.selection()->setSelectedTrustedAppKey(QStringLiteral("com.ex.low"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.low"));
        QCOMPARE(ids(ShownLists(model).trustedApps()), QStringLiteral("com.ex.mid"));
        QCOMPARE(*ShownLists(model).selectedTrustedApp(), QStringLiteral("com.ex.low")); // still has a group
        model.selection()->setSelectedTrustedAppKey(QStringLiteral("com.ex.none"));
        QVERIFY(!ShownLists(model).selectedTrustedApp());
    }

    // --- list models ----------------------------------------------------------------------

    void listModelsPassTheModelTester()
    {
        // The testers watch each list while it changes and check that the rows announced match the
        // rows there are, which a comparison of the final contents could not show.
        Fixture f;
        const Grant a = TestGrant(screenCapture, QStringLiteral("com.ex.a")).at(f.app("A")).withRank(90);
        const Grant b = TestGrant(camera, QStringLiteral("com.ex.b"));
        AppModel &model = f.startWith({a, b});
        f.installApps({InstalledApp{QStringLiteral("A"), QStringLiteral("com.ex.a"), *a.app.path, {}}});
        // Asking for the models here also makes them, so all eight exist and are being watched
        // before the first change.
        const QList<QAbstractItemModel *> lists{
            model.lists()->recentGrantsModel(), model.lists()->needsAttentionGrantsModel(), model.lists()->highRiskGrantsModel(),
            model.lists()->filteredAppGroupsModel(), model.lists()->trustedAppGroupsModel(),
            model.lists()->securityCheckup()->rows(), model.lists()->fullyTrustedAppsModel(),
            model.lists()->permissionListModel()};
        // Testers are QObjects and cannot be copied, so the vector holds pointers. With the QtTest
        // mode a broken rule fails the running test instead of only being logged.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel *list : lists)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                list, QAbstractItemModelTester::FailureReportingMode::QtTest));

        QCOMPARE(model.lists()->highRiskGrantsModel()->count(), 1);
        QCOMPARE(model.lists()->needsAttentionGrantsModel()->idAt(0), b.id());
        QCOMPARE(model.lists()->filteredAppGroupsModel()->indexOf(QStringLiteral("com.ex.b")), 1);
        const QModelIndex first = model.lists()->filteredAppGroupsModel()->index(0);
        QCOMPARE(first.data(model.lists()->filteredAppGroupsModel()->roleFor("name")).toString(), QStringLiteral("com.ex.a"));
        QCOMPARE(first.data(model.lists()->filteredAppGroupsModel()->roleFor("hasHighRisk")).toBool(), true);
        QVERIFY(model.lists()->filteredAppGroupsModel()->roleNames().values().contains("isMissing"));

        // Exercise them through resets and row updates under the testers' eyes.
        f.showBaselineChanges({{{a.journalKey(), GrantChangeKind::new_}}, {}});
        model.trust()->toggleTrust(QStringLiteral("com.ex.a"));
        model.trust()->toggleSecurityTrust(model.scan()->installedApps().first().securityKey());
        model.journal()->updateStatus(JournalStatus::removeSoon, b.id());
        // The search leaves out app a, whose marker put it in the recent list, so that list ends
        // up empty. The apps marked safe are not touched by this search, which is why one remains
        // there.
        model.selection()->setSearchText(QStringLiteral("com.ex.b"));
        QCoreApplication::processEvents();
        QCOMPARE(model.lists()->recentGrantsModel()->count(), 0);
        QCOMPARE(ShownLists(model).trustedByYou().size(), qsizetype(1));
        model.selection()->setSearchText(QString());
        QCoreApplication::processEvents();
        QCOMPARE(model.lists()->trustedAppGroupsModel()->idAt(0), QStringLiteral("com.ex.a"));
    }


    // Each change brings only the lists it can alter up to date: what they
    // show afterwards is what a model started afresh on the same state shows.
    void changesShowAsAFreshModelWould_data()
    {
        // Nineteen changes, each with trusted apps shown and hidden, make 38 rows. A name ending
        // in " in a search" is met by a check in the test that sets a search first, so new names
        // should keep that ending only if they mean it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("hideTrusted");
        for (const bool hide : {false, true}) {
            const char *suffix = hide ? ", trusted hidden" : "";
            for (const char *change : {"trust", "untrust", "fully trust", "security trust", "installed apps", "status",
                                       "note", "review due", "review later", "hide trusted", "high risk only", "search",
                                       "rescan", "mark reviewed", "another review", "another review in a search",
                                       "trust in a search", "untrust in a search", "trust and untrust"})
                QTest::addRow("%s%s", change, suffix) << QString::fromLatin1(change) << hide;
        }
    }

    // Three stages: bring one model into a rich state and apply the change, write down what it
    // shows, then start a second model on the same stores and compare. A list that the change
    // reached but that was not brought up to date differs from the fresh one.
    void changesShowAsAFreshModelWould()
    {
        QFETCH(QString, change);
        QFETCH(bool, hideTrusted);
        Fixture f;
        const Grant alpha = TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(40);
        const Grant alphaMic = TestGrant(microphone, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(60);
        const Grant beta = TestGrant(screenCapture, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90);
        const Grant gamma = TestGrant(accessibility, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(85);
        const Grant ghost = TestGrant(camera, QStringLiteral("com.ex.ghost")).withRank(90); // missing
        const Grant hidden = TestGrant(postEvent, QStringLiteral("com.ex.beta")).at(f.app("Beta"));
        const Grant refused = TestGrant(camera, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withState(QStringLiteral("denied"));
        const Grant added = TestGrant(microphone, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(60);
        // A baseline, then a scan that differs from it: the recent list has rows.
        AppModel &first = f.startWith({alpha, beta, gamma, ghost, hidden, refused});
        // Makes the first scan the reviewed state. The second scan adds alphaMic and added, which
        // then count as new. The save runs on its own, so the test waits for it before scanning
        // again.
        first.baseline()->markReviewed();
        QTRY_VERIFY(!first.baseline()->isSaving());
        f.scanWith({alpha, alphaMic, beta, gamma, ghost, hidden, refused, added});
        const QList<InstalledApp> someApps{
            InstalledApp{QStringLiteral("Alpha"), QStringLiteral("com.ex.alpha"), *alpha.app.path, {}},
            InstalledApp{QStringLiteral("Beta"), QStringLiteral("com.ex.beta"), *beta.app.path,
                         CodeSignature{CodeSignature::Trust::developerID, QStringLiteral("Dev")}}};
        f.installedApps = someApps;
        first.scanning()->scanInstalledApps();
        f.finishWork();
        // Sets up one of each: a trusted app, a fully trusted one, a grant to remove soon and a
        // review two days overdue. Each list then has something a change could wrongly keep or
        // drop.
        first.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        first.trust()->toggleFullyTrust(QStringLiteral("com.ex.beta"));
        first.journal()->updateStatus(JournalStatus::removeSoon, gamma.id());
        first.journal()->updateReviewDate(f.clock.addDays(-2), alphaMic.id());
        first.settings()->setHideTrustedApps(hideTrusted);
        QCoreApplication::processEvents();
        // Guards the setup: with an empty recent list, the changes that touch markers would
        // compare nothing with nothing and pass.
        QVERIFY(first.lists()->recentGrantsModel()->count() > 0);

        if (change.endsWith(QLatin1String(" in a search"))) {
            // The search applied first: the trust change meets searched lists.
            first.selection()->setSearchText(QStringLiteral("a"));
            // The search gets a turn of its own, so that the change after it meets lists already
            // searched and is not gathered into one update with it.
            QCoreApplication::processEvents();
        }
        if (change == QLatin1String("trust") || change == QLatin1String("trust in a search"))
            first.trust()->toggleTrust(QStringLiteral("com.ex.gamma"));
        else if (change == QLatin1String("untrust in a search"))
            first.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        else if (change == QLatin1String("trust and untrust")) {
            // Each in a turn of its own, the second taking back what the first hid.
            first.trust()->toggleTrust(QStringLiteral("com.ex.gamma"));
            // Without a turn between the marks they would be gathered into one update, and the
            // first two marks on gamma would cancel out unseen.
            QCoreApplication::processEvents();
            first.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
            QCoreApplication::processEvents();
            first.trust()->toggleTrust(QStringLiteral("com.ex.gamma"));
        }
        else if (change == QLatin1String("untrust"))
            first.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        else if (change == QLatin1String("fully trust"))
            first.trust()->toggleFullyTrust(QStringLiteral("com.ex.gamma"));
        else if (change == QLatin1String("security trust"))
            first.trust()->toggleSecurityTrust(QStringLiteral("com.ex.alpha"));
        else if (change == QLatin1String("installed apps")) {
            // The new inventory adds an app that already holds permissions, so the App Security
            // rows and their link to the app groups both have to follow.
            f.installedApps = someApps
                + QList<InstalledApp>{InstalledApp{QStringLiteral("Gamma"), QStringLiteral("com.ex.gamma"), *gamma.app.path, {}}};
            first.scanning()->scanInstalledApps(true);
            f.finishWork();
        } else if (change == QLatin1String("status"))
            first.journal()->updateStatus(JournalStatus::removeSoon, beta.id());
        else if (change == QLatin1String("note"))
            first.journal()->updateNote(QStringLiteral("seen"), gamma.id());
        else if (change == QLatin1String("review due"))
            first.journal()->updateReviewDate(f.clock, beta.id());
        else if (change == QLatin1String("review later"))
            first.journal()->updateReviewDate(f.clock.addDays(5), alphaMic.id());
        else if (change == QLatin1String("hide trusted"))
            first.settings()->setHideTrustedApps(!hideTrusted);
        else if (change == QLatin1String("high risk only"))
            first.selection()->setAppsHighRiskOnly(true);
        else if (change == QLatin1String("search"))
            first.selection()->setSearchText(QStringLiteral("alpha"));
        else if (change == QLatin1String("rescan"))
            f.scanWith({alpha, beta, gamma, ghost, hidden, refused, added});
        else if (change == QLatin1String("mark reviewed"))
            first.baseline()->markReviewed();
        else if (change.startsWith(QLatin1String("another review"))) {
            // Another copy reviewed other grants: a marker comes (alpha), one
            // goes (added), one changes kind (alphaMic) and one comes as
            // changed (gamma's state differs from the review's).
            Grant gammaThen = gamma;
            // The saved review holds gamma and alphaMic as denied, lacks alpha and contains added.
            // Against the current grants that makes alpha new, the other two changed, and added no
            // longer marked.
            gammaThen.state = QStringLiteral("denied");
            Grant alphaMicThen = alphaMic;
            alphaMicThen.state = QStringLiteral("denied");
            // Written by a separate store straight to the file, as another running copy would do
            // it, so the model learns of it only when it is told to compare.
            ScanSnapshotStore(f.home.filePath(QStringLiteral(".local/share/Quillmere/LastScan.json")))
                .saveBaseline(QList<Grant>{alphaMicThen, beta, gammaThen, ghost, hidden, refused, added});
            first.baseline()->compare();
            f.baselineHandedBack();
            const QMap<QString, GrantChangeKind> expected{{alpha.journalKey(), GrantChangeKind::new_},
                                                          {alphaMic.journalKey(), GrantChangeKind::changed},
                                                          {gamma.journalKey(), GrantChangeKind::changed}};
            QCOMPARE(first.baseline()->changeMarkers(), expected);
        }
        // The fresh model reads the baseline from disk, so a save still under way has to end
        // first, or the two would start from different reviews.
        QTRY_VERIFY(!first.baseline()->isSaving());
        QCoreApplication::processEvents();
        // Taken while the first model is still the fixture's own, before the fixture starts
        // another on the same files.
        const QStringList shown = shownBy(first);

        // The same stores, journal, settings and trust, read by a new model;
        // the session's own state handed over before its scan makes every list.
        const std::unique_ptr<AppModel> used = std::move(f.model);
        AppModel &fresh = f.start();
        f.installApps(used->scan()->installedApps());
        fresh.settings()->setHideTrustedApps(used->settings()->hideTrustedApps());
        fresh.selection()->setAppsHighRiskOnly(used->selection()->appsHighRiskOnly());
        fresh.selection()->setSearchText(used->selection()->searchText());
        f.finishScan();
        // Checked ahead of the lists: if the two models had read different trust or journal
        // entries, the comparison after this would fail for a reason that has nothing to do with
        // the lists.
        QCOMPARE(fresh.trust()->trustedAppKeys(), used->trust()->trustedAppKeys());
        QCOMPARE(fresh.journal()->journalEntries(), used->journal()->journalEntries());
        QCOMPARE(shown, shownBy(fresh));
    }

    // A trust mark edits its app's rows where they stand: their seal changes,
    // or, with trusted apps hidden, they leave and come back in their places;
    // no other row is touched and no list is reset.
    void trustMarkEditsItsAppsRows_data()
    {
        QTest::addColumn<bool>("hideTrusted");
        QTest::newRow("trusted apps shown") << false;
        QTest::newRow("trusted apps hidden") << true;
    }

    // Alpha owns rows 0 and 2 of the high risk list with beta's row between them, so an edit has
    // to reach two separate places and leave the row in the middle alone.
    void trustMarkEditsItsAppsRows()
    {
        QFETCH(bool, hideTrusted);
        Fixture f;
        const Grant alpha = TestGrant(screenCapture, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(95);
        const Grant beta = TestGrant(accessibility, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90);
        const Grant alphaToo = TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(85);
        const Grant gamma = TestGrant(microphone, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(80);
        AppModel &model = f.startWith({alpha, beta, alphaToo, gamma});
        // Nothing is trusted yet, so hiding trusted apps takes no row away and both data rows
        // start from the same four.
        model.settings()->setHideTrustedApps(hideTrusted);
        QCoreApplication::processEvents();
        GrantListModel *risky = model.lists()->highRiskGrantsModel();
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        const auto grantIds = [&] { return idsOf(risky); };
        const QStringList all{alpha.id(), beta.id(), alphaToo.id(), gamma.id()};
        QCOMPARE(grantIds(), all);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel *list : std::initializer_list<QAbstractItemModel *>{risky, apps})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                list, QAbstractItemModelTester::FailureReportingMode::QtTest));
        QSignalSpy resets(risky, &QAbstractItemModel::modelReset);
        QSignalSpy changes(risky, &QAbstractItemModel::dataChanged);
        QSignalSpy removals(risky, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(risky, &QAbstractItemModel::rowsInserted);
        QSignalSpy appResets(apps, &QAbstractItemModel::modelReset);
        // A persistent index follows its row while rows go in and out around it, and loses it at a
        // reset. Beta's index moves from 1 to 0 when alpha's first row leaves, and back to 1 when
        // it returns.
        const QPersistentModelIndex held(risky->index(1)); // beta's row

        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCoreApplication::processEvents();
        if (hideTrusted) {
            QCOMPARE(grantIds(), (QStringList{beta.id(), gamma.id()}));
            // Rows 0 and 2 are not next to each other, so each is removed by a signal of its own,
            // which makes two.
            QCOMPARE(removals.size(), 2);
            QCOMPARE(changes.size(), 0);
            QCOMPARE(apps->indexOf(QStringLiteral("com.ex.alpha")), -1);
        } else {
            QCOMPARE(grantIds(), all);
            QCOMPARE(removals.size(), 0);
            QCOMPARE(changes.size(), 2);
            QList<int> changedRows;
            for (const QList<QVariant> &change : std::as_const(changes)) {
                changedRows << change.at(0).toModelIndex().row();
                // The third argument lists the changed roles. It must hold the trust role and
                // nothing else, so that a view does not work out the rest of the row again.
                QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{risky->roleFor("isTrusted")});
            }
            QCOMPARE(changedRows, (QList<int>{0, 2}));
            QVERIFY(risky->index(0).data(risky->roleFor("isTrusted")).toBool());
            QVERIFY(!risky->index(1).data(risky->roleFor("isTrusted")).toBool());
        }
        QCOMPARE(held.row(), risky->indexOf(beta.id()));

        // Taken back, the rows are as before, in their places.
        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCoreApplication::processEvents();
        QCOMPARE(grantIds(), all);
        // With trusted apps hidden, both rows are put back one by one. With them shown nothing was
        // ever taken out, so there is nothing to insert.
        QCOMPARE(inserts.size(), hideTrusted ? 2 : 0);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(appResets.size(), 0);
        QCOMPARE(held.row(), risky->indexOf(beta.id()));
        for (int row = 0; row < risky->count(); ++row)
            QVERIFY(!risky->index(row).data(risky->roleFor("isTrusted")).toBool());
    }

    // Before any grant list is asked for, a keystroke in the search is a
    // search alone: the grant lists left to be made do not make it an update
    // every reader of the lists works out again.
    void searchBeforeTheGrantListsAreMade()
    {
        // The order of the calls is the test: no list model is asked for until the search has been
        // applied, so the grant lists do not exist while the update runs.
        Fixture f;
        const Grant alpha = TestGrant(screenCapture, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(95);
        const Grant beta = TestGrant(camera, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90);
        AppModel &model = f.startWith({alpha, beta});
        QCoreApplication::processEvents();
        QSignalSpy updated(model.lists(), &Lists::listsUpdated);
        // Counts the signal meant for a search alone. One of these and no listsUpdated means that
        // readers which do not depend on the search are left in peace.
        QSignalSpy searched(model.lists(), &Lists::searchApplied);

        model.selection()->setSearchText(QStringLiteral("beta"));
        QCoreApplication::processEvents();
        QCOMPARE(searched.size(), 1);
        QCOMPARE(updated.size(), 0);
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        QCOMPARE(apps->count(), 1);
        QCOMPARE(apps->idAt(0), QStringLiteral("com.ex.beta"));

        // Made now, a grant list shows the search.
        GrantListModel *risky = model.lists()->highRiskGrantsModel();
        QCOMPARE(risky->count(), 1);
        QCOMPARE(risky->idAt(0), beta.id());
    }

    // The Apps list's search finds the rows as they now stand after they
    // changed, as many as before: the texts of rows that left answer for none
    // of those that came, after a scan, and after rows left and came back
    // in one turn.
    void appSearchFollowsRowsThatCameAndWent()
    {
        // The row counts are kept equal on purpose. After the second scan there are again two
        // rows, so texts remembered for the rows could not be told stale by their number.
        Fixture f;
        const Grant alpha = TestGrant(screenCapture, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(95);
        const Grant beta = TestGrant(camera, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90);
        const Grant betty = TestGrant(microphone, QStringLiteral("com.ex.betty")).at(f.app("Betty")).withRank(80);
        const Grant gamma = TestGrant(microphone, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(80);
        AppModel &model = f.startWith({alpha, beta});
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        const auto listed = [&] {
            QCoreApplication::processEvents();
            return idsOf(apps).join(QLatin1Char(' '));
        };
        model.selection()->setSearchText(QStringLiteral("bet"));
        QCOMPARE(listed(), QStringLiteral("com.ex.beta"));

        // A scan: Gamma in Beta's place.
        f.scanWith({alpha, gamma});
        QCOMPARE(listed(), QString());
        model.selection()->setSearchText(QStringLiteral("gam"));
        QCOMPARE(listed(), QStringLiteral("com.ex.gamma"));

        // Trusted apps hidden: Betty's row leaves as Gamma's comes back.
        f.scanWith({alpha, gamma, betty});
        // With Gamma trusted and hidden, the rows are Alpha and Betty. Later Gamma comes back and
        // Betty is trusted in her turn, which leaves Alpha and Gamma: two rows again, but not the
        // same two.
        model.settings()->setHideTrustedApps(true);
        model.trust()->toggleTrust(QStringLiteral("com.ex.gamma"));
        model.selection()->setSearchText(QStringLiteral("betty"));
        QCOMPARE(listed(), QStringLiteral("com.ex.betty"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.gamma"));
        QCOMPARE(listed(), QStringLiteral("com.ex.betty"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.betty"));
        QCOMPARE(listed(), QString());
        model.selection()->setSearchText(QStringLiteral("gam"));
        QCOMPARE(listed(), QStringLiteral("com.ex.gamma"));
        model.selection()->setSearchText(QString());
        // Clearing the search shows which rows really stand in the list: Betty is still trusted
        // and so hidden, and Alpha, who never matched a search, is back.
        QCOMPARE(listed(), QStringLiteral("com.ex.alpha com.ex.gamma"));
    }

    // The trusted apps' list, edited at each mark, holds the trusted and the
    // fully trusted apps in the order of the groups, also after a scan that
    // orders the groups otherwise.
    void trustedAppsFollowMarksInTheGroupsOrder()
    {
        // The marks are set in an order that is not that of the groups, so adding each new app at
        // the end would give "gamma alpha" where "alpha gamma" is expected.
        Fixture f;
        Grant alpha = TestGrant(screenCapture, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(95);
        const Grant beta = TestGrant(camera, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90);
        Grant gamma = TestGrant(microphone, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(80);
        AppModel &model = f.startWith({alpha, beta, gamma});
        AppGroupListModel *trusted = model.lists()->trustedAppGroupsModel();
        // Without the keys' common "com.ex.".
        const auto listed = [&] {
            QCoreApplication::processEvents();
            return idsOf(trusted).join(QLatin1Char(' ')).remove(QStringLiteral("com.ex."));
        };
        model.trust()->toggleTrust(QStringLiteral("com.ex.gamma"));
        QCOMPARE(listed(), QStringLiteral("gamma"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCOMPARE(listed(), QStringLiteral("alpha gamma"));
        model.trust()->toggleFullyTrust(QStringLiteral("com.ex.beta"));
        QCOMPARE(listed(), QStringLiteral("alpha beta gamma"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCOMPARE(listed(), QStringLiteral("beta gamma"));

        // Gamma now ranks first, Alpha second.
        gamma.riskRank = 99;
        alpha.riskRank = 92;
        f.scanWith({alpha, beta, gamma});
        QCOMPARE(listed(), QStringLiteral("gamma beta"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCOMPARE(listed(), QStringLiteral("gamma alpha beta"));
        model.trust()->toggleFullyTrust(QStringLiteral("com.ex.beta"));
        QCOMPARE(listed(), QStringLiteral("gamma alpha"));
    }

    // Before any grant list is asked for, a trust mark still edits only its
    // app's rows: the grant lists left to be made do not turn the click into
    // a remake of every list. Once asked for, they show the marks made meanwhile.
    void trustMarkBeforeTheGrantListsAreMade_data() { trustMarkEditsItsAppsRows_data(); }

    void trustMarkBeforeTheGrantListsAreMade()
    {
        // Only the app list is asked for before the mark. The high risk list is made after it and
        // has to begin with the mark already taken in, and then follow when the mark is taken
        // back.
        QFETCH(bool, hideTrusted);
        Fixture f;
        const Grant alpha = TestGrant(screenCapture, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(95);
        const Grant beta = TestGrant(accessibility, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(90);
        const Grant gamma = TestGrant(microphone, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(80);
        AppModel &model = f.startWith({alpha, beta, gamma});
        model.settings()->setHideTrustedApps(hideTrusted);
        QCoreApplication::processEvents();
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        const auto appIds = [&] { return idsOf(apps); };
        const QStringList all = appIds();
        QCOMPARE(all.size(), 3);
        QAbstractItemModelTester tester(apps, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(apps, &QAbstractItemModel::modelReset);
        QSignalSpy removals(apps, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(apps, &QAbstractItemModel::dataChanged);

        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCoreApplication::processEvents();
        // The update took in the mark alone, so panes edit the rows it reaches.
        QVERIFY(model.lists()->marksChangedOnly().has_value());
        if (hideTrusted) {
            // The app list has one row for the app, however many grants it holds, so a single
            // removal is expected, or a single changed row when trusted apps stay shown.
            QCOMPARE(removals.size(), 1);
            QCOMPARE(apps->indexOf(QStringLiteral("com.ex.alpha")), -1);
        } else {
            QCOMPARE(changes.size(), 1);
            const int row = apps->indexOf(QStringLiteral("com.ex.alpha"));
            QCOMPARE(changes.at(0).at(0).toModelIndex().row(), row);
            QVERIFY(apps->index(row).data(apps->roleFor("isTrusted")).toBool());
        }
        QCOMPARE(resets.size(), 0);

        // Made now, a grant list shows the mark.
        GrantListModel *risky = model.lists()->highRiskGrantsModel();
        const int alphaRow = risky->indexOf(alpha.id());
        if (hideTrusted) {
            QCOMPARE(alphaRow, -1);
            // The three grants rank 95, 90 and 80 and all count as high risk; without alpha's two
            // remain, and the third is back at the end of the test.
            QCOMPARE(risky->count(), 2);
        } else {
            QVERIFY(risky->index(alphaRow).data(risky->roleFor("isTrusted")).toBool());
        }

        // Taken back, the app's rows are as before, in their places.
        model.trust()->toggleTrust(QStringLiteral("com.ex.alpha"));
        QCoreApplication::processEvents();
        QCOMPARE(appIds(), all);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(risky->count(), 3);
        for (int row = 0; row < risky->count(); ++row)
            QVERIFY(!risky->index(row).data(risky->roleFor("isTrusted")).toBool());
    }

    // Before any grant list is made, change markers that come and go again
    // are followed by the permission pane's rows: a marker gained and lost
    // meanwhile leaves no badge behind, and the grant lists made afterwards
    // show the markers as they are.
    void markersBeforeTheGrantListsAreMade()
    {
        Fixture f;
        const Grant a = TestGrant(screenCapture, QStringLiteral("com.ex.a")).at(f.app("a")).withRank(95);
        const Grant b = TestGrant(screenCapture, QStringLiteral("com.ex.b")).at(f.app("b")).withRank(90);
        AppModel &model = f.startWith({a, b});
        // Asking for the pane makes its rows, while the recent and high risk lists are still not
        // made. Nothing is picked, so the pane shows the first permission, which both grants
        // belong to.
        GrantListModel *pane = model.selectedPermission()->grants();
        QCOMPARE(pane->count(), 2);
        // Gives the marker of a grant's row as text, or an empty string when it has none, so that
        // gaining and losing one can be checked in the same way.
        const auto paneMarker = [&](const Grant &grant) {
            const std::optional<GrantChangeKind> change = pane->rows().at(pane->indexOf(grant.id())).change;
            return change ? grantChangeKindRawValue(*change) : QString();
        };
        // Each call hands over the complete set of markers, not an addition to the last. Leaving b
        // out of the third call is therefore what takes its marker away.
        const auto show = [&](QMap<QString, GrantChangeKind> markers) {
            f.showBaselineChanges({std::move(markers), {}});
            QCoreApplication::processEvents();
        };
        show({{a.journalKey(), GrantChangeKind::new_}});
        QVERIFY(!paneMarker(a).isEmpty());
        show({{a.journalKey(), GrantChangeKind::new_}, {b.journalKey(), GrantChangeKind::new_}});
        QVERIFY(!paneMarker(b).isEmpty());
        show({{a.journalKey(), GrantChangeKind::new_}});
        QCOMPARE(paneMarker(b), QString());
        QVERIFY(!paneMarker(a).isEmpty());

        GrantListModel *recent = model.lists()->recentGrantsModel();
        QCOMPARE(recent->count(), 1);
        QCOMPARE(recent->idAt(0), a.id());
    }

    // A change of markers alone edits the rows of the grants whose marker
    // changed where they stand: the other lists announce only those rows'
    // badges, Recent changes takes rows out or puts them in their places;
    // no list is reset and a row held elsewhere keeps its place.
    void markerChangeEditsOnlyItsRows_data()
    {
        // The high risk list holds a, b, c and d as rows 0 to 3, and the last column names the
        // rows whose marker differs from the start, where a and c are new.
        QTest::addColumn<QStringList>("markers"); // "app:kind" after a:new, c:new
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QList<int>>("editedRisky");
        QTest::newRow("one goes") << QStringList{"a:new"} << QStringList{"a"} << QList<int>{2};
        QTest::newRow("one comes") << QStringList{"a:new", "b:new", "c:new"} << QStringList{"a", "b", "c"}
                                   << QList<int>{1};
        QTest::newRow("one changes kind") << QStringList{"a:new", "c:changed"} << QStringList{"a", "c"}
                                          << QList<int>{2};
        QTest::newRow("all go") << QStringList{} << QStringList{} << QList<int>{0, 2};
        // Here b gains a marker, c loses its own and d gains one, while a keeps its marker, so
        // rows 1 to 3 are edited and row 0 is not. The recent list starts with the one turned off,
        // then the new one, then the changed one.
        QTest::newRow("kind, come and go at once") << QStringList{"d:changed", "b:disabled", "a:new"}
                                                   << QStringList{"b", "a", "d"} << QList<int>{1, 2, 3};
    }

    void markerChangeEditsOnlyItsRows()
    {
        QFETCH(QStringList, markers);
        QFETCH(QStringList, recent);
        QFETCH(QList<int>, editedRisky);
        Fixture f;
        QHash<QString, Grant> grants;
        QList<Grant> all;
        // The ranks go 95, 90, 85 and 80, so the four are all high risk and stand in the order of
        // their letters in each list.
        int rank = 95;
        for (const char *name : {"a", "b", "c", "d"}) {
            const QString app = QString::fromLatin1(name);
            const Grant grant = TestGrant(screenCapture, QStringLiteral("com.ex.") + app).at(f.app(app)).withRank(rank);
            rank -= 5;
            grants.insert(app, grant);
            all << grant;
        }
        AppModel &model = f.startWith(all);
        // Turns texts like "a:new" into the map the model takes, keyed by the grant's journal key.
        // Both lookups trust the text, so a row must use one of the four letters and a kind that
        // has a raw value.
        const auto markersOf = [&](const QStringList &list) {
            QMap<QString, GrantChangeKind> out;
            for (const QString &marker : list) {
                const QStringList parts = marker.split(QLatin1Char(':'));
                out.insert(grants.value(parts.at(0)).journalKey(), *grantChangeKindFromRawValue(parts.at(1)));
            }
            return out;
        };
        f.showBaselineChanges({markersOf({"a:new", "c:new"}), {}});
        GrantListModel *risky = model.lists()->highRiskGrantsModel();
        GrantListModel *changes = model.lists()->recentGrantsModel();
        const auto grantIds = [&](const QStringList &apps) {
            QStringList out;
            for (const QString &app : apps)
                out << grants.value(app).id();
            return out;
        };
        QCOMPARE(idsOf(changes), grantIds({"a", "c"}));
        const QStringList riskyBefore = idsOf(risky);
        QCOMPARE(riskyBefore, grantIds({"a", "b", "c", "d"}));
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel *list : std::initializer_list<QAbstractItemModel *>{risky, changes})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                list, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // The permission pane shows the four grants too, in its own rows.
        GrantListModel *pane = model.selectedPermission()->grants();
        QCOMPARE(pane->count(), 4);
        QSignalSpy paneChanges(pane, &QAbstractItemModel::dataChanged);
        // The reset counts are read after the setup and compared with later, since making the
        // lists may itself have counted.
        const int paneResets = pane->resetCount();
        QSignalSpy riskyChanges(risky, &QAbstractItemModel::dataChanged);
        QSignalSpy riskyRows(risky, &QAbstractItemModel::rowsRemoved);
        const int riskyResets = risky->resetCount();
        const int recentResets = changes->resetCount();
        const QPersistentModelIndex held(changes->index(0)); // a's row

        f.showBaselineChanges({markersOf(markers), {}});
        QCoreApplication::processEvents();
        QCOMPARE(idsOf(changes), grantIds(recent));
        QCOMPARE(idsOf(risky), riskyBefore);
        QCOMPARE(riskyRows.size(), 0);
        QCOMPARE(risky->resetCount(), riskyResets);
        QList<int> edited;
        for (const QList<QVariant> &change : std::as_const(riskyChanges)) {
            edited << change.at(0).toModelIndex().row();
            QVERIFY(change.at(2).value<QList<int>>().contains(risky->roleFor("badgeText")));
        }
        // The rows may be announced in any order; only which rows were announced matters, so they
        // are sorted before the comparison.
        std::sort(edited.begin(), edited.end());
        QCOMPARE(edited, editedRisky);
        QCOMPARE(pane->resetCount(), paneResets);
        // The pane holds the same four grants, so it must announce as many rows as the high risk
        // list did and must not reset.
        QCOMPARE(paneChanges.size(), editedRisky.size());
        // Each row shows its marker now, in every list.
        const QMap<QString, GrantChangeKind> now = markersOf(markers);
        for (GrantListModel *list : {risky, changes, pane}) {
            for (int row = 0; row < list->count(); ++row) {
                // Takes the seven characters of "com.ex." off the client, which leaves the letter
                // the grant is kept under.
                const QString key = grants.value(list->index(row).data(list->roleFor("appIdentifier")).toString().mid(7)).journalKey();
                const QString badge = list->index(row).data(list->roleFor("badgeText")).toString();
                QCOMPARE(badge, now.contains(key) ? grantChangeKindDisplayName(now.value(key)) : QString());
            }
        }
        // No kept row moved: rows were taken out and put in, none reset.
        QCOMPARE(changes->resetCount(), recentResets);
        // Asked only when a is still in the recent list. If its row was taken out, the persistent
        // index has become invalid and there is no place to compare.
        if (recent.contains(QStringLiteral("a")))
            QCOMPARE(held.row(), changes->indexOf(grants.value(QStringLiteral("a")).id()));
    }

    // Goes from changes that reach no row, over one that edits a single role, to one that adds a
    // row. The spies run through the whole test, so a count of 0 late in it also covers the steps
    // before.
    void listModelsChangeOnlyWhatChanged()
    {
        Fixture f;
        const Grant ghost = TestGrant(camera, QStringLiteral("com.ex.ghost"));
        const Grant here = TestGrant(microphone, QStringLiteral("com.ex.here")).at(f.app("Here")).withRank(60);
        AppModel &model = f.startWith({ghost, here});
        GrantListModel *attention = model.lists()->needsAttentionGrantsModel();
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        QCOMPARE(attention->count(), 1);
        QSignalSpy attentionResets(attention, &QAbstractItemModel::modelReset);
        QSignalSpy attentionRows(attention, &QAbstractItemModel::dataChanged);
        QSignalSpy appResets(apps, &QAbstractItemModel::modelReset);
        QSignalSpy appRows(apps, &QAbstractItemModel::dataChanged);
        QSignalSpy updates(model.lists(), &Lists::listsUpdated);

        // A rescan that finds the same grants, and a note, change no row:
        // no list is even derived again.
        f.rescan();
        model.journal()->updateNote(QStringLiteral("typing"), ghost.id());
        model.journal()->updateNote(QStringLiteral("typing more"), ghost.id());
        QCoreApplication::processEvents();
        // No update at all is expected, which is more than rows that stay the same: deriving the
        // lists again only to find nothing changed would still cost the work.
        QCOMPARE(updates.size(), 0);
        QCOMPARE(attentionResets.size(), 0);
        QCOMPARE(attentionRows.size(), 0);
        QCOMPARE(appResets.size(), 0);
        QCOMPARE(appRows.size(), 0);

        // A status on a listed grant whose app is gone changes nothing its row
        // shows: the badge still says it is missing.
        model.journal()->updateStatus(JournalStatus::removeSoon, ghost.id());
        QCoreApplication::processEvents();
        QCOMPARE(attentionResets.size(), 0);
        QCOMPARE(attentionRows.size(), 0);
        QCOMPARE(attention->index(0).data(attention->roleFor("badgeText")).toString(), QStringLiteral("Missing"));

        // Trust shows as a changed badge in the app list, not a new list.
        model.trust()->toggleTrust(QStringLiteral("com.ex.here"));
        QCoreApplication::processEvents();
        QCOMPARE(appResets.size(), 0);
        QCOMPARE(appRows.size(), 1);
        // Only the trust role may be named, and for the one app that was marked.
        QCOMPARE(appRows.first().at(2).value<QList<int>>(), QList<int>{apps->roleFor("isTrusted")});

        // A new member is inserted, not a reset; several changes in one turn update once.
        QSignalSpy attentionInserts(attention, &QAbstractItemModel::rowsInserted);
        // Three changes follow within one turn, and the two to the search cancel out. They are
        // answered by one update, in which the newly listed grant is inserted beside the one
        // already there.
        updates.clear();
        model.journal()->updateStatus(JournalStatus::removeSoon, here.id());
        model.selection()->setSearchText(QStringLiteral("x"));
        model.selection()->setSearchText(QString());
        QCoreApplication::processEvents();
        QCOMPARE(updates.size(), 1);
        QCOMPARE(attentionResets.size(), 0);
        QCOMPARE(attentionInserts.size(), 1);
        QCOMPARE(attention->count(), 2);
    }

    // A new scan's grants equal to the shown ones at their places take the
    // shown ones' texts and keys, with a changed run of rows anywhere between;
    // the others stay as found.
    void scanAdoptsTheShownGrants_data()
    {
        // The texts read from left to right as the order of the grants, and the last column is
        // what adoptShownGrants must return: true only when the two lists are equal throughout.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("equal");
        // One letter per grant, its client; a capital is the same grant refused.
        QTest::newRow("the same") << "abcde" << "abcde" << true;
        QTest::newRow("one changed") << "abcde" << "abCde" << false;
        QTest::newRow("first and last changed") << "abcde" << "AbcdE" << false;
        QTest::newRow("two added between") << "abcde" << "abxycde" << false;
        QTest::newRow("one gone") << "abcde" << "abde" << false;
        QTest::newRow("added at the end") << "abc" << "abcd" << false;
        QTest::newRow("nothing shown") << "" << "abc" << false;
        QTest::newRow("nothing found") << "abc" << "" << false;
        // The same five grants, but none at its place when counted from the front or from the
        // back, so nothing is taken over although each grant has an equal one in the other list.
        QTest::newRow("the same grants moved") << "abcde" << "bcdea" << false;
        QTest::newRow("one added at the front") << "abcde" << "xabcde" << false;
    }

    void scanAdoptsTheShownGrants()
    {
        QFETCH(QString, shown);
        QFETCH(QString, found);
        QFETCH(bool, equal);
        // Letters that differ only in case give the same client with a different state, so a
        // capital makes a grant that is almost the shown one but not equal to it.
        const auto grants = [](const QString &letters) {
            QList<Grant> list;
            for (const QChar letter : letters) {
                TestGrant grant(camera, QStringLiteral("com.ex.") + letter.toLower());
                if (letter.isUpper())
                    grant.withState(QStringLiteral("denied"));
                list.append(grant);
            }
            return list;
        };
        const QList<Grant> before = grants(shown);
        for (const Grant &grant : before)
            grant.id(); // the keys worked out, as for a shown grant
        QList<Grant> after = grants(found);
        // A copy taken before the call. Taking over the shown texts may change where a grant's
        // data lives, but not its value, so the found list has to equal this copy afterwards.
        const QList<Grant> expected = after;
        SharedGrant::Lineage adopted;
        QCOMPARE(adoptShownGrants(after, before, &adopted), equal);
        QCOMPARE(after, expected);

        // Shared in lists as the model shares them, each found grant equals
        // just the shown grants equal to it, whichever it took over.
        quint64 shownSerial = 0;
        const QList<SharedGrant> shownShared = SharedGrant::of(before, {}, &shownSerial);
        adopted.previous = shownSerial;
        const QList<SharedGrant> foundShared = SharedGrant::of(after, adopted);
        for (qsizetype i = 0; i < found.size(); ++i) {
            for (qsizetype j = 0; j < shown.size(); ++j) {
                // Comparing the letters, with their case, says whether two grants are equal. The
                // model's own comparison is then asked in both directions, since the answer must
                // not depend on which side stands first.
                const bool same = found.at(i) == shown.at(j);
                QVERIFY2((foundShared.at(i) == shownShared.at(j)) == same && (shownShared.at(j) == foundShared.at(i)) == same,
                         qPrintable(QStringLiteral("found %1, shown %2").arg(i).arg(j)));
            }
        }

        // Which of the found grants are the shown one at the same place,
        // counted from the front up to the first difference and from the back.
        qsizetype front = 0;
        while (front < std::min(shown.size(), found.size()) && shown.at(front) == found.at(front))
            ++front;
        for (qsizetype i = 0; i < after.size(); ++i) {
            // For "abcde" found as "abxycde", front is 2. At i = 4 three letters remain and "cde"
            // ends the shown text too, so that grant is the shown one at 5 - 3 = 2. At i = 2 the
            // rest is "xycde", which does not match, so x stays as found.
            const qsizetype fromBack = found.size() - i;
            const bool sameFromBack = fromBack <= shown.size() && i >= front
                && found.mid(i) == shown.right(fromBack);
            const qsizetype shownAt = i < front ? i : shown.size() - fromBack;
            const bool adopted = i < front || sameFromBack;
            // Sharing of the client's text shows that the shown grant was taken over, as the texts
            // are equal either way. Where shownAt lies outside the list, value() gives a default
            // grant, whose text is not the one looked for.
            QVERIFY2(after.at(i).client.isSharedWith(before.value(shownAt).client) == adopted,
                     qPrintable(QStringLiteral("grant %1").arg(i)));
        }
    }

    // A changed scan touches the app rows it changed only: the other rows
    // announce nothing and keep the grants they held, and the picked
    // app stays picked with its detail.
    void changedScanTouchesOnlyItsApps_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("changedRows");
        QTest::addColumn<int>("removedRows");
        QTest::newRow("a grant refused") << QStringLiteral("refused") << 1 << 0;
        QTest::newRow("a grant added") << QStringLiteral("added") << 1 << 0;
        QTest::newRow("an app gone") << QStringLiteral("gone") << 0 << 1;
    }

    // Beta is the app that changes, and it stands between the other two, so an edit that went too
    // far would reach a neighbour. Gamma is picked to show that the detail pane is left alone too.
    void changedScanTouchesOnlyItsApps()
    {
        QFETCH(QString, change);
        QFETCH(int, changedRows);
        QFETCH(int, removedRows);
        Fixture f;
        const Grant alpha = TestGrant(camera, QStringLiteral("com.ex.alpha")).at(f.app("Alpha")).withRank(90);
        const Grant beta = TestGrant(microphone, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(60);
        const Grant betaMore = TestGrant(camera, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(40);
        const Grant gamma = TestGrant(accessibility, QStringLiteral("com.ex.gamma")).at(f.app("Gamma")).withRank(20);
        AppModel &model = f.startWith({alpha, beta, betaMore, gamma});
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        QCOMPARE(apps->count(), 3);
        model.selection()->setSelectedAppKey(QStringLiteral("com.ex.gamma"));
        QCoreApplication::processEvents();
        // A copy of the rows from before the scan, whose groups are compared with the later ones
        // at the end.
        const QList<AppGroupRow> before = apps->rows();
        QCOMPARE(model.selectedAppDetail()->appKey(), QStringLiteral("com.ex.gamma"));
        const int detailRows = model.selectedAppDetail()->granted()->count();

        QSignalSpy resets(apps, &QAbstractItemModel::modelReset);
        QSignalSpy changed(apps, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(apps, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(apps, &QAbstractItemModel::rowsInserted);
        if (change == QLatin1String("refused"))
            f.scanWith({alpha, beta,
                        TestGrant(camera, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(40).withState(
                            QStringLiteral("denied")),
                        gamma});
        else if (change == QLatin1String("added"))
            f.scanWith({alpha, beta, betaMore, gamma,
                        TestGrant(screenCapture, QStringLiteral("com.ex.beta")).at(f.app("Beta")).withRank(50)});
        else
            f.scanWith({alpha, gamma});
        QCoreApplication::processEvents();

        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), removedRows);
        QCOMPARE(changed.size(), changedRows);
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            const QModelIndex at = signal.at(0).value<QModelIndex>();
            QCOMPARE(apps->idAt(at.row()), QStringLiteral("com.ex.beta"));
            // Beta's granted count changes both when a grant is refused and when one is added, so
            // that role must be among those announced.
            QVERIFY(signal.at(2).value<QList<int>>().contains(apps->roleFor("grantedCount")));
        }
        const int betaRow = apps->indexOf(QStringLiteral("com.ex.beta"));
        // In the row where the app goes away there is no Beta to ask. Otherwise it starts with two
        // granted grants and ends with three when one was added, or one when one was refused.
        if (betaRow >= 0)
            QCOMPARE(apps->rows().at(betaRow).group->granted.size(), change == QLatin1String("added") ? 3 : 1);
        for (const QString &kept : {QStringLiteral("com.ex.alpha"), QStringLiteral("com.ex.gamma")}) {
            const auto old = std::find_if(before.cbegin(), before.cend(),
                                          [&kept](const AppGroupRow &row) { return row.group->id == kept; });
            const AppGroupRow &now = apps->rows().at(apps->indexOf(kept));
            QCOMPARE(now.group->granted.toList(), old->group->granted.toList());
        }
        QCOMPARE(model.selection()->selectedAppKey(), std::optional<QString>(QStringLiteral("com.ex.gamma")));
        QCOMPARE(model.selectedAppDetail()->appKey(), QStringLiteral("com.ex.gamma"));
        QCOMPARE(model.selectedAppDetail()->granted()->count(), detailRows);
    }

    // A step of a selection redraws its own detail pane only: no list is
    // derived again or touched.
    void selectionStepsLeaveTheListsAlone_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::newRow("app") << QStringLiteral("app");
        QTest::newRow("trusted app") << QStringLiteral("trusted");
        QTest::newRow("permission") << QStringLiteral("permission");
    }

    // Each data row moves one of three selections, and the test then checks all three panes. The
    // two that were not meant must neither show another thing nor announce a change.
    void selectionStepsLeaveTheListsAlone()
    {
        QFETCH(QString, selection);
        Fixture f;
        const Grant a = TestGrant(screenCapture, QStringLiteral("com.ex.a")).at(f.app("A")).withRank(90);
        const Grant b = TestGrant(camera, QStringLiteral("com.ex.b"));
        const Grant c = TestGrant(microphone, QStringLiteral("com.ex.c")).at(f.app("C")).withRank(60);
        AppModel &model = f.startWith({a, b, c});
        f.installApps({InstalledApp{QStringLiteral("A"), QStringLiteral("com.ex.a"), *a.app.path, {}}});
        // Both apps are trusted, so the trusted pane has a second one to step to. A ranks highest
        // and is the first in each list, which gives the known start checked below.
        model.trust()->toggleTrust(QStringLiteral("com.ex.a"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.c"));
        const QList<QAbstractItemModel *> lists{
            model.lists()->recentGrantsModel(), model.lists()->needsAttentionGrantsModel(), model.lists()->highRiskGrantsModel(),
            model.lists()->filteredAppGroupsModel(), model.lists()->trustedAppGroupsModel(),
            model.lists()->securityCheckup()->rows(), model.lists()->fullyTrustedAppsModel(),
            model.lists()->permissionListModel()};
        QCoreApplication::processEvents();
        QCOMPARE(model.selectedAppDetail()->appKey(), QStringLiteral("com.ex.a"));
        QCOMPARE(model.selectedTrustedAppDetail()->appKey(), QStringLiteral("com.ex.a"));
        QCOMPARE(model.selectedPermission()->service(), screenCapture);

        // Five signals are watched on each of the eight lists, so 40 spies in all have to stay
        // empty.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAbstractItemModel *list : lists) {
            spies.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::modelReset));
            spies.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::layoutChanged));
            spies.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::dataChanged));
            spies.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::rowsInserted));
            spies.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::rowsRemoved));
        }
        QSignalSpy updates(model.lists(), &Lists::listsUpdated);
        QSignalSpy appDetail(model.selectedAppDetail(), &AppGroupDetail::changed);
        QSignalSpy trustedDetail(model.selectedTrustedAppDetail(), &AppGroupDetail::changed);
        QSignalSpy permissionDetail(model.selectedPermission(), &SelectedPermission::changed);

        if (selection == QLatin1String("app"))
            model.selection()->setSelectedAppKey(QStringLiteral("com.ex.c"));
        else if (selection == QLatin1String("trusted"))
            model.selection()->setSelectedTrustedAppKey(QStringLiteral("com.ex.c"));
        else
            model.selection()->setSelectedPermissionService(camera);
        QCoreApplication::processEvents();

        // The pane shows the new selection; the others were left as they were.
        QCOMPARE(model.selectedAppDetail()->appKey(),
                 selection == QLatin1String("app") ? QStringLiteral("com.ex.c") : QStringLiteral("com.ex.a"));
        QCOMPARE(model.selectedTrustedAppDetail()->appKey(),
                 selection == QLatin1String("trusted") ? QStringLiteral("com.ex.c") : QStringLiteral("com.ex.a"));
        QCOMPARE(model.selectedPermission()->service(), selection == QLatin1String("permission") ? camera : screenCapture);
        // Just one of these three spies may have something in it, the one whose selection was
        // moved.
        QCOMPARE(appDetail.isEmpty(), selection != QLatin1String("app"));
        QCOMPARE(trustedDetail.isEmpty(), selection != QLatin1String("trusted"));
        QCOMPARE(permissionDetail.isEmpty(), selection != QLatin1String("permission"));
        QCOMPARE(updates.size(), 0);
        for (const auto &spy : spies)
            QCOMPARE(spy->size(), 0);

        // Back to no pick: the Apps detail shows the first listed app again,
        // and a search then moves it with the list.
        model.selection()->setSelectedAppKey(std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(model.selectedAppDetail()->appKey(), QStringLiteral("com.ex.a"));
        model.selection()->setSearchText(QStringLiteral("com.ex.c"));
        QCoreApplication::processEvents();
        QCOMPARE(model.selectedAppDetail()->appKey(), QStringLiteral("com.ex.c"));
    }

    // Which app each app pane shows, as the model builds the panes. Nothing
    // picked: the Apps pane shows the Apps list's first row, the Trusted
    // pane the first trusted app (a fully trusted one counts). A picked app
    // the filters hide stays shown; one no longer there leaves the pane empty.
    void appPanesShowThePick_data()
    {
        // An empty string in the first two columns means that no key is set, and in the last two
        // that the pane shows no app.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("pickedTrusted");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("trustedApp");
        // Listed ranks 95 and leads the app list. Fully ranks 90 and leads the trusted list, ahead
        // of the app that is only trusted.
        QTest::newRow("nothing picked") << QString() << QString() << "com.ex.listed" << "com.ex.fully";
        QTest::newRow("picked, filtered out") << "com.ex.gone" << "com.ex.trusted" << "com.ex.gone" << "com.ex.trusted";
        QTest::newRow("picked, no longer there") << "com.ex.left" << "com.ex.left" << QString() << QString();
    }

    void appPanesShowThePick()
    {
        QFETCH(QString, picked);
        QFETCH(QString, pickedTrusted);
        QFETCH(QString, app);
        QFETCH(QString, trustedApp);
        Fixture f;
        // Nothing is made at this path, so the app is missing and hiding deleted apps takes it off
        // the list, while its grant still gives it a group.
        const QString gonePath = f.home.filePath(QStringLiteral("Applications/Gone.app"));
        AppModel &model = f.startWith({
            TestGrant(screenCapture, QStringLiteral("com.ex.fully")).at(f.app(QStringLiteral("Fully"))).withRank(90),
            TestGrant(camera, QStringLiteral("com.ex.trusted")).at(f.app(QStringLiteral("Trusted"))),
            TestGrant(camera, QStringLiteral("com.ex.gone")).at(gonePath),
            TestGrant(microphone, QStringLiteral("com.ex.listed")).at(f.app(QStringLiteral("Listed"))).withRank(95),
        });
        model.trust()->toggleTrust(QStringLiteral("com.ex.trusted"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.fully"));
        model.trust()->toggleFullyTrust(QStringLiteral("com.ex.fully"));
        model.settings()->setHideDeletedApps(true);
        if (!picked.isEmpty())
            model.selection()->setSelectedAppKey(picked);
        if (!pickedTrusted.isEmpty())
            model.selection()->setSelectedTrustedAppKey(pickedTrusted);
        QCoreApplication::processEvents();
        const AppGroupDetail *shown = model.selectedAppDetail();
        const AppGroupDetail *shownTrusted = model.selectedTrustedAppDetail();
        QCOMPARE(shown->appKey(), app);
        QCOMPARE(shown->hasGroup(), !app.isEmpty());
        QCOMPARE(shownTrusted->appKey(), trustedApp);
        // The list hides this app, but its pane is complete: it has the one grant, says that the
        // path does not exist, and marks the row as missing.
        if (app == QLatin1String("com.ex.gone")) {
            QVERIFY(!shown->pathExists());
            QCOMPARE(shown->granted()->count(), 1);
            QVERIFY(shown->granted()->rows().constFirst().isMissing);
        }
    }

    // The permission pane, as the model builds it: the picked permission,
    // else the first by rank, looked up unsearched; a picked one that no
    // group has any more stays the list's key.
    void permissionPaneShowsThePick_data()
    {
        // The key is what the list should highlight, and shown is the permission the pane has
        // content for. They part only when the picked permission has no group left.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("nothing picked") << QString() << screenCapture << screenCapture << QStringList{"com.ex.b"};
        QTest::newRow("picked") << camera << camera << camera << QStringList{"com.ex.a", "com.ex.c"};
        QTest::newRow("picked, none left") << microphone << microphone << QString() << QStringList();
    }

    void permissionPaneShowsThePick()
    {
        // The two camera grants are handed over with C before A, and the pane must show them the
        // other way round, so its order comes from the group and not from the scan.
        QFETCH(QString, picked);
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(QStringList, rows);
        Fixture f;
        AppModel &model = f.startWith({
            TestGrant(camera, QStringLiteral("com.ex.c")).at(f.app(QStringLiteral("C"))),
            TestGrant(screenCapture, QStringLiteral("com.ex.b")).at(f.app(QStringLiteral("B"))).withRank(90),
            TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app(QStringLiteral("A"))),
        });
        // The search does not narrow the pane.
        model.selection()->setSearchText(QStringLiteral("nothing matches this"));
        if (!picked.isEmpty())
            model.selection()->setSelectedPermissionService(picked);
        QCoreApplication::processEvents();
        SelectedPermission *pane = model.selectedPermission();
        QCOMPARE(pane->listKey(), key);
        QCOMPARE(pane->service(), shown);
        QStringList clients;
        for (const GrantRow &row : pane->grants()->rows())
            clients << row.grant->client;
        QCOMPARE(clients, rows);
    }

    // --- app detail -------------------------------------------------------------------

    // The detail splits the refused grants by their change marker, follows the
    // selection, the trust lists and the disk, and a rescan that changes
    // nothing announces nothing.
    void appDetailSectionsAndFacts()
    {
        // One app with four grants covers the three sections: one granted, one turned off since
        // the review, and two refused ones, of which one is new and one has no marker.
        Fixture f;
        const QString path = f.app(QStringLiteral("Cam"));
        const Grant granted = TestGrant(camera, QStringLiteral("Cam")).at(path).withRank(90);
        const Grant turnedOff = TestGrant(microphone, QStringLiteral("Cam")).at(path).withRank(80).withState(QStringLiteral("denied"));
        const Grant refusedNew = TestGrant(screenCapture, QStringLiteral("Cam")).at(path).withRank(70).withState(QStringLiteral("denied"));
        const Grant refused = TestGrant(accessibility, QStringLiteral("Cam")).at(path).withRank(60).withState(QStringLiteral("unknown(9)"));
        const Grant other = TestGrant(camera, QStringLiteral("com.ex.other")).withRank(95);
        AppModel &model = f.startWith({granted, turnedOff, refusedNew, refused, other});
        f.showBaselineChanges({{{turnedOff.journalKey(), GrantChangeKind::disabled},
                                {refusedNew.journalKey(), GrantChangeKind::new_}},
                               {}});
        AppGroupDetail *detail = model.selectedAppDetail();
        QAbstractItemModelTester tester(detail->granted(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCoreApplication::processEvents();

        // No key: the first listed app, which has no path and so is missing.
        QCOMPARE(detail->appKey(), QStringLiteral("com.ex.other"));
        QVERIFY(detail->isMissing());
        QVERIFY(!detail->pathExists());

        model.selection()->setSelectedAppKey(QStringLiteral("Cam"));
        QCoreApplication::processEvents();
        QCOMPARE(detail->appKey(), QStringLiteral("Cam"));
        QCOMPARE(detail->path(), std::optional<QString>(path));
        QVERIFY(detail->pathExists());
        QVERIFY(!detail->isMissing());
        QCOMPARE(detail->granted()->idAt(0), granted.id());
        QCOMPARE(detail->granted()->count(), 1);
        // Only the marker for a disabled grant puts a row in this section. The refused grant
        // marked as new goes with the unmarked one, 70 before 60.
        QCOMPARE(detail->turnedOff()->count(), 1);
        QCOMPARE(detail->turnedOff()->idAt(0), turnedOff.id());
        QCOMPARE(detail->refused()->count(), 2);
        QCOMPARE(detail->refused()->idAt(0), refusedNew.id());
        QCOMPARE(detail->refused()->idAt(1), refused.id());
        // The refused sections' rows offer to enable their grant, whatever a reset could do.
        const auto linkAction = [](const QAbstractItemModel *list, int row) {
            return list->data(list->index(row, 0), list->roleNames().key("linkAction")).value<LinkAction>();
        };
        QCOMPARE(linkAction(detail->turnedOff(), 0), LinkAction::enableInSettings);
        QCOMPARE(linkAction(detail->refused(), 1), LinkAction::enableInSettings);
        QCOMPARE(linkAction(detail->granted(), 0), LinkAction::disable);

        QSignalSpy changed(detail, &AppGroupDetail::changed);
        QSignalSpy resets(detail->granted(), &QAbstractItemModel::modelReset);
        QSignalSpy rows(detail->granted(), &QAbstractItemModel::dataChanged);
        // A later scan time on its own is no change to the grants, so it must not reach the pane.
        f.nextScan.generatedAt = QStringLiteral("2026-03-10T12:00:15Z");
        f.rescan();
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rows.size(), 0);

        // Trust shows in the facts and in the rows' flag, not as a new list;
        // what reads the other facts is not told.
        QSignalSpy trustChanged(detail, &AppGroupDetail::trustChanged);
        model.trust()->toggleTrust(QStringLiteral("Cam"));
        QCoreApplication::processEvents();
        QVERIFY(detail->isTrusted());
        QVERIFY(!detail->isFullyTrusted());
        QCOMPARE(trustChanged.size(), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(2).value<QList<int>>(), QList<int>{detail->granted()->roleFor("isTrusted")});
        // Full trust is added to the ordinary trust and does not replace it, so both facts hold
        // and the trust signal is sent a second time.
        model.trust()->toggleFullyTrust(QStringLiteral("Cam"));
        QCoreApplication::processEvents();
        QVERIFY(detail->isFullyTrusted());
        QVERIFY(detail->isTrusted());
        QCOMPARE(trustChanged.size(), 2);
        QCOMPARE(changed.size(), 0);

        // The bundle goes away: the next refresh asks the disk again.
        QVERIFY(QDir(path).removeRecursively());
        f.rescan();
        QCoreApplication::processEvents();
        QVERIFY(detail->isMissing());

        // A key whose app holds nothing granted any more shows no app.
        model.selection()->setSelectedAppKey(QStringLiteral("com.ex.nobody"));
        QCoreApplication::processEvents();
        QVERIFY(!detail->hasGroup());
        QVERIFY(!detail->isMissing());
        QCOMPARE(detail->granted()->count(), 0);
        QCOMPARE(detail->refused()->count(), 0);
    }

    // The Trusted section's detail keeps its own selection and still shows an
    // app that stopped being trusted.
    void trustedDetailKeepsItsOwnSelection()
    {
        // While no app is trusted the pane is empty, and it then follows the first trusted one.
        // Picking b before its trust is removed is what keeps it shown; without a pick the empty
        // list would leave the pane empty again.
        Fixture f;
        const Grant a = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app(QStringLiteral("A"))).withRank(90);
        const Grant b = TestGrant(microphone, QStringLiteral("com.ex.b")).at(f.app(QStringLiteral("B"))).withRank(60);
        AppModel &model = f.startWith({a, b});
        AppGroupDetail *trusted = model.selectedTrustedAppDetail();
        QCoreApplication::processEvents();
        QVERIFY(!trusted->hasGroup());
        model.trust()->toggleTrust(QStringLiteral("com.ex.b"));
        QCoreApplication::processEvents();
        QCOMPARE(trusted->appKey(), QStringLiteral("com.ex.b"));
        QCOMPARE(model.selectedAppDetail()->appKey(), QStringLiteral("com.ex.a"));
        model.selection()->setSelectedTrustedAppKey(QStringLiteral("com.ex.b"));
        model.trust()->toggleTrust(QStringLiteral("com.ex.b"));
        QCoreApplication::processEvents();
        QCOMPARE(model.lists()->trustedAppGroupsModel()->count(), 0);
        QCOMPARE(trusted->appKey(), QStringLiteral("com.ex.b"));
        QVERIFY(!trusted->isTrusted());
    }

    void extensionsOfAnApp_data()
    {
        // An extension belongs to the app when its parent's identifier or its parent's path is the
        // group's. x.path names another app as its parent and comes in by the path alone, so it
        // drops out when the group has none.
        QTest::addColumn<bool>("groupHasPath");
        QTest::addColumn<QStringList>("expected");
        // Sorted by type first, so z.both with 12 comes after the three with 11. Within a type the
        // identifiers are compared with their case, which puts the capital B before a.
        QTest::newRow("by identifier or path") << true << QStringList{"B.share", "a.share", "x.path", "z.both"};
        QTest::newRow("no path: identifier only") << false << QStringList{"B.share", "a.share", "z.both"};
    }

    void extensionsOfAnApp()
    {
        QFETCH(bool, groupHasPath);
        QFETCH(QStringList, expected);
        const QString path = QStringLiteral("/Applications/App.app");
        AppGroup group{QStringLiteral("com.ex.app"), QStringLiteral("App"), QStringLiteral("com.ex.app"),
                       groupHasPath ? std::optional<QString>(path) : std::nullopt, {}, {}};
        // Builds an extension from the four things the match and the order depend on; the other
        // members keep their defaults.
        const auto ext = [](const QString &id, std::int64_t order, std::optional<QString> bundle,
                            std::optional<QString> parentPath) {
            InstalledExtension e;
            e.id = id;
            e.extensionBundleID = id;
            e.typeOrder = order;
            e.parentBundleID = std::move(bundle);
            e.parentAppPath = std::move(parentPath);
            return e;
        };
        const QList<InstalledExtension> all{
            ext(QStringLiteral("z.both"), 12, QStringLiteral("com.ex.app"), path),
            ext(QStringLiteral("a.share"), 11, QStringLiteral("com.ex.app"), QStringLiteral("/elsewhere/App.app")),
            ext(QStringLiteral("B.share"), 11, QStringLiteral("com.ex.app"), std::nullopt),
            ext(QStringLiteral("x.path"), 11, QStringLiteral("com.ex.other"), path),
            ext(QStringLiteral("orphan"), 1, std::nullopt, std::nullopt),
            ext(QStringLiteral("other"), 1, QStringLiteral("com.ex.other"), QStringLiteral("/Applications/O.app")),
        };
        QStringList shown;
        for (const InstalledExtension &e : AppGroupDetail::extensionsOf(all, group))
            shown << e.extensionBundleID;
        QCOMPARE(shown, expected);
    }

    void detailListsNoExtensionsWhenSwitchedOff()
    {
        // The extension names the shown app as its parent, so it would be listed if extensions
        // were switched on. The empty list is therefore due to the setting and not to a failed
        // match.
        AppConfigValues edition;
        edition.extensionsEnabled = false;
        Fixture f(edition);
        const Grant a = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app(QStringLiteral("A"))).withRank(90);
        AppModel &model = f.startWith({a});
        InstalledExtension e;
        e.id = QStringLiteral("Sharing|com.ex.a");
        e.extensionBundleID = QStringLiteral("com.ex.a.share");
        e.parentBundleID = QStringLiteral("com.ex.a");
        f.nextExtensions = {e};
        f.scanExtensions();
        QCoreApplication::processEvents();
        QCOMPARE(model.selectedAppDetail()->extensions()->count(), 0);
    }

    // A forced installed-apps rescan forgets every verdict; a check that was
    // running then hands back nothing, and the next request checks again.
    void forcedAppRescanDropsSignatures()
    {
        // Three kinds of check are told apart: one that has ended, one still waiting when the
        // verdicts are dropped, and one asked for afterwards. Only the last may have a verdict at
        // the end.
        Fixture f;
        AppModel &model = f.startWith({});
        const QString path = QStringLiteral("/Applications/A.app");
        model.signatures()->load(path);
        f.work->runAll();
        QCoreApplication::processEvents();
        QVERIFY(model.signatures()->verdicts().contains(path));

        model.scanning()->scanInstalledApps(false); // the first scan of the inventory is not forced
        f.work->runAll();
        QCoreApplication::processEvents();
        QVERIFY(model.signatures()->verdicts().contains(path));

        model.signatures()->load(QStringLiteral("/Applications/B.app")); // still running at the drop
        QSignalSpy changed(model.signatures(), &Signatures::verdictsChanged);
        model.scanning()->refresh(true);
        // Counted without processing any events, so the verdicts are dropped within the call
        // itself, before the rescan has done any work.
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.signatures()->verdicts().isEmpty());
        QVERIFY(model.signatures()->pending().isEmpty());
        // Runs the check of B that was waiting at the drop. It ends now, but its verdict belongs
        // to the time before and must not appear.
        f.work->runAll();
        QCoreApplication::processEvents();
        QVERIFY(model.signatures()->verdicts().isEmpty());

        model.signatures()->load(path);
        f.work->runAll();
        QCoreApplication::processEvents();
        QCOMPARE(model.signatures()->verdicts().keys(), QStringList{path});
        // The path was checked once before the drop and once after it, so the second answer does
        // not come from a verdict that was kept.
        QCOMPARE(f.signatureChecks.count(path), 2);
    }

    // What a link row needs of each grant row: reset, trust and automatic flags.
    void grantRowFlags()
    {
        // The two grants differ in each flag: the first is automatic and can be reset but is not
        // trusted, and for the second it is the other way round. A flag read from the wrong row
        // would therefore show.
        Fixture f;
        Grant automatic = TestGrant(camera, QStringLiteral("com.ex.a")).at(f.app(QStringLiteral("A"))).withRank(90);
        automatic.authReason = 11;
        const Grant noReset = TestGrant(QStringLiteral("kTCCServiceLocation"), QStringLiteral("com.ex.b")).at(f.app(QStringLiteral("B"))).withRank(90);
        AppModel &model = f.startWith({automatic, noReset});
        model.trust()->toggleFullyTrust(QStringLiteral("com.ex.b"));
        model.settings()->setShowAllPermissions(true);
        QCoreApplication::processEvents();
        GrantListModel *list = model.lists()->highRiskGrantsModel();
        // Finds the row by the grant's id, so the check does not depend on how two grants of equal
        // rank are ordered.
        const auto flag = [list](const Grant &grant, const char *role) {
            return list->index(list->indexOf(grant.id())).data(list->roleFor(role));
        };
        QCOMPARE(flag(automatic, "grantID").toString(), automatic.id());
        QCOMPARE(flag(automatic, "isAutomatic").toBool(), true);
        QCOMPARE(flag(automatic, "canReset").toBool(), true);
        QCOMPARE(flag(automatic, "isTrusted").toBool(), false);
        QCOMPARE(flag(noReset, "isAutomatic").toBool(), false);
        QCOMPARE(flag(noReset, "canReset").toBool(), false);
        QCOMPARE(flag(noReset, "isTrusted").toBool(), true);
        AppGroupListModel *apps = model.lists()->filteredAppGroupsModel();
        QCOMPARE(apps->index(apps->indexOf(QStringLiteral("com.ex.a"))).data(apps->roleFor("firstGrantID")).toString(),
                 automatic.id());
    }

    // The grant pane never waits a turn: it is right the moment the
    // selection, the grants, the app paths or the journal change.
    void grantPaneFollowsAtOnce()
    {
        // No event loop turn and no list update comes between a change and the reading after it.
        // Adding one would hide the very thing that is tested.
        Fixture f;
        const QString path = f.app(QStringLiteral("A"));
        const Grant grant = TestGrant(camera, QStringLiteral("com.ex.a")).at(path);
        const Grant other = TestGrant(microphone, QStringLiteral("com.ex.b")).at(f.app(QStringLiteral("B")));
        AppModel &model = f.startWith({grant, other});
        const SelectedGrantDetail *pane = model.selectedGrantDetail();
        model.selection()->setSelectedGrantID(grant.id());
        QCOMPARE(pane->id(), grant.id());
        QVERIFY(!pane->isMissing());
        QVERIFY(pane->canReveal());

        model.journal()->updateNote(QStringLiteral("kept"), grant.id());
        QCOMPARE(pane->note(), QStringLiteral("kept"));

        // A scan that finds the stores as they were, and the app deleted.
        QVERIFY(QDir(path).removeRecursively());
        // The same result is applied again, so the grants are equal to those shown and only the
        // disk has changed. The pane has to look at the path even so, and keep the note.
        model.scan()->applyScan(f.nextScan);
        QVERIFY(pane->isMissing());
        QVERIFY(!pane->canReveal());
        QCOMPARE(pane->note(), QStringLiteral("kept"));

        // A copy without the selected grant. Once it is applied the selected id leads to nothing,
        // and the pane has to say so instead of keeping the old grant.
        ScanResult without = f.nextScan;
        without.grants = {other};
        model.scan()->applyScan(without);
        QVERIFY(!pane->hasGrant());
    }
};

// Makes a main() with a QCoreApplication and no GUI, which is enough for the event loop the tests
// turn. The class with Q_OBJECT is declared in a source file, so its moc output has to be included
// after it.
QTEST_GUILESS_MAIN(ModelListsTest)
#include "tst_modellists.moc"
