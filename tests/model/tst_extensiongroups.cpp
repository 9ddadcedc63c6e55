/*
 * Tests how installed extensions are grouped by type or by app, which group counts as selected,
 * and what the detail and its member rows then show. The model tests put a list into the fixture,
 * let the model scan it at the start or through scanExtensions(), and read the groups, the list
 * model or the detail back. They share one sample, and some remove or change its entries by
 * position, so its order matters. The data-driven tests call the text functions without a model,
 * and the last test covers revealing a path and copying text.
 */
#include "ActionFixture.h"
#include "ExtensionRecords.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Leaving out the parent makes an extension that belongs to no app; grouped by app, it lands in
// the macOS group.
InstalledExtension extension(const QString &name, const QString &label, int order,
                             const std::optional<QString> &parent = std::nullopt,
                             const std::optional<QString> &parentID = std::nullopt)
{
    return makeExtension(name, label, order, parent, parentID);
}

// Writes each group as "title:size", so that one comparison covers the order, the names and the
// sizes.
QStringList titles(const QList<ExtensionGroup> &groups)
{
    QStringList out;
    for (const ExtensionGroup &group : groups)
        out << group.title + QLatin1Char(':') + QString::number(group.items.size());
    return out;
}

QStringList names(const QList<InstalledExtension> &items)
{
    QStringList out;
    for (const InstalledExtension &item : items)
        out << item.displayName;
    return out;
}

} // namespace

class ExtensionGroupsTest : public QObject {
    Q_OBJECT

    QList<InstalledExtension> sample() const
    {
        const QString notes = QStringLiteral("/Applications/Notes.app");
        const QString zip = QStringLiteral("/Applications/Zip.app");
        // Same file name as the other Zip but another folder: grouping by name alone would merge
        // the two apps.
        const QString otherZip = QStringLiteral("/Users/me/Applications/Zip.app");
        // Positions are relied on elsewhere: selectionFollowsRescans() removes entry 4, the only
        // Quick Look one, and detailFollowsTheSelectedGroup() changes entry 0. "zeta share" stands
        // before "alpha share" so that sorting shows, and because an app group takes its title
        // from the first extension listed.
        return {
            extension(QStringLiteral("zeta share"), QStringLiteral("Sharing"), 11, notes, QStringLiteral("com.example.notes")),
            extension(QStringLiteral("Quick"), QStringLiteral("Actions"), 1, zip),
            extension(QStringLiteral("Mount"), QStringLiteral("File System Extensions"), 6),
            extension(QStringLiteral("alpha share"), QStringLiteral("Sharing"), 11, notes, QStringLiteral("com.example.notes")),
            extension(QStringLiteral("Preview"), QStringLiteral("Quick Look"), 10, notes, QStringLiteral("com.example.notes")),
            extension(QStringLiteral("Odd"), QStringLiteral("Widgets"), 14, otherZip),
        };
    }

private slots:
    void byType()
    {
        ActionFixture f;
        f.extensions = sample();
        AppModel &model = f.start();
        const QList<ExtensionGroup> groups = model.extensions()->extensionGroups();
        // Six extensions make five groups, since the two shares have one label. They come out in
        // the order of their numbers 1, 6, 10, 11 and 14.
        QCOMPARE(titles(groups), (QStringList{"Actions:1", "File System Extensions:1", "Quick Look:1", "Sharing:2", "Widgets:1"}));
        const ExtensionGroup &sharing = groups.at(3);
        // The id is the label behind a "type|" prefix, which keeps it apart from the "app|" ids of
        // the other grouping.
        QCOMPARE(sharing.id, QStringLiteral("type|Sharing"));
        QCOMPARE(sharing.subtitle, QStringLiteral("Add destinations to the system Share menu."));
        QCOMPARE(sharing.symbol, std::optional<QString>(QStringLiteral("square.and.arrow.up")));
        // A type group has a symbol and no icon path; a group for an app has it the other way
        // round.
        QCOMPARE(sharing.iconPath, std::nullopt);
        QCOMPARE(names(sharing.items), (QStringList{"alpha share", "zeta share"}));
        // A label outside the thirteen gets the generic texts.
        QCOMPARE(groups.at(4).subtitle, QStringLiteral("App extension registered with macOS."));
        QCOMPARE(groups.at(4).symbol, std::optional<QString>(QStringLiteral("puzzlepiece.extension")));
        // Labels are compared with case, so "sharing" gets the generic symbol although "Sharing"
        // has its own.
        QCOMPARE(extensionTypeSymbol(QStringLiteral("sharing")), QStringLiteral("puzzlepiece.extension"));
        QCOMPARE(extensionTypeDescription(QStringLiteral("Dock Tiles")),
                 QStringLiteral("Customize the app's Dock icon \u2014 badges, menus, or previews."));
    }

