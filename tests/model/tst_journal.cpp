// The journal as the window edits it, with more than one window on one file,
// a value the file cannot hold, and files that are not what they seem: what
// reaches the file, and what the window says.
#include "AppSettings.h"
#include "FailingFolderSync.h"
#include "FakeWorkspace.h"
#include "FileLock.h"
#include "FixedClock.h"
#include "InlineTaskRunner.h"
#include "IsoDate.h"
#include "Journal.h"
#include "ManualTaskRunner.h"
#include "TaskRunner.h"
#include "JournalStore.h"
#include "GrantLookup.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <stdexcept>

using namespace qm;
using namespace qm::test;

namespace {

// The grants a window shows: the journal edits only these.
struct Shown final : GrantLookup {
    QList<Grant> grants;
    explicit Shown(QList<Grant> shown) : grants(std::move(shown)) {}
    std::optional<Grant> displayedGrant(const QString &grantID) const override
    {
        for (const Grant &grant : grants) {
            if (grant.id() == grantID)
                return grant;
        }
        return std::nullopt;
    }
};

const Grant camera = TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.a"));
const Grant microphone = TestGrant(QStringLiteral("kTCCServiceMicrophone"), QStringLiteral("com.example.b"));

// One running copy of the app: its own store over the shared file, loaded
// when the copy starts. Without a runner of its own each save is done, and
// handed back, before the edit returns; with one, as the app saves, away
// from this thread.
struct Window {
    std::shared_ptr<JournalStore> store;
    Journal journal;
    Window(const QString &path, const FixedClock &clock, const Shown &shown, std::shared_ptr<TaskRunner> runner = {},
           qint64 maxFileBytes = JournalStore::defaultMaxFileBytes)
        : store(std::make_shared<JournalStore>(path, clock.clock(), maxFileBytes))
        , journal(Journal::Sources{store, clock.clock(), QTimeZone::utc(), &shown,
                                   runner ? std::move(runner) : std::make_shared<AtOnceTaskRunner>()})
    {
        journal.load();
    }
};

// The journal's lock, held as another program holds it, until released.
struct HeldLock {
    std::optional<FileLock> lock;
    explicit HeldLock(const QString &journal)
    {
        QDir().mkpath(QFileInfo(journal).absolutePath());
        lock.emplace();
        if (lock->acquire(journal + QStringLiteral(".lock"), 1000, QStringLiteral("20260310T090000Z")))
            qFatal("could not take the journal's lock");
    }
    void release() { lock.reset(); }
};

// A journal file of these records, written as another copy would.
void writeJournal(const QString &path, const QList<JournalEntry> &entries)
{
    QJsonArray records;
    for (const JournalEntry &entry : entries) {
        records.append(QJsonObject{{QStringLiteral("key"), entry.key},
                                   {QStringLiteral("note"), entry.note},
                                   {QStringLiteral("status"), journalStatusRawValue(entry.status)},
                                   {QStringLiteral("createdAt"), IsoDate::format(entry.createdAt)},
                                   {QStringLiteral("updatedAt"), IsoDate::format(entry.updatedAt)}});
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(records).toJson()) < 0)
        qFatal("could not write the journal");
}

QString waitingSentence(const QString &path)
{
    return QStringLiteral("Journal save waiting: another program holds \"%1.lock\". Your changes are kept and saved "
                          "as soon as it lets go.")
        .arg(path);
}

QMap<QString, JournalEntry> fileEntries(const QString &path)
{
    JournalStore store(path);
    store.load();
    return store.entries();
}

} // namespace

