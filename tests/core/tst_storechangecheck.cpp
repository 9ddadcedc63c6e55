// When a tick reads the stores again: the stamps, how the last scan's
// failures came about, refusals lifted and a scan given up, case by case.
#include "StoreChangeCheck.h"

#include <QHash>
#include <QTest>

#include <cerrno>

using namespace qm;

namespace {

using Failure = StoreChangeCheck::Failure;

// Nanoseconds, the unit of modifiedNs and stampedAtNs. stampedAt comes to 1.8e18, well inside the
// 9.2e18 a signed 64-bit integer holds, so the hour added further down cannot overflow.
constexpr std::int64_t second = 1'000'000'000;
// When the last scan stamped its files; the files were last written a minute before.
constexpr std::int64_t stampedAt = 1'800'000'000 * second;

FileStamp file(std::uint64_t inode, std::int64_t size = 4096)
{
    FileStamp stamp;
    stamp.device = 1;
    stamp.inode = inode;
    stamp.mode = 0100600;
    stamp.owner = 501;
    stamp.group = 20;
    stamp.size = size;
    // A minute before the stamping is old enough for an equal stamp to mean an unchanged file; the
    // "fresh" row narrows the gap to one second.
    stamp.modifiedNs = stampedAt - 60 * second;
    return stamp;
}

// An absent file still has a stamp, one carrying ENOENT, so a file that appears or vanishes shows
// as a difference at its index.
FileStamp none()
{
    FileStamp stamp;
    stamp.error = ENOENT;
    return stamp;
}

// A store, its write-ahead log, its rollback journal (absent) and a property list.
enum Input { store, wal, journal, plist };
// Kept in the order of Input, whose values index this list and its copies.
const QList<FileStamp> lastInputs{file(10), file(11), none(), file(20, 512)};

// A scan of those inputs that met no failure.
StoreChangeCheck::Scan scanOf(const QList<FileStamp> &inputs)
{
    StoreChangeCheck::Scan scan;
    scan.inputs = inputs;
    scan.stampedAtNs = stampedAt;
    return scan;
}

} // namespace

