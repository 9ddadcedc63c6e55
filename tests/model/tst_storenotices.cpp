// What the window says about a store's file, in the few cases where the
// plain reason would mislead: something that was no file at all moved aside
// (nothing was lost), and a folder that takes no new file (the folder is
// named, not the file).
#include "JournalSaving.h"
#include "AppSettings.h"
#include "FakeWorkspace.h"
#include "FixedClock.h"
#include "GrantsOnlyShown.h"
#include "Journal.h"
#include "JournalStore.h"
#include "ModelTestServices.h"
#include "ScanSnapshotStore.h"
#include "SharedGrant.h"
#include "StoreError.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "Unprivileged.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// Drives the journal, the settings and the scan baseline against real paths in a temporary home,
// and compares the error text each one reports after a save that meets an obstacle. Each test
// first prepares the path or its folder, then saves, then checks the sentence and, where a save
// should have landed, reads the file again through a new store. Tests about folder permissions
// save under an Unprivileged object and restore the folder's mode before they compare anything.
// This struct stands in for the scan, giving a Journal a fixed list of grants in which to find the
// one a note is for.
struct Shown final : GrantsOnlyShown {
    QList<Grant> grants;
    SharedGrants granted;
    // The loop reads the member and not the parameter, which has been moved from by then.
    explicit Shown(QList<Grant> shown) : grants(std::move(shown))
    {
        for (const Grant &grant : std::as_const(grants))
            granted.append(grant);
    }
    const QList<Grant> &scannedGrants() const override { return grants; }
    const QList<Grant> &displayGrants() const override { return grants; }
    const SharedGrants &grantedGrants() const override { return granted; }
    // Searches by id and returns a copy; an unknown id gives nullopt.
    std::optional<Grant> displayedGrant(const QString &grantID) const override
    {
        for (const Grant &grant : grants) {
            if (grant.id() == grantID)
                return grant;
        }
        return std::nullopt;
    }
    bool isMissingAppOrFile(const Grant &) const override { return false; }
};

// Shared by the tests as the one grant: its id addresses a note when it is written, and its
// journalKey finds that note in the entries read back.
const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.a"));

// Puts the thing named at the path; false when this process may not make it.
bool makeThing(const QString &thing, const QString &path, const QString &elsewhere)
{
    // The POSIX calls below take bytes in the file system's encoding, not a QString.
    const QByteArray native = QFile::encodeName(path);
    // Unlike the branches below, mkpath also makes missing parents; for the others the caller must
    // have made the parent folder first.
    if (thing == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (thing == QLatin1String("FIFO"))
        return ::mkfifo(native.constData(), 0600) == 0;
    if (thing == QLatin1String("socket"))
        return makeSocket(path);
    // Making a device node usually takes privileges an ordinary user lacks, so this is the branch
    // most likely to return false and have its row skipped.
    if (thing == QLatin1String("device"))
        return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // A link to a folder elsewhere.
    return QDir().mkpath(elsewhere) && QFile::link(elsewhere, path);
}

// Feeds both tests of a thing at a store's path. The first value is what makeThing compares, so
// the last row passes "link" although its title is longer; the second is how the expected sentence
// begins.
void addThings()
{
    QTest::addColumn<QString>("thing");
    QTest::addColumn<QString>("said");
    QTest::newRow("folder") << "folder" << "A folder";
    QTest::newRow("FIFO") << "FIFO" << "A FIFO";
    QTest::newRow("socket") << "socket" << "A socket";
    QTest::newRow("device") << "device" << "A device";
    QTest::newRow("link to a folder") << "link" << "A link to a folder";
}

} // namespace

