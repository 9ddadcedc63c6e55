#include "ActionFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

InstalledExtension extension(const QString &name, const QString &label, int order,
                             const std::optional<QString> &parent = std::nullopt,
                             const std::optional<QString> &parentID = std::nullopt)
{
    InstalledExtension e;
    e.id = label + QLatin1Char('|') + name + parent.value_or(QString());
    e.extensionBundleID = QStringLiteral("com.example.") + name;
    e.displayName = name;
    e.typeLabel = label;
    e.typeOrder = order;
    e.parentAppPath = parent;
    e.parentBundleID = parentID;
    return e;
}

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
        const QString otherZip = QStringLiteral("/Users/me/Applications/Zip.app");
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
        const QList<ExtensionGroup> groups = model.extensionGroups();
        QCOMPARE(titles(groups), (QStringList{"Actions:1", "File System Extensions:1", "Quick Look:1", "Sharing:2", "Widgets:1"}));
        const ExtensionGroup &sharing = groups.at(3);
        QCOMPARE(sharing.id, QStringLiteral("type|Sharing"));
        QCOMPARE(sharing.subtitle, QStringLiteral("Add destinations to the system Share menu."));
        QCOMPARE(sharing.symbol, std::optional<QString>(QStringLiteral("square.and.arrow.up")));
        QCOMPARE(sharing.iconPath, std::nullopt);
        QCOMPARE(names(sharing.items), (QStringList{"alpha share", "zeta share"}));
        // A label outside the thirteen gets the generic texts.
        QCOMPARE(groups.at(4).subtitle, QStringLiteral("App extension registered with macOS."));
        QCOMPARE(groups.at(4).symbol, std::optional<QString>(QStringLiteral("puzzlepiece.extension")));
        QCOMPARE(extensionTypeSymbol(QStringLiteral("sharing")), QStringLiteral("puzzlepiece.extension"));
        QCOMPARE(extensionTypeDescription(QStringLiteral("Dock Tiles")),
                 QStringLiteral("Customize the app's Dock icon \u2014 badges, menus, or previews."));
    }

    void byApp()
    {
        ActionFixture f;
        f.extensions = sample();
        AppModel &model = f.start();
        model.setExtensionGrouping(ExtensionGrouping::byApp);
        const QList<ExtensionGroup> groups = model.extensionGroups();
        // Named after each app's first extension; two apps of one name stay apart; macOS last.
        QCOMPARE(titles(groups), (QStringList{"Odd:1", "Quick:1", "zeta share:3", "macOS:1"}));
        const ExtensionGroup &notes = groups.at(2);
        QCOMPARE(notes.id, QStringLiteral("app|/Applications/Notes.app"));
        QCOMPARE(notes.subtitle, QStringLiteral("com.example.notes"));
        QCOMPARE(notes.iconPath, std::optional<QString>(QStringLiteral("/Applications/Notes.app")));
        QCOMPARE(notes.symbol, std::nullopt);
        QCOMPARE(names(notes.items), (QStringList{"Preview", "alpha share", "zeta share"}));
        QCOMPARE(groups.at(0).subtitle, QString());
        const ExtensionGroup &system = groups.last();
        QCOMPARE(system.id, QStringLiteral("app|__system__"));
        QCOMPARE(system.subtitle, QStringLiteral("Built-in system extensions"));
        QCOMPARE(system.symbol, std::optional<QString>(QStringLiteral("apple.logo")));
    }

    void selectionAndListModel()
    {
        ActionFixture f;
        AppModel &model = f.start();
        ExtensionGroupListModel *list = model.extensionGroupModel();
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.selectedExtensionGroup(), std::nullopt);
        QCOMPARE(list->rowCount(), 0);

        QSignalSpy resets(list, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &AppModel::extensionGroupsChanged);
        model.setExtensions(sample());
        QCOMPARE(list->rowCount(), 5);
        QCOMPARE(list->data(list->index(3), ExtensionGroupListModel::TitleRole).toString(), QStringLiteral("Sharing"));
        QCOMPARE(model.selectedExtensionGroup()->id, QStringLiteral("type|Actions")); // none chosen: the first

        model.setSelectedExtensionGroupID(QStringLiteral("type|Sharing"));
        QCOMPARE(model.selectedExtensionGroup()->title, QStringLiteral("Sharing"));
        QCOMPARE(model.property("selectedExtensionGroup").value<ExtensionGroup>().title, QStringLiteral("Sharing"));
        const int resetsBefore = int(resets.count());
        model.setExtensions(sample()); // same groups after a rescan: the list keeps its place
        QCOMPARE(resets.count(), resetsBefore);
        QCOMPARE(model.selectedExtensionGroup()->title, QStringLiteral("Sharing"));

        model.setExtensionGrouping(ExtensionGrouping::byApp); // the old id matches no group
        QCOMPARE(resets.count(), resetsBefore + 1);
        QCOMPARE(model.selectedExtensionGroup()->title, QStringLiteral("Odd"));
        QVERIFY(changed.count() >= 3);
    }
};

QTEST_GUILESS_MAIN(ExtensionGroupsTest)
#include "tst_extensiongroups.moc"
