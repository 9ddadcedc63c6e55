// The report made from a plain input alone: which grants it keeps, in what
// order, and the whole text it writes of them.
#include "GrantReport.h"
#include "RowState.h"
#include "TestGrant.h"

#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Every date in the fixture and the expected report hangs on this fixed instant, so the results
// don't change with the day the tests run.
const QDateTime now = QDateTime(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());

// Three grants as a scan gives them, one of each band; what the journal, the
// baseline and the disk say of them; and one grant gone since.
struct Fixture {
    QList<Grant> grants;
    // The name has angle brackets so that the report must escape them: "Old <App>" comes out as
    // "Old &lt;App&gt;". Of the timestamp only the day, 2026-05-02, is printed.
    QList<GrantSnapshotEntry> removed{GrantSnapshotEntry{
        QStringLiteral("k"), QStringLiteral("k"), QStringLiteral("Old <App>"), QStringLiteral("com.example.old"),
        QStringLiteral("Camera"), QStringLiteral("allowed"), QStringLiteral("2026-05-02T08:00:00Z")}};
    // In the cache true means missing. The one path in it is alpha cam's, so that row alone reads
    // Yes under Missing.
    RowState rows{.missingPathCache = {{QStringLiteral("/Applications/Gone.app"), true}}, .now = now};
    // What the lists show beside each grant, as the report reads it.
    const RowContext context = rows.context();

    // The member initialisers above, rows.context() among them, have already run when this body
    // starts. The tests still expect the markers and journal filled in here to show in the report,
    // so the context has to see rows as it stands afterwards.
    Fixture()
    {
        // The ranks 90, 60 and 20 give one High, one Medium and one Low row in the report.
        Grant recorder = TestGrant(QStringLiteral("kTCCServiceScreenCapture"), QStringLiteral("com.example.zeta"))
                             .named(QStringLiteral("Zeta Recorder"))
                             .at(QStringLiteral("/Applications/Zeta.app"))
                             .withRank(90);
        // Only this grant has a modified time. It prints as the day, 2026-06-30, and the other two
        // rows leave that cell blank.
        recorder.lastModified = QStringLiteral("2026-06-30T18:12:00Z");
        const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.alpha"))
                                 .named(QStringLiteral("alpha cam"))
                                 .at(QStringLiteral("/Applications/Gone.app"))
                                 .withRank(60);
        const Grant microphone = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.mic"))
                                     .named(QStringLiteral("Mic Tool"))
                                     .at(QStringLiteral("/Applications/Mic.app"))
                                     .withState(QStringLiteral("denied"))
                                     .withRank(20);
        grants = {recorder, camera, microphone};
        // The camera grant gets neither a marker here nor a journal entry below. That is why its
        // row has an empty Change, the status Unknown and no note, and why it is the one that
        // needs a note.
        rows.markers = {{recorder.journalKey(), GrantChangeKind::new_},
                         {microphone.journalKey(), GrantChangeKind::disabled}};
        JournalEntry due = JournalEntry::placeholder(recorder.journalKey(), now);
        due.status = JournalStatus::reviewLater;
        // One day before now, so the review is already due and the row says Yes.
        due.reviewDate = now.addDays(-1);
        // A raw line break or pipe would break the table row, so the note holds both: they must
        // come out as <br> and \|.
        due.note = QStringLiteral("check it\nsoon | maybe");
        JournalEntry soon = JournalEntry::placeholder(microphone.journalKey(), now);
        soon.status = JournalStatus::removeSoon;
        soon.note = QStringLiteral("old");
        rows.journal = {{recorder.journalKey(), due}, {microphone.journalKey(), soon}};
    }

    // Holds the fixture's whole data each time; only the filter, the sort and the search differ
    // between cases.
    ReportInput input(GrantFilter filter, GrantSort sort, const QString &search = QString()) const
    {
        // Designated initialisers must follow the order in which ReportInput declares its members.
        return {.generatedAt = QStringLiteral("2026-07-01T12:00:00Z"),
                .filter = filter,
                .sort = sort,
                .searchText = search,
                .grants = grants,
                .removed = removed,
                .context = context};
    }
};

// Turns the places the report keeps into app names, in report order. A place is an index into the
// input's grants, so the input must come from this same fixture. Each grant needs a display name,
// because the optional is dereferenced unchecked.
QStringList reportedApps(const Fixture &f, const ReportInput &input)
{
    QStringList apps;
    for (const qsizetype place : GrantReport(input).places())
        apps.append(*f.grants.at(place).app.displayName);
    return apps;
}

} // namespace

