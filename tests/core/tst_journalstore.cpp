/*
 * Checks the journal's file format and its saves by way of the bytes on disk: a test writes a
 * file, lets a JournalStore load, edit and save it, then compares the bytes or reads them back
 * through a second store. Several stores on one path play several running copies of the app, each
 * with its own view until a load or a save brings in what the others wrote. Edits go through
 * saveEdit, which throws a StoreError when nothing could be saved, or through saveEdits, whose
 * result tells what was saved, refused or merged. A FixedClock makes dates and the names of files
 * moved aside predictable.
 */
#include "JournalSaving.h"
#include "FakePlatform.h"
#include "TestGrant.h"
#include "FixedClock.h"
#include "IsoDate.h"
#include "JournalStore.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TextOrder.h"
#include "FileLock.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

// Both types are columns of the reviewDue table, and QTest keeps its columns as meta types, so
// they must be declared before the first use of addColumn or QFETCH with them.
Q_DECLARE_METATYPE(qm::JournalStatus)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Gives the permission bits without the file type, so that a folder and a file can both be
// compared with plain octal numbers. A path that cannot be examined gives -1, which no mode
// equals, so a missing file fails the comparison.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The grants made here differ in their client alone. The tests rely on two clients giving two
// journal keys, and on the same client giving the same key each time.
Grant grantFor(const QString &client)
{
    return qm::test::TestGrant(QStringLiteral("kTCCServiceCamera"), client)
        .in(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"))
        .unnamed()
        .noBundleIdentifier()
        .withRank(-1);
}

// Compact, out of order, with a stale duplicate, an unknown member (kept as read) and a null review date.
const QByteArray messyJournal = R"([
{"key":"b.k.","note":"stale","status":"expected","createdAt":"2024-01-01T00:00:00Z","updatedAt":"2024-01-01T00:00:00Z"},
{"key":"b.k.",)"
    // moc misreads a backslash before a quote in raw strings
    "\"note\":\"Video calls \\\"only\\\"\\ncaf\\u00e9\","
    R"("status":"removeSoon","createdAt":"2025-03-01T09:41:07Z",
 "updatedAt":"2025-03-02T10:00:00Z","reviewDate":null,"colour":"blue"},
{"key":"B.k.","note":"","status":"reviewLater","createdAt":"2025-03-01T09:41:07Z","updatedAt":"2025-03-01T09:41:07Z",
 "reviewDate":"2025-04-01T00:00:00Z"}
])";

const QByteArray canonicalJournal = R"([
    {
        "createdAt": "2025-03-01T09:41:07Z",
        "key": "B.k.",
        "note": "",
        "reviewDate": "2025-04-01T00:00:00Z",
        "status": "reviewLater",
        "updatedAt": "2025-03-01T09:41:07Z"
    },
    {
        "colour": "blue",
        "createdAt": "2025-03-01T09:41:07Z",
        "key": "b.k.",
)"
    "        \"note\": \"Video calls \\\"only\\\"\\ncaf\u00e9\",\n"
    R"(        "status": "removeSoon",
        "updatedAt": "2025-03-02T10:00:00Z"
    }
]
)";

// A valid journal whose key differs from those the tests save, so a test can tell the record that
// was there first from the ones it added.
const QByteArray oneRecord = R"([{"key":"k.","note":"kept","status":"expected",
"createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"}])";

} // namespace