    void byApp()
    {
        ActionFixture f;
        f.extensions = sample();
        AppModel &model = f.start();
        // Set after the scan: the groups are formed anew from the extensions already found.
        model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        const QList<ExtensionGroup> groups = model.extensions()->extensionGroups();
        // Named after each app's first extension; two apps of one name stay apart; macOS last.
        QCOMPARE(titles(groups), (QStringList{"Odd:1", "Quick:1", "zeta share:3", "macOS:1"}));
        const ExtensionGroup &notes = groups.at(2);
        // The path is what tells apps apart, so the two Zip apps get different ids.
        QCOMPARE(notes.id, QStringLiteral("app|/Applications/Notes.app"));
        QCOMPARE(notes.subtitle, QStringLiteral("com.example.notes"));
        QCOMPARE(notes.iconPath, std::optional<QString>(QStringLiteral("/Applications/Notes.app")));
        QCOMPARE(notes.symbol, std::nullopt);
        // Preview, of a type numbered 10, comes before the two shares numbered 11, and those
        // follow by name.
        QCOMPARE(names(notes.items), (QStringList{"Preview", "alpha share", "zeta share"}));
        // The subtitle is the parent's bundle identifier, which this sample entry doesn't have.
        QCOMPARE(groups.at(0).subtitle, QString());
        const ExtensionGroup &system = groups.last();
        // A fixed word takes the place of the path; it doesn't start with a slash, so no absolute
        // app path can equal it.
        QCOMPARE(system.id, QStringLiteral("app|__system__"));
        QCOMPARE(system.subtitle, QStringLiteral("Built-in system extensions"));
        QCOMPARE(system.symbol, std::optional<QString>(QStringLiteral("apple.logo")));
    }

    void selectionAndListModel()
    {
        ActionFixture f;
        // Started before any extensions are set, to see the list and the selection empty first.
        AppModel &model = f.start();
        ExtensionGroupListModel *list = model.extensions()->extensionGroupModel();
        // Watches the list for the rest of the test and reports as a test failure whatever breaks
        // the rules of Qt's item models.
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.extensions()->selectedExtensionGroup(), std::nullopt);
        QCOMPARE(list->rowCount(), 0);

        QSignalSpy resets(list, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model.extensions(), &Extensions::extensionGroupsChanged);
        f.extensions = sample();
        f.scanExtensions();
        QCOMPARE(list->rowCount(), 5);
        QCOMPARE(list->data(list->index(3), list->roleFor("title")).toString(), QStringLiteral("Sharing"));
        QCOMPARE(model.extensions()->selectedExtensionGroup()->id, QStringLiteral("type|Actions")); // none chosen: the first

        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
        QCOMPARE(model.extensions()->selectedExtensionGroup()->title, QStringLiteral("Sharing"));
        // Read through the property system as well, the way QML reads it.
        QCOMPARE(model.extensions()->property("selectedExtensionGroup").value<ExtensionGroup>().title, QStringLiteral("Sharing"));
        // Taken after the first filling, which may itself reset the list; what matters is that the
        // number doesn't grow with the next scan.
        const int resetsBefore = int(resets.count());
        f.extensions = sample();
        f.scanExtensions(); // same groups after a rescan: the list keeps its place
        QCOMPARE(resets.count(), resetsBefore);
        QCOMPARE(model.extensions()->selectedExtensionGroup()->title, QStringLiteral("Sharing"));