class GrantReportTest : public QObject {
    Q_OBJECT
private slots:
    void wholeReport()
    {
        const Fixture f;
        // Sorting by app ignores case: "alpha cam" comes before "Mic Tool", though a plain
        // comparison of character codes would put the capital M first. "Rows: 3" counts the grants
        // kept and leaves out the removed one, which has its own table.
        const QString expected = QStringLiteral(
            "# Quillmere Report\n"
            "\n"
            "- Generated: 2026-07-01T12:00:00Z\n"
            "- Filter: All\n"
            "- Sort: App\n"
            "- Rows: 3\n"
            "\n"
            "| App | Identifier | Permission | Risk | Change | Status | Review Due | Missing | Modified | Note |\n"
            "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n"
            "| alpha cam | com.example.alpha | Camera | Medium |  | Unknown | No | Yes |  |  |\n"
            "| Mic Tool | com.example.mic | Microphone | Low | Turned off | Remove soon | No | No |  | old |\n"
            "| Zeta Recorder | com.example.zeta | ScreenCapture | High | New | Review later | Yes | No | 2026-06-30 | "
            "check it<br>soon \\| maybe |\n"
            "\n"
            "## Gone Since Last Scan\n"
            "\n"
            "| App | Identifier | Permission | Last Modified |\n"
            "| --- | --- | --- | --- |\n"
            "| Old &lt;App&gt; | com.example.old | Camera | 2026-05-02 |\n");
        QCOMPARE(GrantReport(f.input(GrantFilter::all, GrantSort::app)).markdown(), expected);
    }

    // Qt Test calls this first, by its _data name, and then runs the test once for each row.
    // Column names and types must match the QFETCH lines there.
    void filterSortAndSearchPickTheRows_data()
    {
        QTest::addColumn<GrantFilter>("filter");
        QTest::addColumn<GrantSort>("sort");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("apps");
        // Highest rank first: 90, 60, 20.
        const QStringList byRisk{QStringLiteral("Zeta Recorder"), QStringLiteral("alpha cam"), QStringLiteral("Mic Tool")};
        QTest::newRow("all, by risk") << GrantFilter::all << GrantSort::risk << QString() << byRisk;
        // The two grants with a marker, one new and one turned off.
        QTest::newRow("changes") << GrantFilter::changes << GrantSort::risk << QString()
                                 << QStringList{QStringLiteral("Zeta Recorder"), QStringLiteral("Mic Tool")};
        QTest::newRow("missing app") << GrantFilter::missingApp << GrantSort::risk << QString()
                                     << QStringList{QStringLiteral("alpha cam")};
        QTest::newRow("needs note") << GrantFilter::needsNote << GrantSort::risk << QString()
                                    << QStringList{QStringLiteral("alpha cam")};
        QTest::newRow("review due") << GrantFilter::reviewDue << GrantSort::risk << QString()
                                    << QStringList{QStringLiteral("Zeta Recorder")};
        QTest::newRow("review later") << GrantFilter::reviewLater << GrantSort::risk << QString()
                                      << QStringList{QStringLiteral("Zeta Recorder")};
        QTest::newRow("remove soon") << GrantFilter::removeSoon << GrantSort::risk << QString()
                                     << QStringList{QStringLiteral("Mic Tool")};
        // Rank 60 is Medium and stays out; only 90 passes.
        QTest::newRow("high risk") << GrantFilter::highRisk << GrantSort::risk << QString()
                                   << QStringList{QStringLiteral("Zeta Recorder")};
        // The text is found in the identifier, not the name: com.example.mic has it, while .alpha
        // and .zeta do not.
        QTest::newRow("searched") << GrantFilter::all << GrantSort::risk << QStringLiteral("com.example.m")
                                  << QStringList{QStringLiteral("Mic Tool")};
        // The filter and the search must both hold. "alpha" finds alpha cam, but that grant has no
        // marker, so nothing is left.
        QTest::newRow("changes, searched: none") << GrantFilter::changes << GrantSort::risk << QStringLiteral("alpha")
                                                 << QStringList{};
    }
    void filterSortAndSearchPickTheRows()
    {
        QFETCH(GrantFilter, filter);
        QFETCH(GrantSort, sort);
        QFETCH(QString, search);
        QFETCH(QStringList, apps);
        const Fixture f;
        QCOMPARE(reportedApps(f, f.input(filter, sort, search)), apps);
    }
};

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(GrantReportTest)
#include "tst_grantreport.moc"