// Each test makes its own TestHome and stores, so no state passes from one test to the next. The
// functions ending in _data fill the table for the test named before the ending, which then runs
// once for each row. Where a StoreError is wanted, QFAIL stands after the call inside the try
// block: it marks the test as failed and returns when nothing was thrown.
class JournalStoreTest : public QObject {
    Q_OBJECT
private slots:
    // A member this version does not know keeps its JSON text through any
    // save, its own record's and another's: numbers no double holds
    // included, which a reader that goes through doubles would change or
    // refuse with the whole file.
    void unknownMembersKeepTheirText_data()
    {
        // Each value is put into the file as it stands, as JSON text, and is searched for as text
        // after the saves. Comparing parsed numbers would not do, as two different texts can parse
        // to one double.
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("past unsigned 64 bits' last") << QByteArray("18446744073709551615");
        // One less than -9223372036854775808, the lowest signed 64-bit number, so an integer
        // reader cannot hold it, and a double would round it.
        QTest::newRow("below signed 64 bits' first") << QByteArray("-9223372036854775809");
        QTest::newRow("30 digits") << QByteArray("123456789012345678901234567890");
        // The largest double is about 1.8e308, so a reader going through doubles gets infinity or
        // an error here.
        QTest::newRow("past a double") << QByteArray("1e400");
        QTest::newRow("negative zero") << QByteArray("-0.0");
        // Within a nested value the same holds for each number: 1e400 is too large for a double,
        // -1E-400 too small to differ from zero, and the capital E would not outlast a number
        // being written anew.
        QTest::newRow("nested") << QByteArray(R"({"n":[1e400,-1E-400,0.1]})");
    }
    // Saves twice, as the record takes a different path each time. The first save adds another
    // record, so the one with the unknown member is only carried along; the second changes its
    // note, so the record has to be put together again with the member's text in it.
    void unknownMembersKeepTheirText()
    {
        QFETCH(QByteArray, value);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        QVERIFY(writeFile(path, QByteArrayLiteral(R"([{"key":"k.","note":"kept","status":"expected",)")
                                    + QByteArrayLiteral(R"("createdAt":"2025-01-01T00:00:00Z","updatedAt":)")
                                    + QByteArrayLiteral(R"("2025-01-01T00:00:00Z","later":)") + value + "}]"));
        JournalStore store(path);
        store.load();
        QCOMPARE(store.entry(QStringLiteral("k."))->note, QStringLiteral("kept"));
        // The file was written with no blank after the colon, and the search is for one with a
        // blank. A match thus shows a member laid out by the store's writer with its value's text
        // untouched, not merely the old bytes left in place.
        const QByteArray member = QByteArrayLiteral("\"later\": ") + value;
        saveEdit(store, grantFor(QStringLiteral("com.example.other")),
                 JournalEdit{QStringLiteral("other"), std::nullopt, ReviewDateEdit::leave()});
        QVERIFY2(readAll(path).contains(member), readAll(path).constData());
        JournalEdit own{QStringLiteral("changed"), std::nullopt, ReviewDateEdit::leave()};
        QCOMPARE(int(store.saveEdits({{QStringLiteral("k."), own}}).status), int(JournalSaveResult::Status::saved));
        QVERIFY2(readAll(path).contains(member), readAll(path).constData());
        // A fresh store has nothing in memory to fall back on, so equal entries mean that the file
        // alone gives all the store holds.
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries(), store.entries());
        QCOMPARE(reread.entry(QStringLiteral("k."))->note, QStringLiteral("changed"));
    }

    void statuses()
    {
        // The order is part of what is checked, and the two lists of texts below follow it. The
        // raw values are what the file holds, so changing one makes existing journals unreadable;
        // the display names can differ from them, as "Review later" does from "reviewLater".
        QCOMPARE(allJournalStatuses(), (QList<JournalStatus>{JournalStatus::expected, JournalStatus::unknown,
                                                             JournalStatus::reviewLater, JournalStatus::removeSoon}));
        QStringList raw, names;
        for (JournalStatus s : allJournalStatuses()) {
            raw << journalStatusRawValue(s);
            names << journalStatusDisplayName(s);
            QCOMPARE(journalStatusFromRawValue(journalStatusRawValue(s)), std::optional<JournalStatus>(s));
        }
        QCOMPARE(raw, (QStringList{"expected", "unknown", "reviewLater", "removeSoon"}));
        QCOMPARE(names, (QStringList{"Expected", "Unknown", "Review later", "Remove soon"}));
        // Raw values are matched exactly. Neither another case nor the display name is taken for a
        // status, and nullopt is the answer rather than some default.
        QCOMPARE(journalStatusFromRawValue(QStringLiteral("ReviewLater")), std::nullopt);
        QCOMPARE(journalStatusFromRawValue(QStringLiteral("review later")), std::nullopt);
    }

    // Loads a file in an untidy but valid form, saves it without an edit and expects the canonical
    // bytes. A save therefore writes even when no record changed, and it settles the layout, the
    // order and the duplicates in one go.
    void fileRoundTripIsExact()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("support/Quillmere/Journal.json"));
        QVERIFY(writeFile(path, messyJournal));

        JournalStore store(path);
        store.load();
        // Three records are in the file, two of them under "b.k.". Keys that differ in case only,
        // "b.k." and "B.k.", are two entries.
        QCOMPARE(store.entries().size(), 2);
        const JournalEntry later = store.entries().value(QStringLiteral("b.k."));
        QCOMPARE(later.note, QStringLiteral("Video calls \"only\"\ncaf\u00e9"));
        QCOMPARE(later.status, JournalStatus::removeSoon);
        // A review date of null reads as no date, the same as a member that is absent.
        QCOMPARE(later.reviewDate, std::nullopt);
        QCOMPARE(later.updatedAt, utc(2025, 3, 2, 10));
        QCOMPARE(store.entries().value(QStringLiteral("B.k.")).reviewDate, std::optional(utc(2025, 4, 1)));

        store.save();
        QCOMPARE(readAll(path), canonicalJournal);
        // A file that was read without error is replaced in place, with no copy moved aside.
        QCOMPARE(store.unreadableFileMovedTo(), std::nullopt);

        // The canonical form reads back to the same records and writes itself unchanged.
        JournalStore again(path);
        again.load();
        QCOMPARE(again.entries(), store.entries());
        again.save();
        QCOMPARE(readAll(path), canonicalJournal);
    }

    // A reload reads again only the records another copy changed, every
    // other taken as held by its bytes, and gives what a whole read of the
    // file gives, its bytes as read and unknown members included, for a
    // file we wrote as for one laid out otherwise or that cannot be read.
    void aReloadGivesWhatAWholeReadGives_data()
    {
        // Each row holds the whole file as another copy leaves it, after the reloading store has
        // read the one called before. Rows cover small changes to a file in the writer's layout,
        // the same records in other layouts, and files that must be refused.
        QTest::addColumn<QByteArray>("after");
        // Builds a record as the writer lays it out, four blanks before the braces and eight
        // before the members. The extra members are put before "key", so those passed in should
        // sort ahead of it, as "colour" and "createdAt" do, for the record to be in the writer's
        // order.
        const auto record = [](const char *key, const char *members) {
            return QByteArray("    {\n") + members + "        \"key\": \"" + key
                + "\",\n        \"note\": \"" + key + " note\",\n        \"status\": \"expected\",\n"
                  "        \"updatedAt\": \"2025-01-02T00:00:00Z\"\n    }";
        };
        const char *created = "        \"createdAt\": \"2025-01-01T00:00:00Z\",\n";
        const QByteArray a = record("a.", created);
        // A note with escapes, and a review date.
        const QByteArray b = QByteArray("    {\n") + created
            + "        \"key\": \"b.\",\n        \"note\": \"line\\nnext \\\"q\\\" caf\u00e9 \\ud800\",\n"
              "        \"reviewDate\": \"2025-04-01T00:00:00Z\",\n        \"status\": \"reviewLater\",\n"
              "        \"updatedAt\": \"2025-01-02T00:00:00Z\"\n    }";
        // An unknown member on lines of its own, holding what lies between two records.
        const QByteArray c = QByteArray("    {\n") + created + "        \"key\": \"c.\",\n"
            + "        \"later\": [\n    {\"n\": 1e400\n    },\n    {\n\"m\": -0.0}],\n"
              "        \"note\": \"c. note\",\n        \"status\": \"expected\",\n"
              "        \"updatedAt\": \"2025-01-02T00:00:00Z\"\n    }";
        const QByteArray d = record("d.", "        \"colour\": \"blue\",\n        \"createdAt\": \"2025-01-01T00:00:00Z\",\n");
        // Joins records into a file as the writer does: one bracket to a line, a comma and a line
        // end between records, and a line end last. An empty list still takes two lines.
        const auto laidOut = [](const QList<QByteArray> &records) {
            return records.isEmpty() ? QByteArray("[\n]\n") : "[\n" + records.join(",\n") + "\n]\n";
        };
        // Must stay the same, byte for byte, as the before built in the test function below. If
        // the two drift apart, the row "unchanged" becomes a change, and the other rows no longer
        // change just the one thing they name.
        const QByteArray before = laidOut({a, b, d});
        QTest::newRow("unchanged") << before;
        QTest::newRow("a note changed") << laidOut({QByteArray(a).replace("a. note", "a. changed"), b, d});
        QTest::newRow("a status and date changed")
            << laidOut({a, QByteArray(b).replace("reviewLater", "removeSoon").replace("2025-04-01", "2026-04-01"), d});
        QTest::newRow("a record added") << laidOut({a, record("aa.", created), b, d});
        QTest::newRow("a record added first and last")
            << laidOut({record("0.", created), a, b, d, record("z.", created)});
        QTest::newRow("a record removed") << laidOut({a, d});
        QTest::newRow("every record removed") << laidOut({});
        // The same records with none of their bytes changed, only their places, so matching
        // records by position would pair the wrong ones.
        QTest::newRow("reordered") << laidOut({d, b, a});
        // The key "a." comes twice, and the later record holds the value. Taking the first as
        // already known and stopping there would miss the note "a. again".
        QTest::newRow("a later duplicate") << laidOut({a, b, d, QByteArray(a).replace("a. note", "a. again")});
        QTest::newRow("an unknown member added")
            << laidOut({a, b, QByteArray(d).replace("\"colour\": \"blue\",\n", "\"colour\": \"blue\",\n        \"z\": 1,\n")});
        QTest::newRow("an unknown member changed") << laidOut({a, b, QByteArray(d).replace("blue", "red")});
        // The value of "later" has lines that look just like the end of one record and the start
        // of the next. Cutting the file at such lines without following the nesting would split
        // this record in two.
        QTest::newRow("an unknown member on lines of its own") << laidOut({a, b, c, d});
        // Moves createdAt from the front of the record to behind the status. The record's values
        // are unchanged, but its bytes are not those the writer would give.
        QTest::newRow("members out of order")
            << laidOut({QByteArray(a).replace("        \"createdAt\": \"2025-01-01T00:00:00Z\",\n", "")
                            .replace("\"status\": \"expected\",\n", "\"status\": \"expected\",\n" + QByteArray(created)),
                        b, d});
        QTest::newRow("a key written escaped") << laidOut({QByteArray(a).replace("\"key\": \"a.\"", "\"key\": \"\\u0061.\""), b, d});
        QTest::newRow("a date written escaped")
            << laidOut({QByteArray(a).replace("2025-01-01T00", "2025\\u002d01-01T00"), b, d});
        // The values stay the same, but no line ends as the writer's do, so places found by
        // looking for the writer's line ends are not there.
        QTest::newRow("lines ended CRLF") << QByteArray(before).replace("\n", "\r\n");
        QTest::newRow("reformatted compact")
            << QJsonDocument::fromJson(laidOut({a, b, QByteArray(d).replace("a. note", "a. changed")}))
                   .toJson(QJsonDocument::Compact);
        // Puts a line holding one blank between the last record and the closing bracket. JSON
        // allows it, the writer never makes it.
        QTest::newRow("blanks before the end") << laidOut({a, b, d}).replace("\n]\n", "\n \n]\n");
        // Drops the line end after the closing bracket, which leaves a complete list that is one
        // byte shorter than the writer's.
        QTest::newRow("nothing after the list") << laidOut({a, b, d}).chopped(1);
        // Nested as deep as the file may hold, and one level more.
        for (const int depth : {JsonText::maxNesting - 2, JsonText::maxNesting - 1}) {
            const QByteArray deep = QByteArray("        \"deep\": ") + QByteArray(depth, '[') + QByteArray(depth, ']') + ",\n";
            QTest::addRow("nested %d deep in a record", depth + 2) << laidOut({a, b, record("c.", deep + created), d});
        }
        // The comma after the only member makes this invalid JSON, although its first and last
        // lines look like any record's.
        QTest::newRow("a record that is no object") << laidOut({a, "    {\n        \"key\": \"x.\",\n    }", d});
        // Renaming the member leaves a valid object with an unknown "notes" and no "note", which a
        // record must have.
        QTest::newRow("a record that lacks its note")
            << laidOut({a, QByteArray(b).replace("\"note\": ", "\"notes\": "), d});
        // Turns the empty object into two, parted by the very bytes that part two records. Each is
        // valid JSON, but neither has the members a record needs.
        QTest::newRow("a record split where records meet") << laidOut({a, "    {\n    }", d}).replace("{\n    }", "{\n    },\n    {\n    }");
        QTest::newRow("no list") << QByteArray("{}\n");
    }
    // Compares two ways to the same records. The store called reloading has read an older file and
    // calls loadIfChanged once it was replaced; the store called whole reads the new bytes with a
    // plain load from a folder of its own. Both must end with the same entries or the same error,
    // and then write the same bytes, which also covers what the entries do not show, such as
    // unknown members and the text kept for each record.
    void aReloadGivesWhatAWholeReadGives()
    {
        QFETCH(QByteArray, after);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const QByteArray created = "        \"createdAt\": \"2025-01-01T00:00:00Z\",\n";
        const auto record = [&](const char *key, const QByteArray &members) {
            return QByteArray("    {\n") + members + "        \"key\": \"" + key
                + "\",\n        \"note\": \"" + key + " note\",\n        \"status\": \"expected\",\n"
                  "        \"updatedAt\": \"2025-01-02T00:00:00Z\"\n    }";
        };
        const QByteArray b = QByteArray("    {\n") + created
            + "        \"key\": \"b.\",\n        \"note\": \"line\\nnext \\\"q\\\" caf\u00e9 \\ud800\",\n"
              "        \"reviewDate\": \"2025-04-01T00:00:00Z\",\n        \"status\": \"reviewLater\",\n"
              "        \"updatedAt\": \"2025-01-02T00:00:00Z\"\n    }";
        const QByteArray before = "[\n" + record("a.", created) + ",\n" + b + ",\n"
            + record("d.", "        \"colour\": \"blue\",\n" + created) + "\n]\n";
        // The file as our writer writes it, read whole by the copy that reloads.
        QVERIFY(writeFile(path, before));
        // Both stores use this clock, so that the dates of the edits made at the end are equal in
        // both files.
        FixedClock clock(utc(2025, 3, 1, 9));
        JournalStore reloading(path, clock.clock());
        reloading.load();
        // Saving without a change must give the file back as it was. This proves that before
        // really is in the writer's layout, without which the rows would not test a reload of a
        // file the store itself wrote.
        reloading.save();
        QCOMPARE(readAll(path), before);

        // Another copy's save, as it replaces the file; the whole read is
        // of the same bytes, in a folder of its own.
        const QString written = path + QStringLiteral(".new");
        QVERIFY(writeFile(written, after));
        // QFile::rename does not replace an existing file, so the old one is removed first. The
        // new bytes thus arrive as another file under the same name, as they do after a save that
        // replaces the file.
        QVERIFY(QFile::remove(path) && QFile::rename(written, path));
        const QString wholePath = home.filePath(QStringLiteral("whole/Journal.json"));
        QVERIFY(writeFile(wholePath, after));
        JournalStore whole(wholePath, clock.clock());
        std::optional<QString> wholeError;
        try {
            whole.load();
        } catch (const StoreError &error) {
            // The error text names the file, and the two stores read from different paths. With
            // the path exchanged, the whole sentence can be compared.
            wholeError = QString(error.description()).replace(wholePath, path);
        }
        // Taken before the reload, to show afterwards that a failed one leaves the entries as they
        // were.
        const QMap<QString, JournalEntry> held = reloading.entries();
        std::optional<QString> reloadError;
        try {
            // Must be true even in the row "unchanged": the file was replaced, and that counts as
            // a change although the bytes are the same.
            QVERIFY(reloading.loadIfChanged());
        } catch (const StoreError &error) {
            reloadError = error.description();
        }
        QCOMPARE(reloadError, wholeError);
        // When the whole read fails, the reload has failed with the same text, and there is
        // nothing further to compare. The store goes on with the records it held.
        if (wholeError) {
            QCOMPARE(reloading.entries(), held);
            return;
        }
        QCOMPARE(reloading.entries(), whole.entries());

        // Written as held: each record as its bytes, then anew from its
        // entry and unknown members once every record changed.
        const auto writes = [](JournalStore &store, QByteArray &out) {
            store.save();
            out = readAll(store.fileURL());
            QList<std::pair<QString, JournalEdit>> edits;
            for (const QString &key : store.entries().keys())
                edits.append({key, JournalEdit{key + QStringLiteral(" edited"), std::nullopt, ReviewDateEdit::leave()}});
            const JournalSaveResult result = store.saveEdits(edits);
            out += readAll(store.fileURL());
            return result.status == JournalSaveResult::Status::saved;
        };
        QByteArray reloadWrote;
        QByteArray wholeWrote;
        QVERIFY(writes(reloading, reloadWrote));
        QVERIFY(writes(whole, wholeWrote));
        QCOMPARE(reloadWrote, wholeWrote);
    }

    // No file and a file with an empty list both give an empty journal without an error. Loading
    // must not create anything either, so the folder is still absent after it.
    void missingFileIsAnEmptyJournal()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("support/Quillmere"));
        JournalStore store(folder + QStringLiteral("/Journal.json"));
        store.load();
        QVERIFY(store.entries().isEmpty());
        QVERIFY(!QFileInfo::exists(folder));

        QVERIFY(writeFile(folder + QStringLiteral("/Journal.json"), "[]"));
        store.load();
        QVERIFY(store.entries().isEmpty());
    }

    void unreadableFileFailsAndKeepsRecords_data()
    {
        // The content replaces a good file. The kind separates a file that was read but is no
        // journal, decode, from a path that could not be read at all, read.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        const int decode = int(StoreError::Kind::decode);
        auto record = [](const char *members) {
            return QByteArray(R"([{"key":"x.","note":"n","status":"expected",)") + members + "}]";
        };
        const char *dates = R"("createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z")";
        // QByteArray("") is empty but not null, whereas the QByteArray() of the last row is null.
        // The test tells the two apart with isNull, so they must not be exchanged: one means a
        // file of no bytes, the other a folder.
        QTest::newRow("empty file") << QByteArray("") << decode;
        QTest::newRow("invalid json") << QByteArray("[{\"key\": ") << decode;
        QTest::newRow("object, not list") << QByteArray("{}") << decode;
        QTest::newRow("record not an object") << QByteArray("[\"x\"]") << decode;
        // Valid but for the capital R in the status. An unknown status fails the load as a whole
        // rather than being replaced by some other status.
        QTest::newRow("status case") << QByteArray(R"([{"key":"x.","note":"","status":"ReviewLater",)")
                + dates + "}]" << decode;
        QTest::newRow("missing note") << QByteArray(R"([{"key":"x.","status":"expected",)") + dates + "}]" << decode;
        QTest::newRow("note not text") << QByteArray(R"([{"key":"x.","note":3,"status":"expected",)") + dates + "}]"
                                       << decode;
        QTest::newRow("missing createdAt") << record(R"("updatedAt":"2025-01-01T00:00:00Z")") << decode;
        // Dates are kept in whole seconds with a Z. A fraction is refused, not cut off, and so is
        // the offset +00:00 in the next row, although it names the same instant as Z.
        QTest::newRow("fractional seconds")
            << record(R"("createdAt":"2025-01-01T00:00:00.5Z","updatedAt":"2025-01-01T00:00:00Z")") << decode;
        QTest::newRow("offset")
            << record(R"("createdAt":"2025-01-01T00:00:00+00:00","updatedAt":"2025-01-01T00:00:00Z")") << decode;
        QTest::newRow("review date fraction") << record(QByteArray(dates) + R"(,"reviewDate":"2025-02-01T00:00:00.000Z")")
                                              << decode;
        // A date given as a number is refused, unlike a null, which would be read as no date.
        QTest::newRow("review date number") << record(QByteArray(dates) + R"(,"reviewDate":0)") << decode;
        // The first record is complete, the second has only a key. The load must fail as a whole:
        // keeping "a." alone would lose the other record at the next save.
        QTest::newRow("bad record after good") << QByteArray(R"([{"key":"a.","note":"","status":"unknown",)") + dates
                + R"(},{"key":"b."}])" << decode;
        QTest::newRow("folder at the path") << QByteArray() << int(StoreError::Kind::read);
    }
    // First loads a good file, then puts the bad one in its place. The second load must throw,
    // name the path, keep the earlier entries and leave the bad file untouched. The save after it
    // must move that file aside and write the entries still held, so neither the damaged bytes nor
    // the records are lost.
    void unreadableFileFailsAndKeepsRecords()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        QVERIFY(writeFile(path, oneRecord));
        JournalStore store(path);
        store.load();
        const auto before = store.entries();
        QCOMPARE(before.size(), 1);

        if (content.isNull()) {
            // The file has to go first, as mkpath cannot make a folder where a file of that name
            // is.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(writeFile(path, content));
        }
        try {
            store.load();
            QFAIL("load accepted an unreadable journal");
        } catch (const StoreError &error) {
            QCOMPARE(int(error.kind()), kind);
            QVERIFY(error.description().contains(path));
        }
        QCOMPARE(store.entries(), before);
        if (!content.isNull())
            QCOMPARE(readAll(path), content);

        // An earlier good load does not license overwriting what failed now.
        store.save();
        QVERIFY(store.unreadableFileMovedTo());
        if (!content.isNull())
            QCOMPARE(readAll(*store.unreadableFileMovedTo()), content);
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries(), before);
    }

    // A journal we could not read is moved aside whole before the first save replaces it.
    void unreadableJournalIsMovedAsideBeforeSaving_data()
    {
        // When loadFirst is false the store has never tried to read the file, so it has no failed
        // load to remember. The save itself must find out that the file is no journal.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loadFirst");
        // The bytes \x01 and \xff are valid in no JSON text, and \xff not in UTF-8 either. The
        // copy moved aside must still hold them unchanged, which rules out passing the content
        // through a string.
        QTest::newRow("invalid json") << QByteArray("{\"not\": \"a journal\"\n\x01\xff garbage") << true;
        QTest::newRow("wrong status") << QByteArray(R"([{"key":"x.","note":"keep me","status":"later",)"
                                                    R"("createdAt":"2025-01-01T00:00:00Z","updatedAt":"2025-01-01T00:00:00Z"}])")
                                      << true;
        QTest::newRow("empty file") << QByteArray("") << true;
        QTest::newRow("folder at the path") << QByteArray() << true;
        QTest::newRow("unreadable, never loaded") << QByteArray("[{") << false;
    }
    // Checks the name, the content and the number of the files in the folder after a save over a
    // journal that cannot be read, and that a second save moves nothing more.
    void unreadableJournalIsMovedAsideBeforeSaving()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loadFirst);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString path = folder + QStringLiteral("/Journal.json");
        // A null content stands for a folder, holding one file, where the journal should be.
        const QString inside = QStringLiteral("/inside.txt");
        QVERIFY(content.isNull() ? writeFile(path + inside, "x") : writeFile(path, content));
        // 09:41:07 and 250 milliseconds. The name below ends in 20250301T094107Z, so the fraction
        // is dropped and the time is given in UTC.
        FixedClock clock(utc(2025, 3, 1, 9, 41, 7, 250));
        JournalStore store(path, clock.clock());
        if (loadFirst)
            QVERIFY_THROWS_EXCEPTION(StoreError, store.load());

        const JournalEntry entry = saveEdit(store, grantFor(QStringLiteral("com.example.new")),
                                              JournalEdit{QStringLiteral("n"), JournalStatus::expected,
                                                          ReviewDateEdit::clear()});
        const QString aside = folder + QStringLiteral("/Journal.json.unreadable-20250301T094107Z");
        QCOMPARE(store.unreadableFileMovedTo(), std::optional(aside));
        // A folder is moved as a whole, so its file is found under the new name. For a file, the
        // bytes themselves are compared.
        QCOMPARE(content.isNull() ? readAll(aside + inside) : readAll(aside), content.isNull() ? "x" : content);
        // The listing is sorted by name, which is the order of the expected list. The lock file
        // stays after the save and belongs to what the folder normally holds.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"Journal.json", "Journal.json.lock", "Journal.json.unreadable-20250301T094107Z"}));

        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries().keys(), QStringList{entry.key});

        // Once moved, later saves replace our own file as usual.
        clock.set(utc(2025, 3, 1, 9, 42));
        saveEdit(store, grantFor(QStringLiteral("com.example.other")),
                   JournalEdit{QString(), JournalStatus::unknown, ReviewDateEdit::clear()});
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
    }

    // Members of a record this version does not know are written back as
    // read, by a save of that record or of another.
    void unknownMembersAreWrittenBackAsRead_data()
    {
        // Each member is tried twice: once while only another record is saved, and once while its
        // own record is edited and put together anew.
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("editThatRecord");
        // A list, a text, a nested object and a number. 9007199254740993 is 2^53 + 1, the first
        // whole number a double cannot hold; rounded, it would end in 2.
        const QList<QByteArray> members = {R"("tags": ["work", "calls"])", R"("reviewedBy": "Dana")",
                                           R"("newerField": {"level": 2, "list": [1, 2.5, null, true, "x"]})",
                                           R"("count": 9007199254740993)"};
        for (const QByteArray &member : members) {
            QTest::addRow("%s, another record saved", member.constData()) << member << false;
            QTest::addRow("%s, that record saved", member.constData()) << member << true;
        }
    }
    void unknownMembersAreWrittenBackAsRead()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, editThatRecord);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const Grant other = grantFor(QStringLiteral("com.example.other"));
        const Grant same = grantFor(QStringLiteral("com.example.same"));
        QVERIFY(writeFile(path, "[{\"key\":\"" + same.journalKey().toUtf8() + "\",\"note\":\"n\",\"status\":\"expected\","
                                    "\"createdAt\":\"2025-01-01T00:00:00Z\",\"updatedAt\":\"2025-01-01T00:00:00Z\","
                                    + member + "}]"));
        // Put between braces, the member becomes an object of its own, which gives both its name
        // and its parsed value to look for in the saved record.
        const QJsonObject wanted = QJsonDocument::fromJson("{" + member + "}").object();
        JournalStore store(path);
        store.load();
        // Without a status in the edit and with the review date left alone, only the note changes,
        // so a missing member could not be put down to the edit.
        saveEdit(store, editThatRecord ? same : other,
                   JournalEdit{QStringLiteral("edited"), std::nullopt, ReviewDateEdit::leave()});
        const QJsonArray records = QJsonDocument::fromJson(readAll(path)).array();
        bool found = false;
        for (const QJsonValue &record : records) {
            if (record[QStringLiteral("key")] != same.journalKey())
                continue;
            found = true;
            for (auto it = wanted.begin(); it != wanted.end(); ++it)
                QCOMPARE(record[it.key()], it.value());
            QCOMPARE(record[QStringLiteral("note")].toString(),
                     editThatRecord ? QStringLiteral("edited") : QStringLiteral("n"));
        }
        // The checks above sit inside the loop and would all be passed over if the record had
        // vanished from the file.
        QVERIFY(found);
    }

    // A save writes only what changed, yet the file is byte for byte what
    // writing the whole journal anew gives: hard texts, keys past ASCII,
    // records with members of their own, and an empty journal.
    void aSaveWritesWhatAWholeRewriteWrites()
    {
        // Uses Qt's own JSON writer as the measure: whatever the store writes piece by piece must
        // equal an indented QJsonDocument of the same records. The steps are an empty journal, six
        // records saved unchanged, and one record added to them.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        // Used by index together with the keys below, so both lists need the same length. The
        // texts cover what a writer has to escape and what it must leave alone, among them half of
        // a surrogate pair, which has no UTF-8 form.
        const QString texts[] = {QString(),
                                 QStringLiteral("quote \" backslash \\ slash /"),
                                 QStringLiteral("controls \x01\x1f\t\r\n\b\f and DEL \x7f"),
                                 QStringLiteral("עברית, 日本語, café, 😀"),
                                 QString(QChar(0xd800)) + QStringLiteral(" lone half"),
                                 QString(QChar(0x2028)) + QStringLiteral("line separator")};
        // Given out of order on purpose. The third and the fourth key are the same letter, once as
        // a single character and once as e with a combining accent, so they are alike when
        // normalised but are two different keys.
        const QStringList keys = {QStringLiteral("b.k."), QStringLiteral("a.k."), QStringLiteral("é.k."),
                                  QStringLiteral("e\u0301.k."), QStringLiteral("Z.k."), QStringLiteral("😀.k.")};
        // What the document writer makes of these records, in the file's
        // order: by key, keys alike once normalised in the order of their
        // characters.
        const auto whole = [](QList<QJsonObject> records) {
            // The order among alike keys comes from this first sort, and the stable sort after it
            // keeps it. For the two accented keys the one starting with a plain e (U+0065) goes
            // before the one starting with U+00E9. With the two sorts exchanged, plain character
            // order would decide everything.
            std::sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return a[QStringLiteral("key")].toString() < b[QStringLiteral("key")].toString();
            });
            std::stable_sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
                return TextOrder::plainLess(a[QStringLiteral("key")].toString(), b[QStringLiteral("key")].toString());
            });
            QJsonArray array;
            for (const QJsonObject &record : records)
                array.append(record);
            return QJsonDocument(array).toJson(QJsonDocument::Indented);
        };
        QVERIFY(writeFile(path, whole({})));
        JournalStore store(path);
        store.load();
        store.save();
        QCOMPARE(readAll(path), whole({}));

        QList<QJsonObject> records;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QJsonObject record{{QStringLiteral("key"), keys.at(i)},
                               {QStringLiteral("note"), texts[i]},
                               {QStringLiteral("status"), QStringLiteral("expected")},
                               {QStringLiteral("createdAt"), QStringLiteral("2025-01-01T00:00:00Z")},
                               {QStringLiteral("updatedAt"), QStringLiteral("2025-01-02T00:00:00Z")}};
            // Records 0, 2 and 4 get a review date, so the list has both kinds, and a record
            // without a date must have no such member.
            if (i % 2 == 0)
                record.insert(QStringLiteral("reviewDate"), QStringLiteral("2025-02-01T00:00:00Z"));
            // An unknown member whose name sorts before all the known ones, in one of the two
            // records with alike keys.
            if (i == 3)
                record.insert(QStringLiteral("aaa"), QJsonArray{1, QStringLiteral("two")});
            records.append(record);
        }
        QVERIFY(writeFile(path, whole(records)));
        store.load();
        store.save();
        QCOMPARE(readAll(path), whole(records));

        // One record changed: only it is made anew, and the file is still the whole rewrite.
        FixedClock clock(utc(2025, 3, 1, 9));
        JournalStore editing(path, clock.clock());
        editing.load();
        saveEdit(editing, grantFor(QStringLiteral("com.example.new")),
                     JournalEdit{QStringLiteral("new\n\"one\""), JournalStatus::removeSoon, ReviewDateEdit::clear()});
        // The record expected for the edit. Both dates are the clock's, as the key is new, and
        // there is no reviewDate because the edit clears it. It is appended last, and whole puts
        // it in its place.
        records.append(QJsonObject{{QStringLiteral("key"), grantFor(QStringLiteral("com.example.new")).journalKey()},
                                   {QStringLiteral("note"), QStringLiteral("new\n\"one\"")},
                                   {QStringLiteral("status"), QStringLiteral("removeSoon")},
                                   {QStringLiteral("createdAt"), QStringLiteral("2025-03-01T09:00:00Z")},
                                   {QStringLiteral("updatedAt"), QStringLiteral("2025-03-01T09:00:00Z")}});
        QCOMPARE(readAll(path), whole(records));
    }

    // A journal of many pieces: each save writes again only the pieces a
    // change reached, and the file stays what writing it whole gives, for
    // records changed, added anywhere, and changed by another copy.
    void aLargeJournalWritesWhatAWholeRewriteWrites()
    {
        // Makes a journal of several megabytes, changes it in many places and compares the file
        // with journalFile, which builds the full text from the entries, after each step. A piece
        // left stale or put in the wrong place shows up at the step that caused it.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        QList<Grant> grants;
        QMap<QString, JournalEntry> initial;
        for (int i = 0; i < 4000; ++i) {
            grants.append(grantFor(QStringLiteral("com.example.app%1").arg(i)));
            const QString key = grants.last().journalKey();
            initial.insert(key, JournalEntry{key, QStringLiteral("note %1 ").arg(i).repeated(80), JournalStatus::expected,
                                             utc(2025, 1, 1), utc(2025, 1, 2), std::nullopt});
        }
        QVERIFY(writeFile(path, journalFile(initial)));
        // Guards the premise. The notes alone come to 3,111,200 characters, from 560 for "note 0 "
        // to 800 for "note 3999 ", and the other members take the file past 3 MiB. With shorter
        // notes the journal could shrink to a few pieces, and the test would prove little.
        QVERIFY(readAll(path).size() > 3 * (1 << 20));

        FixedClock clock(utc(2025, 3, 1, 9));
        JournalStore store(path, clock.clock());
        store.load();
        const auto edit = [&](const Grant &grant, const QString &note) {
            saveEdit(store, grant, JournalEdit{note, std::nullopt, ReviewDateEdit::leave()});
        };
        // Indexes into grants, not places in the file, which goes by key.
        const QList<int> spread = {0, 1, 1999, 2000, 3998, 3999};
        for (int i : spread) {
            edit(grants.at(i), QStringLiteral("changed %1").arg(i));
            QCOMPARE(readAll(path), journalFile(store.entries()));
        }
        // Records added wherever their keys fall, the first and last among them.
        for (int i = 0; i < 12; ++i) {
            edit(grantFor(QStringLiteral("org.added.%1").arg(i)), QStringLiteral("added"));
            QCOMPARE(readAll(path), journalFile(store.entries()));
        }
        // Another copy changes records; this one's next save writes them as read.
        JournalStore other(path, clock.clock());
        other.load();
        saveEdit(other, grants.at(600), JournalEdit{QStringLiteral("from the other copy"), std::nullopt, ReviewDateEdit::leave()});
        saveEdit(other, grants.at(1800), JournalEdit{QStringLiteral("from the other copy"), std::nullopt, ReviewDateEdit::leave()});
        edit(grants.at(1400), QStringLiteral("after the other copy"));
        // The save of record 1400 has also brought the other copy's change into this store's
        // entries, not just left it alone in the file.
        QCOMPARE(store.entries().value(grants.at(600).journalKey()).note, QStringLiteral("from the other copy"));
        QCOMPARE(readAll(path), journalFile(store.entries()));
        // One more save after the merge, to show that what the store keeps about the file was
        // brought up to date too, and not only its entries.
        edit(grants.at(1401), QStringLiteral("and again"));
        QCOMPARE(readAll(path), journalFile(store.entries()));
    }

    // The limit holds to the byte however the records changed since the
    // file was last measured: edited, added, refused and put back, changed,
    // added or removed by another copy, or read whole from a file laid out
    // otherwise. Each time, a note that fills the file to its limit is saved
    // and one a byte longer is refused.
    void theLimitHoldsToTheByteAfterEveryChange()
    {
        // Gives the store a small limit and, after each kind of change, lets fillsToTheByte fill
        // the file to exactly that size. If the store worked out a size from figures that had gone
        // stale, it would refuse a note that fits or accept one that does not.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        constexpr qint64 limit = 64 * 1024;
        QList<Grant> grants;
        QMap<QString, JournalEntry> entries;
        for (int i = 0; i < 40; ++i) {
            grants.append(grantFor(QStringLiteral("com.example.app%1").arg(i)));
            const QString key = grants.last().journalKey();
            entries.insert(key, JournalEntry{key, QStringLiteral("note %1").arg(i), JournalStatus::expected,
                                             utc(2025, 1, 1), utc(2025, 1, 2), std::nullopt});
        }
        QVERIFY(writeFile(path, journalFile(entries)));
        FixedClock clock(utc(2025, 3, 1, 9));
        JournalStore store(path, clock.clock(), limit);
        store.load();
        // Calls saveEdits directly, as the refusals are wanted in the result and not as an
        // exception.
        const auto save = [&store](const Grant &grant, const QString &note) {
            return store.saveEdits({{grant.journalKey(), JournalEdit{note, std::nullopt, ReviewDateEdit::leave()}}}, 0);
        };
        // Works on a record the file already holds. An x takes one byte in JSON, and dates keep
        // their length, so the file grows by exactly the letters added. With a file of 60,000
        // bytes the room is 65,536 - 60,000 = 5,536: 5,537 more letters are refused, 5,536 give a
        // file of 65,536 bytes, the limit itself.
        const auto fillsToTheByte = [&](const Grant &grant) {
            const QString note = store.entry(grant.journalKey()).value_or(JournalEntry()).note;
            const qint64 room = limit - QFileInfo(path).size();
            QVERIFY(room > 0);
            const JournalSaveResult over = save(grant, note + QString(room + 1, QLatin1Char('x')));
            QCOMPARE(over.refused.size(), 1);
            // The refused text must be out of the store again, and the file must not have been
            // touched, or the next step would start from wrong figures.
            QCOMPARE(store.entry(grant.journalKey())->note, note);
            QCOMPARE(QFileInfo(path).size(), limit - room);
            const JournalSaveResult filled = save(grant, note + QString(room, QLatin1Char('x')));
            QVERIFY(filled.refused.isEmpty());
            QCOMPARE(int(filled.status), int(JournalSaveResult::Status::saved));
            QCOMPARE(QFileInfo(path).size(), limit);
            // Gives the record its old note back, which frees the room for the next call. Without
            // it the next record would find a full file and fail the check on room.
            QVERIFY(save(grant, note).refused.isEmpty());
        };

        fillsToTheByte(grants.at(0));
        // Added: one too large for the file refused and taken out again, then one that fits.
        const Grant added = grantFor(QStringLiteral("com.example.added"));
        // The note alone has as many letters as the whole file may have bytes, so it cannot fit
        // however small the other records are.
        QCOMPARE(save(added, QString(limit, QLatin1Char('x'))).refused.size(), 1);
        QVERIFY(!store.entry(added.journalKey()));
        QVERIFY(save(added, QStringLiteral("added")).refused.isEmpty());
        fillsToTheByte(added);
        fillsToTheByte(grants.at(1));

        // Another copy changes a record, removes one and adds one, laid out as ours.
        QMap<QString, JournalEntry> others = store.entries();
        // The three changes differ in their effect on the size: a longer note, a record less and a
        // record more. They are made in a copy of the entries and written past the store.
        others[grants.at(2).journalKey()].note = QStringLiteral("a longer note from the other copy");
        others.remove(grants.at(3).journalKey());
        const Grant theirs = grantFor(QStringLiteral("com.example.theirs"));
        others.insert(theirs.journalKey(), JournalEntry{theirs.journalKey(), QStringLiteral("theirs"),
                                                        JournalStatus::expected, utc(2025, 2, 1), utc(2025, 2, 1),
                                                        std::nullopt});
        QVERIFY(writeFile(path, journalFile(others)));
        // A record the other copy did not touch goes first. Its save makes the store read the
        // changed file, after which the record from theirs and the longer note are known and can
        // be filled in turn.
        fillsToTheByte(grants.at(4));
        QVERIFY(!store.entry(grants.at(3).journalKey()));
        fillsToTheByte(theirs);
        fillsToTheByte(grants.at(2));

        // Another writer's compact file is read whole; once written as ours, the limit holds again.
        others.remove(grants.at(5).journalKey());
        QVERIFY(writeFile(path, journalFile(others, true)));
        // This save comes before any filling, as it turns the compact file into the store's own,
        // longer layout. Room measured on the compact file would be too large.
        QVERIFY(save(grants.at(6), QStringLiteral("after a whole read")).refused.isEmpty());
        QVERIFY(!store.entry(grants.at(5).journalKey()));
        fillsToTheByte(grants.at(7));
        fillsToTheByte(grants.at(6));
    }

    // A batch goes in one save; an edit the journal cannot hold is refused
    // alone, and the others are saved.
    void aBatchRefusesOnlyWhatCannotFit()
    {
        // Sends three edits at once, the middle one too large. The checks look at the result, at
        // the store and at the file: the refused record must be in neither, and the two others in
        // both.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        // A limit of 4096 bytes, against a note of 5000 letters in the second edit. The system's
        // clock will do, as no date is compared with a fixed one.
        JournalStore store(path, systemClock(), 4096);
        const Grant a = grantFor(QStringLiteral("com.example.a"));
        const Grant big = grantFor(QStringLiteral("com.example.big"));
        const Grant c = grantFor(QStringLiteral("com.example.c"));
        const JournalSaveResult result = store.saveEdits(
            {{a.journalKey(), JournalEdit{QStringLiteral("a"), std::nullopt, ReviewDateEdit::leave()}},
             {big.journalKey(), JournalEdit{QString(5000, QLatin1Char('x')), std::nullopt, ReviewDateEdit::leave()}},
             {c.journalKey(), JournalEdit{std::nullopt, JournalStatus::removeSoon, ReviewDateEdit::leave()}}});
        QCOMPARE(int(result.status), int(JournalSaveResult::Status::saved));
        QCOMPARE(result.refused, (QList<std::pair<QString, bool>>{{big.journalKey(), true}}));
        // The overall status is saved although one edit was refused, so a caller has to look at
        // refused and refusal as well to learn that something is missing.
        QVERIFY(result.refusal && result.refusal->kind() == StoreError::Kind::tooLarge);
        QVERIFY(!store.entry(big.journalKey()));
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries().value(a.journalKey()).note, QStringLiteral("a"));
        QCOMPARE(reread.entries().value(c.journalKey()).status, JournalStatus::removeSoon);
        QVERIFY(!reread.entries().contains(big.journalKey()));
        QCOMPARE(reread.entries(), store.entries());
    }

    // A save that wrote nothing leaves nothing of its batch in the store,
    // whose records stay the file's: the batch, given again once the lock is
    // free, is laid into the note the file holds then, once.
    void aBatchThatWroteNothingLeavesNoTrace()
    {
        // The store mine loads while there is no file, then other saves a note under the same key.
        // With the lock held by the test, the save of mine gives up as busy; once the lock is
        // free, the same batch succeeds and is merged with the note saved meanwhile.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const Grant grant = grantFor(QStringLiteral("com.example.a"));
        JournalStore mine(path);
        mine.load();
        JournalStore other(path);
        saveEdit(other, grant, JournalEdit{QStringLiteral("b1"), std::nullopt, ReviewDateEdit::leave()});
        // Held in an optional so that reset can let go of the lock in the middle of the test.
        // acquire returns something that is empty on success, hence the negated check.
        std::optional<FileLock> held(std::in_place);
        QVERIFY(!held->acquire(path + QStringLiteral(".lock"), 1000, QStringLiteral("20250101T000000Z")));
        JournalEdit first{QStringLiteral("a1"), std::nullopt, ReviewDateEdit::leave()};
        // Says that the note was empty when this edit was begun. The file holds "b1" by the time
        // it is saved, so both texts are kept, joined by an empty line.
        first.noteShown = QString();
        const JournalSaveResult busy = mine.saveEdits({{grant.journalKey(), first}}, 0);
        QCOMPARE(int(busy.status), int(JournalSaveResult::Status::busy));
        QVERIFY(busy.failure && busy.failure->kind() == StoreError::Kind::busy);
        // The store shows neither a1 nor b1 at this point, as the save that could have read the
        // file never got the lock.
        QVERIFY(!mine.entry(grant.journalKey()));
        held.reset();
        const JournalSaveResult result = mine.saveEdits({{grant.journalKey(), first}});
        QCOMPARE(int(result.status), int(JournalSaveResult::Status::saved));
        // The merged text is handed back under the record's key. Had the busy attempt left a1 in
        // the store, the second could have added it once more.
        QCOMPARE(result.merged.value(grant.journalKey()), QStringLiteral("b1\n\na1"));
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries().value(grant.journalKey()).note, QStringLiteral("b1\n\na1"));
        QCOMPARE(reread.entries(), mine.entries());
    }

    // A store that never read the file still keeps what it holds: a save
    // reads it again and adds to it.
    void neverLoadedStoreAddsToTheFile()
    {
        // The store is used without load, so its first save has to read the file itself. Writing
        // only what it holds in memory would drop the record "k.".
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        QVERIFY(writeFile(path, oneRecord));
        JournalStore store(path);
        const JournalEntry entry = saveEdit(store, grantFor(QStringLiteral("com.example.new")),
                                              JournalEdit{QStringLiteral("n"), JournalStatus::expected,
                                                          ReviewDateEdit::clear()});
        QCOMPARE(store.unreadableFileMovedTo(), std::nullopt);
        QVERIFY(store.entries().contains(QStringLiteral("k.")));
        QCOMPARE(store.entries().value(entry.key), entry);
        QCOMPARE(store.entries().size(), 2);
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries(), store.entries());
    }

    // Two running copies of the app on one journal: each save writes only
    // that copy's own changes into what the file holds then, so neither
    // loses the other's notes; an entry both changed takes the later write,
    // and is dated from the first copy that began it.
    void twoCopiesKeepEachOthersEntries()
    {
        // Both stores load the same single record, then save in turn, A twice, B twice and A once
        // more. The result is read by a third store, which knows only the file.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        QVERIFY(writeFile(path, oneRecord));
        // Each copy has its own clock, so the seconds in the dates tell whose save wrote a record:
        // 0 and 5 are A's, 3 is B's.
        FixedClock clockA(utc(2025, 3, 1, 9));
        FixedClock clockB(utc(2025, 3, 1, 9));
        JournalStore a(path, clockA.clock());
        JournalStore b(path, clockB.clock());
        a.load();
        b.load();
        const Grant onlyA = grantFor(QStringLiteral("com.example.a"));
        const Grant onlyB = grantFor(QStringLiteral("com.example.b"));
        const Grant both = grantFor(QStringLiteral("com.example.both"));
        const QString kept = QStringLiteral("k.");

        saveEdit(a, onlyA, JournalEdit{QStringLiteral("from A"), JournalStatus::expected, ReviewDateEdit::clear()});
        saveEdit(a, both, JournalEdit{QStringLiteral("A's view"), JournalStatus::unknown, ReviewDateEdit::clear()});
        clockB.set(utc(2025, 3, 1, 9, 0, 3));
        saveEdit(b, onlyB, JournalEdit{QStringLiteral("from B"), JournalStatus::removeSoon, ReviewDateEdit::clear()});
        // B shows A's entries once its save has read them.
        QCOMPARE(b.entries().value(onlyA.journalKey()).note, QStringLiteral("from A"));
        saveEdit(b, both,
               JournalEdit{QStringLiteral("B's view"), JournalStatus::reviewLater,
                           ReviewDateEdit::set(utc(2025, 6, 1))});
        // A changes its own entry again: B's later note on the shared one stays.
        clockA.set(utc(2025, 3, 1, 9, 0, 5));
        saveEdit(a, onlyA, JournalEdit{QStringLiteral("from A, again"), JournalStatus::expected, ReviewDateEdit::clear()});

        JournalStore restarted(path);
        restarted.load();
        const auto &entries = restarted.entries();
        // The record that was there at first, one from each copy, and the one both wrote.
        QCOMPARE(entries.keys().size(), 4);
        QCOMPARE(entries.value(kept).note, QStringLiteral("kept"));
        QCOMPARE(entries.value(onlyA.journalKey()).note, QStringLiteral("from A, again"));
        QCOMPARE(entries.value(onlyB.journalKey()).note, QStringLiteral("from B"));
        const JournalEntry shared = entries.value(both.journalKey());
        QCOMPARE(shared.note, QStringLiteral("B's view"));
        QCOMPARE(shared.status, JournalStatus::reviewLater);
        QCOMPARE(shared.reviewDate, std::optional(utc(2025, 6, 1)));
        // The shared record is created at 9:00:00, when A first saved it, and updated at 9:00:03,
        // when B did. A's last save at 9:00:05 leaves no mark on it.
        QCOMPARE(shared.createdAt, utc(2025, 3, 1, 9));
        QCOMPARE(shared.updatedAt, utc(2025, 3, 1, 9, 0, 3));
        // A has read B's records in the course of its last save, so its entries equal the file's
        // without another load.
        QCOMPARE(a.entries(), entries);
    }

    // A batch that could not be saved, given again, is laid over what
    // another copy saved in between.
    void aBatchGivenAgainGoesOverTheOtherCopysSave()
    {
        // Makes the lock impossible to take, so the save of a fails. Then the way is cleared, b
        // saves first, and a gives the same edit again. Both records must be in the file at the
        // end.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        FixedClock clock(utc(2025, 3, 1, 9));
        JournalStore a(path, clock.clock());
        JournalStore b(path, clock.clock());
        a.load();
        b.load();
        const Grant grantA = grantFor(QStringLiteral("com.example.a"));
        const Grant grantB = grantFor(QStringLiteral("com.example.b"));
        // A folder where the lock goes, and every name it could be moved
        // aside to taken: no save can take the lock.
        const QString lock = path + QStringLiteral(".lock");
        QVERIFY(QDir().mkpath(lock));
        // The name carries the fixed clock's time, 09:00:00. Together with the endings -2 to -100
        // this makes 100 names, all taken, so the folder in the lock's place cannot be moved out
        // of the way.
        const QString aside = lock + QStringLiteral(".unreadable-20250301T090000Z");
        QVERIFY(writeFile(aside, "taken"));
        for (int n = 2; n <= 100; ++n)
            QVERIFY(writeFile(aside + QLatin1Char('-') + QString::number(n), "taken"));
        const JournalEdit fromA{QStringLiteral("from A"), JournalStatus::expected, ReviewDateEdit::clear()};
        try {
            saveEdit(a, grantA, fromA);
            QFAIL("saved without the lock");
        } catch (const StoreError &error) {
            QVERIFY(error.description().contains(lock));
        }
        // With no lock the save must stop before it writes anything, so the journal does not come
        // into being.
        QVERIFY(!QFileInfo::exists(path));
        // Nothing of it stays in the store: the batch is its owner's to give again.
        QVERIFY(!a.entry(grantA.journalKey()));

        // The folder is empty, so rmdir can remove it. The files with the other names can stay, as
        // with the place free nothing has to be moved aside.
        QVERIFY(QDir().rmdir(lock));
        saveEdit(b, grantB, JournalEdit{QStringLiteral("from B"), JournalStatus::expected, ReviewDateEdit::clear()});
        QCOMPARE(int(a.saveEdits({{grantA.journalKey(), fromA}}).status), int(JournalSaveResult::Status::saved));
        JournalStore restarted(path);
        restarted.load();
        QCOMPARE(restarted.entries().value(grantA.journalKey()).note, QStringLiteral("from A"));
        QCOMPARE(restarted.entries().value(grantB.journalKey()).note, QStringLiteral("from B"));
        QCOMPARE(a.entries(), restarted.entries());
    }

    // A hand edit that keeps the file's size and inode and puts its
    // modification time back is still seen: the next save reads the file
    // again and keeps it, rather than writing this copy's older view.
    void aHandEditWithItsTimePutBackIsKept()
    {
        // Changes the file so that its size, inode and modification time are those the store saw
        // after its own save. What is left to tell the change by is the status change time, ctime,
        // which the system sets itself and utimensat cannot put back.
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        FixedClock clock(utc(2025, 3, 1, 9));
        JournalStore store(path, clock.clock());
        store.load();
        const Grant noted = grantFor(QStringLiteral("com.example.noted"));
        const Grant other = grantFor(QStringLiteral("com.example.other"));
        saveEdit(store, noted, JournalEdit{QStringLiteral("first"), JournalStatus::expected, ReviewDateEdit::clear()});

        const QByteArray path8 = QFile::encodeName(path);
        struct stat saved {};
        QVERIFY(::stat(path8.constData(), &saved) == 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray edited = file.readAll();
        file.close();
        QVERIFY(edited.contains("\"first\""));
        // Five letters for five letters, so the file's size stays the same.
        edited.replace("\"first\"", "\"FIRST\"");
        // Until the file system's clock has moved past the save's stamp.
        struct stat now {};
        // The file system's clock moves in steps, and a write shortly after the save can get the
        // very same ctime. The loop writes and puts the time back until the ctime differs;
        // otherwise the edit could not be told from the save, and the test would fail now and
        // then.
        do {
            // ReadWrite neither empties the file nor makes a new one, so the inode stays and the
            // bytes are written over the old ones from the start.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(edited), qint64(edited.size()));
            file.close();
            const timespec times[2] = {saved.st_atim, saved.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, path8.constData(), times, 0) == 0);
            QVERIFY(::stat(path8.constData(), &now) == 0);
        } while (now.st_ctim.tv_sec == saved.st_ctim.tv_sec && now.st_ctim.tv_nsec == saved.st_ctim.tv_nsec);
        // Checks the premise: had the size or the inode changed, the store could have noticed the
        // edit by those, and the test would show nothing about the harder case.
        QCOMPARE(now.st_size, saved.st_size);
        QCOMPARE(now.st_ino, saved.st_ino);

        // Edits a different record, so that FIRST can only get into the result by being read from
        // the file during this save.
        saveEdit(store, other, JournalEdit{QStringLiteral("another"), JournalStatus::expected, ReviewDateEdit::clear()});
        JournalStore restarted(path);
        restarted.load();
        QCOMPARE(restarted.entries().value(noted.journalKey()).note, QStringLiteral("FIRST"));
        QCOMPARE(restarted.entries().value(other.journalKey()).note, QStringLiteral("another"));
    }

    // Two running copies change different fields of one entry, or different
    // entries: each save writes only the fields its copy changed, so neither
    // undoes the other's note, status or review date.
    void twoCopiesKeepEachOthersFields_data()
    {
        // The order matters only when both edits go to one grant, so the case of two grants comes
        // in one order.
        QTest::addColumn<bool>("sameGrant");
        QTest::addColumn<bool>("noteFirst");
        QTest::newRow("status and date, then the other copy's note") << true << false;
        QTest::newRow("note, then the other copy's status and date") << true << true;
        QTest::newRow("different entries") << false << false;
    }
    void twoCopiesKeepEachOthersFields()
    {
        QFETCH(bool, sameGrant);
        QFETCH(bool, noteFirst);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        FixedClock clock(utc(2025, 3, 1, 9));
        // Both stores load before either saves, so neither knows of the other's edit when its own
        // is made.
        JournalStore statusCopy(path, clock.clock());
        JournalStore noteCopy(path, clock.clock());
        statusCopy.load();
        noteCopy.load();
        const Grant statusGrant = grantFor(QStringLiteral("com.example.a"));
        const Grant noteGrant = sameGrant ? statusGrant : grantFor(QStringLiteral("com.example.b"));

        // In an edit, a nullopt note or status and a date of leave mean that the field is not
        // touched. The two edits have no field in common, so on one record they can be combined in
        // either order.
        const JournalEdit later{std::nullopt, JournalStatus::reviewLater, ReviewDateEdit::set(utc(2025, 6, 1))};
        const JournalEdit note{QStringLiteral("from the other window"), std::nullopt, ReviewDateEdit::leave()};
        if (noteFirst) {
            saveEdit(noteCopy, noteGrant, note);
            clock.set(utc(2025, 3, 1, 9, 0, 5));
            saveEdit(statusCopy, statusGrant, later);
        } else {
            saveEdit(statusCopy, statusGrant, later);
            clock.set(utc(2025, 3, 1, 9, 0, 5));
            saveEdit(noteCopy, noteGrant, note);
        }

        JournalStore restarted(path);
        restarted.load();
        const JournalEntry withStatus = restarted.entries().value(statusGrant.journalKey());
        const JournalEntry withNote = restarted.entries().value(noteGrant.journalKey());
        QCOMPARE(withNote.note, QStringLiteral("from the other window"));
        QCOMPARE(withStatus.status, JournalStatus::reviewLater);
        QCOMPARE(withStatus.reviewDate, std::optional(utc(2025, 6, 1)));
        // With one grant the two edits must land in a single record, not in one each.
        QCOMPARE(restarted.entries().size(), sameGrant ? 1 : 2);
        if (sameGrant) {
            // The first save sets the creation time and the second, five seconds later, only the
            // update time, whichever copy came first.
            QCOMPARE(withNote.createdAt, utc(2025, 3, 1, 9));
            QCOMPARE(withNote.updatedAt, utc(2025, 3, 1, 9, 0, 5));
        }
        // The copy that saved last shows both.
        QCOMPARE((noteFirst ? statusCopy : noteCopy).entries(), restarted.entries());
    }

    // A value the file cannot hold is refused before anything changes: it is
    // never kept for a later save, so the saves after it, of other entries
    // and of the same one, reach the file.
    void aDateTheFileCannotHoldIsRefusedAndBlocksNothing_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("year 10001") << utc(10001, 1, 1)
                                    << "The journal cannot keep a review date in the year 10001: pick one from the "
                                       "year 1 to 9999.";
        QTest::newRow("year 10000") << utc(10000, 12, 31) << "The journal cannot keep a review date in the year 10000: "
                                                              "pick one from the year 1 to 9999.";
        // Qt's calendar has no year 0, so the year -1 is the one just before the year 1. The
        // sentence then says "before the year 1" and does not name the year.
        QTest::newRow("before year 1") << QDateTime(QDate(-1, 12, 31), QTime(12, 0), Qt::UTC)
                                       << "The journal cannot keep a review date before the year 1: pick one from "
                                          "the year 1 to 9999.";
    }
    // Asks for the refusal first, then tries to save, and expects the same sentence both times.
    // Nothing may have changed in the store or the file, and two later saves must go through.
    void aDateTheFileCannotHoldIsRefusedAndBlocksNothing()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, sentence);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        JournalStore store(path);
        const Grant refused = grantFor(QStringLiteral("a"));
        const Grant other = grantFor(QStringLiteral("b"));
        saveEdit(store, refused, JournalEdit{QStringLiteral("before"), JournalStatus::expected, ReviewDateEdit::clear()});
        const QByteArray before = readAll(path);
        const auto kept = store.entries();

        // The status alone would be valid. It comes with the bad date to show that an edit is
        // refused as a whole and not applied in part.
        const JournalEdit edit{std::nullopt, JournalStatus::reviewLater, ReviewDateEdit::set(date)};
        QCOMPARE(store.refusal(edit), std::optional(sentence));
        try {
            saveEdit(store, refused, edit);
            QFAIL("took a date it could not write");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::refused);
            QCOMPARE(error.description(), sentence);
        }
        QCOMPARE(store.entries(), kept);
        QCOMPARE(readAll(path), before);

        saveEdit(store, other, JournalEdit{QStringLiteral("other"), std::nullopt, ReviewDateEdit::leave()});
        saveEdit(store, refused, JournalEdit{QStringLiteral("after"), std::nullopt, ReviewDateEdit::leave()});
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries().value(other.journalKey()).note, QStringLiteral("other"));
        const JournalEntry same = reread.entries().value(refused.journalKey());
        QCOMPARE(same.note, QStringLiteral("after"));
        // The last edit sets only the note. A status of expected and no review date show that
        // nothing of the refused edit was kept and slipped into this save.
        QCOMPARE(same.status, JournalStatus::expected);
        QCOMPARE(same.reviewDate, std::nullopt);
    }

    // A journal path that is a link to nothing is said to be so, never read
    // as an empty journal. A save goes where the link leads, the link kept,
    // or, when the folder it leads into is gone, says that, making nothing.
    void aLinkToNothing_data()
    {
        // In both rows the link is there and its target is not. The difference is whether the
        // target's folder exists, which decides whether a save can create the file.
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("the folder it leads into is missing") << false;
        QTest::newRow("only the file it leads to is missing") << true;
    }
    void aLinkToNothing()
    {
        QFETCH(bool, folderThere);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const QString elsewhere = home.filePath(QStringLiteral("Synced"));
        const QString target = elsewhere + QStringLiteral("/Journal.json");
        // The journal's own folder is made first, so that the link can be put into it and the only
        // thing missing is where the link leads.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Quillmere"))));
        if (folderThere)
            QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(target, path));

        JournalStore store(path);
        // The same reason is expected in the error of the load and in that of the save. When the
        // folder is missing the sentence names it too, as the file alone would not tell the user
        // what to restore.
        const QString reason = folderThere
            ? QStringLiteral("it is a link to \"%1\", which does not exist").arg(target)
            : QStringLiteral("it is a link to \"%1\", and the folder \"%2\" it leads into does not exist")
                  .arg(target, elsewhere);
        try {
            store.load();
            QFAIL("a link to nothing read as an empty journal");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::brokenLink);
            QCOMPARE(error.description(), QStringLiteral("Could not read \"%1\": %2.").arg(path, reason));
        }

        const Grant grant = grantFor(QStringLiteral("a"));
        if (folderThere) {
            saveEdit(store, grant, JournalEdit{QStringLiteral("n"), JournalStatus::expected, ReviewDateEdit::clear()});
            // A save that put a new file in place of the path itself would turn the link into a
            // plain file, and whatever the link led to would no longer be updated.
            QVERIFY(QFileInfo(path).isSymLink());
            // Opened by the target's own path, to show that the record is where the link leads.
            JournalStore reread(target);
            reread.load();
            QCOMPARE(reread.entries().value(grant.journalKey()).note, QStringLiteral("n"));
            // A link to nothing has no content to rescue, so the failed load before this save must
            // not lead to anything being moved aside.
            QCOMPARE(store.unreadableFileMovedTo(), std::nullopt);
        } else {
            try {
                saveEdit(store, grant, JournalEdit{QStringLiteral("n"), JournalStatus::expected, ReviewDateEdit::clear()});
                QFAIL("wrote through a link into a missing folder");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::write);
                QCOMPARE(error.description(), QStringLiteral("Could not write \"%1\": %2.").arg(path, reason));
            }
            // The store may create its own folder when it is missing, but not the one a link leads
            // into: that place can be a drive that is not there at the moment.
            QVERIFY(!QFileInfo::exists(elsewhere));
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(store.unreadableFileMovedTo(), std::nullopt);
        }
    }

    // The name the store would choose is already taken by an earlier copy. The store must go on to
    // the name with -2 and leave the older file as it is.
    void movingAsideNeverReplacesAnEarlierCopy()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString path = folder + QStringLiteral("/Journal.json");
        // Agrees with the clock below to the second, without which the names would not clash.
        const QString first = path + QStringLiteral(".unreadable-20250301T094107Z");
        QVERIFY(writeFile(first, "older copy"));
        QVERIFY(writeFile(path, "newer damage"));
        FixedClock clock(utc(2025, 3, 1, 9, 41, 7));
        JournalStore store(path, clock.clock());
        QVERIFY_THROWS_EXCEPTION(StoreError, store.load());
        store.save();
        QCOMPARE(readAll(first), QByteArray("older copy"));
        QCOMPARE(store.unreadableFileMovedTo(), std::optional(first + QStringLiteral("-2")));
        QCOMPARE(readAll(first + QStringLiteral("-2")), QByteArray("newer damage"));
        // The load failed, so the store has no records, and the save writes an empty list in the
        // writer's layout.
        QCOMPARE(readAll(path), QByteArray("[\n]\n"));
    }

    // The store remembers that its load failed, but by the time it saves the file has gone. It
    // must look at what is there then: with nothing to move, it reports nothing moved and writes a
    // new file.
    void failedLoadOfAFileSinceRemovedMovesNothing()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        QVERIFY(writeFile(path, "nonsense"));
        JournalStore store(path);
        QVERIFY_THROWS_EXCEPTION(StoreError, store.load());
        QVERIFY(QFile::remove(path));
        store.save();
        QCOMPARE(store.unreadableFileMovedTo(), std::nullopt);
        QCOMPARE(QDir(home.filePath(QStringLiteral("Quillmere"))).entryList(QDir::Files),
                 (QStringList{"Journal.json", "Journal.json.lock"}));
    }

    // Saves one grant twice, five days apart, and checks which fields the second save keeps and
    // which it replaces, then the file's content and permissions.
    void upsertKeepsCreatedAtAndReplacesTheRest()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        // 900 milliseconds past the second. Cut off, this gives 8:00:00, which the check below
        // expects; rounded, it would give 8:00:01.
        FixedClock clock(utc(2025, 3, 1, 8, 0, 0, 900));
        JournalStore store(path, clock.clock());
        const Grant grant = grantFor(QStringLiteral("com.example.app"));

        const JournalEntry first = saveEdit(store, grant,
                                              JournalEdit{QStringLiteral("first"), JournalStatus::reviewLater,
                                                          ReviewDateEdit::set(utc(2025, 4, 1))});
        QCOMPARE(first.key, grant.journalKey());
        QCOMPARE(first.createdAt, utc(2025, 3, 1, 8)); // whole seconds, as the file keeps them
        QCOMPARE(first.updatedAt, first.createdAt);
        QCOMPARE(store.entries().value(first.key), first);

        clock.set(utc(2025, 3, 5, 17, 30));
        const JournalEntry second = saveEdit(store, grant,
                                               JournalEdit{QString(), JournalStatus::expected,
                                                           ReviewDateEdit::clear()});
        // An empty text is a value and empties the note, unlike nullopt, which would leave it. In
        // the same way clear removes the date that leave would keep.
        QCOMPARE(second, (JournalEntry{grant.journalKey(), QString(), JournalStatus::expected, utc(2025, 3, 1, 8),
                                       utc(2025, 3, 5, 17, 30), std::nullopt}));
        QCOMPARE(store.entries().size(), 1);

        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries(), store.entries());
        // A cleared date is left out of the file rather than written as null.
        QVERIFY(!readAll(path).contains("reviewDate"));
        // Notes are private, so file and folder are open to their owner alone. The tests compare
        // the exact bits, as a wider mode from the process's umask would otherwise go unnoticed.
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(home.filePath(QStringLiteral("Quillmere"))), 0700);
    }

    void failedSaveLeavesTheRecordsAsTheFiles_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("file");
        // In the first row the file stands where the journal's own folder belongs, in the second
        // one level higher, so that folder's parent is the obstacle.
        QTest::newRow("file in place of the folder") << "Quillmere" << "Quillmere/Journal.json";
        QTest::newRow("file in place of a parent") << "support" << "support/Quillmere/Journal.json";
    }
    // The save fails while making the folder, before there could be a file to lock or write. The
    // edit must not remain in the store, and the file in the way must keep its content.
    void failedSaveLeavesTheRecordsAsTheFiles()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, file);
        TestHome home;
        QVERIFY(writeFile(home.filePath(blocker), "not a folder"));
        JournalStore store(home.filePath(file));
        // A path that leads through a plain file counts as no journal yet, not as one that cannot
        // be read, so this must not throw.
        store.load(); // nothing there to read
        const Grant grant = grantFor(QStringLiteral("com.example.app"));
        try {
            saveEdit(store, grant, JournalEdit{QStringLiteral("note"), JournalStatus::removeSoon, ReviewDateEdit::clear()});
            QFAIL("save succeeded without a folder");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::createFolder);
            // ENOTDIR says that a part of the path is not a folder. The code is kept in the error
            // next to its kind, so the cause is not lost.
            QCOMPARE(error.errorCode(), ENOTDIR);
        }
        QVERIFY(!store.entry(grant.journalKey()));
        QCOMPARE(readAll(home.filePath(blocker)), QByteArray("not a folder"));
    }

    // The second argument is the folder for application data. When it is empty, the path falls
    // back to Library/Application Support below the home. Journal and snapshot follow the same
    // rule and differ in the file's name.
    void defaultLocations()
    {
        const FakePaths withSupport(QStringLiteral("/home/u"), QStringLiteral("/home/u/.local/share"));
        QCOMPARE(JournalStore::defaultFileURL(withSupport), QStringLiteral("/home/u/.local/share/Quillmere/Journal.json"));
        QCOMPARE(ScanSnapshotStore::defaultFileURL(withSupport),
                 QStringLiteral("/home/u/.local/share/Quillmere/LastScan.json"));
        const FakePaths withoutSupport(QStringLiteral("/home/u"), QString());
        QCOMPARE(JournalStore::defaultFileURL(withoutSupport),
                 QStringLiteral("/home/u/Library/Application Support/Quillmere/Journal.json"));
        QCOMPARE(ScanSnapshotStore::defaultFileURL(withoutSupport),
                 QStringLiteral("/home/u/Library/Application Support/Quillmere/LastScan.json"));

        TestHome home;
        // A store made without a path asks the environment, which the TestHome has pointed at its
        // own folder, so that the user's journal is not touched.
        QCOMPARE(JournalStore().fileURL(), home.filePath(QStringLiteral(".local/share/Quillmere/Journal.json")));
    }

    void reviewDue_data()
    {
        QTest::addColumn<JournalStatus>("status");
        QTest::addColumn<std::optional<QDateTime>>("reviewDate");
        QTest::addColumn<QDateTime>("asOf");
        QTest::addColumn<int>("zoneOffset");
        QTest::addColumn<bool>("due");
        // The moment all rows are judged from. At noon, an earlier and a later time of the same
        // day can both be tried.
        const QDateTime noon = utc(2025, 3, 10, 12);
        const auto later = JournalStatus::reviewLater;
        QTest::newRow("yesterday") << later << std::optional(utc(2025, 3, 9, 23, 59, 59)) << noon << 0 << true;
        QTest::newRow("long ago") << later << std::optional(utc(2001, 1, 1)) << noon << 0 << true;
        QTest::newRow("today, earlier") << later << std::optional(utc(2025, 3, 10)) << noon << 0 << true;
        // Nearly twelve hours after noon and still due: a review is due from the start of its day,
        // so days are compared and not instants.
        QTest::newRow("today, later") << later << std::optional(utc(2025, 3, 10, 23, 59, 59)) << noon << 0 << true;
        QTest::newRow("tomorrow") << later << std::optional(utc(2025, 3, 11)) << noon << 0 << false;
        // A date in the past is not enough. Only entries with the status reviewLater become due,
        // whatever date the others still carry.
        QTest::newRow("expected, past") << JournalStatus::expected << std::optional(utc(2025, 3, 1)) << noon << 0 << false;
        QTest::newRow("remove soon, past") << JournalStatus::removeSoon << std::optional(utc(2025, 3, 1)) << noon << 0
                                           << false;
        QTest::newRow("no date") << later << std::optional<QDateTime>() << noon << 0 << false;
        // 23:30 UTC is already the next day two hours east.
        QTest::newRow("east: tomorrow there") << later << std::optional(utc(2025, 3, 10, 23, 30)) << noon << 7200
                                              << false;
        // 03:00 UTC on the 11th is still the 10th five hours west.
        QTest::newRow("west: today there") << later << std::optional(utc(2025, 3, 11, 3)) << noon << -18000 << true;
        QTest::newRow("utc: tomorrow") << later << std::optional(utc(2025, 3, 11, 3)) << noon << 0 << false;
    }
    // The offset is in seconds, and both moments are turned into days of that zone before they are
    // compared. In the row "west", 03:00 on the 11th less 18000 seconds is 22:00 on the 10th, and
    // noon is 07:00 on the 10th: the same day, so due. In the row "east", 23:30 plus 7200 seconds
    // is 01:30 on the 11th, a day after 14:00 on the 10th, so not due.
    void reviewDue()
    {
        QFETCH(JournalStatus, status);
        QFETCH(std::optional<QDateTime>, reviewDate);
        QFETCH(QDateTime, asOf);
        QFETCH(int, zoneOffset);
        QFETCH(bool, due);
        // The placeholder supplies a complete entry, so that the row's status and review date are
        // the only values that vary.
        JournalEntry entry = JournalEntry::placeholder(QStringLiteral("k."), utc(2025, 1, 1));
        entry.status = status;
        entry.reviewDate = reviewDate;
        QCOMPARE(entry.isReviewDue(asOf, QTimeZone(zoneOffset)), due);
    }
};

// Runs the tests with a core application and no display. The class is declared in this source
// file, so moc's output for it has to be included after it.
QTEST_GUILESS_MAIN(JournalStoreTest)
#include "tst_journalstore.moc"
