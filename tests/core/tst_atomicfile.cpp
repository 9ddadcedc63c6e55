/*
 * Writes files below a TestHome and then asks the disk what came of it: content through readAll,
 * permission bits through stat. A successful write returns std::nullopt; a failed one returns a
 * Failure whose step, errno value and path are checked one by one.
 */
#include "AtomicFile.h"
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
    // The mask keeps the setuid, setgid and sticky bits too, so a stray one fails a comparison. A
    // failed stat gives -1, which no real mode equals.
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
        // Set outright because the mode mkpath leaves depends on the umask.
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
        // Longer than the new content, so bytes left over from the old file would show.
        QVERIFY(writeFile(path, "old content that is longer"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QCOMPARE(AtomicFile::write(path, "new"), std::nullopt);
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(modeOf(path), 0600);
        // Hidden files are listed too, so a leftover temporary file fails here even under a dot
        // name.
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
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
