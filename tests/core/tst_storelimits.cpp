// What the three stores (settings, journal, baseline) write, they read back:
// one size limit each, kept by reader and writer alike, and one rule for
// what stands at their path and is no file of theirs.
#include "JournalSaving.h"
#include "FixedClock.h"
#include "JournalStore.h"
#include "ScanSnapshotStore.h"
#include "StoreError.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr qint64 limit = 64 * 1024;

Grant grantFor(int n)
{
    return TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app%1").arg(n));
}

struct Outcome {
    std::optional<QString> failure;
    bool tooLarge = false; // refused as too large, as the store types it
    bool dropped = false;  // the change is not kept in memory either
};

// One store behind one face: a save of about `bytes` bytes, and what a fresh
// store over the same file says when it reads it.
class Subject {
public:
    virtual ~Subject() = default;
    virtual Outcome save(qsizetype bytes) = 0;
    virtual std::optional<QString> readFailure() const = 0;
};

class Settings final : public Subject {
public:
    Settings(QString path, Clock clock) : m_path(path), m_defaults(std::move(path), clock, limit) {}
    Outcome save(qsizetype bytes) override
    {
        const auto failure = m_defaults.setData(QStringLiteral("notes"), QByteArray(bytes, 'x'));
        // A refused change is forgotten: the value before stays.
        const bool dropped = failure && m_defaults.dataForKey(QStringLiteral("notes")).value_or(QByteArray()).size() != bytes;
        return {failure, failure && failure->contains(QStringLiteral("it would be larger than")), dropped};
    }
    std::optional<QString> readFailure() const override { return PlistUserDefaults(m_path, {}, limit).readFailure(); }

private:
    QString m_path;
    PlistUserDefaults m_defaults;
};

class Journal final : public Subject {
public:
    Journal(QString path, Clock clock) : m_path(path), m_store(std::move(path), clock, limit) {}
    Outcome save(qsizetype bytes) override
    {
        try {
            saveEdit(m_store, grantFor(0),
                         JournalEdit{QString(bytes, QLatin1Char('n')), JournalStatus::expected,
                                     ReviewDateEdit::clear()});
        } catch (const StoreError &error) {
            return {error.description(), error.kind() == StoreError::Kind::tooLarge,
                    m_store.entries().value(grantFor(0).journalKey()).note.size() != bytes};
        }
        return {};
    }
    std::optional<QString> readFailure() const override
    {
        JournalStore fresh(m_path, {}, limit);
        try {
            fresh.load();
        } catch (const StoreError &error) {
            return error.description();
        }
        return std::nullopt;
    }

private:
    QString m_path;
    JournalStore m_store;
};

class Baseline final : public Subject {
public:
    Baseline(QString path, Clock clock) : m_path(path), m_store(std::move(path), clock, limit) {}
    Outcome save(qsizetype bytes) override
    {
        // Each grant's entry takes well over a hundred bytes.
        QList<Grant> grants;
        for (qsizetype i = 0; i <= bytes / 100; ++i)
            grants.append(grantFor(int(i)));
        try {
            m_store.saveBaseline(grants);
        } catch (const StoreError &error) {
            return {error.description(), error.kind() == StoreError::Kind::tooLarge, true};
        }
        return {};
    }
    std::optional<QString> readFailure() const override
    {
        try {
            ScanSnapshotStore(m_path, {}, limit).load();
        } catch (const StoreError &error) {
            return error.description();
        }
        return std::nullopt;
    }

private:
    QString m_path;
    ScanSnapshotStore m_store;
};

std::unique_ptr<Subject> open(const QString &store, const QString &path, Clock clock = {})
{
    if (store == QLatin1String("settings"))
        return std::make_unique<Settings>(path, clock);
    if (store == QLatin1String("journal"))
        return std::make_unique<Journal>(path, clock);
    return std::make_unique<Baseline>(path, clock);
}

QString fileNameOf(const QString &store)
{
    if (store == QLatin1String("settings"))
        return QStringLiteral("UserDefaults.plist");
    if (store == QLatin1String("journal"))
        return QStringLiteral("Journal.json");
    return QStringLiteral("LastScan.json");
}

// Every copy set aside in the folder.
QStringList asideCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                                  QDir::Name);
}

void addStoreRows()
{
    QTest::addColumn<QString>("store");
    for (const char *store : {"settings", "journal", "baseline"})
        QTest::newRow(store) << QString::fromLatin1(store);
}

mode_t typeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace

class StoreLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // A save whose file would pass the store's limit is refused, said, and
    // leaves the file as it was; it blocks no later save.
    void saveOverTheLimitIsRefused_data() { addStoreRows(); }
    void saveOverTheLimitIsRefused()
    {
        QFETCH(QString, store);
        TestHome home;
        const QString path = home.filePath(fileNameOf(store));
        const auto subject = open(store, path);
        QCOMPARE(subject->save(100).failure, std::nullopt);
        const QByteArray before = readAll(path);

        const Outcome refused = subject->save(limit + 4096);
        QVERIFY(refused.failure);
        QVERIFY(refused.tooLarge);
        QVERIFY(refused.dropped);
        QVERIFY2(refused.failure->contains(QStringLiteral("larger than %1 bytes").arg(limit)), qPrintable(*refused.failure));
        QVERIFY2(refused.failure->contains(QDir::toNativeSeparators(path)), qPrintable(*refused.failure));
        QCOMPARE(readAll(path), before);
        QCOMPARE(asideCopies(home.path()), QStringList());

        // The refused change holds nothing up, and what is written reads back.
        QCOMPARE(subject->save(200).failure, std::nullopt);
        QVERIFY(readAll(path) != before);
        QCOMPARE(subject->readFailure(), std::nullopt);
        QVERIFY(QFileInfo(path).size() <= limit);
    }

    // A file that is only too large is not unreadable: never moved aside.
    // The settings and the journal, which merge with it, refuse to save over
    // it; Mark Reviewed replaces the baseline, as it replaces any.
    void fileOnlyTooLargeIsNeverMovedAside_data() { addStoreRows(); }
    void fileOnlyTooLargeIsNeverMovedAside()
    {
        QFETCH(QString, store);
        TestHome home;
        const QString path = home.filePath(fileNameOf(store));
        QCOMPARE(open(store, path)->save(100).failure, std::nullopt);
        // The same content, padded past the limit with blanks a parser skips.
        QByteArray large = readAll(path);
        large.append(QByteArray(limit, '\n'));
        QVERIFY(writeFile(path, large));

        const auto subject = open(store, path);
        const auto readFailure = subject->readFailure();
        QVERIFY(readFailure);
        QVERIFY2(readFailure->endsWith(QStringLiteral("it is larger than %1 bytes.").arg(limit)), qPrintable(*readFailure));

        for (int attempt = 0; attempt < 3; ++attempt) {
            const Outcome outcome = subject->save(100 + attempt);
            if (store == QLatin1String("baseline")) {
                QCOMPARE(outcome.failure, std::nullopt);
                QVERIFY(QFileInfo(path).size() < limit);
            } else {
                QVERIFY(outcome.failure);
                QVERIFY(!outcome.tooLarge); // the change itself would fit
                // It can never be saved: dropped by both, as the window drops it.
                QVERIFY(outcome.dropped);
                QVERIFY2(outcome.failure->endsWith(
                             QStringLiteral("it is larger than %1 bytes, the most that is read, so it was left as it is.")
                                 .arg(limit)),
                         qPrintable(*outcome.failure));
                QCOMPARE(readAll(path), large);
            }
            QCOMPARE(asideCopies(home.path()), QStringList());
        }
    }

    // What could not be read is set aside once for the same bytes, however
    // often it turns up again.
    // (The baseline is replaced whole, never merged with what it cannot read.)
    void sameContentIsSetAsideOnce_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("settings") << QStringLiteral("settings");
        QTest::newRow("journal") << QStringLiteral("journal");
    }
    void sameContentIsSetAsideOnce()
    {
        QFETCH(QString, store);
        TestHome home;
        const QString path = home.filePath(fileNameOf(store));
        FixedClock clock(utc(2026, 3, 10, 9, 41, 7));
        const QByteArray garbage("\x01 not a store file, but the user's bytes \x02");
        for (int round = 0; round < 3; ++round) {
            QVERIFY(writeFile(path, garbage));
            clock.set(utc(2026, 3, 10, 9, 41, 7 + round));
            QCOMPARE(open(store, path, clock.clock())->save(100).failure, std::nullopt);
        }
        QCOMPARE(asideCopies(home.path()), QStringList{fileNameOf(store) + QStringLiteral(".unreadable-20260310T094107Z")});
        QCOMPARE(readAll(home.filePath(asideCopies(home.path()).constFirst())), garbage);

        // Other bytes get a copy of their own.
        QVERIFY(writeFile(path, garbage + "!"));
        clock.set(utc(2026, 3, 10, 9, 42, 0));
        QCOMPARE(open(store, path, clock.clock())->save(100).failure, std::nullopt);
        QCOMPARE(asideCopies(home.path()).size(), 2);
    }

    // A store's path that is a link to what is no file of ours: the link is
    // moved aside and the store's file takes its place; what the link led
    // to is never replaced. A link that leads nowhere is written through.
    void linkAtThePath_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("target");
        for (const char *store : {"settings", "journal", "baseline"}) {
            for (const char *target : {"FIFO", "character device", "folder", "nothing"})
                QTest::addRow("%s, link to %s", store, target) << QString::fromLatin1(store) << QString::fromLatin1(target);
        }
    }
    void linkAtThePath()
    {
        QFETCH(QString, store);
        QFETCH(QString, target);
        TestHome home;
        const QString path = home.filePath(fileNameOf(store));
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString led = elsewhere + QStringLiteral("/thing");
        const QByteArray native = QFile::encodeName(led);
        mode_t type = 0;
        if (target == QLatin1String("FIFO")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
            type = S_IFIFO;
        } else if (target == QLatin1String("character device")) {
            // The null device's numbers, as a node of our own: never the system's.
            if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("this process may not make device nodes");
            type = S_IFCHR;
        } else if (target == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(led));
            type = S_IFDIR;
        }
        QVERIFY(QFile::link(led, path));

        FixedClock clock(utc(2026, 3, 10, 9, 41, 7));
        const Outcome outcome = open(store, path, clock.clock())->save(100);
        QCOMPARE(outcome.failure, std::nullopt);

        if (target == QLatin1String("nothing")) {
            // Written where the link leads, the link kept.
            QCOMPARE(typeOf(path), mode_t(S_IFLNK));
            QCOMPARE(typeOf(led), mode_t(S_IFREG));
            QCOMPARE(asideCopies(home.path()), QStringList());
        } else {
            QCOMPARE(typeOf(led), type);
            QCOMPARE(typeOf(path), mode_t(S_IFREG));
            const QString aside = path + QStringLiteral(".unreadable-20260310T094107Z");
            QCOMPARE(asideCopies(home.path()), QStringList{QFileInfo(aside).fileName()});
            QCOMPARE(typeOf(aside), mode_t(S_IFLNK));
            QCOMPARE(QFileInfo(aside).symLinkTarget(), led);
        }
        QCOMPARE(open(store, path)->readFailure(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(StoreLimitsTest)
#include "tst_storelimits.moc"