class StoreChangeCheckTest : public QObject {
    Q_OBJECT
private slots:
    // The change column picks a branch by its exact text. A word no branch knows leaves the stamps
    // as they were, which "none" relies on.
    void mayHaveChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing moved") << "none" << false;
        QTest::newRow("written in place, same size") << "written" << true;
        QTest::newRow("grown") << "grown" << true;
        QTest::newRow("replaced by another file") << "replaced" << true;
        QTest::newRow("its mode changed") << "mode" << true;
        QTest::newRow("its owner changed") << "owner" << true;
        QTest::newRow("vanished") << "vanished" << true;
        QTest::newRow("a rollback journal appeared beside it") << "appeared" << true;
        QTest::newRow("written to its write-ahead log alone") << "wal" << true;
        QTest::newRow("a property list written") << "plist" << true;
        QTest::newRow("written within a clock tick of the last stamp") << "fresh" << true;
        QTest::newRow("dated ahead of a clock set back, nothing moved") << "ahead" << false;
        QTest::newRow("failed for what the files are") << "failed of the files" << false;
        QTest::newRow("failed for the moment (a lock, the deadline, the index)") << "failed for now" << true;
        QTest::newRow("refused, still refused") << "still refused" << false;
        QTest::newRow("refused, opens now") << "refusal lifted" << true;
        QTest::newRow("refused, one of its files still refused") << "partly lifted" << false;
        QTest::newRow("given up at the time limit") << "given up" << true;
        QTest::newRow("no scan yet") << "no scan" << true;
    }
    void mayHaveChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        const auto is = [&change](const char *name) { return change == QLatin1String(name); };
        const QString storePath = QStringLiteral("/stores/TCC.db");
        const QString walPath = storePath + QStringLiteral("-wal");
        // What the system answers an open of each file now.
        QHash<QString, int> refusals;
        // The lambda holds refusals by reference, so what the branches below insert is what the
        // check is told. A path not in the table answers ENOENT, which does not count as a
        // refusal.
        StoreChangeCheck check([&refusals](const QString &path) { return refusals.value(path, ENOENT); });

        StoreChangeCheck::Scan last = scanOf(lastInputs);
        QList<FileStamp> now = lastInputs;
        if (is("written")) {
            // One nanosecond, with the size kept: times must be compared in full, not by the
            // second.
            now[store].modifiedNs += 1;
        } else if (is("grown")) {
            now[store].size += 4096;
            now[store].modifiedNs += second;
        } else if (is("replaced")) {
            now[store].inode = 12;
        } else if (is("mode")) {
            now[store].mode = 0100000;
        } else if (is("owner")) {
            now[plist].owner = 0;
        } else if (is("vanished")) {
            now[store] = none();
        } else if (is("appeared")) {
            now[journal] = file(13, 0);
        } else if (is("wal")) {
            now[wal].modifiedNs += second;
        } else if (is("plist")) {
            now[plist].size = 600;
        } else if (is("fresh")) {
            // The stamps stay equal; only the scan's time moves, to one second after the store was
            // written. Another write that close could bear the same time and size, so equal stamps
            // prove nothing here.
            last.stampedAtNs = lastInputs[store].modifiedNs + second;
        } else if (is("ahead")) {
            for (FileStamp &stamp : last.inputs)
                stamp.modifiedNs = stampedAt + 3600 * second;
            // Copied again because now was taken before the dates moved. With both sides an hour
            // ahead of the scan, a future date alone must not count as a fresh write.
            now = last.inputs;
        } else if (is("failed of the files")) {
            last.failed(Failure::ofTheFiles, {storePath});
        } else if (is("failed for now")) {
            last.failed(Failure::ofTheMoment, {storePath});
        } else if (is("still refused") || is("refusal lifted") || is("partly lifted")) {
            // Both files were refused, and one that still is holds the answer at false. "partly
            // lifted" has EACCES for the log and ENOENT for the store: false. "refusal lifted" has
            // ENOENT for both: true.
            last.failed(Failure::refused, {storePath, walPath});
            if (!is("refusal lifted"))
                refusals.insert(walPath, EACCES);
            if (is("still refused"))
                refusals.insert(storePath, EPERM);
        }
        if (!is("no scan"))
            check.scanned(last);
        // Has to follow scanned(), which would wipe out the giving up.
        if (is("given up"))
            check.givenUp();

        QCOMPARE(check.mayHaveChanged(now), changed);
        // Asked again, the answer is the same: only a scan moves it.
        QCOMPARE(check.mayHaveChanged(now), changed);
    }

    // Each scan replaces what the last one left: a failure, a refusal or a
    // scan given up is forgotten by the next scan that reads unhindered.
    void theNextScanStartsAfresh()
    {
        QHash<QString, int> refusals{{QStringLiteral("/stores/TCC.db"), EACCES}};
        StoreChangeCheck check([&refusals](const QString &path) { return refusals.value(path, ENOENT); });
        StoreChangeCheck::Scan failed = scanOf(lastInputs);
        failed.failed(Failure::ofTheMoment, {});
        check.scanned(failed);
        QVERIFY(check.mayHaveChanged(lastInputs));
        check.scanned(scanOf(lastInputs));
        // The table still refuses the store, but this scan named no refused path, so that has no
        // bearing.
        QVERIFY(!check.mayHaveChanged(lastInputs));

        StoreChangeCheck::Scan refused = scanOf(lastInputs);
        refused.failed(Failure::refused, {QStringLiteral("/stores/TCC.db")});
        check.scanned(refused);
        QVERIFY(!check.mayHaveChanged(lastInputs));
        check.givenUp();
        // Giving up outweighs a refusal that still stands.
        QVERIFY(check.mayHaveChanged(lastInputs));
        check.scanned(scanOf(lastInputs));
        // Lifted only after the unhindered scan: were the earlier refusal still remembered, the
        // answer would now turn true.
        refusals.clear();
        QVERIFY(!check.mayHaveChanged(lastInputs));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(StoreChangeCheckTest)
#include "tst_storechangecheck.moc"
