/*
 * Checks PlistUserDefaults, a key-value store in a property list that several copies may have
 * open, mostly by opening another store on the same path and reading what reached the disk. A
 * setter returns nullopt, or a text saying why the write failed. The tests expect a write to take
 * a lock file beside the plist, read the plist again, lay only its own change over it, and move
 * aside whatever it cannot read. FixedClock supplies the time that goes into the name of what is
 * moved.
 */
#include "BundleBuilder.h"
#include "FixedClock.h"
#include "SmallDisk.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// The malformed, list and UTF-8 contents further down spell this key out, so a change here must be
// made there too.
const QString onboarding = QStringLiteral("hasCompletedOnboarding");
const QString hideDeleted = QStringLiteral("hideDeletedApps");
const QString fullyTrusted = QStringLiteral("fullyTrustedApps");
const QString trustedApps = QStringLiteral("trustedApps");

// Hidden and System are asked for so that leftover temporary files, FIFOs and dangling links show
// up as well. Sorting by name lets the tests compare whole lists.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QSet<QString> setOf(const QStringList &texts)
{
    return QSet<QString>(texts.cbegin(), texts.cend());
}

// An exclusive lock held on a file, as another running copy holds one.
struct HeldLock {
    // Stays -1 when the file could not be opened and also when someone else has the lock, so a
    // test must check it before relying on the lock.
    int fd = -1;
    explicit HeldLock(const QString &path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB gives up at once instead of waiting. A flock lock belongs to the opened file and
        // not to the process, so it also shuts out a store in this same test process.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~HeldLock() { release(); }
    void release()
    {
        // Closing the descriptor drops the lock, as nothing else shares it. Setting fd to -1
        // afterwards lets the destructor call this again without closing a number that may have
        // been reused.
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

} // namespace

// The tests share no members: each builds its own TestHome and its own stores, so they can run in
// any order.
class UserDefaultsTest : public QObject {
    Q_OBJECT
private slots:
    // A save that cannot be completed leaves the file as it was; the value
    // holds for the session. The store keeps no change it could not write: a
    // later write of another key stores that key alone, and the change lands
    // when its owner gives it again.
    void fullDiskKeepsTheOldFile()
    {
        TestHome home;
        const QString disk = home.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        const SmallDisk small(disk);
        if (!small.isMounted())
            QSKIP("a small disk needs the right to mount one");

        const QString path = disk + QStringLiteral("/UserDefaults.plist");
        PlistUserDefaults defaults(path);
        QCOMPARE(defaults.setBool(onboarding, true), std::nullopt);
        QCOMPARE(defaults.setStringArray(fullyTrusted, {QStringLiteral("com.ex.a")}), std::nullopt);
        // Taken before the disk is filled; the failed save must leave the file equal to this byte
        // for byte.
        const QByteArray before = readAll(path);
        QVERIFY(!before.isEmpty());
        QVERIFY(small.fill());

        const auto failure = defaults.setBool(hideDeleted, true);
        QCOMPARE(readAll(path), before);
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Could not write \"%1\": ").arg(path)), qPrintable(*failure));
        // The system's own text for ENOSPC has to end the message, so the error number must
        // survive any cleaning up between the failed write and the wording.
        QVERIFY2(failure->endsWith(qt_error_string(ENOSPC) + QLatin1Char('.')), qPrintable(*failure));
        // No half-written temporary file may stay behind; the lock file is expected to, and
        // "filler" is what used up the disk.
        QCOMPARE(filesIn(disk), (QStringList{"UserDefaults.plist", "UserDefaults.plist.lock", "filler"}));
        QVERIFY(defaults.boolForKey(hideDeleted));
        // A new store on the same path knows only what the file holds, so it plays the part of the
        // next launch here and in the tests below.
        PlistUserDefaults relaunched(path);
        QCOMPARE(relaunched.readFailure(), std::nullopt);
        QVERIFY(relaunched.boolForKey(onboarding));
        QVERIFY(!relaunched.boolForKey(hideDeleted));

