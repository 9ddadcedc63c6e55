#include "ActionFixture.h"
#include "ReportText.h"

#include <QFile>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// The Generated time is a constant, so these comparisons hold only while the report takes its time
// from the fixture's clock. The Rows line is left out because its count differs by test.
const QString header = QStringLiteral(
    "# Quillmere Report\n"
    "\n"
    "- Generated: 2026-07-01T12:00:00Z\n"
    "- Filter: All\n"
    "- Sort: Risk\n");
// This head is written even when there are no rows. Expected rows must keep to these ten columns
// in this order.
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
        // Spaces at the ends go, but a line break there counts as content: the two leading spaces
        // vanish and the final \n still becomes <br>.
        QTest::newRow("ends with a line break") << "  note\n" << "note<br>";
        // A \r\n pair is one break and a lone \r is another, so this gives two <br>, not three.
        QTest::newRow("carriage returns") << "a\r\nb\rc" << "a<br>b<br>c";
        QTest::newRow("leading line break") << "\nx" << "<br>x";
        // Text from outside never becomes markup or a terminal command.
        QTest::newRow("html tag") << "<img src=x onerror=alert(1)>" << "&lt;img src=x onerror=alert(1)&gt;";
        QTest::newRow("script with a line break") << "<script>\n</script>" << "&lt;script&gt;<br>&lt;/script&gt;";
        // The typed ampersand is escaped too; otherwise a viewer would turn the user's "&lt;" into
        // "<".
        QTest::newRow("an entity stays as typed") << "a &lt; b & c" << "a &amp;lt; b &amp; c";
        QTest::newRow("a typed <br> is not a line break") << "a<br>b" << "a&lt;br&gt;b";
        // A control character below 0x20 is replaced by the visible symbol at 0x2400 plus its
        // code: 0x1b becomes U+241B and 0x07 becomes U+2407.
        QTest::newRow("terminal escape") << "App\x1b[31mRed\x07" << "App\u241b[31mRed\u2407";
        // Joined from pieces because a plain C string would end at the NUL, and a "b" right after
        // \x7f would be read as part of the hex escape. Delete has its own symbol, U+2421, outside
        // the 0x2400 sum.
        QTest::newRow("delete and NUL") << QStringLiteral("a\x7f") + QChar(0) + QChar(u'b') << "a\u2421\u2400b";
        // The codes 0x80 to 0x9f have no symbols of their own, so they become the replacement
        // character U+FFFD.
        QTest::newRow("C1 controls") << QStringLiteral("a\u009b31m\u0085b") << "a\ufffd31m\ufffdb";
        // The vertical tab and spaces at the ends are trimmed as white space before escaping.
        // Inside, a tab stays as it is and a form feed becomes U+240C.
        QTest::newRow("controls inside, white space at the ends")
            << QStringLiteral("\v x\ty\fz \t") << "x\ty\u240cz";
        // Escape is not white space, so trimming leaves it to be made visible.
        QTest::newRow("control at an end stays visible") << "\x1bx\x1b" << "\u241bx\u241b";
        QTest::newRow("bar in markup") << "<a|b>" << "&lt;a\\|b&gt;";
        // Nothing to do: the text as it is.
        QTest::newRow("plain") << "Zoom 5.1 (x86_64) ~ä€" << "Zoom 5.1 (x86_64) ~ä€";
        QTest::newRow("non-Latin") << QStringLiteral("Телеграм 微信 واتساب 🙂") << QStringLiteral("Телеграм 微信 واتساب 🙂");
        QTest::newRow("Unicode spaces at the ends") << QStringLiteral("\u00a0x y\u2003") << "x y";
        // U+0085 counts as white space, so at an end it is trimmed; in the middle, as in the C1
        // row, it becomes U+FFFD.
        QTest::newRow("next line at the end") << QStringLiteral("x\u0085") << "x";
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
        QCOMPARE(model.reportExport()->markdownReport(), header + QStringLiteral("- Rows: 0\n\n") + tableHead);
    }

    void rowsAndTheRemovedSection()
    {
        ActionFixture f;
        // This folder really exists, so the Missing cell for Ax reads No. Cam is given no path and
        // reads Yes.
        const QString present = f.home.filePath(QStringLiteral("Applications/Cam.app"));
        QVERIFY(QDir().mkpath(present));
        Grant high = TestGrant(QStringLiteral("kTCCServiceAccessibility"), QStringLiteral("com.example.ax")).in(actionDb).named(QStringLiteral("Ax | Tool")).at(present);
        high.riskRank = 95;
        high.lastModified = QStringLiteral("2026-06-30T18:12:00Z");
        Grant denied = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).named(QStringLiteral("Cam")).withState(QStringLiteral("denied"));
        denied.riskRank = 60;
        // Too short to hold a full date, so the Modified cell stays empty, while the other grant's
        // timestamp is cut to 2026-06-30.
        denied.lastModified = QStringLiteral("2026-06");
        // Given with the lower risk first, so the expected order, 95 before 60, can only come from
        // the report's own sorting.
        f.grants = {denied, high};
        AppModel &model = f.start();

        JournalEntry note = JournalEntry::placeholder(high.journalKey(), f.clock);
        note.status = JournalStatus::reviewLater;
        // One day before the fixture's clock, which makes Review Due read Yes.
        note.reviewDate = f.clock.addDays(-1);
        note.note = QStringLiteral("line one\r\nline two | more\n");
        f.storeJournal({{high.journalKey(), note}});
        // Marks the first grant as new and adds one removed entry. That entry has no modification
        // date, so its last cell is empty.
        f.showBaselineChanges({{{high.journalKey(), GrantChangeKind::new_}},
                               {GrantSnapshotEntry{QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("Old|App"),
                                                   QStringLiteral("com.example.old"), QStringLiteral("Camera"),
                                                   QStringLiteral("allowed"), std::nullopt}}});

        // Cam has no journal entry and no change mark, hence Unknown, No and the empty cells. An
        // empty cell keeps both its padding spaces.
        const QString rows = QStringLiteral(
            "| Ax \\| Tool | com.example.ax | Accessibility | High | New | Review later | Yes | No | 2026-06-30 | "
            "line one<br>line two \\| more<br> |\n"
            "| Cam | com.example.cam | Camera | Medium |  | Unknown | No | Yes |  |  |\n");
        const QString removed = QStringLiteral(
            "\n## Gone Since Last Scan\n\n"
            "| App | Identifier | Permission | Last Modified |\n"
            "| --- | --- | --- | --- |\n"
            "| Old\\|App | com.example.old | Camera |  |\n");
        QCOMPARE(model.reportExport()->markdownReport(), header + QStringLiteral("- Rows: 2\n\n") + tableHead + rows + removed);

        // The search picks the rows and the count; the removed section is not searched.
        model.selection()->setSearchText(QStringLiteral("cam"));
        // The search leaves only Cam, so the count drops from 2 to 1, yet the Filter line still
        // reads All: it does not reflect the search.
        QCOMPARE(model.reportExport()->markdownReport(),
                 header + QStringLiteral("- Rows: 1\n\n") + tableHead
                     + QStringLiteral("| Cam | com.example.cam | Camera | Medium |  | Unknown | No | Yes |  |  |\n")
                     + removed);
    }

    // Every cell of both tables comes from outside (a database row, the
    // baseline file, the user's note): a hostile text in any of them reaches
    // the file escaped, with no raw markup and no control character.
    void hostileTextsInEveryCell_data()
    {
        QTest::addColumn<QString>("hostile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("image tag") << "<img src=x onerror=alert(1)>" << "&lt;img src=x onerror=alert(1)&gt;";
        QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("terminal title escape") << "\x1b]0;owned\x07" << "\u241b]0;owned\u2407";
        QTest::newRow("8-bit escape") << QStringLiteral("\u009b2J") << "\ufffd2J";
    }
    // Puts the same hostile text into each outside field behind a prefix of its own, so a cell
    // that is swapped or left unescaped fails its own comparison.
    void hostileTextsInEveryCell()
    {
        QFETCH(QString, hostile);
        QFETCH(QString, shown);
        ActionFixture f;
        Grant grant = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("id.") + hostile)
                          .in(actionDb)
                          .named(QStringLiteral("name ") + hostile);
        grant.permission = QStringLiteral("perm ") + hostile;
        // The digits make even the three-character hostile text longer than a date; a value that
        // is too short gives an empty cell and would test nothing.
        grant.lastModified = hostile + QStringLiteral("0123456789");
        f.grants = {grant};
        AppModel &model = f.start();
        // The key is taken after the grant's fields are final, so the note is stored under the key
        // of the grant the model was given.
        JournalEntry note = JournalEntry::placeholder(grant.journalKey(), f.clock);
        note.note = QStringLiteral("note ") + hostile;
        f.storeJournal({{grant.journalKey(), note}});
        f.showBaselineChanges({{},
                               {GrantSnapshotEntry{QStringLiteral("k"), QStringLiteral("k"),
                                                   QStringLiteral("old ") + hostile, QStringLiteral("oldid ") + hostile,
                                                   QStringLiteral("oldperm ") + hostile, QStringLiteral("allowed"),
                                                   hostile + QStringLiteral("0123456789")}}});

        const QString report = model.reportExport()->markdownReport();
        // Shortened first and escaped second: the other way round, the cut could fall inside an
        // entity such as &lt;.
        const QString modified = markdownTableCell(shortDate(hostile + QStringLiteral("0123456789")));
        QVERIFY2(report.contains(QStringLiteral("| name %1 | id.%1 | perm %1 | ").arg(shown)), qPrintable(report));
        // Both values go into one arg() call, which fills the markers in a single pass, so a
        // marker inside a value would not be replaced in turn.
        QVERIFY2(report.contains(QStringLiteral(" | %1 | note %2 |\n").arg(modified, shown)), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("| old %1 | oldid %1 | oldperm %1 | %2 |\n").arg(shown, modified)),
                 qPrintable(report));
        // Holds only because no hostile row contains a line break; one that did would rightly
        // produce a <br> and fail here.
        QVERIFY(!report.contains(QLatin1Char('<')));
        // A newline is the only control character allowed, since it ends the report's own lines. A
        // tab would fail too, although a cell may keep one. The failure message gives the code in
        // hex.
        for (const QChar c : report)
            QVERIFY2(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7f && !(c.unicode() >= 0x80 && c.unicode() <= 0x9f)),
                     qPrintable(QString::number(c.unicode(), 16)));
    }

    void exportWritesTheReportOfTheMomentItWasAsked()
    {
        ActionFixture f;
        f.grants = {TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.cam")).in(actionDb).unnamed()};
        AppModel &model = f.start();
        // Taken before the export is asked for; the search changed below would empty the table if
        // the text were built only when the panel answers.
        const QString expected = model.reportExport()->markdownReport();

        model.reportExport()->exportMarkdown();
        QCOMPARE(f.savePanel->requests.size(), 1);
        const SavePanelRequest &request = f.savePanel->requests.first();
        QCOMPARE(request.title, QStringLiteral("Export Report"));
        QCOMPARE(request.message,
                 QStringLiteral("Save a Markdown report of the permissions Quillmere can see, plus your notes."));
        QCOMPARE(request.fileName, QStringLiteral("Quillmere Report.md"));
        QVERIFY(request.canCreateDirectories);
        QCOMPARE(request.fileExtension, QStringLiteral("md"));

        model.selection()->setSearchText(QStringLiteral("nothing matches")); // changes while the panel is open
        const QString target = f.home.filePath(QStringLiteral("Documents/Quillmere Report.md"));
        // The target already has other content, so the comparison also shows that the export
        // replaces the file instead of adding to it.
        QVERIFY(writeFile(target, "old"));
        f.savePanel->answer(target);
        QCOMPARE(readAll(target), expected.toUtf8());
        QCOMPARE(model.statusMessage()->message(), std::optional<QString>(QStringLiteral("Report exported.")));

        // Clears the success message, so that finding none after the cancelled export means
        // cancelling sets none.
        model.statusMessage()->dismiss();
        model.reportExport()->exportMarkdown();
        f.savePanel->answer(std::nullopt); // cancelled
        QCOMPARE(model.statusMessage()->message(), std::nullopt);

        // A place that cannot be written: the message says so, the file is left alone.
        QVERIFY(QDir().mkpath(f.home.filePath(QStringLiteral("Documents/folder.md"))));
        // A folder stands where the file should go, so the write fails whatever rights the test
        // runs with, even as root.
        model.reportExport()->exportMarkdown();
        f.savePanel->answer(f.home.filePath(QStringLiteral("Documents/folder.md")));
        QVERIFY(model.statusMessage()->message()->startsWith(QLatin1String("Export failed: ")));
        QVERIFY(QFileInfo(f.home.filePath(QStringLiteral("Documents/folder.md"))).isDir());

        // The model is gone before the answer: nothing is written.
        model.reportExport()->exportMarkdown();
        // The panel belongs to the fixture and outlives the model, so its pending answer still
        // arrives and must not reach the destroyed model.
        f.model.reset();
        const QString late = f.home.filePath(QStringLiteral("Documents/late.md"));
        f.savePanel->answer(late);
        QVERIFY(!QFile::exists(late));
    }
};

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