// Qt Test runs each private slot as a test, calling a slot once per row when one of the same name
// ending in _data exists. Each run makes its own TestHome, so rows leave nothing behind for one
// another.
class StoreNoticesTest : public QObject {
    Q_OBJECT
private slots:
    // Something that is no file at the journal's path is moved aside at the
    // first save, and the journal written holds every note: the window says
    // just that, never that a journal failed to load and a new one began.
    void notAFileAtTheJournalsPath_data() { addThings(); }
    void notAFileAtTheJournalsPath()
    {
        QFETCH(QString, thing);
        QFETCH(QString, said);
        TestHome home;
        // The folder is made before the thing, since mkfifo, mknod and a link need an existing
        // parent.
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString path = folder + QStringLiteral("/Journal.json");
        QVERIFY(QDir().mkpath(folder));
        if (!makeThing(thing, path, home.filePath(QStringLiteral("elsewhere"))))
            QSKIP("this process may not make one");
        // The fixed time makes the moved file's name predictable: 10 March 2026, 09:41:07 UTC
        // becomes the suffix 20260310T094107Z expected below.
        const FixedClock clock(utc(2026, 3, 10, 9, 41, 7));
        const Shown shown({camera});
        auto store = std::make_shared<JournalStore>(path, clock.clock());
        // The journal error is compared straight after updateNote, with no turn of the event loop
        // between, so the save must be finished when that call returns. That is why the journal
        // gets a runner that works at once.
        Journal journal(Journal::Sources{store, clock.clock(), QTimeZone::utc(), &shown, std::make_shared<AtOnceTaskRunner>()});
        journal.load();
        // Loading already reports an error, because what stands at the path cannot be read as a
        // journal. The note below must still be accepted and saved, and its message must replace
        // this one.
        QVERIFY(journal.journalError());

        journal.updateNote(QStringLiteral("kept"), camera.id());
        const QString aside = path + QStringLiteral(".unreadable-20260310T094107Z");
        // The whole sentence is compared, so any change to its wording has to be made here too.
        // Passing both values to one arg call fills them in a single pass, so a percent sign in
        // the path is not taken for a placeholder.
        QCOMPARE(journal.journalError(),
                 std::optional(QStringLiteral("%1 stood where the journal is kept. It was not a file, so it was moved "
                                              "aside as \"%2\" and the journal was written in its place: no note was "
                                              "lost.")
                                   .arg(said, aside)));
        // A second store on the same path reads what is on disk, so the note is shown to be in the
        // file and not just in the first journal's memory.
        JournalStore reread(path);
        reread.load();
        QCOMPARE(reread.entries().value(camera.journalKey()).note, QStringLiteral("kept"));
        struct stat info {};
        // lstat looks at the name itself without following it. In the link row it therefore finds
        // the moved link, whatever has become of the folder it points to.
        QCOMPARE(::lstat(QFile::encodeName(aside).constData(), &info), 0);
        // Nothing was made beside what a link led to.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("elsewhere.lock"))));
    }

    // The settings say the same of their own file.
    void notAFileAtTheSettingsPath_data() { addThings(); }
    void notAFileAtTheSettingsPath()
    {
        QFETCH(QString, thing);
        QFETCH(QString, said);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral(".config/Quillmere"));
        const QString path = folder + QStringLiteral("/UserDefaults.plist");
        QVERIFY(QDir().mkpath(folder));
        if (!makeThing(thing, path, home.filePath(QStringLiteral("elsewhere"))))
            QSKIP("this process may not make one");
        // Same instant as in the journal's test, so the name moved aside ends in the same suffix.
        const FixedClock clock(utc(2026, 3, 10, 9, 41, 7));
        AppSettings settings(settingsSavedAtOnce(std::make_shared<PlistUserDefaults>(path, clock.clock())), QString(),
                             std::make_shared<FakeWorkspace>());
        settings.load(true);
        QVERIFY(settings.settingsError());

