#include "AtomicFile.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT
private slots:
    void newFoldersArePrivateOldOnesUntouched()
    {
        TestHome home;
        const QString existing = home.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(existing));
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0755) == 0);
        const QString path = existing + QStringLiteral("/a/b/file.json");

        QCOMPARE(AtomicFile::write(path, "one"), std::nullopt);
        QCOMPARE(readAll(path), QByteArray("one"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(existing + QStringLiteral("/a")), 0700);
        QCOMPARE(modeOf(existing + QStringLiteral("/a/b")), 0700);
        QCOMPARE(modeOf(existing), 0755);
    }

    void replacingAFileMakesItPrivate()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("file.json"));
        QVERIFY(writeFile(path, "old content that is longer"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QCOMPARE(AtomicFile::write(path, "new"), std::nullopt);
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file.json"});
    }

    void fileWhereAFolderShouldBe()
    {
        TestHome home;
        QVERIFY(writeFile(home.filePath(QStringLiteral("blocker")), "x"));
        const auto failure = AtomicFile::write(home.filePath(QStringLiteral("blocker/sub/file.json")), "data");
        QVERIFY(failure);
        QCOMPARE(failure->step, AtomicFile::Failure::Step::createFolder);
        QCOMPARE(failure->error, ENOTDIR);
        QCOMPARE(failure->path, home.filePath(QStringLiteral("blocker")));
        QCOMPARE(readAll(home.filePath(QStringLiteral("blocker"))), QByteArray("x"));
    }

    // A full disk is named as the cause, at any size of the new file, and the
    // old file stays whole.
    void fullDisk_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("smaller than the write buffer") << qsizetype(8 * 1024);
        QTest::newRow("larger than the disk") << qsizetype(1024 * 1024);
    }
    void fullDisk()
    {
        QFETCH(qsizetype, size);
        TestHome home;
        const QString disk = home.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        const SmallDisk small(disk);
        if (!small.isMounted())
            QSKIP("a small disk needs the right to mount one");

        const QString path = disk + QStringLiteral("/Journal.json");
        QCOMPARE(AtomicFile::write(path, "old"), std::nullopt);
        // Fill the disk so that only the old file and a little more fit.
        QVERIFY(small.fill(4096));

        const auto failure = AtomicFile::write(path, QByteArray(size, 'n'));
        QVERIFY(failure);
        QCOMPARE(failure->step, AtomicFile::Failure::Step::write);
        QVERIFY2(failure->message.contains(qt_error_string(ENOSPC)), qPrintable(failure->message));
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "Journal.json"}));
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
