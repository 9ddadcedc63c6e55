/*
 * Drives the extensions section through a real window and compares what its named items show with
 * what the model holds. A typical test fills a fixture with extension records, starts a scanned
 * model, shows the section, then clicks or types and reads item properties back. The helpers turn
 * the visible rows into plain strings, so one comparison covers order, text and counts. State
 * lives in the model while rows are made and destroyed by the view, so a change must settle, or be
 * polled for, before items are looked up again.
 */
#include "UiHarness.h"

#include "ExtensionRecords.h"

#include <QPointer>
#include <QQuickItem>

using namespace qm;
using namespace qm::test;

namespace {

// By-app group IDs are "app|" followed by the path, so the literal in detailRows_data has to
// change along with this value.
const QString notesPath = QStringLiteral("/Applications/Notes.app");
const QString zipPath = QStringLiteral("/Applications/Zip.app");

// Two apps (one without a bundle identifier) and one system extension.
QList<InstalledExtension> sample()
{
    // Tests pick records by position: first() and at(0) are Notes sharing, at(1) is Zip, last() is
    // Disk Mounter. The types are also out of alphabetical order, so the sorted rows expected
    // later cannot come from simply keeping this order.
    return {
        makeExtension(QStringLiteral("Notes"), QStringLiteral("Sharing"), 11, notesPath, QStringLiteral("com.example.notes"), true),
        makeExtension(QStringLiteral("Zip"), QStringLiteral("Actions"), 1, zipPath),
        makeExtension(QStringLiteral("Notes"), QStringLiteral("Quick Look"), 10, notesPath, QStringLiteral("com.example.notes"), true),
        makeExtension(QStringLiteral("Disk Mounter"), QStringLiteral("File System Extensions"), 6),
    };
}

// The titles of the group rows, top to bottom, and the one shown as selected.
QStringList rowTitles(const Ui &ui, QString *selected = nullptr)
{
    // Hidden items are filtered out, so a row that still exists but is not shown does not count.
    QList<QQuickItem *> rows = ui.items([](QQuickItem *item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("extensionGroupRow-"));
    });
    // The order in which items are found need not be the order on screen, so rows are sorted by y.
    // That value is relative to the parent, which works as long as the rows share one.
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QStringList titles;
    for (QQuickItem *row : rows) {
        // Joins title and count, so a Notes group with two extensions reads "Notes:2".
        titles << row->property("title").toString() + QLatin1Char(':') + row->property("itemCount").toString();
        // The output string is written just when a selected row is found; with none, the caller's
        // value stays as it was.
        if (selected && row->property("selected").toBool())
            *selected = row->property("title").toString();
    }
    return titles;
}

// Waits for a frame before the lookup, for rows the list has yet to create after its model
// changed. An item fetched earlier could be missing or belong to the old rows.
QQuickItem *settledRow(const Ui &ui, const QString &name)
{
    ui.frame();
    return ui.named(name);
}

QString selectedTitle(const Ui &ui)
{
    // Stays empty when no row is selected, so a comparison with a title then fails with a readable
    // difference.
    QString selected;
    rowTitles(ui, &selected);
    return selected;
}

QStringList memberTexts(const Ui &ui)
{
    // The same filter and sort as for the group rows, applied to the detail pane. The prefix
    // "extensionRow-" does not match "extensionGroupRow-", so the two lists stay apart.
    QList<QQuickItem *> rows = ui.items([](QQuickItem *item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("extensionRow-"));
    });
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QStringList texts;
    for (QQuickItem *row : rows) {
        // One string per row in the form "primary / secondary / state", for example "Notes /
        // com.example.Notes / Enabled".
        texts << row->property("primaryText").toString() + QLatin1String(" / ")
                + row->property("secondaryText").toString() + QLatin1String(" / ")
                + (row->property("isEnabled").toBool() ? QLatin1String("Enabled") : QLatin1String("Disabled"));
    }
    return texts;
}