        settings.setNotifyOnNewGrants(true);
        // Delivers what the save has posted to the event loop before the error is read; without
        // this turn the message from loading could still be the one showing.
        QCoreApplication::processEvents();
        const QString aside = path + QStringLiteral(".unreadable-20260310T094107Z");
        QCOMPARE(settings.settingsError(),
                 std::optional(QStringLiteral("%1 stood where the settings file is kept. It was not a file, so it was "
                                              "moved aside as \"%2\" and the settings were written in its place: no "
                                              "setting was lost.")
                                   .arg(said, aside)));
        // Read through a new PlistUserDefaults, so the value comes from the file that was written
        // and not from the AppSettings object.
        QVERIFY(PlistUserDefaults(path).boolForKey(QStringLiteral("notifyOnNewGrants")));
    }

    // What is no file at a store's path and cannot be moved aside (its
    // folder takes no new name) is said in one sentence by every store.
    void aThingThatCannotBeMovedAsideIsSaidAlike_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("journal") << "journal";
        QTest::newRow("settings") << "settings";
        QTest::newRow("baseline") << "baseline";
    }
    void aThingThatCannotBeMovedAsideIsSaidAlike()
    {
        QFETCH(QString, store);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString name = store == QLatin1String("journal")    ? QStringLiteral("Journal.json")
                             : store == QLatin1String("settings") ? QStringLiteral("UserDefaults.plist")
                                                                  : QStringLiteral("LastScan.json");
        const QString path = folder + QLatin1Char('/') + name;
        // Makes a folder at the very path where the store expects its file, along with the parent
        // folder.
        QVERIFY(QDir().mkpath(path));
        // The lock is there already and anyone's: only the move is refused.
        QVERIFY(writeFile(path + QStringLiteral(".lock"), QByteArray()));
        // The save runs as another user than the one who made this file, so it needs read and
        // write permission for everyone; otherwise the lock would be refused first and the move
        // never tried.
        QCOMPARE(::chmod(QFile::encodeName(path + QStringLiteral(".lock")).constData(), 0666), 0);
        // The other user must be able to pass through the home to reach the folder inside it.
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        // Mode 0555 lets everyone list and enter the folder but not change its entries. Renaming
        // needs write permission on the folder, so moving the thing aside fails with "Permission
        // denied".
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const FixedClock clock(utc(2026, 3, 10, 9));
        std::optional<QString> failure;
        {
            // Root is not held back by permission bits, so the save has to be tried as an
            // unprivileged user for the mode to matter. The block ends this object's life before
            // the folder's mode is changed back.
            Unprivileged nobody;
            QVERIFY(nobody.isValid());
            // The journal and the baseline report failure by throwing StoreError, the settings by
            // returning an optional text. All three end up in failure, which stays nullopt if the
            // save succeeds and then fails the comparison below.
            if (store == QLatin1String("journal")) {
                try {
                    saveEdit(JournalStore(path, clock.clock()), camera,
                             JournalEdit{QStringLiteral("n"), JournalStatus::unknown, ReviewDateEdit::clear()});
                } catch (const StoreError &error) {
                    failure = error.description();
                }
            } else if (store == QLatin1String("settings")) {
                failure = PlistUserDefaults(path, clock.clock()).setBool(QStringLiteral("hideDeletedApps"), true);
            } else {
                try {
                    ScanSnapshotStore(path, clock.clock()).saveBaseline(QList<Grant>{camera});
                } catch (const StoreError &error) {
                    failure = error.description();
                }
            }
        }
        // Done before the comparison because a failing QCOMPARE returns from the function at once,
        // and a folder without write permission could not be emptied when the home is cleaned up.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(failure, std::optional(QStringLiteral("Could not move \"%1\" aside, which is not a regular file: "
                                                       "Permission denied.")
                                            .arg(path)));
        // The refused move must leave the thing in place, still a folder.
        QVERIFY(QFileInfo(path).isDir());
    }

    // A switch the settings refuse (they are past their limit, so no change
    // could ever be saved) goes back on screen, as a refused note does.
    void aSwitchTheSettingsRefuseGoesBack()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("UserDefaults.plist"));
        constexpr qint64 limit = 4096;
        // The text is a well-formed, empty property list followed by 4096 line breaks, so the file
        // is larger than the 4096-byte limit by the length of the text. White space after the root
        // element is legal XML, which leaves size as the reason for refusal.
        QVERIFY(writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n"
                                    + QByteArray(limit, '\n')));
        AppSettings settings(settingsSavedAtOnce(std::make_shared<PlistUserDefaults>(path, Clock(), limit)), QString(),
                             std::make_shared<FakeWorkspace>());
        settings.load(true);
        int changes = 0;
        // Counts each time the switch is announced as changed: once when it is set and once when
        // it is put back, which makes the two expected below.
        connect(&settings, &AppSettings::hideDeletedAppsChanged, this, [&changes] { ++changes; });
        settings.setHideDeletedApps(true);
        // Shown at once, and put back once the refusal is handed back.
        QVERIFY(settings.hideDeletedApps());
        // Runs the event loop until the refusal has come back, since the setter returns before
        // then with the new value still showing.
        QTRY_VERIFY(!settings.hideDeletedApps());
        QCOMPARE(changes, 2);
        QVERIFY(settings.settingsError());
        QVERIFY2(settings.settingsError()->startsWith(QStringLiteral("Settings save failed: ")),
                 qPrintable(*settings.settingsError()));
    }

    // A folder that takes no new file fails the save, and the failure names
    // the folder: the file itself may be writable, and is not the reason.
    void aFolderThatTakesNoNewFileIsNamed_data()
    {
        QTest::addColumn<QString>("store");
        // Decides which step fails first. With no lock file, making the lock is refused; with one
        // there, the save gets as far as making a new file for the store itself.
        QTest::addColumn<bool>("lockThere");
        QTest::newRow("journal") << "journal" << false;
        QTest::newRow("journal, its lock file there") << "journal" << true;
        QTest::newRow("settings") << "settings" << false;
        QTest::newRow("settings, its lock file there") << "settings" << true;
        QTest::newRow("baseline") << "baseline" << false;
    }
    void aFolderThatTakesNoNewFileIsNamed()
    {
        QFETCH(QString, store);
        QFETCH(bool, lockThere);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString name = store == QLatin1String("journal")    ? QStringLiteral("Journal.json")
                             : store == QLatin1String("settings") ? QStringLiteral("UserDefaults.plist")
                                                                  : QStringLiteral("LastScan.json");
        const QString path = folder + QLatin1Char('/') + name;
        const FixedClock clock(utc(2026, 3, 10, 9));
        // Made before the switch of user and handed to the journal by pointer, so it has to
        // outlive the journal in the block below.
        const Shown shown({camera});
        // A file there already, readable and writable by anyone.
        if (store == QLatin1String("journal"))
            saveEdit(JournalStore(path, clock.clock()), camera,
                                                   JournalEdit{QStringLiteral("first"), JournalStatus::unknown,
                                                               ReviewDateEdit::clear()});
        else if (store == QLatin1String("settings"))
            QCOMPARE(PlistUserDefaults(path).setBool(QStringLiteral("hideDeletedApps"), true), std::nullopt);
        else
            ScanSnapshotStore(path, clock.clock()).saveBaseline(QList<Grant>{camera});
        // The first save may have left its lock file behind, so the rows that need it absent
        // remove it. The result is ignored, as a lock that was never there serves as well.
        const QString lock = path + QStringLiteral(".lock");
        if (!lockThere)
            QFile::remove(lock);
        // Opens up every file found, a remaining lock included, so that the folder's own mode is
        // the one thing that can refuse the other user.
        for (const QString &file : QDir(folder).entryList(QDir::Files))
            QCOMPARE(::chmod(QFile::encodeName(folder + QLatin1Char('/') + file).constData(), 0666), 0);
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        // Comes after the files are written and their modes set: from here no name can be added to
        // the folder or removed from it without privileges.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

        // Stays empty if no error is reported, and an empty text fails the checks at the end.
        QString failure;
        {
            Unprivileged nobody;
            QVERIFY(nobody.isValid());
            if (store == QLatin1String("journal")) {
                auto journalStore = std::make_shared<JournalStore>(path, clock.clock());
                Journal journal(Journal::Sources{journalStore, clock.clock(), QTimeZone::utc(), &shown,
                                                 std::make_shared<AtOnceTaskRunner>()});
                journal.load();
                // The journal loaded the first note from a readable file, so this edit is an
                // ordinary save over a good journal, and the error read next is the save's own.
                journal.updateNote(QStringLiteral("second"), camera.id());
                failure = journal.journalError().value_or(QString());
            } else if (store == QLatin1String("settings")) {
                AppSettings settings(settingsSavedAtOnce(std::make_shared<PlistUserDefaults>(path)), QString(),
                                     std::make_shared<FakeWorkspace>());
                settings.load(true);
                // A different key from the one stored as true above, so there is something new to
                // save.
                settings.setNotifyOnNewGrants(true);
                QCoreApplication::processEvents();
                failure = settings.settingsError().value_or(QString());
            } else {
                try {
                    // An empty list differs from the stored baseline of one grant, so the save has
                    // a change to write.
                    ScanSnapshotStore(path, clock.clock()).saveBaseline(QList<Grant>{});
                } catch (const StoreError &error) {
                    failure = error.description();
                }
            }
        }
        // Restored before the checks, which return early on failure, so that the home can still be
        // cleaned up.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        // Only this part of the message is the same for all three stores, so it is looked for
        // inside the failure instead of comparing the whole text.
        const QString named = QStringLiteral("no file may be made in its folder \"%1\" (Permission denied)").arg(folder);
        QVERIFY2(failure.contains(named), qPrintable(failure));
        // Said of the file the save was for, or of its lock beside it.
        QVERIFY2(failure.contains(QStringLiteral("\"%1\"").arg(lockThere || store == QLatin1String("baseline") ? path : lock)),
                 qPrintable(failure));
    }
};

// Sets up a QCoreApplication without any GUI, which provides the event loop that processEvents and
// QTRY_VERIFY run in the tests above.
QTEST_GUILESS_MAIN(StoreNoticesTest)
#include "tst_storenotices.moc"
