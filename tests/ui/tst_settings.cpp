/*
 * Drives the settings pane of a QML window with synthetic clicks and keys, then checks the outcome
 * in three places: the items on screen, the model behind them and the property list on disk. A
 * test builds a fixture with its own home folder, starts the model on it, switches to the settings
 * section and only then opens a window on that model. What the model reads at launch, such as
 * broken settings or a product site, therefore has to be in place before the start. The helpers at
 * the top make app grants, start the model, type text and collect the property values that the
 * comparisons use.
 */
#include "UiHarness.h"
#include "UiScenes.h"

#include "BundleBuilder.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace qm;
using namespace qm::test;

namespace {

// Keeps the order of the items and adds one entry per item, so comparing the result checks order
// and count as well as the wording. An item without the property yields an empty string instead of
// being skipped.
QStringList texts(const QList<QQuickItem *> &items, const char *property)
{
    QStringList out;
    for (QQuickItem *item : items)
        out << item->property(property).toString();
    return out;
}

// Types the text into whatever has focus, one key at a time.
void type(const Ui &ui, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for Latin letters and the space equal the upper-case character code: both
        // 'a' and 'A' give 0x41, which is Qt::Key_A. The text sent with the event keeps the case
        // as typed.
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, ui.window(), key, QString(c), Qt::NoModifier);
    }
    // One settle after the whole text, not one per key, so callers see the result of the last key
    // only.
    ui.settle();
}

// A downloaded app with one camera grant, shown under `name`.
Grant appGrant(const TestHome &home, const QString &name, const QString &key)
{
    // The bundle is really created on disk and the grant points at it, because the picker depends
    // on whether the app exists. The same key identifies the bundle, the grant and later the trust
    // entry.
    const QString path = makeBundle(home.filePath(QStringLiteral("Applications")), name + QStringLiteral(".app"), key);
    Grant grant = TestGrant(camera, key).at(path).withRank(90);
    grant.app.displayName = name;
    return grant;
}