void rightClick(const Ui &ui, QQuickItem *item)
{
    // On a null item this returns from the helper alone: the failure is recorded, but the calling
    // test carries on with its next statement.
    QVERIFY(item);
    // The click lands 10 units in from the left edge at half height. It is mapped to scene
    // coordinates because the event goes to the window, not to the item.
    QTest::mouseClick(ui.window(), Qt::RightButton, {}, item->mapToScene(QPointF(10, item->height() / 2)).toPoint());
    ui.settle();
}

} // namespace

// Qt Test runs the private slots in declaration order, and a slot with a _data partner once per
// row. Each test builds its own fixture and window, so no pick or grouping carries over. The
// window pointer is declared after the fixture and is therefore destroyed first, before the
// fixture its model came from.
class ExtensionViewsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Runs after every test function and every data row, so a warning is reported against the case
    // that raised it.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    void emptyAfterAScan_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 by 820") << QSize(1280, 820);
        QTest::newRow("1040 by 640") << QSize(1040, 640);
    }

    void emptyAfterAScan()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        ui->window()->resize(size);
        // The resize has to reach the layout before visible texts are looked up.
        ui->settle();
        QVERIFY(ui->named(QStringLiteral("pane-extensions")));
        QVERIFY(ui->visibleText(QStringLiteral("No app extensions found.")));
        QCOMPARE(ui->named(QStringLiteral("extensionTotal"))->property("text").toString(), QStringLiteral("0"));
        // Nothing to select: the detail pane asks for no choice beside the list's note.
        QVERIFY(!ui->visibleText(QStringLiteral("Select an extension")));
        QVERIFY(!ui->named(QStringLiteral("extensionMembers")));

        // The picker still works, and clears no stored pick while nothing is listed.
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
        ui->click(ui->named(QStringLiteral("segment-By App")));
        QCOMPARE(model.extensions()->extensionGrouping(), ExtensionGrouping::byApp);
        // The stored pick belongs to the other grouping and is still kept. With rows listed, the
        // same click resets it to nullopt, as bothGroupingsAndTheSelection checks.
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Sharing")));
    }

    // Until the first extension scan answers, the pane and the app detail
    // say the extensions are being looked for, never that there are none,
    // and the header shows no count beside it.
    void lookingUntilTheFirstScanAnswers_data()
    {
        QTest::addColumn<bool>("found");
        QTest::newRow("the scan finds one") << true;
        QTest::newRow("the scan finds none") << false;
    }
    void lookingUntilTheFirstScanAnswers()
    {
        QFETCH(bool, found);
        // Replaces just the runner for extension scans with one that holds its tasks until told to
        // run. The rest of the start-up scan can then finish while the extension scan is still
        // waiting, which is the state under test. The shared pointer stays in the fixture so that
        // the test can release the tasks later.
        struct Fixture : ModelFixture {
            std::shared_ptr<ManualTaskRunner> extensionScans = std::make_shared<ManualTaskRunner>();
            AppModelServices services() override
            {
                // Begins with the base fixture's services, so everything but the extension runner
                // behaves as in the other tests.
                AppModelServices services = ModelFixture::services();
                services.extensionRunner = extensionScans;
                return services;
            }
        } f;
        const QString path = f.app(QStringLiteral("Cam"));
        if (found)
            f.nextExtensions = {makeExtension(QStringLiteral("share"), QStringLiteral("Sharing"), 1, path)};
        // The grant and the extension use the same path, which ties both to one app. That lets the
        // app detail be checked for its extensions as well as the extensions pane.
        AppModel &model = f.startScanned({TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.Cam")).at(path)});
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        QVERIFY(!model.extensions()->hasScanned());
        QVERIFY(ui->visibleText(QStringLiteral("Scanning…")));
        QVERIFY(ui->named(QStringLiteral("extensionsScanning")));
        QVERIFY(!ui->visibleText(QStringLiteral("No app extensions found.")));
        // The total must be absent here, not "0": a zero would read as a finished scan that found
        // nothing.
        QVERIFY(!ui->named(QStringLiteral("extensionTotal")));
        showSection(model, ui, QStringLiteral("apps"));
        QVERIFY(ui->named(QStringLiteral("extensionsPending")));
        QVERIFY(ui->visibleText(QStringLiteral("Checking extensions…")));

        // Releases the held scan. Its result need not be in the model when this returns, so the
        // next line polls for it.
        f.extensionScans->runAll();
        QTRY_VERIFY(model.extensions()->hasScanned());
        ui->settle();
        QVERIFY(!ui->named(QStringLiteral("extensionsPending")));
        // Comparing "item exists" with the data column covers both rows: the group must be there
        // when an extension was found and absent otherwise.
        QCOMPARE(ui->named(QStringLiteral("extensionsGroup")) != nullptr, found);
        showSection(model, ui, QStringLiteral("extensions"));
        QVERIFY(!ui->named(QStringLiteral("extensionsScanning")));
        QCOMPARE(ui->visibleText(QStringLiteral("No app extensions found.")) != nullptr, !found);
        // Checked before the pointer is used below, so a missing item fails the test here instead
        // of crashing it.
        QVERIFY(ui->named(QStringLiteral("extensionTotal")));
        QCOMPARE(ui->named(QStringLiteral("extensionTotal"))->property("text").toString(),
                 found ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void bothGroupingsAndTheSelection()
    {
        ModelFixture f;
        f.nextExtensions = sample();
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));

        QString selected;
        QCOMPARE(rowTitles(*ui, &selected),
                 (QStringList{"Actions:1", "File System Extensions:1", "Quick Look:1", "Sharing:1"}));
        QCOMPARE(selected, QStringLiteral("Actions")); // nothing picked: the first
        // The first row is shown as selected without being stored as a pick; the model keeps
        // nullopt until the user chooses.
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::nullopt);
        QCOMPARE(ui->named(QStringLiteral("extensionTotal"))->property("text").toString(), QStringLiteral("4"));
        QCOMPARE(ui->named(QStringLiteral("extensionGroupTitle"))->property("text").toString(), QStringLiteral("Actions"));

        ui->click(ui->named(QStringLiteral("extensionGroupRow-type|Quick Look")));
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Quick Look")));
        // The model has the new pick at once, but the row's selected state is polled for since the
        // view may follow later.
        QTRY_COMPARE(selectedTitle(*ui), QStringLiteral("Quick Look"));
        QCOMPARE(ui->named(QStringLiteral("extensionGroupSubtitle"))->property("text").toString(),
                 QStringLiteral("Provide previews and thumbnails for file types."));

        // A new grouping clears the pick and starts at its first group; the total counts extensions.
        ui->click(ui->named(QStringLiteral("segment-By App")));
        QCOMPARE(model.extensions()->extensionGrouping(), ExtensionGrouping::byApp);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::nullopt);
        // Both Notes extensions fall into one group, and Disk Mounter, which has no app path, goes
        // under macOS. The counts 2 + 1 + 1 give the total of 4 checked below, although there are
        // three groups.
        QTRY_COMPARE(rowTitles(*ui), (QStringList{"Notes:2", "Zip:1", "macOS:1"}));
        QCOMPARE(selectedTitle(*ui), QStringLiteral("Notes"));
        QCOMPARE(ui->named(QStringLiteral("extensionTotal"))->property("text").toString(), QStringLiteral("4"));

        // The group of an app without a bundle identifier has no subtitle.
        ui->click(ui->named(QStringLiteral("extensionGroupRow-app|") + zipPath));
        QCOMPARE(ui->named(QStringLiteral("extensionGroupTitle"))->property("text").toString(), QStringLiteral("Zip"));
        QVERIFY(!ui->named(QStringLiteral("extensionGroupSubtitle")));

        // A rescan without the picked app shows the first group; it is picked again when it returns.
        QList<InstalledExtension> withoutZip = sample();
        // Index 1 is Zip, the picked app, which leaves three extensions. The new list is set
        // before refresh() so that the scan it starts can return it.
        withoutZip.removeAt(1);
        f.nextExtensions = withoutZip;
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QTRY_COMPARE(selectedTitle(*ui), QStringLiteral("Notes"));
        QCOMPARE(ui->named(QStringLiteral("extensionTotal"))->property("text").toString(), QStringLiteral("3"));
        f.nextExtensions = sample();
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        // Nothing was clicked since Zip vanished, so the pick must have been held while the view
        // fell back to Notes. Clearing it during a rescan would leave Notes selected here.
        QTRY_COMPARE(selectedTitle(*ui), QStringLiteral("Zip"));

        // The grouping and the pick live in the model: they survive a trip to another section.
        model.selection()->setViewMode(SidebarItem::apps);
        ui->settle();
        showSection(model, ui, QStringLiteral("extensions"));
        QTRY_COMPARE(selectedTitle(*ui), QStringLiteral("Zip"));
        QVERIFY(ui->named(QStringLiteral("segment-By App"))->property("chosen").toBool());
    }

    void detailRows_data()
    {
        // The group column holds a full group ID, prefix included, and rows holds the strings
        // memberTexts builds, in display order.
        QTest::addColumn<bool>("byApp");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("symbols");
        QTest::newRow("by type") << false << "type|Sharing" << "1 app"
                                 << QStringList{"Notes / com.example.Notes / Enabled"} << false;
        QTest::newRow("by type, no app") << false << "type|File System Extensions" << "1 app"
                                         << QStringList{"Disk Mounter / com.example.Disk Mounter / Disabled"} << false;
        QTest::newRow("by app") << true << "app|/Applications/Notes.app" << "2 extensions"
                                << QStringList{"Quick Look / com.example.Notes / Enabled",
                                               "Sharing / com.example.Notes / Enabled"}
                                << true;
        // The macOS group has no app to name, so its row leads with the extension's own name and
        // puts the type in front of the identifier. In an ordinary app's group the type is the
        // primary text.
        QTest::newRow("by app, macOS") << true << "app|__system__" << "1 extension"
                                       << QStringList{"Disk Mounter / File System Extensions \u00b7 com.example.Disk Mounter / Disabled"}
                                       << true;
    }

    void detailRows()
    {
        QFETCH(bool, byApp);
        QFETCH(QString, group);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        QFETCH(bool, symbols);
        ModelFixture f;
        f.nextExtensions = sample();
        AppModel &model = f.startScanned();
        // Grouping goes first because changing it can clear the pick; in the reverse order the
        // group chosen on the next line could be lost.
        model.extensions()->setExtensionGrouping(byApp ? ExtensionGrouping::byApp : ExtensionGrouping::byExtension);
        model.extensions()->setSelectedExtensionGroupID(group);
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        QCOMPARE(ui->named(QStringLiteral("extensionCountHeading"))->property("text").toString(), heading);
        QTRY_COMPARE(memberTexts(*ui), rows);
        // By type a row shows its app's icon (a placeholder without one), by app its type's symbol.
        QCOMPARE(ui->named(QStringLiteral("extensionTypeSymbol")) != nullptr, symbols);
        QCOMPARE(ui->named(QStringLiteral("extensionAppIcon")) != nullptr, !symbols);
        const QList<QQuickItem *> capsules = ui->items([](QQuickItem *item) {
            return item->isVisible() && item->objectName() == QLatin1String("extensionState");
        });
        // One state capsule per row, so the by-app Notes case expects two.
        QCOMPARE(capsules.size(), rows.size());

        ui->click(ui->named(QStringLiteral("manageExtensions")));
        // Reads the first entry because a link that does not open is followed by a second request,
        // for System Settings itself, as memberMenu shows.
        QCOMPARE(f.workspace->opened.first().toString(),
                 QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
    }

    // The row menu: System Settings, the containing app when there is one, the identifier.
    void memberMenu()
    {
        ModelFixture f;
        f.nextExtensions = sample();
        AppModel &model = f.startScanned();
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        QObject *menu = ui->popup(QStringLiteral("extensionContextMenu"));
        QVERIFY(menu);

        // Built by a fresh call to sample(), so finding the row depends on makeExtension giving
        // the same id for the same arguments.
        const InstalledExtension notes = sample().first();
        rightClick(*ui, ui->named(QStringLiteral("extensionRow-") + notes.id));
        QVERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu), (QStringList{"Open in Login Items & Extensions", "Show App in Finder", "-",
                                                "Copy Extension Identifier"}));
        // Puts a different text on the pasteboard first, so the check below passes only if the
        // menu entry really wrote the identifier.
        f.pasteboard->texts = {QStringLiteral("something else")};
        bool ran = false;
        ran = triggerMenuEntry(menu, QStringLiteral("Copy Extension Identifier"));
        QVERIFY(ran);
        QCOMPARE(f.pasteboard->texts.last(), QStringLiteral("com.example.Notes"));
        // Copying reports nothing, which also means the message checked after the Finder entry
        // comes from that entry.
        QCOMPARE(model.statusMessage()->message(), std::nullopt);
        ui->settle();

        rightClick(*ui, ui->named(QStringLiteral("extensionRow-") + notes.id));
        ran = triggerMenuEntry(menu, QStringLiteral("Show App in Finder"));
        QVERIFY(ran);
        // No app there: the file manager is not asked, and the window says so.
        QVERIFY(f.workspace->revealed.isEmpty());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
        model.statusMessage()->dismiss();
        ui->settle();

        rightClick(*ui, ui->named(QStringLiteral("extensionRow-") + notes.id));
        ran = triggerMenuEntry(menu, QStringLiteral("Open in Login Items & Extensions"));
        QVERIFY(ran);
        // The link does not open here, so System Settings itself is asked for.
        QCOMPARE(f.workspace->opened.size(), 2);
        QCOMPARE(f.workspace->opened.last(), QUrl::fromLocalFile(QStringLiteral("/System/Applications/System Settings.app")));
        ui->settle();

        // An extension outside any app: no Finder entry.
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|File System Extensions"));
        ui->settle();
        // The list takes its new rows at its next frame.
        rightClick(*ui, settledRow(*ui, QStringLiteral("extensionRow-") + sample().last().id));
        QCOMPARE(menuTitles(menu), (QStringList{"Open in Login Items & Extensions", "-", "Copy Extension Identifier"}));

        // A rescan that drops the extension closes its open menu.
        f.nextExtensions = sample().mid(0, 3);
        model.scanning()->refresh();
        f.finishScan();
        ui->settle();
        QVERIFY(!menu->property("opened").toBool());
    }

    void keyboard()
    {
        ModelFixture f;
        f.nextExtensions = sample();
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        ui->click(ui->named(QStringLiteral("extensionGroupRow-type|Actions")));
        // The keys below go to whatever holds focus, so the click must have moved it to the list
        // itself.
        QVERIFY(ui->named(QStringLiteral("extensionGroupList"))->hasActiveFocus());
        // The list's ring marks the row.
        QQuickItem *clicked = ui->named(QStringLiteral("extensionGroupRow-type|Actions"));
        QQuickItem *ring = ui->named(QStringLiteral("focusRing"));
        QVERIFY(ring);
        // Both rectangles are mapped to the scene, since the ring and the row need not share a
        // parent and their local coordinates could differ.
        QCOMPARE(ring->mapRectToScene(ring->boundingRect()), clicked->mapRectToScene(clicked->boundingRect()));
        // The rows run Actions, File System Extensions, Quick Look, Sharing. Down moves one step,
        // End and Home go to the ends, and a page key covers all four rows at once.
        ui->key(Qt::Key_Down);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|File System Extensions")));
        ui->key(Qt::Key_End);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Sharing")));
        ui->key(Qt::Key_Down); // already the last
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Sharing")));
        ui->key(Qt::Key_PageUp);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Actions")));
        ui->key(Qt::Key_PageDown);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Sharing")));
        ui->key(Qt::Key_Home);
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Actions")));
        // None of the keys may leak to the sidebar and change the section.
        QCOMPARE(model.selection()->viewMode(), SidebarItem::extensions);

        // Tab reaches the detail's button and then its rows; the menu key opens a row's menu.
        QQuickItem *manage = ui->named(QStringLiteral("manageExtensions"));
        // Record 1 is Zip's, the one member of the Actions group that Home has just selected, so
        // its row is in the detail pane.
        QQuickItem *row = settledRow(*ui, QStringLiteral("extensionRow-") + sample().at(1).id);
        QVERIFY(manage && row);
        // Stops as soon as the button has focus. The limit of eight presses turns an unreachable
        // button into a failure below instead of an endless loop.
        for (int i = 0; i < 8 && !manage->hasActiveFocus(); ++i)
            ui->key(Qt::Key_Tab);
        QVERIFY(manage->hasActiveFocus());
        ui->key(Qt::Key_Tab);
        QVERIFY(row->hasActiveFocus());
        ui->key(Qt::Key_Menu);
        QObject *menu = ui->popup(QStringLiteral("extensionContextMenu"));
        QVERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu).last(), QStringLiteral("Copy Extension Identifier"));
    }

    // A menu opened from the keyboard on an extension's row still opens,
    // on a right-click, after a change of grouping took that row away.
    void menuOpensAfterTheRowThatOpenedItWent()
    {
        ModelFixture f;
        f.nextExtensions = sample();
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
        // A QPointer becomes null when its item is destroyed, which is how the test later knows
        // the row is really gone.
        QPointer<QQuickItem> row = settledRow(*ui, QStringLiteral("extensionRow-") + sample().at(0).id);
        QVERIFY(row);
        // Focus is given with the Tab reason, as if the user had arrived by keyboard, so the menu
        // key acts on this row.
        row->forceActiveFocus(Qt::TabFocusReason);
        ui->key(Qt::Key_Menu);
        QObject *menu = ui->popup(QStringLiteral("extensionContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        ui->key(Qt::Key_Escape);
        // Waits for visible rather than opened, since a popup can still be on screen while it is
        // closing.
        QTRY_VERIFY(!menu->property("visible").toBool());

        model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("app|") + zipPath);
        ui->settle();
        // Being hidden is not enough here: the row must have been deleted, so that the menu's
        // earlier opener no longer exists.
        QTRY_VERIFY(!row);
        const QList<QQuickItem *> rows = ui->items([](QQuickItem *item) {
            return item->isVisible() && item->objectName().startsWith(QLatin1String("extensionRow-"));
        });
        QVERIFY(!rows.isEmpty());
        // Uses the same menu object as before, now from a row of the Zip group.
        rightClick(*ui, rows.first());
        QVERIFY(menu->property("opened").toBool());
        QCOMPARE(menuTitles(menu).last(), QStringLiteral("Copy Extension Identifier"));
    }

    // The info button opens the popover and closes it again; Escape closes it too.
    void infoPopover()
    {
        ModelFixture f;
        f.nextExtensions = sample();
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        QQuickItem *button = ui->named(QStringLiteral("extensionsInfoButton"));
        QObject *popover = ui->popup(QStringLiteral("extensionsInfoPopover"));
        QVERIFY(button && popover);
        QCOMPARE(button->property("tip").toString(), QStringLiteral("About this list and its limits"));
        ui->click(button);
        QTRY_VERIFY(popover->property("opened").toBool());
        QVERIFY(ui->visibleText(QStringLiteral("About this list")));
        QVERIFY(ui->visibleText(QStringLiteral("Read-only")));
        ui->click(button);
        QTRY_VERIFY(!popover->property("visible").toBool());
        auto *pane = ui->named(QStringLiteral("extensionListPane"));
        // The pane keeps its own flag for the popover, which has to go back to false together with
        // it.
        QVERIFY(!pane->property("showInfo").toBool());
        ui->click(button);
        QTRY_VERIFY(popover->property("opened").toBool());
        ui->key(Qt::Key_Escape);
        QTRY_VERIFY(!popover->property("visible").toBool());
        // Escape closes the popover without going through the button, so the flag must follow from
        // that side too. The next click then has to open it again.
        QVERIFY(!pane->property("showInfo").toBool());
        // Inside the window, below the button.
        auto *panel = qobject_cast<QQuickItem *>(popover->property("contentItem").value<QObject *>());
        // Null if the content is not a visual item; the geometry checks below need one.
        QVERIFY(panel);
        ui->click(button);
        QTRY_VERIFY(popover->property("opened").toBool());
        // The position is read after the popover has fully opened, when it has its final place.
        const QPointF topLeft = panel->mapToScene(QPointF(0, 0));
        QVERIFY(topLeft.x() >= 0);
        QVERIFY(topLeft.x() + panel->width() <= ui->window()->width());
        QVERIFY(topLeft.y() > button->mapToScene(QPointF(0, button->height())).y());
    }

    // At the narrowest window a long identifier is shortened in the middle and the
    // state capsule stays inside its row.
    void narrowWindowAndLongIdentifier()
    {
        ModelFixture f;
        InstalledExtension longOne = sample().first();
        // The identifier comes to 12 + 40 + 7 + 40 + 4 = 103 characters. The record's id field is
        // left alone, and the row is looked up by that id.
        longOne.extensionBundleID = QStringLiteral("com.example.") + QString(40, QLatin1Char('x')) + QStringLiteral(".share.")
            + QString(40, QLatin1Char('y')) + QStringLiteral(".end");
        f.nextExtensions = {longOne};
        AppModel &model = f.startScanned();
        std::unique_ptr<Ui> ui;
        showSection(model, ui, QStringLiteral("extensions"));
        // The width is the window's own minimum, so the test follows if that limit changes.
        ui->window()->resize(ui->window()->minimumWidth(), 600);
        ui->settle();
        QQuickItem *row = ui->named(QStringLiteral("extensionRow-") + longOne.id);
        QQuickItem *text = ui->named(QStringLiteral("extensionSecondaryText"));
        QQuickItem *capsule = ui->named(QStringLiteral("extensionState"));
        QVERIFY(row && text && capsule);
        QVERIFY(text->property("isCut").toBool());
        // Edges are mapped into the row's coordinates so they can be compared with its width,
        // whatever items lie between.
        const qreal capsuleRight = capsule->mapToItem(row, QPointF(capsule->width(), 0)).x();
        // Half a unit is allowed for fractional layout positions, and the measured edge is printed
        // on failure.
        QVERIFY2(capsuleRight <= row->width() + 0.5, qPrintable(QString::number(capsuleRight)));
        // Text and capsule must stay at least 8 units apart: with the capsule starting at 300, the
        // text has to end by 292.
        QVERIFY(text->mapToItem(row, QPointF(text->width(), 0)).x() <= capsule->mapToItem(row, QPointF(0, 0)).x() - 8);
        QVERIFY(row->mapToScene(QPointF(row->width(), 0)).x() <= ui->window()->width());
    }
};

// Supplies main() with a GUI application and runs the slots. The Q_OBJECT class is defined in a
// source file, so the moc code must be included after it for the meta-object to be linked.
QTEST_MAIN(ExtensionViewsTest)
#include "tst_extensionviews.moc"