class JournalTest : public QObject {
    Q_OBJECT
private slots:
    // Two windows on one journal: what one saved of an entry stays when the
    // other, loaded before that, saves another field of it or another entry.
    void twoWindowsKeepEachOthersFields_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sameGrant");
        QTest::newRow("review date, then a note in the other window") << "date" << "note" << true;
        QTest::newRow("note, then a review date in the other window") << "note" << "date" << true;
        QTest::newRow("status, then a note in the other window") << "status" << "note" << true;
        QTest::newRow("review date, then a note on another grant") << "date" << "note" << false;
    }
    void twoWindowsKeepEachOthersFields()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sameGrant);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera, microphone});
        Window one(path, clock, shown);
        Window two(path, clock, shown);
        const QDateTime date = utc(2026, 5, 1, 9);
        const auto edit = [&](Window &window, const QString &what, const Grant &grant) {
            if (what == QLatin1String("date"))
                window.journal.updateReviewDate(date, grant.id());
            else if (what == QLatin1String("status"))
                window.journal.updateStatus(JournalStatus::removeSoon, grant.id());
            else
                window.journal.updateNote(QStringLiteral("noted in window two"), grant.id());
        };
        edit(one, first, camera);
        edit(two, second, sameGrant ? camera : microphone);

        const auto entries = fileEntries(path);
        const JournalEntry byOne = entries.value(camera.journalKey());
        const JournalEntry byTwo = entries.value((sameGrant ? camera : microphone).journalKey());
        const QString noted = QStringLiteral("noted in window two");
        if (first == QLatin1String("note")) {
            QCOMPARE(byOne.note, noted); // window one's note, window two's date
            QCOMPARE(byTwo.status, JournalStatus::reviewLater);
            QCOMPARE(byTwo.reviewDate, std::optional(date));
        } else {
            QCOMPARE(byTwo.note, noted);
            QCOMPARE(byOne.status, first == QLatin1String("date") ? JournalStatus::reviewLater : JournalStatus::removeSoon);
            QCOMPARE(byOne.reviewDate, first == QLatin1String("date") ? std::optional(date) : std::nullopt);
        }
        QCOMPARE(entries.size(), sameGrant ? 1 : 2);
        // The window that saved last shows what the file holds.
        QCOMPARE(two.journal.journalEntries(), entries);
        QCOMPARE(two.journal.journalError(), std::nullopt);
    }

    // A second window follows the file: what the first saved shows there
    // without a relaunch, and a note typed over one it has not shown yet
    // keeps that note, with what was typed laid into it.
    void aSecondWindowSeesTheFirstOnesNote_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("typed after the other note was shown") << true;
        QTest::newRow("typed before the other note was shown") << false;
    }
    void aSecondWindowSeesTheFirstOnesNote()
    {
        QFETCH(bool, shownFirst);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window one(path, clock, shown);
        one.journal.updateNote(QStringLiteral("old"), camera.id());
        Window two(path, clock, shown);
        QCOMPARE(two.journal.entry(camera).note, QStringLiteral("old"));

        one.journal.updateNote(QStringLiteral("from one"), camera.id());
        if (shownFirst) {
            QTRY_COMPARE(two.journal.entry(camera).note, QStringLiteral("from one"));
            two.journal.updateNote(QStringLiteral("from one, and two"), camera.id());
            QCOMPARE(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("from one, and two"));
            QCOMPARE(two.journal.mergedNoteGrantID(), QString());
        } else {
            // Typed over "old" before the new note was read: what was typed
            // here is laid into the note the other window saved.
            two.journal.updateNote(QStringLiteral("old, and two"), camera.id());
            const QString both = QStringLiteral("from one, and two");
            QCOMPARE(fileEntries(path).value(camera.journalKey()).note, both);
            QCOMPARE(two.journal.entry(camera).note, both);
            QCOMPARE(two.journal.mergedNoteGrantID(), camera.id());
            QTRY_COMPARE(one.journal.entry(camera).note, both);
        }
        QCOMPARE(two.journal.journalError(), std::nullopt);
    }

    // What another window saves reaches this one's lists only when a list
    // shows it: a status, or a review now due; a note or a date still to come
    // refreshes only the grant's pane.
    void anotherWindowsSaveReachesTheListsOnlyWhenTheyShowIt_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("listsShowIt");
        QTest::newRow("a note") << "note" << false;
        QTest::newRow("a review date still to come") << "later date" << false;
        QTest::newRow("a review date now past") << "past date" << true;
        QTest::newRow("a status") << "status" << true;
    }
    void anotherWindowsSaveReachesTheListsOnlyWhenTheyShowIt()
    {
        QFETCH(QString, what);
        QFETCH(bool, listsShowIt);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window one(path, clock, shown);
        one.journal.updateStatus(JournalStatus::reviewLater, camera.id());
        one.journal.updateNote(QStringLiteral("old"), camera.id());
        Window two(path, clock, shown);
        QCOMPARE(two.journal.entry(camera), one.journal.entry(camera));
        QSignalSpy lists(&two.journal, &Journal::journalEntriesChanged);
        QSignalSpy pane(&two.journal, &Journal::shownEntryChanged);

        if (what == QLatin1String("note"))
            one.journal.updateNote(QStringLiteral("new"), camera.id());
        else if (what == QLatin1String("later date"))
            one.journal.updateReviewDate(utc(2026, 9, 1, 9), camera.id());
        else if (what == QLatin1String("past date"))
            one.journal.updateReviewDate(utc(2026, 3, 1, 9), camera.id());
        else
            one.journal.updateStatus(JournalStatus::expected, camera.id());
        QTRY_COMPARE(two.journal.entry(camera), one.journal.entry(camera));
        QCOMPARE(lists.size(), listsShowIt ? 1 : 0);
        QCOMPARE(pane.size() > 0, !listsShowIt);
    }

    // "Review later" sets a date 90 days on only when the file's entry has
    // none: a date another window set is kept, though this one never showed it.
    void reviewLaterKeepsTheDateTheFileHolds_data()
    {
        QTest::addColumn<bool>("otherSetADate");
        QTest::newRow("another window set a date") << true;
        QTest::newRow("no date anywhere") << false;
    }
    void reviewLaterKeepsTheDateTheFileHolds()
    {
        QFETCH(bool, otherSetADate);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window one(path, clock, shown);
        Window two(path, clock, shown);
        const QDateTime date = utc(2026, 4, 2, 9);
        if (otherSetADate) {
            one.journal.updateReviewDate(date, camera.id());
            one.journal.updateStatus(JournalStatus::expected, camera.id());
        }
        two.journal.updateStatus(JournalStatus::reviewLater, camera.id());
        const JournalEntry saved = fileEntries(path).value(camera.journalKey());
        QCOMPARE(saved.status, JournalStatus::reviewLater);
        QCOMPARE(saved.reviewDate, std::optional(otherSetADate ? date : utc(2026, 6, 8, 9)));
        QCOMPARE(two.journal.entry(camera).reviewDate, saved.reviewDate);
    }

    // Edits are shown at once and saved on the journal's thread: several
    // typed while a save runs go as one, in order, and the text shown never
    // goes back to an older one.
    void typingNeverWaitsForASave()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera, microphone});
        auto runner = std::make_shared<ManualTaskRunner>();
        Window window(path, clock, shown, runner);
        runner->runAll();
        QCoreApplication::processEvents();
        QVERIFY(window.journal.isSaved());

        QStringList typed;
        for (const QString &text : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}) {
            window.journal.updateNote(text, camera.id());
            QCOMPARE(window.journal.entry(camera).note, text);
        }
        window.journal.updateStatus(JournalStatus::removeSoon, microphone.id());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(runner->tasks.size(), 1); // the first save; the rest wait for it
        runner->runAll();
        QCOMPARE(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("a"));
        QCoreApplication::processEvents();
        QCOMPARE(window.journal.entry(camera).note, QStringLiteral("abc"));
        // The next save writes the latest text at once, with the other edit.
        runner->runAll();
        QCOMPARE(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("abc"));
        while (!window.journal.isSaved()) {
            runner->runAll();
            QCoreApplication::processEvents();
            QCOMPARE(window.journal.entry(camera).note, QStringLiteral("abc"));
        }
        const auto entries = fileEntries(path);
        QCOMPARE(entries.value(camera.journalKey()).note, QStringLiteral("abc"));
        QCOMPARE(entries.value(microphone.journalKey()).status, JournalStatus::removeSoon);
        QCOMPARE(window.journal.journalEntries(), entries);
    }

    // A normal quit waits for the saves: everything typed is in the file.
    void quittingSavesEverythingTyped()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window window(path, clock, shown, std::make_shared<ThreadPoolTaskRunner>(1));
        QString text;
        for (int i = 0; i < 50; ++i) {
            text += QLatin1Char('a' + i % 26);
            window.journal.updateNote(text, camera.id());
        }
        window.journal.finishSaving(30000);
        QVERIFY(window.journal.isSaved());
        QCOMPARE(fileEntries(path).value(camera.journalKey()).note, text);
    }

    // Another program holds the lock: the edit waits, said as such, and is
    // saved once the lock is free. An edit that waited and no longer fits is
    // refused alone: a later small edit saves, and the line says what is true.
    void aHeldLockDelaysTheEditThenItSaves_data()
    {
        QTest::addColumn<bool>("journalFilledMeanwhile");
        QTest::newRow("the lock let go") << false;
        QTest::newRow("the journal filled while it waited") << true;
    }
    void aHeldLockDelaysTheEditThenItSaves()
    {
        QFETCH(bool, journalFilledMeanwhile);
        constexpr qint64 limit = 8192;
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera, microphone});
        Window window(path, clock, shown, std::make_shared<ThreadPoolTaskRunner>(1), limit);
        QTRY_VERIFY(window.journal.isSaved());
        HeldLock held(path);

        const QString waited(3000, QLatin1Char('w'));
        window.journal.updateNote(waited, camera.id());
        QCOMPARE(window.journal.entry(camera).note, waited);
        QTRY_COMPARE_WITH_TIMEOUT(window.journal.journalError(), std::optional(waitingSentence(path)), 30000);
        QCOMPARE(window.journal.entry(camera).note, waited);
        if (journalFilledMeanwhile) {
            const QDateTime then = utc(2026, 3, 10, 8);
            writeJournal(path, {JournalEntry{microphone.journalKey(), QString(6000, QLatin1Char('o')),
                                             JournalStatus::expected, then, then, std::nullopt}});
        }
        held.release();
        if (journalFilledMeanwhile) {
            QTRY_COMPARE_WITH_TIMEOUT(window.journal.refusedNoteGrantID(), camera.id(), 30000);
            QVERIFY(window.journal.noteRefusal()->startsWith(QStringLiteral("This note is too long to save")));
            window.journal.updateNote(QStringLiteral("n"), camera.id());
            window.journal.updateStatus(JournalStatus::removeSoon, microphone.id());
        }
        const QString expected = journalFilledMeanwhile ? QStringLiteral("n") : waited;
        QTRY_COMPARE_WITH_TIMEOUT(fileEntries(path).value(camera.journalKey()).note, expected, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window.journal.isSaved(), 30000);
        QCOMPARE(window.journal.journalError(), std::nullopt);
        QCOMPARE(window.journal.noteRefusal(), std::nullopt);
        if (journalFilledMeanwhile) {
            const JournalEntry other = fileEntries(path).value(microphone.journalKey());
            QCOMPARE(other.status, JournalStatus::removeSoon);
            QCOMPARE(other.note.size(), 6000);
        }
    }

    // A review date the journal cannot keep is refused where it was picked,
    // with a sentence for that grant's field; it is never kept for a later
    // save, so the notes after it, on another grant and on the same one,
    // reach the file.
    void aReviewDateTheJournalCannotKeepIsRefusedThere()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera, microphone});
        Window window(path, clock, shown);
        Journal &journal = window.journal;
        journal.updateNote(QStringLiteral("first"), camera.id());
        const QByteArray before = readAll(path);
        QSignalSpy entriesChanged(&journal, &Journal::journalEntriesChanged);

        journal.updateReviewDate(QDateTime(QDate(10001, 1, 1), QTime(9, 0), Qt::UTC), camera.id());
        QCOMPARE(journal.reviewDateRefusedGrantID(), camera.id());
        QCOMPARE(journal.reviewDateRefusal(),
                 QStringLiteral("The journal cannot keep a review date in the year 10001: pick one from the year 1 to "
                                "9999."));
        QCOMPARE(journal.journalError(), std::nullopt);
        QCOMPARE(entriesChanged.size(), 0);
        QCOMPARE(readAll(path), before);

        journal.updateNote(QStringLiteral("other"), microphone.id());
        QCOMPARE(journal.reviewDateRefusedGrantID(), QString());
        QCOMPARE(journal.reviewDateRefusal(), QString());
        journal.updateNote(QStringLiteral("same"), camera.id());
        QCOMPARE(journal.journalError(), std::nullopt);
        const auto entries = fileEntries(path);
        QCOMPARE(entries.value(microphone.journalKey()).note, QStringLiteral("other"));
        QCOMPARE(entries.value(camera.journalKey()).note, QStringLiteral("same"));
        QCOMPARE(entries.value(camera.journalKey()).status, JournalStatus::unknown);
        QCOMPARE(entries.value(camera.journalKey()).reviewDate, std::nullopt);
    }

    // Whether an edit is refused is the store's to say, by the store's clock:
    // one that reads a year the file cannot date is refused at once, nothing
    // queued, though the window's own clock reads a year it can.
    void anEditTheStoreRefusesIsRefusedAtOnce()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock windowClock(utc(2026, 3, 10, 9));
        const FixedClock storeClock(utc(10000, 1, 1));
        const Shown shown({camera});
        Journal journal(Journal::Sources{std::make_shared<JournalStore>(path, storeClock.clock()), windowClock.clock(),
                                        QTimeZone::utc(), &shown, std::make_shared<AtOnceTaskRunner>()});
        journal.load();
        QSignalSpy shownChanged(&journal, &Journal::shownEntryChanged);

        journal.updateNote(QStringLiteral("typed"), camera.id());
        QCOMPARE(journal.reviewDateRefusedGrantID(), camera.id());
        QCOMPARE(journal.reviewDateRefusal(), QStringLiteral("The system clock reads the year 10000, which the journal "
                                                             "cannot keep, so the change was not saved."));
        QVERIFY(journal.isSaved());
        QCOMPARE(shownChanged.size(), 0);
        QCOMPARE(journal.entry(camera).note, QString());
        QVERIFY(!QFileInfo::exists(path));
    }

    // A journal path that is a link to nothing: the window says so when it
    // loads, not an empty journal, and says why a save cannot go there.
    void aLinkToNothingIsSaid()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const QString gone = home.filePath(QStringLiteral("Unmounted"));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Quillmere"))));
        QVERIFY(QFile::link(gone + QStringLiteral("/Journal.json"), path));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window window(path, clock, shown);
        const QString reason = QStringLiteral("it is a link to \"%1/Journal.json\", and the folder \"%1\" it leads into "
                                              "does not exist.")
                                   .arg(gone);
        QCOMPARE(window.journal.journalError(),
                 std::optional(QStringLiteral("Journal load failed: Could not read \"%1\": %2").arg(path, reason)));
        window.journal.updateNote(QStringLiteral("n"), camera.id());
        QCOMPARE(window.journal.journalError(),
                 std::optional(QStringLiteral("Journal save failed: Could not write \"%1\": %2").arg(path, reason)));
        QVERIFY(!QFileInfo::exists(gone));
        QVERIFY(QFileInfo(path).isSymLink());
    }

    // A folder whose sync fails once the new file is in place: the change is
    // saved and shown, and the window says it may not survive a power cut,
    // never that it could not be written. The next good save clears it.
    void aSaveThatMayNotSurviveAPowerCut()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString path = folder + QStringLiteral("/Journal.json");
        QVERIFY(QDir().mkpath(folder));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window window(path, clock, shown);
        {
            const FailingFolderSync failing(folder, EIO);
            window.journal.updateNote(QStringLiteral("kept"), camera.id());
        }
        QCOMPARE(window.journal.journalError(),
                 std::optional(QStringLiteral("\"%1\" was written, but its folder could not be synced (Input/output "
                                              "error), so the change may not survive a power cut.")
                                   .arg(path)));
        QCOMPARE(window.journal.entry(camera).note, QStringLiteral("kept"));
        QCOMPARE(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("kept"));

        window.journal.updateNote(QStringLiteral("kept, again"), camera.id());
        QCOMPARE(window.journal.journalError(), std::nullopt);
    }

    // Two and three windows typing into one note, each keystroke the whole
    // field text as the field sends it, each field following the note kept
    // with its caret where it was: every word typed stands once, in the
    // order each window typed it, and nothing is refused.
    void windowsTypingInOneNoteKeepEveryWordOnce_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("onThreads");
        QTest::newRow("two windows, each save done at once") << 2 << false;
        QTest::newRow("three windows, each save done at once") << 3 << false;
        QTest::newRow("two windows, saving on their threads") << 2 << true;
        QTest::newRow("three windows, saving on their threads") << 3 << true;
    }
    void windowsTypingInOneNoteKeepEveryWordOnce()
    {
        QFETCH(int, windows);
        QFETCH(bool, onThreads);
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        // The note field of one window.
        struct Field {
            std::unique_ptr<Window> window;
            QString text;
            int caret = 0;
            QChar letter;
            QStringList typed;
            void follow()
            {
                const QString kept = window->journal.entry(camera).note;
                if (kept == text)
                    return;
                caret = window->journal.caretAfter(text, caret, kept);
                text = kept;
            }
            void key(QChar key)
            {
                follow();
                text.insert(caret, key);
                ++caret;
                window->journal.updateNote(text, camera.id());
            }
        };
        std::vector<Field> fields;
        for (int i = 0; i < windows; ++i) {
            Field field;
            field.window = std::make_unique<Window>(path, clock, shown,
                                                    onThreads ? std::make_shared<ThreadPoolTaskRunner>(1) : nullptr);
            field.letter = QLatin1Char(char('a' + i));
            fields.push_back(std::move(field));
        }
        for (Field &field : fields)
            QTRY_VERIFY(field.window->journal.isSaved());

        for (int word = 1; word <= 10; ++word) {
            for (Field &field : fields)
                field.typed.append(field.letter + QString::number(word));
            const QString keys = QLatin1Char(' ') + fields.front().typed.constLast();
            for (qsizetype k = 0; k < keys.size(); ++k) {
                for (Field &field : fields)
                    field.key(k == 0 ? QChar(QLatin1Char(' ')) : field.typed.constLast().at(k - 1));
                if (onThreads)
                    QCoreApplication::processEvents();
            }
        }
        for (Field &field : fields)
            field.window->journal.finishSaving(30000);
        const QString saved = fileEntries(path).value(camera.journalKey()).note;
        for (Field &field : fields) {
            const QRegularExpression word(QStringLiteral("\\b%1\\d+\\b").arg(field.letter));
            QStringList found;
            for (auto it = word.globalMatch(saved); it.hasNext();)
                found.append(it.next().captured());
            QCOMPARE(found, field.typed);
            QCOMPARE(field.window->journal.noteRefusal(), std::nullopt);
            QCOMPARE(field.window->journal.journalError(), std::nullopt);
            // Each window comes to show the note that is kept.
            QTRY_COMPARE(field.window->journal.entry(camera).note, saved);
        }
    }

    // One window, no other: text is never laid in twice. A note typed while
    // another program held the lock, over a note another copy had saved; a
    // paste the journal refused, then the note edited while the refusal was
    // being saved.
    void aNoteIsNeverLaidInTwice_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("mergeSaid");
        QTest::newRow("typed while the lock was held") << "lock" << "b1\n\na1x" << true;
        QTest::newRow("edited while a refused paste was saved") << "paste" << "Needed for calls" << false;
    }
    void aNoteIsNeverLaidInTwice()
    {
        QFETCH(QString, case_);
        QFETCH(QString, saved);
        QFETCH(bool, mergeSaid);
        constexpr qint64 limit = 8192;
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window window(path, clock, shown, std::make_shared<ThreadPoolTaskRunner>(1), limit);
        QTRY_VERIFY(window.journal.isSaved());
        if (case_ == QLatin1String("lock")) {
            HeldLock held(path);
            const QDateTime then = utc(2026, 3, 10, 8);
            writeJournal(path, {JournalEntry{camera.journalKey(), QStringLiteral("b1"), JournalStatus::unknown, then,
                                             then, std::nullopt}});
            window.journal.updateNote(QStringLiteral("a1"), camera.id());
            window.journal.updateNote(QStringLiteral("a1x"), camera.id());
            QTRY_COMPARE_WITH_TIMEOUT(window.journal.journalError(), std::optional(waitingSentence(path)), 30000);
            held.release();
        } else {
            window.journal.updateNote(QStringLiteral("Needed"), camera.id());
            QTRY_VERIFY(window.journal.isSaved());
            window.journal.updateNote(QStringLiteral("Needed") + QString(9000, QLatin1Char('p')), camera.id());
            window.journal.updateNote(QStringLiteral("Needed for calls"), camera.id());
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.journal.isSaved(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fileEntries(path).value(camera.journalKey()).note, saved, 30000);
        QCOMPARE(window.journal.entry(camera).note, saved);
        QCOMPARE(window.journal.mergedNoteGrantID(), mergeSaid ? camera.id() : QString());
        QCOMPARE(window.journal.noteRefusal(), std::nullopt);
        QCOMPARE(window.journal.journalError(), std::nullopt);
    }

    // "Another window saved a note here meanwhile" stays until the grant's
    // note saves with nothing laid in, or another grant is shown.
    void theMergeNoticeClears()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window one(path, clock, shown);
        Window two(path, clock, shown);
        one.journal.updateNote(QStringLiteral("one"), camera.id());
        two.journal.updateNote(QStringLiteral("two"), camera.id());
        QCOMPARE(two.journal.mergedNoteGrantID(), camera.id());
        two.journal.updateNote(QStringLiteral("one\n\ntwo!"), camera.id());
        QCOMPARE(two.journal.mergedNoteGrantID(), QString());

        one.journal.updateNote(QStringLiteral("one more"), camera.id());
        two.journal.updateNote(QStringLiteral("one\n\ntwo!?"), camera.id());
        QCOMPARE(two.journal.mergedNoteGrantID(), camera.id());
        two.journal.forgetMergedNote();
        QCOMPARE(two.journal.mergedNoteGrantID(), QString());
    }

    // The save that writes a note merged here, while typed keys waited, lays
    // nothing new into it but is the merge's own: the notice stays through
    // it, and goes with the next save that lays nothing in.
    void theMergeNoticeOutlivesTheSaveOfTheMergedNote()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window one(path, clock, shown);
        auto saves = std::make_shared<ManualTaskRunner>();
        Window two(path, clock, shown, saves);
        const auto handBack = [&] {
            saves->runAll();
            QCoreApplication::processEvents();
        };
        handBack();
        two.journal.updateNote(QStringLiteral("a"), camera.id());
        two.journal.updateNote(QStringLiteral("ab"), camera.id()); // waits behind the save of "a"
        one.journal.updateNote(QStringLiteral("one"), camera.id());
        handBack(); // "a" laid into "one"; "ab", waiting, laid in here
        QCOMPARE(two.journal.entry(camera).note, QStringLiteral("one\n\nab"));
        QCOMPARE(two.journal.mergedNoteGrantID(), camera.id());
        handBack(); // the merged note written
        QCOMPARE(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("one\n\nab"));
        for (int i = 0; i < 10 && !two.journal.isSaved(); ++i)
            handBack(); // a look at the file its own save changed
        QVERIFY(two.journal.isSaved());
        QCOMPARE(two.journal.mergedNoteGrantID(), camera.id());
        two.journal.updateNote(QStringLiteral("one\n\nabc"), camera.id());
        handBack();
        QCOMPARE(two.journal.mergedNoteGrantID(), QString());
    }

    // A save that failed for a reason that passes (the folder replaced for a
    // moment) is tried again, every few seconds and at quit, and the line
    // clears once it is written.
    void aFailedSaveIsTriedAgain_data()
    {
        QTest::addColumn<bool>("atQuit");
        QTest::newRow("a few seconds later") << false;
        QTest::newRow("at quit") << true;
    }
    void aFailedSaveIsTriedAgain()
    {
        QFETCH(bool, atQuit);
        TestHome home;
        const QString folder = home.filePath(QStringLiteral("Quillmere"));
        const QString path = folder + QStringLiteral("/Journal.json");
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window window(path, clock, shown, std::make_shared<ThreadPoolTaskRunner>(1));
        window.journal.updateNote(QStringLiteral("kept"), camera.id());
        QTRY_VERIFY(window.journal.isSaved());

        // A file where the folder was: nothing can be written into it.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
        QVERIFY(writeFile(folder, "not a folder"));
        window.journal.updateNote(QStringLiteral("kept, and more"), camera.id());
        QTRY_VERIFY_WITH_TIMEOUT(window.journal.journalError()
                                     && window.journal.journalError()->startsWith(QStringLiteral("Journal save failed")),
                                 30000);
        QCOMPARE(window.journal.entry(camera).note, QStringLiteral("kept, and more"));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));
        if (atQuit)
            window.journal.finishSaving(30000);
        QTRY_COMPARE_WITH_TIMEOUT(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("kept, and more"),
                                  30000);
        QTRY_VERIFY(window.journal.isSaved());
        QCOMPARE(window.journal.journalError(), std::nullopt);
    }

    // A journal already past its limit at launch: nothing is too long; every
    // save is refused with what is true of the file, the change goes back,
    // and the file is left as it is.
    void aJournalPastItsLimitAtLaunch()
    {
        constexpr qint64 limit = 4096;
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const QDateTime then = utc(2026, 3, 10, 8);
        writeJournal(path, {JournalEntry{microphone.journalKey(), QString(6000, QLatin1Char('o')),
                                         JournalStatus::expected, then, then, std::nullopt}});
        const QByteArray before = readAll(path);
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera, microphone});
        Window window(path, clock, shown, {}, limit);
        QVERIFY(window.journal.journalError());
        QVERIFY(window.journal.journalError()->startsWith(QStringLiteral("Journal load failed: ")));

        const QString pastLimit = QStringLiteral("Journal save failed: Could not write \"%1\": it is larger than %2 "
                                                 "bytes, the most that is read, so it was left as it is.")
                                      .arg(path)
                                      .arg(limit);
        window.journal.updateNote(QStringLiteral("short"), camera.id());
        QCOMPARE(window.journal.journalError(), std::optional(pastLimit));
        QCOMPARE(window.journal.noteRefusal(), std::nullopt);
        QCOMPARE(window.journal.entry(camera).note, QString());
        window.journal.updateStatus(JournalStatus::removeSoon, camera.id());
        QCOMPARE(window.journal.journalError(), std::optional(pastLimit));
        QCOMPARE(window.journal.entry(camera).status, JournalStatus::unknown);
        QVERIFY(window.journal.isSaved());
        QCOMPARE(readAll(path), before);
    }

    // A quit while another program holds the lock waits no longer than it
    // was given, the try already running included.
    void quittingWithTheLockHeldKeepsToItsTime()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        Window window(path, clock, shown, std::make_shared<ThreadPoolTaskRunner>(1));
        QTRY_VERIFY(window.journal.isSaved());
        HeldLock held(path);
        window.journal.updateNote(QStringLiteral("waits"), camera.id());
        QElapsedTimer quitting;
        quitting.start();
        // Two tries of the lock's whole wait would take twice as long.
        constexpr int given = JournalStore::lockWaitMs + 1000;
        window.journal.finishSaving(given);
        QVERIFY2(quitting.elapsed() < given + JournalStore::lockWaitMs / 2,
                 qPrintable(QString::number(quitting.elapsed())));
        QVERIFY(!window.journal.isSaved());
    }

    // A save that throws on the journal's thread still hands back: the
    // window says so, keeps what was typed, and the next try saves it.
    void aSaveThatThrowsStillHandsBack()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        auto failing = std::make_shared<std::atomic_bool>(false);
        // The store's clock fails on the journal's thread while `failing` is set.
        const Clock storeClock = [failing, inner = clock.clock()] {
            if (*failing && QThread::currentThread() != QCoreApplication::instance()->thread())
                throw std::runtime_error("the clock stopped");
            return inner();
        };
        Journal journal(Journal::Sources{std::make_shared<JournalStore>(path, storeClock), clock.clock(),
                                        QTimeZone::utc(), &shown, std::make_shared<ThreadPoolTaskRunner>(1)});
        journal.load();
        QTRY_VERIFY(journal.isSaved());
        *failing = true;
        journal.updateNote(QStringLiteral("kept"), camera.id());
        QTRY_COMPARE(journal.journalError(), std::optional(QStringLiteral("Journal save failed: the clock stopped")));
        QCOMPARE(journal.entry(camera).note, QStringLiteral("kept"));
        QVERIFY(!journal.isSaved());
        *failing = false;
        QTRY_VERIFY_WITH_TIMEOUT(journal.isSaved(), 30000);
        QCOMPARE(fileEntries(path).value(camera.journalKey()).note, QStringLiteral("kept"));
        QCOMPARE(journal.journalError(), std::nullopt);
    }

    // What the window shows is what a report holds: a note still waiting to
    // be saved included.
    void shownEntriesHoldWhatWaitsToBeSaved()
    {
        TestHome home;
        const QString path = home.filePath(QStringLiteral("Quillmere/Journal.json"));
        const FixedClock clock(utc(2026, 3, 10, 9));
        const Shown shown({camera});
        auto runner = std::make_shared<ManualTaskRunner>();
        Window window(path, clock, shown, runner);
        runner->runAll();
        QCoreApplication::processEvents();
        window.journal.updateNote(QStringLiteral("waiting"), camera.id());
        QCOMPARE(window.journal.journalEntries().value(camera.journalKey()).note, QString());
        QCOMPARE(window.journal.shownEntries().value(camera.journalKey()).note, QStringLiteral("waiting"));
    }

    // The settings say the same two things in their own line.
    void settingsSayWhatIsWrongWithTheirFile()
    {
        TestHome home;
        const QString folder = home.filePath(QStringLiteral(".config/Quillmere"));
        const QString path = folder + QStringLiteral("/UserDefaults.plist");
        QVERIFY(QDir().mkpath(folder));
        {
            AppSettings settings(std::make_shared<SettingsSaver>(std::make_shared<PlistUserDefaults>(path),
                                                                 std::make_shared<InlineTaskRunner>()),
                                 QString(), std::make_shared<FakeWorkspace>());
            settings.load(true);
            const FailingFolderSync failing(folder, EIO);
            settings.setNotifyOnNewGrants(true);
            QCoreApplication::processEvents();
            QCOMPARE(settings.settingsError(),
                     std::optional(QStringLiteral("\"%1\" was written, but its folder could not be synced "
                                                  "(Input/output error), so the change may not survive a power cut.")
                                       .arg(path)));
        }
        QVERIFY(PlistUserDefaults(path).boolForKey(QStringLiteral("notifyOnNewGrants")));

        // A link to a folder that is gone.
        QVERIFY(QFile::remove(path));
        const QString gone = home.filePath(QStringLiteral("Unmounted"));
        QVERIFY(QFile::link(gone + QStringLiteral("/UserDefaults.plist"), path));
        AppSettings settings(
            std::make_shared<SettingsSaver>(std::make_shared<PlistUserDefaults>(path), std::make_shared<InlineTaskRunner>()),
            QString(), std::make_shared<FakeWorkspace>());
        settings.load(true);
        const QString reason = QStringLiteral("it is a link to \"%1/UserDefaults.plist\", and the folder \"%1\" it "
                                              "leads into does not exist.")
                                   .arg(gone);
        QCOMPARE(settings.settingsError(),
                 std::optional(QStringLiteral("Settings load failed: Could not read \"%1\": %2").arg(path, reason)));
        settings.setNotifyOnNewGrants(false);
        QCoreApplication::processEvents();
        QCOMPARE(settings.settingsError(),
                 std::optional(QStringLiteral("Settings save failed: Could not write \"%1\": %2").arg(path, reason)));
        QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!QFileInfo::exists(gone));
    }
};

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