        model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp); // the old id matches no group
        // Four groups now: the three app paths in the sample and the one for macOS.
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(list->idAt(3), QStringLiteral("app|__system__"));
        // "type|Sharing" fits none of the app groups, so the first group stands in for it.
        QCOMPARE(model.extensions()->selectedExtensionGroup()->title, QStringLiteral("Odd"));
        // A lower bound, so that an additional signal doesn't fail the test.
        QVERIFY(changed.count() >= 3);
    }

    void typeSymbols_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("description");
        const QString generic = QStringLiteral("App extension registered with macOS.");
        QTest::newRow("finder actions") << "Finder" << "wand.and.stars"
                                        << "Quick Actions available in Finder \u2014 its preview pane and right-click menu.";
        // Symbol and description are looked up separately: a label can have its own symbol and
        // still get the generic text.
        QTest::newRow("finder extensions") << "Finder Extensions" << "macwindow" << generic;
        QTest::newRow("screen savers") << "Screen Savers" << "display" << generic;
        QTest::newRow("audio") << "Audio Plug-ins" << "waveform" << "Provide audio effects or instruments to other apps.";
        // The same words as above in lower case no longer match and fall back to both generic
        // values.
        QTest::newRow("case matters") << "screen savers" << "puzzlepiece.extension" << generic;
        QTest::newRow("empty") << "" << "puzzlepiece.extension" << generic;
    }

    void typeSymbols()
    {
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        QFETCH(QString, description);
        QCOMPARE(extensionTypeSymbol(label), symbol);
        QCOMPARE(extensionTypeDescription(label), description);
    }

    void selectionFollowsRescans()
    {
        ActionFixture f;
        f.extensions = sample();
        AppModel &model = f.start();
        // Counts the extensions, not the five groups they form.
        QCOMPARE(model.extensions()->extensionCount(), 6);
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Quick Look"));
        QCOMPARE(model.extensions()->extensionDetail()->groupID(), QStringLiteral("type|Quick Look"));

        // The picked group is gone: the first is shown, and the pick is kept.
        QList<InstalledExtension> without = sample();
        // Entry 4 is Preview. Without it no extension has the Quick Look label, so the whole group
        // disappears.
        without.removeAt(4);
        f.extensions = without;
        f.scanExtensions();
        // The stored id and the group shown are two things: the id stays as picked while
        // selectedExtensionGroup() falls back to the first group. That is what lets the pick
        // return after a later scan.
        QCOMPARE(model.extensions()->selectedExtensionGroupID(), std::optional<QString>(QStringLiteral("type|Quick Look")));
        QCOMPARE(model.extensions()->selectedExtensionGroup()->id, QStringLiteral("type|Actions"));
        QCOMPARE(model.extensions()->extensionDetail()->groupID(), QStringLiteral("type|Actions"));
        QCOMPARE(model.extensions()->extensionDetail()->title(), QStringLiteral("Actions"));

        // It comes back: picked again.
        f.extensions = sample();
        f.scanExtensions();
        QCOMPARE(model.extensions()->extensionDetail()->groupID(), QStringLiteral("type|Quick Look"));

        // Nothing left: no group, an empty detail.
        f.extensions = QList<InstalledExtension>();
        // With no groups there is no first one to fall back to, so the selection is empty. The
        // detail and its member list still exist and can be read; they just hold nothing.
        f.scanExtensions();
        QCOMPARE(model.extensions()->extensionCount(), 0);
        QCOMPARE(model.extensions()->selectedExtensionGroup(), std::nullopt);
        QVERIFY(!model.extensions()->extensionDetail()->hasGroup());
        QCOMPARE(model.extensions()->extensionDetail()->members()->rowCount(), 0);
    }

    void memberTexts_data()
    {
        QTest::addColumn<bool>("byApp");
        QTest::addColumn<bool>("inApp");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::newRow("by type, in an app") << false << true << "Notes" << "com.example.notes.share";
        QTest::newRow("by type, no app") << false << false << "Notes" << "com.example.notes.share";
        // In an app's group the app is already the heading, so the row leads with the type of the
        // extension.
        QTest::newRow("by app, in an app") << true << true << "Sharing" << "com.example.notes.share";
        // The macOS group has no such app, so the row leads with the extension's own name and the
        // type moves in front of the identifier.
        QTest::newRow("by app, macOS group") << true << false << "Notes" << "Sharing \u00b7 com.example.notes.share";
    }

    void memberTexts()
    {
        QFETCH(bool, byApp);
        QFETCH(bool, inApp);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        InstalledExtension ext = extension(QStringLiteral("Notes"), QStringLiteral("Sharing"), 11,
                                           inApp ? std::optional<QString>(QStringLiteral("/Applications/Notes.app"))
                                                 : std::nullopt);
        // Set by hand, since extension() has no argument for it.
        ext.extensionBundleID = QStringLiteral("com.example.notes.share");
        // A row needs only the extension and the grouping, so its texts can be checked without
        // scanning.
        const ExtensionMemberRow row{ext, byApp ? ExtensionGrouping::byApp : ExtensionGrouping::byExtension};
        QCOMPARE(row.primaryText(), primary);
        QCOMPARE(row.secondaryText(), secondary);
    }

    void countHeading_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("byApp");
        QTest::addColumn<QString>("heading");
        // The noun depends on the grouping: members of a type group are counted as apps, those of
        // an app group as extensions.
        QTest::newRow("one app") << 1 << false << "1 app";
        QTest::newRow("two apps") << 2 << false << "2 apps";
        QTest::newRow("one extension") << 1 << true << "1 extension";
        QTest::newRow("twelve extensions") << 12 << true << "12 extensions";
    }

    void countHeading()
    {
        QFETCH(int, count);
        QFETCH(bool, byApp);
        QFETCH(QString, heading);
        // The static form takes the count and the grouping directly, so a count of 12 needs no
        // twelve extensions.
        QCOMPARE(ExtensionGroupDetail::countHeading(count, byApp ? ExtensionGrouping::byApp : ExtensionGrouping::byExtension),
                 heading);
    }

    void detailFollowsTheSelectedGroup()
    {
        ActionFixture f;
        f.extensions = sample();
        AppModel &model = f.start();
        // Both pointers are used to the end of the test, across rescans and a change of grouping,
        // so the model has to keep these objects and update them in place.
        ExtensionGroupDetail *detail = model.extensions()->extensionDetail();
        ExtensionMemberListModel *members = detail->members();
        QAbstractItemModelTester tester(members, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
        QCOMPARE(detail->title(), QStringLiteral("Sharing"));
        QCOMPARE(detail->subtitle(), QStringLiteral("Add destinations to the system Share menu."));
        QCOMPARE(detail->symbol().toString(), QStringLiteral("square.and.arrow.up"));
        QVERIFY(detail->iconPath().isNull());
        QCOMPARE(detail->countHeading(), QStringLiteral("2 apps"));
        QCOMPARE(members->rowCount(), 2);
        QCOMPARE(members->data(members->index(0), members->roleFor("primaryText")).toString(), QStringLiteral("alpha share"));

        // A rescan that finds the same extensions announces nothing.
        QSignalSpy changed(detail, &ExtensionGroupDetail::changed);
        QSignalSpy resets(members, &QAbstractItemModel::modelReset);
        QSignalSpy rowChanges(members, &QAbstractItemModel::dataChanged);
        // Emptying and refilling the list causes signals of its own. The spies are cleared after
        // that, so only the next scan, which finds what is already shown, is counted.
        f.extensions = QList<InstalledExtension>();
        f.scanExtensions();
        f.extensions = sample();
        f.scanExtensions();
        changed.clear();
        resets.clear();
        rowChanges.clear();
        f.extensions = sample();
        f.scanExtensions();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(rowChanges.count(), 0);

        // One member turned off: only its row changes.
        QList<InstalledExtension> changedSample = sample();
        // Entry 0 is "zeta share", which sorts behind "alpha share" and so is row 1 of the Sharing
        // group. The change must arrive as one dataChanged and no reset, because a reset would
        // make a view drop its place.
        changedSample[0].isEnabled = true;
        f.extensions = changedSample;
        f.scanExtensions();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(rowChanges.count(), 1);
        QCOMPARE(members->data(members->index(1), members->roleFor("isEnabled")).toBool(), true);

        // By app: the app's group with its path as icon and the rows' type texts.
        model.extensions()->setSelectedExtensionGroupID(std::nullopt);
        model.extensions()->setExtensionGrouping(ExtensionGrouping::byApp);
        model.extensions()->setSelectedExtensionGroupID(QStringLiteral("app|/Applications/Notes.app"));
        QVERIFY(detail->byApp());
        QCOMPARE(detail->iconPath().toString(), QStringLiteral("/Applications/Notes.app"));
        // A missing symbol or icon reads as a null value, and an app group has only the icon.
        QVERIFY(detail->symbol().isNull());
        QCOMPARE(detail->countHeading(), QStringLiteral("3 extensions"));
        // Row 0 is Preview. Grouped by app inside an app, its main text is the type "Quick Look",
        // and the symbol is that of the same type.
        QCOMPARE(members->data(members->index(0), members->roleFor("primaryText")).toString(), QStringLiteral("Quick Look"));
        QCOMPARE(members->data(members->index(0), members->roleFor("typeSymbol")).toString(), QStringLiteral("eye"));
    }

    void plainRevealAndCopy()
    {
        ActionFixture f;
        AppModel &model = f.start();
        const QString here = f.app(QStringLiteral("Notes"));
        // Called by name, as QML would call it. invokeMethod() returns false when no invokable
        // method fits the name and argument, so the check also covers that the method can be
        // reached this way.
        QVERIFY(QMetaObject::invokeMethod(model.links(), "revealPath", Q_ARG(QString, here)));
        QCOMPARE(f.workspace->revealed, QStringList{here});
        // Success is silent; a message appears only when there is nothing to reveal.
        QCOMPARE(model.statusMessage()->message(), std::nullopt);
        // Nothing there, or no path: the file manager is not asked, and the
        // window says why.
        for (const QString &nothing : {QStringLiteral("/Applications/Gone.app"), QString()}) {
            QVERIFY(QMetaObject::invokeMethod(model.links(), "revealPath", Q_ARG(QString, nothing)));
            // Still only the first path, so neither failing call got as far as the workspace.
            QCOMPARE(f.workspace->revealed, QStringList{here});
            QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("This app is no longer on this Mac.")));
            // Removes the message so that the second pass has to produce its own and can't pass on
            // the one left by the first.
            model.statusMessage()->dismiss();
        }
        // Made after the dismissals above, so that only signals caused by the copy are counted.
        QSignalSpy messages(model.statusMessage(), &StatusMessage::messageChanged);
        // An earlier text is put there first, so that last() shows that the copy really added the
        // new one.
        f.pasteboard->texts = {QStringLiteral("earlier")};
        QVERIFY(QMetaObject::invokeMethod(model.links(), "copyToPasteboard", Q_ARG(QString, QStringLiteral("com.example.share"))));
        QCOMPARE(f.pasteboard->texts.last(), QStringLiteral("com.example.share"));
        QCOMPARE(messages.count(), 0);
        QCOMPARE(model.statusMessage()->message(), std::nullopt);
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(ExtensionGroupsTest)
#include "tst_extensiongroups.moc"