        QVERIFY(QFile::remove(disk + QStringLiteral("/filler")));
        QCOMPARE(defaults.setData(trustedApps, "[]"), std::nullopt);
        PlistUserDefaults after(path);
        QVERIFY(after.boolForKey(onboarding));
        // The successful write of the other key must not carry the failed change along, though the
        // store still answered with it before.
        QVERIFY(!after.boolForKey(hideDeleted));
        QCOMPARE(after.dataForKey(trustedApps), std::optional<QByteArray>("[]"));
        QCOMPARE(defaults.setBool(hideDeleted, true), std::nullopt);
        PlistUserDefaults again(path);
        QVERIFY(again.boolForKey(hideDeleted));
        QCOMPARE(again.dataForKey(trustedApps), std::optional<QByteArray>("[]"));
    }

    // A plain file stands where the folder ".config" is needed. The message must name that path,
    // the one in the way, and not the deeper "Quillmere" folder that was wanted; the file itself
    // stays as it was.
    void failedSaveSaysWhy()
    {
        TestHome home;
        QVERIFY(writeFile(home.filePath(QStringLiteral(".config")), "not a folder"));
        PlistUserDefaults defaults(home.filePath(QStringLiteral(".config/Quillmere/UserDefaults.plist")));
        const auto failure = defaults.setBool(onboarding, true);
        QCOMPARE(failure, std::optional<QString>(QStringLiteral("Could not create the folder \"%1\": %2.")
                                                     .arg(home.filePath(QStringLiteral(".config")), qt_error_string(ENOTDIR))));
        QVERIFY(defaults.boolForKey(onboarding));
        QCOMPARE(readAll(home.filePath(QStringLiteral(".config"))), QByteArray("not a folder"));
    }

    // A folder the app did not make keeps the mode its owner gave it: made
    // read-only, it refuses the write, as the journal's and baseline's do.
    void folderItDidNotMakeKeepsItsMode()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral(".config/Quillmere"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/UserDefaults.plist");
        QVERIFY(writePlist(path, QVariantMap{{onboarding, true}}));
        const QByteArray nativeFolder = QFile::encodeName(folder);
        QCOMPARE(::chmod(nativeFolder.constData(), 0555), 0);
        // Gives the folder its write permission back so that its content can be deleted. The guard
        // also runs when a failed check returns early, and before the home is destroyed, since it
        // was declared later.
        const auto writable = qScopeGuard([&nativeFolder] { ::chmod(nativeFolder.constData(), 0700); });

        PlistUserDefaults defaults(path);
        const auto failure = defaults.setBool(hideDeleted, true);
        struct stat info {};
        QCOMPARE(::stat(nativeFolder.constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries and leaves the permissions,
        // which must still be 0555.
        QCOMPARE(int(info.st_mode & 07777), 0555);
        // The superuser writes into any folder; anyone else is refused, and says why.
        if (::geteuid() != 0) {
            QVERIFY(failure);
            QVERIFY2(failure->contains(QDir::toNativeSeparators(folder)), qPrintable(*failure));
            // A fresh store still reads the old value, so the refused write did no harm to the
            // file.
            QVERIFY(PlistUserDefaults(path).boolForKey(onboarding));
        }
    }

    // Whatever lies at the path and cannot be read is told at once, left
    // alone until a write, then moved aside whole, never written over.
    void unreadableFileIsMovedAsideNotOverwritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // An empty file is not taken for an empty dictionary: it is reported and later moved aside
        // like any other content that cannot be read.
        QTest::newRow("empty") << "empty" << "is not in the expected format: it is not a property list.";
        QTest::newRow("malformed") << "malformed" << "is not in the expected format: it is not a property list.";
        QTest::newRow("list, not a dictionary") << "list" << "is not in the expected format: it does not hold a dictionary.";
        // Read with replacement characters, the user's bytes would be lost at the next write.
        QTest::newRow("not UTF-8") << "utf8" << "is not in the expected format: it is not valid UTF-8 text.";
        // A plain open for reading would wait here until some writer came, so the store has to
        // find out what lies at the path without blocking.
        QTest::newRow("FIFO") << "fifo" << "it is not a regular file.";
        QTest::newRow("folder") << "folder" << "it is not a regular file.";
        QTest::newRow("unreadable") << "denied" << qt_error_string(EACCES) + QLatin1Char('.');
    }
    void unreadableFileIsMovedAsideNotOverwritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral(".config/Quillmere"));
        const QString path = folder + QStringLiteral("/UserDefaults.plist");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray native = QFile::encodeName(path);
        QByteArray content;
        if (kind == QLatin1String("malformed"))
            content = "<?xml version=\"1.0\"?><plist><dict><key>hasCompletedOnboarding</key><tr";
        if (kind == QLatin1String("list"))
            QVERIFY(writePlist(path, QVariantList{QStringLiteral("hasCompletedOnboarding")}));
        // The byte e9 opens a three-byte sequence in UTF-8, but "<" follows it. The rest is a
        // complete plist, so the text encoding is the only thing wrong with it.
        if (kind == QLatin1String("utf8"))
            content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>note</key>"
                      "<string>caf\xe9</string><key>hasCompletedOnboarding</key><true/></dict></plist>";
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        // Making the inner folder turns the path itself into a folder that is not empty, so it can
        // only be kept by moving it as a whole.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        // The empty and denied rows write no bytes, as content is still empty for them; denied
        // then differs by its mode alone.
        if (kind == QLatin1String("empty") || kind == QLatin1String("malformed") || kind == QLatin1String("utf8")
            || kind == QLatin1String("denied"))
            QVERIFY(writeFile(path, content));
        if (kind == QLatin1String("denied")) {
            // Mode 0 does not stop the superuser from reading, so the expected EACCES would never
            // come.
            if (::geteuid() == 0)
                QSKIP("the superuser reads every file");
            QCOMPARE(::chmod(native.constData(), 0), 0);
        }
        // A FIFO or folder has no bytes to compare, and reading the FIFO could block, so those two
        // rows are checked by type and size.
        const bool regular = kind != QLatin1String("fifo") && kind != QLatin1String("folder");
        // The list row was written by writePlist and has not set content yet, so the bytes are
        // read back here, before the store touches them.
        if (regular)
            content = readAll(path);
        const bool wasFolder = QFileInfo(path).isDir();
        const qint64 originalSize = QFileInfo(path).size();

        FixedClock clock(utc(2026, 3, 10, 9, 41, 7));
        PlistUserDefaults defaults(path, clock.clock());
        QVERIFY(defaults.readFailure());
        QVERIFY2(defaults.readFailure()->contains(QDir::toNativeSeparators(path)), qPrintable(*defaults.readFailure()));
        QVERIFY2(defaults.readFailure()->endsWith(reason), qPrintable(*defaults.readFailure()));
        // The malformed and UTF-8 rows do contain this key, yet nothing may be picked out of a
        // file that failed to read.
        QVERIFY(!defaults.boolForKey(onboarding));
        // Opening the store and asking it for values creates no lock file and moves nothing; only
        // a write does.
        QCOMPARE(filesIn(folder), QStringList{"UserDefaults.plist"});

        QCOMPARE(defaults.setBool(hideDeleted, true), std::nullopt);
        // The clock stands at 09:41:07 on 10 March 2026, which gives the suffix 20260310T094107Z.
        const QString aside = path + QStringLiteral(".unreadable-20260310T094107Z");
        QCOMPARE(defaults.unreadableFileMovedTo(), std::optional<QString>(aside));
        QCOMPARE(filesIn(folder), (QStringList{"UserDefaults.plist", "UserDefaults.plist.lock",
                                               "UserDefaults.plist.unreadable-20260310T094107Z"}));
        QCOMPARE(QFileInfo(aside).isDir(), wasFolder);
        QCOMPARE(QFileInfo(aside).size(), originalSize);
        struct stat info {};
        // Here lstat looks at the moved entry itself without opening it, which also suits the
        // FIFO.
        QCOMPARE(::lstat(QFile::encodeName(aside).constData(), &info), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (regular)
            QCOMPARE(readAll(aside), content);

        PlistUserDefaults relaunched(path);
        QCOMPARE(relaunched.readFailure(), std::nullopt);
        QVERIFY(relaunched.boolForKey(hideDeleted));

        // A later write finds a readable file and moves nothing more.
        clock.set(utc(2026, 3, 10, 9, 42));
        QCOMPARE(defaults.setBool(onboarding, true), std::nullopt);
        QCOMPARE(defaults.unreadableFileMovedTo(), std::optional<QString>(aside));
        // The clock now says 09:42, so a second move would get another name, ending in T094200Z,
        // and show up as a fourth entry.
        QCOMPARE(filesIn(folder).size(), 3);
    }

    // A copy that finds its file unreadable at the time of a write keeps
    // what it read at launch and moves the broken file aside.
    void fileBrokenSinceLaunchKeepsWhatWasRead()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        QVERIFY(writePlist(path, QVariantMap{{onboarding, true}, {fullyTrusted, QVariantList{QStringLiteral("com.ex.a")}}}));
        PlistUserDefaults defaults(path, FixedClock(utc(2026, 3, 10, 12)).clock());
        // Replaced after the store has read the good file, so the two old values now exist only in
        // its memory.
        QVERIFY(writeFile(path, "{"));

        QCOMPARE(defaults.setBool(hideDeleted, true), std::nullopt);
        QVERIFY(defaults.unreadableFileMovedTo());
        QCOMPARE(readAll(*defaults.unreadableFileMovedTo()), QByteArray("{"));
        PlistUserDefaults relaunched(path);
        // This value and the list below can only have come from what the store remembered, as the
        // broken file held neither; hideDeleted is the new change.
        QVERIFY(relaunched.boolForKey(onboarding));
        QVERIFY(relaunched.boolForKey(hideDeleted));
        QCOMPARE(relaunched.stringArrayForKey(fullyTrusted), std::optional<QStringList>(QStringList{"com.ex.a"}));
    }

    // Each copy's write changes only the keys it set; what another copy
    // wrote since stays, also a value this copy had set before.
    void twoCopiesKeepEachOthersChanges()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral(".config/Quillmere/UserDefaults.plist"));
        QVERIFY(writePlist(path, QVariantMap{{onboarding, true}}));
        // Both stores read the file before either writes, so each starts out without knowing of
        // the other's changes.
        PlistUserDefaults first(path);
        PlistUserDefaults second(path);

        QCOMPARE(first.setBool(hideDeleted, true), std::nullopt);
        QCOMPARE(second.setStringArray(fullyTrusted, {QStringLiteral("com.ex.b")}), std::nullopt);
        QVERIFY(second.boolForKey(hideDeleted)); // read again before the write
        QCOMPARE(second.setBool(hideDeleted, false), std::nullopt);
        // This copy once set hideDeleted to true itself. Writing another key must not bring that
        // back, so the false written by the second copy has to survive.
        QCOMPARE(first.setData(trustedApps, "[1]"), std::nullopt);

        PlistUserDefaults reread(path);
        QVERIFY(reread.boolForKey(onboarding));
        QVERIFY(!reread.boolForKey(hideDeleted));
        QCOMPARE(reread.stringArrayForKey(fullyTrusted), std::optional<QStringList>(QStringList{"com.ex.b"}));
        QCOMPARE(reread.dataForKey(trustedApps), std::optional<QByteArray>("[1]"));
    }

    // A set of texts two copies change at once: each copy's additions and
    // removals are laid over what the other stored, and after its write each
    // copy holds the other's members too.
    void twoCopiesMergeTheirSetMembers()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral(".config/Quillmere/UserDefaults.plist"));
        QVERIFY(writePlist(path, QVariantMap{{fullyTrusted, QVariantList{QStringLiteral("old")}}}));
        PlistUserDefaults first(path);
        PlistUserDefaults second(path);
        const QSet<QString> start{QStringLiteral("old")};

        // The change is the difference between the second and third arguments, here adding "x". It
        // is applied to the members in the file, and values is the merged result.
        auto one = first.updateStringSet(fullyTrusted, start, start + QSet<QString>{QStringLiteral("x")});
        QCOMPARE(one.failure, std::nullopt);
        QCOMPARE(one.values, (QSet<QString>{"old", "x"}));
        // This copy never saw "x": it asks to go from {old} to {old, y}, which only adds "y". The
        // file holds {old, x}, so the result is {old, x, y}.
        auto two = second.updateStringSet(fullyTrusted, start, start + QSet<QString>{QStringLiteral("y")});
        QCOMPARE(two.failure, std::nullopt);
        QCOMPARE(two.values, (QSet<QString>{"old", "x", "y"}));
        QCOMPARE(PlistUserDefaults(path).stringArrayForKey(fullyTrusted),
                 std::optional<QStringList>(QStringList{"old", "x", "y"}));

        // The first removes "old"; the second, which still holds it, adds
        // "z" and leaves "old" alone: it stays removed.
        one = first.updateStringSet(fullyTrusted, one.values, {QStringLiteral("x")});
        QCOMPARE(one.values, (QSet<QString>{"x", "y"}));
        // "old" is in both arguments and so counts as unchanged. Only "z" is added to the stored
        // {x, y}; passing the whole set as the new value would have brought "old" back.
        two = second.updateStringSet(fullyTrusted, two.values, two.values + QSet<QString>{QStringLiteral("z")});
        QCOMPARE(two.values, (QSet<QString>{"x", "y", "z"}));
        QCOMPARE(setOf(*second.stringArrayForKey(fullyTrusted)), two.values);

        // A member both change takes the later write.
        first.updateStringSet(fullyTrusted, one.values, one.values - QSet<QString>{QStringLiteral("y")});
        two = second.updateStringSet(fullyTrusted, {}, {QStringLiteral("y")});
        QCOMPARE(two.values, (QSet<QString>{"x", "y", "z"}));
        QCOMPARE(PlistUserDefaults(path).stringArrayForKey(fullyTrusted),
                 std::optional<QStringList>(QStringList{"x", "y", "z"}));

        // A stored value that is no list of texts is replaced by this copy's members.
        QVERIFY(writePlist(path, QVariantMap{{fullyTrusted, QVariantList{1, 2}}}));
        // Both arguments are the same, so there is no change to apply, and the stored numbers
        // count as no members. The result is empty, not the {x, y, z} this copy held.
        two = second.updateStringSet(fullyTrusted, two.values, two.values);
        QCOMPARE(two.values, QSet<QString>());
        QCOMPARE(second.updateStringSet(fullyTrusted, {}, {QStringLiteral("w")}).values, QSet<QString>{"w"});
    }

    // A change that could not be stored while another copy held the lock is
    // not kept by the store: given again, it is laid over what the file holds
    // then, the other copy's change included; the lock file that copy holds
    // is waited for and never moved.
    void heldLockIsWaitedForAndTheChangeKept()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        const QString lockPath = path + QStringLiteral(".lock");
        PlistUserDefaults first(path);
        PlistUserDefaults second(path);
        // This first write also creates the lock file, which the lstat below needs.
        QCOMPARE(first.updateStringSet(fullyTrusted, {}, {QStringLiteral("a")}).failure, std::nullopt);
        struct stat before {};
        QCOMPARE(::lstat(QFile::encodeName(lockPath).constData(), &before), 0);

        HeldLock held(lockPath);
        QVERIFY(held.fd >= 0);
        // The lock stays held during this call, so it takes the full five seconds before it fails.
        const auto blocked = second.updateStringSet(fullyTrusted, {}, {QStringLiteral("b")});
        QCOMPARE(blocked.failure,
                 std::optional<QString>(QStringLiteral("Could not lock \"%1\": another program has held it for more than 5 seconds.")
                                            .arg(lockPath)));
        // On failure the values are this copy's own view with its change. The "a" in the file is
        // missing because the second store was opened before it was written.
        QCOMPARE(blocked.values, QSet<QString>{"b"});
        struct stat after {};
        QCOMPARE(::lstat(QFile::encodeName(lockPath).constData(), &after), 0);
        // The same inode means that the lock file was not replaced. With a new file at that path,
        // two copies could each lock a different one and write at the same time.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(filesIn(home.path()), (QStringList{"UserDefaults.plist", "UserDefaults.plist.lock"}));
        held.release();

        QCOMPARE(first.updateStringSet(fullyTrusted, {QStringLiteral("a")}, {QStringLiteral("a"), QStringLiteral("c")}).values,
                 (QSet<QString>{"a", "c"}));
        QCOMPARE(second.setBool(onboarding, true), std::nullopt);
        // The write of an unrelated key read the file again, so this store now holds {a, c}. Its
        // refused "b" is gone until the caller gives it again below.
        QCOMPARE(setOf(*second.stringArrayForKey(fullyTrusted)), (QSet<QString>{"a", "c"}));
        QCOMPARE(second.updateStringSet(fullyTrusted, {}, {QStringLiteral("b")}).values, (QSet<QString>{"a", "b", "c"}));
        PlistUserDefaults reread(path);
        QVERIFY(reread.boolForKey(onboarding));
        // "b" was added after "c" but stands before it: the members are stored in sorted order, so
        // the file does not depend on the order within a set.
        QCOMPARE(reread.stringArrayForKey(fullyTrusted), std::optional<QStringList>(QStringList{"a", "b", "c"}));
    }

    // Whatever blocks the lock's path and is no regular file is moved aside
    // whole at the next write, which then succeeds; nothing is deleted and
    // no link is followed.
    void lockPathThatIsNoFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("dangling link") << "dangling";
        // Opening this path in the usual way would follow the link and lock the user's own file,
        // so the store has to look at the entry itself.
        QTest::newRow("link to a file elsewhere") << "link";
        QTest::newRow("FIFO") << "fifo";
    }
    void lockPathThatIsNoFileIsMovedAside()
    {
        QFETCH(QString, kind);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral(".config/Quillmere"));
        const QString path = folder + QStringLiteral("/UserDefaults.plist");
        const QString lockPath = path + QStringLiteral(".lock");
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere.txt"));
        QVERIFY(writeFile(elsewhere, "the user's own"));
        QVERIFY(writePlist(path, QVariantMap{{onboarding, true}}));
        const QByteArray native = QFile::encodeName(lockPath);
        // Writing a file below the lock's path makes that path a folder, and its content shows
        // later whether it was moved whole.
        if (kind == QLatin1String("folder"))
            QVERIFY(writeFile(lockPath + QStringLiteral("/inside.txt"), "kept"));
        if (kind == QLatin1String("dangling"))
            QCOMPARE(::symlink("nowhere/at/all", native.constData()), 0);
        if (kind == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), native.constData()), 0);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);

        FixedClock clock(utc(2026, 3, 10, 9, 41, 7));
        PlistUserDefaults defaults(path, clock.clock());
        QCOMPARE(defaults.setBool(hideDeleted, true), std::nullopt);
        PlistUserDefaults reread(path);
        QVERIFY(reread.boolForKey(onboarding));
        QVERIFY(reread.boolForKey(hideDeleted));

        const QString aside = lockPath + QStringLiteral(".unreadable-20260310T094107Z");
        // Exactly three entries: the plist, a new lock file and the old one under its new name.
        // Had the dangling link been followed and its target made, "nowhere" would be listed too.
        QCOMPARE(filesIn(folder), (QStringList{"UserDefaults.plist", "UserDefaults.plist.lock",
                                               "UserDefaults.plist.lock.unreadable-20260310T094107Z"}));
        struct stat info {};
        // With stat, a link still lying at this path could pass for the file it points to; lstat
        // shows that a real regular file has taken its place.
        QCOMPARE(::lstat(native.constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(::lstat(QFile::encodeName(aside).constData(), &info), 0);
        if (kind == QLatin1String("folder")) {
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(readAll(aside + QStringLiteral("/inside.txt")), QByteArray("kept"));
        }
        // The link's target is relative and so depends on the folder the link is in. It resolves
        // as before because the link was renamed within the same folder.
        if (kind == QLatin1String("dangling"))
            QCOMPARE(QFileInfo(aside).symLinkTarget(), QFileInfo(folder + QStringLiteral("/nowhere/at/all")).absoluteFilePath());
        if (kind == QLatin1String("link"))
            QCOMPARE(QFileInfo(aside).symLinkTarget(), elsewhere);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        QCOMPARE(readAll(elsewhere), QByteArray("the user's own"));
        // The moved entry stays beside the lock file, so nothing new appears in the home itself.
        QCOMPARE(filesIn(home.path()), (QStringList{".config", "elsewhere.txt"}));

        // The next write finds a lock file and moves nothing more.
        clock.set(utc(2026, 3, 10, 9, 42));
        QCOMPARE(defaults.setBool(onboarding, false), std::nullopt);
        QCOMPARE(filesIn(folder).size(), 3);
        QVERIFY(!PlistUserDefaults(path).boolForKey(onboarding));
    }

    // Writers that overlap wait for each other: none loses another's key.
    void overlappingWritersLoseNothing()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral(".config/Quillmere/UserDefaults.plist"));
        constexpr int writers = 3;
        constexpr int keysEach = 8;
        QList<QThread *> threads;
        // Each thread writes only its own slot. The list must not be copied while they run: QList
        // shares its data between copies, and operator[] would then detach it under the other
        // threads.
        QList<std::optional<QString>> failures(writers);
        for (int w = 0; w < writers; ++w) {
            threads.append(QThread::create([&path, &failures, w] {
                // Every thread opens a store of its own, so the writers meet only at the files, as
                // separate running copies would.
                PlistUserDefaults copy(path);
                // Stops at the first failure, so that a later success cannot overwrite its text.
                for (int k = 0; k < keysEach && !failures[w]; ++k)
                    failures[w] = copy.setBool(QStringLiteral("w%1k%2").arg(w).arg(k), true);
            }));
            threads.last()->start();
        }
        for (QThread *thread : std::as_const(threads)) {
            // Waiting comes first because deleting a QThread that still runs ends the program. The
            // failures are read only after every thread has finished.
            QVERIFY(thread->wait());
            delete thread;
        }
        for (const auto &failure : std::as_const(failures))
            QCOMPARE(failure, std::nullopt);
        PlistUserDefaults reread(path);
        for (int w = 0; w < writers; ++w) {
            // Three writers with eight keys each make 24 keys, w0k0 to w2k7. A write based on an
            // outdated read would drop some of them, and the message then prints the whole file.
            for (int k = 0; k < keysEach; ++k)
                QVERIFY2(reread.boolForKey(QStringLiteral("w%1k%2").arg(w).arg(k)), qPrintable(readAll(path)));
        }
    }

    // Neither kind of store treats the missing write as a failure: setBool returns nullopt in
    // both. A caller therefore cannot tell from the result that nothing was saved.
    void readOnlyAndPathlessStoresWriteNothing()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        // An ordinary store would move this content aside at its first write and leave a lock
        // file. A read-only one must do neither, so the folder keeps its single file.
        QVERIFY(writeFile(path, "broken"));
        PlistUserDefaults defaults(path);
        defaults.setReadOnly(true);
        QCOMPARE(defaults.setBool(onboarding, true), std::nullopt);
        QCOMPARE(filesIn(home.path()), QStringList{"UserDefaults.plist"});
        QCOMPARE(readAll(path), QByteArray("broken"));

        // The braces matter: with round brackets, this line would declare a function instead of a
        // store.
        PlistUserDefaults memoryOnly{QString()};
        QCOMPARE(memoryOnly.setBool(onboarding, true), std::nullopt);
        QVERIFY(memoryOnly.boolForKey(onboarding));
        QCOMPARE(memoryOnly.readFailure(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
