#include "AtomicFile.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <new>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool exists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Dates an entry back without opening it (a FIFO would block) or following a link.
bool backdate(const QString &path, int seconds)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

const QString leftoverName = QStringLiteral("Journal.json.quillmere-save-Ab3dEf9hIj2K");

// What this process's fsync calls do to one watched folder, while a watch lives.
struct {
    bool active = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString target;
    int folderSyncs = 0;
    QByteArray targetAtFolderSync;
    int failFolder = 0;
} fsyncWatch;

struct FsyncWatch {
    FsyncWatch(const QString &folder, const QString &target)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            qFatal("no folder to watch");
        fsyncWatch = {};
        fsyncWatch.device = info.st_dev;
        fsyncWatch.inode = info.st_ino;
        fsyncWatch.target = target;
        fsyncWatch.active = true;
    }
    ~FsyncWatch() { fsyncWatch.active = false; }
};

} // namespace

// Stands in for the C library's fsync in this test program, so that a test
// sees which folder was synced, when, and can make its sync fail.
extern "C" int fsync(int fd)
{
    struct stat info {};
    if (fsyncWatch.active && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == fsyncWatch.device
        && info.st_ino == fsyncWatch.inode) {
        ++fsyncWatch.folderSyncs;
        QFile target(fsyncWatch.target);
        fsyncWatch.targetAtFolderSync = target.open(QIODevice::ReadOnly) ? target.readAll() : QByteArray();
        if (fsyncWatch.failFolder) {
            errno = fsyncWatch.failFolder;
            return -1;
        }
    }
    return int(::syscall(SYS_fsync, fd));
}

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

    // A new file is private; a file that is replaced, directly or where a
    // link leads, keeps the permissions its owner gave it and its group.
    void replacingAFileKeepsItsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("readable by all") << 0644 << false;
        QTest::newRow("readable by the group") << 0640 << false;
        QTest::newRow("private") << 0600 << false;
        QTest::newRow("readable by all, through a link") << 0644 << true;
        QTest::newRow("readable by the group, through a link") << 0640 << true;
    }
    void replacingAFileKeepsItsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, throughLink);
        TestHome home;
        const QString real = home.filePath(QStringLiteral("dotfiles/file.json"));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("dotfiles"))));
        QVERIFY(writeFile(real, "old content that is longer"));
        // A group the process is not in, which only the superuser may give.
        const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
        QVERIFY(::chown(QFile::encodeName(real).constData(), uid_t(-1), group) == 0);
        QVERIFY(::chmod(QFile::encodeName(real).constData(), mode_t(mode)) == 0);
        const QString path = throughLink ? home.filePath(QStringLiteral("file.json")) : real;
        if (throughLink)
            QVERIFY(QFile::link(real, path));

        QCOMPARE(AtomicFile::write(path, "new"), std::nullopt);
        QCOMPARE(readAll(real), QByteArray("new"));
        QCOMPARE(modeOf(real), mode);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
        QCOMPARE(info.st_gid, group);
        QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
        QCOMPARE(QDir(home.filePath(QStringLiteral("dotfiles"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"file.json"});
    }

    // The rename that puts the new file in place lives in the folder, so the
    // folder is synced after it; a folder that fails its sync fails the save,
    // saying that the file is written but may not survive a power cut.
    void folderIsSyncedAfterTheRename()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("file.json"));
        QVERIFY(writeFile(path, "old"));
        const FsyncWatch watch(home.path(), path);

        QCOMPARE(AtomicFile::write(path, "new"), std::nullopt);
        QCOMPARE(fsyncWatch.folderSyncs, 1);
        QCOMPARE(fsyncWatch.targetAtFolderSync, QByteArray("new"));

        fsyncWatch.failFolder = EIO;
        const auto failure = AtomicFile::write(path, "newer");
        QVERIFY(failure);
        QCOMPARE(failure->error, EIO);
        QCOMPARE(failure->path, path);
        QCOMPARE(failure->step, AtomicFile::Failure::Step::syncFolder);
        QCOMPARE(failure->message, QStringLiteral("\"%1\" was written, but its folder could not be synced "
                                                  "(Input/output error), so the change may not survive a power cut.")
                                       .arg(path));
        QCOMPARE(readAll(path), QByteArray("newer"));
        QCOMPARE(fsyncWatch.folderSyncs, 2);
    }

    // A link to a folder that is gone: the save says so, and makes nothing
    // there (it may be a disk not mounted now). One whose folder is there
    // but not the file it names is written where it leads.
    void aLinkToNothing_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("the folder it leads into is missing") << false;
        QTest::newRow("only the file is missing") << true;
    }
    void aLinkToNothing()
    {
        QFETCH(bool, folderThere);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("file.json"));
        const QString folder = home.filePath(QStringLiteral("elsewhere/deeper"));
        if (folderThere)
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(folder + QStringLiteral("/file.json"), path));
        const auto failure = AtomicFile::write(path, "data");
        QVERIFY(QFileInfo(path).isSymLink());
        if (folderThere) {
            QCOMPARE(failure, std::nullopt);
            QCOMPARE(readAll(folder + QStringLiteral("/file.json")), QByteArray("data"));
            return;
        }
        QVERIFY(failure);
        QCOMPARE(failure->step, AtomicFile::Failure::Step::write);
        QCOMPARE(failure->message,
                 QStringLiteral("Could not write \"%1\": it is a link to \"%2/file.json\", and the folder \"%2\" it "
                                "leads into does not exist.")
                     .arg(path, folder));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("elsewhere"))));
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

    // A save stopped part-way leaves its temporary file; the next save of the
    // same file removes it, and nothing else: not a file of the user's, not a
    // near miss of the pattern, not another file's, not a folder, link, FIFO
    // or someone else's file, and not one another copy is writing now (fresh
    // or locked).
    void leftoversOfEarlierSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("removed");
        QTest::newRow("our leftover") << leftoverName << "file" << 120 << true;
        QTest::newRow("our leftover, digits only") << "Journal.json.quillmere-save-012345678901" << "file" << 120
                                                   << true;
        QTest::newRow("fresh: another copy may have just made it") << leftoverName << "file" << 0 << false;
        QTest::newRow("locked: another copy is writing it") << leftoverName << "locked" << 120 << false;
        QTest::newRow("the user's backup") << "Journal.json.bak" << "file" << 120 << false;
        QTest::newRow("six random letters") << "Journal.json.Ab3dEf" << "file" << 120 << false;
        QTest::newRow("one letter short") << "Journal.json.quillmere-save-Ab3dEf9hIj2" << "file" << 120 << false;
        QTest::newRow("one letter more") << "Journal.json.quillmere-save-Ab3dEf9hIj2KL" << "file" << 120 << false;
        QTest::newRow("a mark among the letters") << "Journal.json.quillmere-save-Ab3dEf9hIj-K" << "file" << 120
                                                  << false;
        QTest::newRow("another file's leftover") << "Other.json.quillmere-save-Ab3dEf9hIj2K" << "file" << 120
                                                 << false;
        QTest::newRow("a folder") << leftoverName << "folder" << 120 << false;
        QTest::newRow("a link") << leftoverName << "link" << 120 << false;
        QTest::newRow("a FIFO") << leftoverName << "fifo" << 120 << false;
        QTest::newRow("someone else's") << leftoverName << "foreign" << 120 << false;
    }
    void leftoversOfEarlierSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, age);
        QFETCH(bool, removed);
        TestHome home;
        const QString target = home.filePath(QStringLiteral("Journal.json"));
        QVERIFY(writeFile(target, "old"));
        const QString entry = home.filePath(name);
        const QString linked = home.filePath(QStringLiteral("elsewhere.json"));
        int lockFd = -1;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(entry));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(writeFile(linked, "kept"));
            QVERIFY(backdate(linked, age));
            QVERIFY(QFile::link(linked, entry));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        } else {
            QVERIFY(writeFile(entry, "partial"));
            if (kind == QLatin1String("foreign") && ::chown(QFile::encodeName(entry).constData(), 4321, 4321) != 0)
                QSKIP("giving a file away needs the right to");
            if (kind == QLatin1String("locked")) {
                lockFd = ::open(QFile::encodeName(entry).constData(), O_RDWR | O_CLOEXEC);
                QVERIFY(lockFd >= 0);
                QCOMPARE(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
            }
        }
        QVERIFY(backdate(entry, age));

        QCOMPARE(AtomicFile::write(target, "new"), std::nullopt);
        if (lockFd >= 0)
            ::close(lockFd);
        QCOMPARE(readAll(target), QByteArray("new"));
        QCOMPARE(exists(entry), !removed);
        if (kind == QLatin1String("link"))
            QCOMPARE(readAll(linked), QByteArray("kept"));
        // The write's own temporary file is gone too.
        QStringList expected{QStringLiteral("Journal.json")};
        if (!removed)
            expected << name;
        if (kind == QLatin1String("link"))
            expected << QStringLiteral("elsewhere.json");
        expected.sort();
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name),
                 expected);
    }

    // A file reached through a link is replaced where the link leads; the
    // link stays, and leftovers are looked for beside the real file.
    void aLinkIsWrittenThrough()
    {
        TestHome home;
        const QString real = home.filePath(QStringLiteral("real/Journal.json"));
        QVERIFY(writeFile(real, "old"));
        const QString leftover = home.filePath(QStringLiteral("real/") + leftoverName);
        QVERIFY(writeFile(leftover, "partial"));
        QVERIFY(backdate(leftover, 120));
        const QString link = home.filePath(QStringLiteral("Journal.json"));
        QVERIFY(QFile::link(real, link));

        QCOMPARE(AtomicFile::write(link, "new"), std::nullopt);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(real), QByteArray("new"));
        QVERIFY(!exists(leftover));
    }

    // A file made piece by piece holds the pieces in turn; a maker that gives
    // up leaves the old file whole and nothing beside it.
    void madeInPieces()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("LastScan.json"));
        const QList<QByteArray> pieces{"{\n", QByteArray(300 * 1024, 'x'), "", "y", "\n}\n"};
        qsizetype asked = 0;
        // The empty piece ends the file: what follows it is never asked for.
        QCOMPARE(AtomicFile::write(path, [&]() -> QByteArrayView { return pieces.at(asked++); }), std::nullopt);
        QCOMPARE(asked, 3);
        QCOMPARE(readAll(path), pieces.at(0) + pieces.at(1));

        QCOMPARE(AtomicFile::write(path, "old"), std::nullopt);
        bool thrown = false;
        try {
            int calls = 0;
            AtomicFile::write(path, [&]() -> QByteArrayView {
                if (++calls == 3)
                    throw std::bad_alloc();
                return "part";
            });
        } catch (const std::bad_alloc &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"LastScan.json"});
    }

    // A full disk is named as the cause, at any size of the new file, and the
    // old file stays whole.
    void fullDisk_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("inPieces");
        QTest::newRow("smaller than the write buffer") << qsizetype(8 * 1024) << false;
        QTest::newRow("larger than the disk") << qsizetype(1024 * 1024) << false;
        QTest::newRow("larger than the disk, made in pieces") << qsizetype(1024 * 1024) << true;
    }
    void fullDisk()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, inPieces);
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

        const QByteArray piece(4096, 'n');
        qsizetype made = 0;
        const auto failure = inPieces ? AtomicFile::write(path, [&]() -> QByteArrayView {
            if (made >= size)
                return {};
            made += piece.size();
            return piece;
        })
                                      : AtomicFile::write(path, QByteArray(size, 'n'));
        QVERIFY(failure);
        // Nothing more is made once a piece fails.
        if (inPieces)
            QVERIFY(made < size);
        QCOMPARE(failure->step, AtomicFile::Failure::Step::write);
        QVERIFY2(failure->message.contains(qt_error_string(ENOSPC)), qPrintable(failure->message));
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "Journal.json"}));
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
