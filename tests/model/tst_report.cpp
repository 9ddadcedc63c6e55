#include "ActionFixture.h"
#include "ReportText.h"

#include <QFile>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

const QString header = QStringLiteral(
    "# Quillmere Report\n"
    "\n"
    "- Generated: 2026-07-01T12:00:00Z\n"
    "- Filter: All\n"
    "- Sort: Risk\n");
const QString tableHead = QStringLiteral(
    "| App | Identifier | Permission | Risk | Change | Status | Review Due | Missing | Modified | Note |\n"
    "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");

} // namespace

class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("two lines") << "first\nsecond" << "first<br>second";
        QTest::newRow("bar") << "a|b" << "a\\|b";
        QTest::newRow("spaces only") << "   " << "";
        QTest::newRow("ends with a line break") << "  note\n" << "note<br>";
        QTest::newRow("carriage returns") << "a\r\nb\rc" << "a<br>b<br>c";
        QTest::newRow("leading line break") << "\nx" << "<br>x";
    }
    void cells()
    {
        QFETCH(QString, text);
        QTEST(markdownTableCell(text), "cell");
    }

    void noGrants()
    {
        ActionFixture f;
        AppModel &model = f.start();
        QCOMPARE(model.markdownReport(), header + QStringLiteral("- Rows: 0\n\n") + tableHead);
    }

    void rowsAndTheRemovedSection()
    {
        ActionFixture f;
        const QString present = f.home.filePath(QStringLiteral("Applications/Cam.app"));
        QVERIFY(QDir().mkpath(present));
        Grant high = TestGrant(QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("com.example.ax")).in(actionDb).named(QStringLiteral("Ax | Tool")).at(present);
        high.riskRank = 95;
        high.lastModified = QStringLiteral("2026-06-30T18:12:00Z");
        Grant denied = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).named(QStringLiteral("Cam")).withState(QStringLiteral("denied"));
        denied.riskRank = 60;
        denied.lastModified = QStringLiteral("2026-06");
        f.grants = {denied, high};
        AppModel &model = f.start();

        JournalEntry note = JournalEntry::placeholder(high.journalKey(), f.clock);
        note.status = JournalStatus::reviewLater;
        note.reviewDate = f.clock.addDays(-1);
        note.note = QStringLiteral("line one\r\nline two | more\n");
        model.setJournalEntries({{high.journalKey(), note}});
        model.setChangeMarkers({{high.journalKey(), GrantChangeKind::new_}});
        model.setRemovedGrants({GrantSnapshotEntry{QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("Old|App"),
                                                   QStringLiteral("com.example.old"), QStringLiteral("Camera"),
                                                   QStringLiteral("allowed"), std::nullopt}});

        const QString rows = QStringLiteral(
            "| Ax \\| Tool | com.example.ax | Accessibility | High | New | Review later | Yes | No | 2026-06-30 | "
            "line one<br>line two \\| more<br> |\n"
            "| Cam | com.example.cam | Camera | Medium |  | Unknown | No | Yes |  |  |\n");
        const QString removed = QStringLiteral(
            "\n## Gone Since Last Scan\n\n"
            "| App | Identifier | Permission | Last Modified |\n"
            "| --- | --- | --- | --- |\n"
            "| Old\\|App | com.example.old | Camera |  |\n");
        QCOMPARE(model.markdownReport(), header + QStringLiteral("- Rows: 2\n\n") + tableHead + rows + removed);

        // The search picks the rows and the count; the removed section is not searched.
        model.setSearchText(QStringLiteral("cam"));
        QCOMPARE(model.markdownReport(),
                 header + QStringLiteral("- Rows: 1\n\n") + tableHead
                     + QStringLiteral("| Cam | com.example.cam | Camera | Medium |  | Unknown | No | Yes |  |  |\n")
                     + removed);
    }

    void exportWritesTheReportOfTheMomentItWasAsked()
    {
        ActionFixture f;
        f.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).unnamed()};
        AppModel &model = f.start();
        const QString expected = model.markdownReport();

        model.exportMarkdown();
        QCOMPARE(f.savePanel->requests.size(), 1);
        const SavePanelRequest &request = f.savePanel->requests.first();
        QCOMPARE(request.title, QStringLiteral("Export Report"));
        QCOMPARE(request.message,
                 QStringLiteral("Save a Markdown report of the permissions Quillmere can see, plus your notes."));
        QCOMPARE(request.fileName, QStringLiteral("Quillmere Report.md"));
        QVERIFY(request.canCreateDirectories);
        QCOMPARE(request.fileExtension, QStringLiteral("md"));

        model.setSearchText(QStringLiteral("nothing matches")); // changes while the panel is open
        const QString target = f.home.filePath(QStringLiteral("Documents/Quillmere Report.md"));
        QVERIFY(writeFile(target, "old"));
        f.savePanel->answer(target);
        QCOMPARE(readAll(target), expected.toUtf8());
        QCOMPARE(model.actionMessage(), std::optional<QString>(QStringLiteral("Report exported.")));

        model.setActionMessage(std::nullopt);
        model.exportMarkdown();
        f.savePanel->answer(std::nullopt); // cancelled
        QCOMPARE(model.actionMessage(), std::nullopt);

        // A place that cannot be written: the message says so, the file is left alone.
        QVERIFY(QDir().mkpath(f.home.filePath(QStringLiteral("Documents/folder.md"))));
        model.exportMarkdown();
        f.savePanel->answer(f.home.filePath(QStringLiteral("Documents/folder.md")));
        QVERIFY(model.actionMessage()->startsWith(QLatin1String("Export failed: ")));
        QVERIFY(QFileInfo(f.home.filePath(QStringLiteral("Documents/folder.md"))).isDir());

        // The model is gone before the answer: nothing is written.
        model.exportMarkdown();
        f.model.reset();
        const QString late = f.home.filePath(QStringLiteral("Documents/late.md"));
        f.savePanel->answer(late);
        QVERIFY(!QFile::exists(late));
    }
};

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