// Returns a reference to the fixture's model with the settings section selected. It stays valid
// only until the fixture goes or its model is reset.
AppModel &settingsOf(ModelFixture &f, const QList<Grant> &grants = {})
{
    AppModel &model = f.startScanned(grants);
    model.selection()->setViewMode(SidebarItem::settings);
    return model;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to supply rows
// for its namesake. Each test builds its own fixture, so none relies on what an earlier one
// stored.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Qt Test calls this after each test and each data row, so a stray warning fails the row that
    // caused it and not a later one.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    void sectionsInOrder_data()
    {
        // The rows differ only in the configuration flags. The expected section list is the same
        // for all three, so a flag that hid or moved a section would fail its row.
        QTest::addColumn<AppConfigValues>("config");
        QTest::newRow("full") << AppConfigValues{};
        QTest::newRow("App Store") << AppConfigValues{true, false, false, false};
        QTest::newRow("screenshot mode") << AppConfigValues{false, true, false, true};
    }

    void sectionsInOrder()
    {
        QFETCH(AppConfigValues, config);
        ModelFixture f(config);
        settingsOf(f);
        Ui ui(*f.model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(ui.named(QStringLiteral("pane-settings")));
        // The search field is looked up by name and must not exist while the settings section is
        // shown.
        QVERIFY(!ui.named(QStringLiteral("sharedSearch")));
        // The extra parentheses around the list keep the macro from splitting it at its commas,
        // since the preprocessor doesn't treat braces as grouping.
        QCOMPARE(texts(visibleNamed(ui, QStringLiteral("settingsSection")), "title"),
                 (QStringList{QStringLiteral("Notifications"), QStringLiteral("View"),
                              QStringLiteral("Privacy & Support"), QStringLiteral("Advanced"),
                              QStringLiteral("About")}));
    }

    void togglesPersistAcrossRestart_data()
    {
        // The label finds the toggle on screen. The key serves twice, as the property name on the
        // settings object and as the key in the stored file, so both have to be spelled alike.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::newRow("notify") << "Notify me when an app gains a permission" << "notifyOnNewGrants";
        QTest::newRow("all permissions") << "Show all permissions (including automatic ones)" << "showAllPermissions";
        QTest::newRow("deleted apps") << "Hide permissions from deleted apps" << "hideDeletedApps";
    }

    void togglesPersistAcrossRestart()
    {
        QFETCH(QString, label);
        QFETCH(QString, key);
        ModelFixture f;
        settingsOf(f);
        {
            // The inner block destroys this window before the model is reset below. Without it the
            // window would outlive the model it was built on.
            Ui ui(*f.model);
            QVERIFY(ui.isLoaded());
            ui.settle();
            QQuickItem *toggle = ui.visibleText(label);
            QVERIFY(toggle);
            // All three settings start switched off, which makes the click below a change from
            // false to true.
            QVERIFY(!toggle->property("checked").toBool());
            ui.click(toggle);
            QVERIFY(toggle->property("checked").toBool());
            // The pointer from qPrintable lives until the end of the full expression, which is
            // long enough for the lookup.
            QVERIFY(f.model->settings()->property(qPrintable(key)).toBool());
            // Stored at once, before anything else happens.
            QVERIFY(PlistUserDefaults(testDefaultsPath(f.home)).boolForKey(key));

            // The switch keeps showing the model's value, also after a change elsewhere.
            f.model->settings()->setProperty(qPrintable(key), false);
            // The change was made on the model, not through the window, so bindings get time to
            // run before the toggle is read.
            ui.settle();
            QVERIFY(!toggle->property("checked").toBool());
            // Switches the value from false back to true, so that the restart below has something
            // other than the default to find.
            ui.click(toggle);
            QVERIFY(f.model->settings()->property(qPrintable(key)).toBool());
        }
        // Ends the first session but keeps the fixture and its home folder. The next start reads
        // the settings file that the clicks left behind.
        f.model.reset();
        AppModel &again = f.start();
        f.finishScan();
        // Nothing in this test completes the onboarding, so its sheet is switched off by hand
        // before the window opens and can't cover the pane.
        again.selection()->setIsShowingOnboarding(false);
        again.selection()->setViewMode(SidebarItem::settings);
        Ui ui(again);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(again.settings()->property(qPrintable(key)).toBool());
        QVERIFY(ui.visibleText(label)->property("checked").toBool());
    }

    // A toggle that cannot be stored holds for the session, the window says
    // why, and the next good save stores it too.
    void failedSaveIsToldAndTheValueHolds()
    {
        ModelFixture f;
        const QString folder = QFileInfo(testDefaultsPath(f.home)).absolutePath();
        // A plain file now sits where the settings folder belongs, so creating the folder or
        // anything below it fails. It has to be there before the model starts.
        QVERIFY(writeFile(folder, "in the way"));
        settingsOf(f);
        Ui ui(*f.model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // A settings file that doesn't exist is no error at launch; the line appears only once a
        // save has failed.
        QVERIFY(!ui.named(QStringLiteral("settingsErrorLine")));

        QQuickItem *hideDeleted = ui.visibleText(QStringLiteral("Hide permissions from deleted apps"));
        QVERIFY(hideDeleted);
        ui.click(hideDeleted);
        ui.settle();
        // The failed save doesn't roll back the change: model and toggle both keep the new value.
        QVERIFY(f.model->settings()->hideDeletedApps());
        QVERIFY(hideDeleted->property("checked").toBool());
        QQuickItem *line = ui.named(QStringLiteral("settingsErrorLine"));
        QVERIFY(line);
        // The reason is built from the same system error code instead of being spelled out, so the
        // comparison holds whatever wording the platform uses. ENOTDIR is the code because a
        // parent of the path is a file.
        QCOMPARE(line->property("text").toString(),
                 QStringLiteral("Settings save failed: Could not create the folder \"%1\": %2.")
                     .arg(folder, qt_error_string(ENOTDIR)));

        // Clears the way, so the next save can create the folder.
        QVERIFY(QFile::remove(folder));
        // A different toggle is clicked on purpose. Its save must also carry the earlier value
        // that never reached the disk, and its success removes the error line.
        ui.click(ui.visibleText(QStringLiteral("Show all permissions (including automatic ones)")));
        ui.settle();
        QVERIFY(!ui.named(QStringLiteral("settingsErrorLine")));
        // Reads the file afresh instead of asking the model, which already held both values before
        // this save.
        PlistUserDefaults stored(testDefaultsPath(f.home));
        QVERIFY(stored.boolForKey(QStringLiteral("hideDeletedApps")));
        QVERIFY(stored.boolForKey(QStringLiteral("showAllPermissions")));
    }

    // A settings file that cannot be read is told at launch, left as it is,
    // and moved aside whole by the first toggle, which says where it went.
    void unreadableSettingsAreToldAndKept()
    {
        ModelFixture f;
        const QString path = testDefaultsPath(f.home);
        // Cut off in the middle of a tag, so the XML can't be parsed. The key it names is lost
        // with the rest and no partial value is taken from it.
        const QByteArray broken = "<?xml version=\"1.0\"?><plist><dict><key>hasCompletedOnboarding</key><tr";
        QVERIFY(writeFile(path, broken));
        settingsOf(f);
        Ui ui(*f.model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QQuickItem *line = ui.named(QStringLiteral("settingsErrorLine"));
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(),
                 QStringLiteral("Settings load failed: The data in \"%1\" is not in the expected format: it is not a "
                                "property list.")
                     .arg(path));
        // Byte for byte the same after launch: reading a broken file must not rewrite it.
        QCOMPARE(readAll(path), broken);

        ui.click(ui.visibleText(QStringLiteral("Hide permissions from deleted apps")));
        ui.settle();
        const QString folder = QFileInfo(path).absolutePath();
        // The suffix of the kept copy isn't known in advance, hence the pattern. The count check
        // that follows also guards the call to first(), as a failed QCOMPARE leaves the function.
        const QStringList aside = QDir(folder).entryList({QStringLiteral("UserDefaults.plist.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString kept = folder + QLatin1Char('/') + aside.first();
        QCOMPARE(readAll(kept), broken);
        // Looked up again, because the line may have been replaced when its message changed.
        line = ui.named(QStringLiteral("settingsErrorLine"));
        QVERIFY(line);
        QCOMPARE(line->property("text").toString(),
                 QStringLiteral("Settings load failed: the unreadable settings file was kept as \"%1\" and new "
                                "settings were started.")
                     .arg(kept));
        // The original path now holds a new, readable file with the toggle's value, next to the
        // copy that was moved aside.
        QVERIFY(PlistUserDefaults(path).boolForKey(QStringLiteral("hideDeletedApps")));
    }

    void testNotificationWhateverTheToggleSays()
    {
        ModelFixture f;
        AppModel &model = settingsOf(f);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // The first round runs with notifications off and must post all the same; the second,
        // further down, runs with them on.
        QVERIFY(!model.settings()->notifyOnNewGrants());
        ui.click(ui.visibleText(QStringLiteral("Send test notification")));
        QCOMPARE(f.notices->posted.size(), 1);
        const NotificationRequest notice = f.notices->posted.first();
        QCOMPARE(notice.title, QStringLiteral("New permission"));
        QCOMPARE(notice.body, QStringLiteral("Test App was granted Camera."));
        QVERIFY(notice.playSound);
        // A fixed key that belongs to no grant in this fixture, which was started without any.
        QCOMPARE(notice.userInfo.value(QStringLiteral("grantKey")).toString(), QStringLiteral("test"));

        model.settings()->setNotifyOnNewGrants(true);
        ui.settle();
        ui.click(ui.visibleText(QStringLiteral("Send test notification")));
        QCOMPARE(f.notices->posted.size(), 2);
        // Each click needs a fresh identifier, since macOS replaces a notification when another
        // arrives with the same one.
        QVERIFY(f.notices->posted.at(0).identifier != f.notices->posted.at(1).identifier);
        QCOMPARE(model.selection()->viewMode(), SidebarItem::settings);
    }

    void productPages_data()
    {
        QTest::addColumn<QString>("site");
        // The expected root also decides which half of the test applies: empty means both links
        // must be absent, otherwise it is the prefix of the addresses they open.
        QTest::addColumn<QString>("root"); // empty: no links
        QTest::newRow("none configured") << "" << "";
        QTest::newRow("not https") << "http://quillmere.example" << "";
        QTest::newRow("not an address") << "quillmere" << "";
        // The expected root has a trailing slash that the configured site lacks, so the page
        // fragments are appended after a path and not straight after the host.
        QTest::newRow("site") << "https://quillmere.example" << "https://quillmere.example/";
    }

    void productPages()
    {
        QFETCH(QString, site);
        QFETCH(QString, root);
        ModelFixture f;
        // Set before the model starts, like the other launch conditions.
        f.productWebSite = site;
        AppModel &model = settingsOf(f);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QQuickItem *privacy = ui.visibleText(QStringLiteral("Privacy Policy"));
        QQuickItem *support = ui.visibleText(QStringLiteral("Support"));
        // Compares presence with expectation, so one line covers both directions: a missing link
        // with a valid site fails, and so does a link without one.
        QCOMPARE(privacy != nullptr, !root.isEmpty());
        QCOMPARE(support != nullptr, !root.isEmpty());
        // The caption says what is true of this build with or without a site.
        QCOMPARE(ui.named(QStringLiteral("privacyCaption"))->property("text").toString(),
                 QStringLiteral("Quillmere has no network access. It contains no networking code of its own and opens "
                                "no connection to the internet — nothing you see here leaves your Mac."));
        if (root.isEmpty())
            return;
        ui.click(privacy);
        ui.click(support);
        QCOMPARE(f.workspace->opened,
                 (QList<QUrl>{QUrl(root + QStringLiteral("#privacy")), QUrl(root + QStringLiteral("#support"))}));
        QCOMPARE(model.selection()->viewMode(), SidebarItem::settings);
    }

    void infoLinkChevronFollowsItsTitle()
    {
        ModelFixture f;
        settingsOf(f);
        Ui ui(*f.model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QQuickItem *link = ui.visibleText(QStringLiteral("What Quillmere can see"));
        QVERIFY(link);
        QQuickItem *chevron = nullptr;
        QQuickItem *title = nullptr;
        // An item isn't its own ancestor, so the link itself is left out even if its text matches.
        // Only its inner title and chevron are picked up.
        for (QQuickItem *item : ui.items([link](QQuickItem *i) { return link->isAncestorOf(i); })) {
            if (item->objectName() == QLatin1String("infoLinkChevron"))
                chevron = item;
            else if (item->property("text").toString() == QLatin1String("What Quillmere can see"))
                title = item;
        }
        QVERIFY(chevron && title);
        // Both edges are mapped to scene coordinates, because the two items may have different
        // parents and their own x values couldn't be compared.
        const qreal titleEnd = title->mapToScene(QPointF(title->width(), 0)).x();
        const qreal chevronStart = chevron->mapToScene(QPointF()).x();
        QVERIFY(chevronStart >= titleEnd);
        // With a title ending at x = 200, the chevron may start anywhere from 200 up to, but not
        // including, 212. The measured gap is printed on failure.
        QVERIFY2(chevronStart - titleEnd < 12, qPrintable(QString::number(chevronStart - titleEnd)));
        // The link is as wide as its content, not as the section.
        QVERIFY(link->width() < ui.named(QStringLiteral("pane-settings"))->width() / 2);
    }

    void aboutEntriesOpenTheirSheets_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("sheet");
        // The name of the property on the selection object that must be true exactly while the
        // sheet is open; the test checks it after opening and after Escape.
        QTest::addColumn<QString>("flag");
        QTest::newRow("welcome") << "Show the welcome screen" << "onboardingSheet" << "isShowingOnboarding";
        QTest::newRow("cleanup") << "Removing leftover permissions" << "cleanupHelpSheet" << "isShowingCleanupHelp";
        QTest::newRow("coverage") << "What Quillmere can see" << "coverageSheet" << "isShowingCoverage";
        QTest::newRow("advanced") << "Advanced Settings…" << "advancedSheet" << "isShowingAdvanced";
    }

    void aboutEntriesOpenTheirSheets()
    {
        QFETCH(QString, entry);
        QFETCH(QString, sheet);
        QFETCH(QString, flag);
        ModelFixture f;
        AppModel &model = settingsOf(f);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        ui.click(ui.visibleText(entry));
        QVERIFY(popupOpen(ui, sheet));
        QVERIFY(model.selection()->property(qPrintable(flag)).toBool());
        QCOMPARE(model.selection()->viewMode(), SidebarItem::settings);
        QVERIFY(ui.named(QStringLiteral("pane-settings")));
        // Escape closes it, and the flag follows.
        ui.key(Qt::Key_Escape);
        QVERIFY(!popupOpen(ui, sheet));
        QVERIFY(!model.selection()->property(qPrintable(flag)).toBool());
        // Matters for the welcome row: leaving that sheet with Escape must not count as completing
        // the onboarding.
        QVERIFY(!model.settings()->hasCompletedOnboarding());
    }

    void advancedSheet()
    {
        ModelFixture f;
        AppModel &model = settingsOf(f);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        ui.click(ui.visibleText(QStringLiteral("Advanced Settings…")));
        // The popup is no visual item itself; its content item is what has a size to measure, and
        // it comes back as a plain object that needs the cast.
        auto *sheet = qobject_cast<QQuickItem *>(ui.popup(QStringLiteral("advancedSheet"))->property("contentItem").value<QObject *>());
        QVERIFY(sheet);
        QCOMPARE(sheet->size(), QSizeF(540, 600));

        const QString label = QStringLiteral("Show “Move to Trash” in the right-click menu");
        ui.click(ui.visibleText(label));
        QVERIFY(model.settings()->advancedActionsEnabled());
        QVERIFY(PlistUserDefaults(testDefaultsPath(f.home)).boolForKey(QStringLiteral("advancedActionsEnabled")));
        QVERIFY(popupOpen(ui, QStringLiteral("advancedSheet")));

        // Return presses "Done".
        ui.key(Qt::Key_Return);
        QVERIFY(!popupOpen(ui, QStringLiteral("advancedSheet")));
        QVERIFY(!model.selection()->isShowingAdvanced());
        // Closing with Return keeps the change, which was already stored at the click.
        QVERIFY(model.settings()->advancedActionsEnabled());

        // Opened again, it reads the stored value; leaving the section puts it away.
        ui.click(ui.visibleText(QStringLiteral("Advanced Settings…")));
        QVERIFY(ui.visibleText(label)->property("checked").toBool());
        // Changes the section through the model, so the sheet has to follow the selection without
        // a click or key of its own.
        model.selection()->setViewMode(SidebarItem::apps);
        ui.settle();
        QVERIFY(!model.selection()->isShowingAdvanced());
        QVERIFY(!popupOpen(ui, QStringLiteral("advancedSheet")));
    }

    void fullyTrustedAppsAndThePicker()
    {
        ModelFixture f;
        // Given in the reverse of the expected order, with names of mixed case. A case-sensitive
        // sort would put "Zoom" before "arc", as 'Z' is 90 and 'a' is 97, so the order checked at
        // the end proves that case is ignored.
        AppModel &model = settingsOf(f, {appGrant(f.home, QStringLiteral("Zoom"), QStringLiteral("us.zoom.xos")),
                                         appGrant(f.home, QStringLiteral("arc"), QStringLiteral("company.thebrowser.Browser"))});
        // Raised before the window exists: the sheet must open from the flag alone.
        model.selection()->setIsShowingAdvanced(true);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("advancedSheet")));
        // With nothing fully trusted: the caption and the button only.
        QVERIFY(visibleNamed(ui, QStringLiteral("fullyTrustedRow")).isEmpty());
        QVERIFY(ui.visibleText(QStringLiteral("Add an app…")));

        ui.click(ui.visibleText(QStringLiteral("Add an app…")));
        QVERIFY(popupOpen(ui, QStringLiteral("fullyTrustPopover")));
        // The candidate list may fill or filter a little after the input, so these checks retry
        // until they hold or time out.
        QTRY_COMPARE(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")).size(), 2);
        // Typed into the search field, which has focus; capitals find "arc".
        type(ui, QStringLiteral("ARC"));
        QTRY_COMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")), "name"), QStringList{QStringLiteral("arc")});
        // The search text is now "ARC" plus a space, which matches nothing, so a trailing space
        // counts as part of the search.
        type(ui, QStringLiteral(" "));
        QTRY_VERIFY(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")).isEmpty());
        QCOMPARE(ui.named(QStringLiteral("fullyTrustEmpty"))->property("text").toString(), QStringLiteral("No matches."));
        // Return in the picker is the picker's: the sheet stays.
        ui.key(Qt::Key_Return);
        QVERIFY(popupOpen(ui, QStringLiteral("advancedSheet")));
        // Removes the space only. "ARC" remains and finds its one candidate again.
        ui.key(Qt::Key_Backspace);
        QTRY_COMPARE(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")).size(), 1);
        ui.click(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")).first());
        QVERIFY(model.trust()->isFullyTrusted(QStringLiteral("company.thebrowser.Browser")));
        QVERIFY(popupOpen(ui, QStringLiteral("fullyTrustPopover")));
        // The picker stays open after the pick with "ARC" still in its field. The only match has
        // just left the candidates, hence the message for a search without results.
        QCOMPARE(ui.named(QStringLiteral("fullyTrustEmpty"))->property("text").toString(), QStringLiteral("No matches."));
        QCOMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustedRow")), "name"), QStringList{QStringLiteral("arc")});

        // The rest by keyboard: down into the list, Space adds the current row.
        ui.key(Qt::Key_Backspace);
        // Three Backspaces in all, one for each letter of "ARC", leave the search empty and bring
        // back the candidate that isn't yet trusted.
        ui.key(Qt::Key_Backspace);
        ui.key(Qt::Key_Backspace);
        QTRY_COMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")), "name"), QStringList{QStringLiteral("Zoom")});
        ui.key(Qt::Key_Down);
        ui.key(Qt::Key_Space);
        QVERIFY(model.trust()->isFullyTrusted(QStringLiteral("us.zoom.xos")));
        // With an empty search and no candidate left, the wording differs from that of a search
        // without results.
        QCOMPARE(ui.named(QStringLiteral("fullyTrustEmpty"))->property("text").toString(),
                 QStringLiteral("No downloaded apps with permissions."));
        // Ordered by name, ignoring case.
        QCOMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustedRow")), "name"),
                 (QStringList{QStringLiteral("arc"), QStringLiteral("Zoom")}));

        // Escape closes the picker alone.
        ui.key(Qt::Key_Escape);
        QVERIFY(!popupOpen(ui, QStringLiteral("fullyTrustPopover")));
        QVERIFY(popupOpen(ui, QStringLiteral("advancedSheet")));

        // Remove needs no confirmation, and the app may be picked again.
        QQuickItem *remove = ui.items([](QQuickItem *item) {
            // Only visible items count. Rows are ordered by name, so the first button belongs to
            // "arc"; its label is just "Remove", while the accessible name adds the app.
            return item->isVisible() && item->property("label").toString() == QLatin1String("Remove");
        }).first();
        QCOMPARE(accessibleName(remove), QStringLiteral("Remove arc"));
        ui.click(remove);
        QVERIFY(!model.trust()->isFullyTrusted(QStringLiteral("company.thebrowser.Browser")));
        QCOMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustedRow")), "name"), QStringList{QStringLiteral("Zoom")});
        ui.click(ui.visibleText(QStringLiteral("Add an app…")));
        // A new picker: empty search, the removed app offered again.
        QCOMPARE(ui.named(QStringLiteral("fullyTrustSearch"))->property("text").toString(), QString());
        QTRY_COMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")), "name"), QStringList{QStringLiteral("arc")});
        // The first Escape closes the picker, the second the sheet beneath it.
        ui.key(Qt::Key_Escape);
        ui.key(Qt::Key_Escape);
        QVERIFY(!model.selection()->isShowingAdvanced());
    }

    // Every control of the pane takes focus by Tab and has a name for
    // assistive technology.
    // The picker offers what the disk holds at each tick, with no other
    // change: an app deleted leaves it, one put back comes back.
    void pickerFollowsTheDisk()
    {
        ModelFixture f;
        const Grant kept = appGrant(f.home, QStringLiteral("Kept"), QStringLiteral("com.example.kept"));
        const Grant deleted = appGrant(f.home, QStringLiteral("Deleted"), QStringLiteral("com.example.deleted"));
        const Grant back = appGrant(f.home, QStringLiteral("Back"), QStringLiteral("com.example.back"));
        // The helper made this bundle on disk; deleting it before the start gives a grant whose
        // app is missing at launch.
        QVERIFY(QDir(*back.app.path).removeRecursively());
        AppModel &model = settingsOf(f, {kept, deleted, back});
        model.selection()->setIsShowingAdvanced(true);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        ui.click(ui.visibleText(QStringLiteral("Add an app…")));
        QTRY_COMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")), "name"),
                     (QStringList{QStringLiteral("Deleted"), QStringLiteral("Kept")}));

        // One app goes and another comes back before the same tick, so a single update has to
        // handle both. The grants stay as they were.
        QVERIFY(QDir(*deleted.app.path).removeRecursively());
        // Creates only an empty folder at the bundle's path, and that is enough for the app to
        // count as present.
        QVERIFY(QDir().mkpath(*back.app.path));
        f.tick();
        ui.frame();
        // Compared without retrying: the list must be right after one tick and one frame, while
        // the picker remains open.
        QCOMPARE(texts(visibleNamed(ui, QStringLiteral("fullyTrustCandidate")), "name"),
                 (QStringList{QStringLiteral("Back"), QStringLiteral("Kept")}));
        QVERIFY(popupOpen(ui, QStringLiteral("fullyTrustPopover")));
    }

    void everyControlByKeyboard()
    {
        ModelFixture f;
        // Without a valid site the Privacy Policy and Support links don't exist, and the expected
        // list below would be two entries short.
        f.productWebSite = QStringLiteral("https://quillmere.example");
        settingsOf(f);
        Ui ui(*f.model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QQuickItem *pane = ui.named(QStringLiteral("pane-settings"));
        QStringList reached;
        for (QQuickItem *item : ui.tabCycle()) {
            // The tab cycle covers the whole window, so items outside the pane are dropped. The
            // button type is matched by class name because Qt keeps that class in a private
            // header.
            if (pane->isAncestorOf(item) && item->inherits("QQuickAbstractButton"))
                reached << accessibleName(item);
        }
        // The order is part of the check: Tab has to follow the pane from top to bottom, and a
        // control without an accessible name would show up as an empty entry.
        QCOMPARE(reached, (QStringList{
                              QStringLiteral("Notify me when an app gains a permission"),
                              QStringLiteral("Send test notification"),
                              QStringLiteral("Show all permissions (including automatic ones)"),
                              QStringLiteral("Hide permissions from deleted apps"),
                              QStringLiteral("Privacy Policy"),
                              QStringLiteral("Support"),
                              QStringLiteral("Advanced Settings…"),
                              QStringLiteral("Show the welcome screen"),
                              QStringLiteral("Removing leftover permissions"),
                              QStringLiteral("What Quillmere can see"),
                          }));
        // Space on a focused toggle flips it.
        QQuickItem *toggle = ui.visibleText(QStringLiteral("Hide permissions from deleted apps"));
        // Focus is given directly, with Tab as the reason, so the check of the Space key doesn't
        // depend on the cycle above.
        toggle->forceActiveFocus(Qt::TabFocusReason);
        ui.key(Qt::Key_Space);
        QVERIFY(f.model->settings()->hideDeletedApps());
    }
};

// Supplies main() and runs the class. The include after it is needed because a class with Q_OBJECT
// declared in a source file gets its meta-object code from there.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
