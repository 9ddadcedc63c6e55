// The three stores (settings, journal, baseline) reach their file through
// links as the system does: each link's target is read against the link's
// own folder as it really is, so a relative link inside a linked folder (as
// dotfile managers make them) is read, written, locked and set aside at one
// place, the place every other program finds.
#include "FileLock.h"
#include "FixedClock.h"
#include "JournalStore.h"
#include "ResolvedPath.h"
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
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// What a store holds, and why it could not be read.
struct Read {
    QString marker;
    std::optional<QString> failure;
};

// One store behind one face: a save that leaves `marker` in the file, and
// what a store over the path reads.
class Subject {
public:
    virtual ~Subject() = default;
    virtual std::optional<QString> save(const QString &marker) = 0;
    virtual Read read() const = 0;
    virtual bool locks() const { return true; }
};

class Settings final : public Subject {
public:
    explicit Settings(QString path) : m_path(path), m_defaults(std::move(path)) {}
    std::optional<QString> save(const QString &marker) override
    {
        return m_defaults.setData(QStringLiteral("marker"), marker.toUtf8());
    }
    Read read() const override
    {
        const PlistUserDefaults fresh(m_path);
        return {QString::fromUtf8(fresh.dataForKey(QStringLiteral("marker")).value_or(QByteArray())),
                fresh.readFailure()};
    }

private:
    QString m_path;
    PlistUserDefaults m_defaults;
};

Grant theGrant()
{
    return TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app"));
}

class Journal final : public Subject {
public:
    explicit Journal(QString path) : m_path(path), m_store(std::move(path)) {}
    std::optional<QString> save(const QString &marker) override
    {
        try {
            m_store.edit(theGrant(), JournalEdit{marker, JournalStatus::expected, ReviewDateEdit::clear()});
        } catch (const StoreError &error) {
            return error.description();
        }
        return std::nullopt;
    }
    Read read() const override
    {
        JournalStore fresh(m_path);
        try {
            fresh.load();
        } catch (const StoreError &error) {
            return {QString(), error.description()};
        }
        return {fresh.entries().value(theGrant().journalKey()).note, std::nullopt};
    }

private:
    QString m_path;
    JournalStore m_store;
};

class Baseline final : public Subject {
public:
    explicit Baseline(QString path) : m_path(path), m_store(std::move(path)) {}
    std::optional<QString> save(const QString &marker) override
    {
        try {
            m_store.saveBaseline(QList<Grant>{TestGrant(QStringLiteral("kTCCServiceCamera"), marker)});
        } catch (const StoreError &error) {
            return error.description();
        }
        return std::nullopt;
    }
    Read read() const override
    {
        try {
            const auto snapshot = ScanSnapshotStore(m_path).load();
            return {snapshot && !snapshot->grants.isEmpty() ? snapshot->grants.constFirst().identifier : QString(),
                    std::nullopt};
        } catch (const StoreError &error) {
            return {QString(), error.description()};
        }
    }
    bool locks() const override { return false; }

private:
    QString m_path;
    ScanSnapshotStore m_store;
};

std::unique_ptr<Subject> open(const QString &store, const QString &path)
{
    if (store == QLatin1String("settings"))
        return std::make_unique<Settings>(path);
    if (store == QLatin1String("journal"))
        return std::make_unique<Journal>(path);
    return std::make_unique<Baseline>(path);
}

QString fileNameOf(const QString &store)
{
    if (store == QLatin1String("settings"))
        return QStringLiteral("UserDefaults.plist");
    if (store == QLatin1String("journal"))
        return QStringLiteral("Journal.json");
    return QStringLiteral("LastScan.json");
}

bool isLink(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool isFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool link(const QByteArray &target, const QString &at)
{
    QDir().mkpath(QFileInfo(at).path());
    return ::symlink(target.constData(), QFile::encodeName(at).constData()) == 0;
}

// The shapes of links the table is made of.
enum class Shape {
    relativeInLinkedFolder,
    relativeInLinkedFolderNothingYet,
    dotDotThroughLinkedFolder,
    absolute,
    chainOfThree,
    toNothing,
    intoMissingFolder,
};

} // namespace

Q_DECLARE_METATYPE(Shape)

class StoreLinksTest : public QObject {
    Q_OBJECT
private slots:
    // Every link shape, for every store: what is read is the file the
    // system finds, a save lands in that same file (the links kept), a
    // relaunch reads the save back, and the lock is taken beside that file.
    // A link that leads nowhere is said to, naming where it leads.
    void linksResolveAsTheSystemDoes_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<Shape>("shape");
        const QList<std::pair<const char *, Shape>> shapes{
            {"a relative link in a linked folder", Shape::relativeInLinkedFolder},
            {"a relative link in a linked folder, nothing there yet", Shape::relativeInLinkedFolderNothingYet},
            {"'..' through a linked folder", Shape::dotDotThroughLinkedFolder},
            {"an absolute link", Shape::absolute},
            {"a chain of three", Shape::chainOfThree},
            {"a link to nothing", Shape::toNothing},
            {"a link into a missing folder", Shape::intoMissingFolder},
        };
        for (const char *store : {"settings", "journal", "baseline"}) {
            for (const auto &[name, shape] : shapes)
                QTest::addRow("%s, %s", store, name) << QString::fromLatin1(store) << shape;
        }
    }
    void linksResolveAsTheSystemDoes()
    {
        QFETCH(QString, store);
        QFETCH(Shape, shape);
        TestHome home;
        // The home as the system names it, links and all resolved.
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        const QString name = fileNameOf(store);
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };

        // The path the store is given, the file the system finds there, and
        // where the old reading wrongly took it to be.
        QString path;
        QString real;
        QString wrong;
        bool existing = true;
        switch (shape) {
        case Shape::relativeInLinkedFolder:
        case Shape::relativeInLinkedFolderNothingYet:
            // ~/.local/share/Quillmere -> real/q, real/q/<file> -> ../shared/<file>
            QVERIFY(QDir().mkpath(at(QStringLiteral("share/real/q"))));
            QVERIFY(QDir().mkpath(at(QStringLiteral("share/real/shared"))));
            QVERIFY(QDir().mkpath(at(QStringLiteral("share/shared"))));
            QVERIFY(link("real/q", at(QStringLiteral("share/Quillmere"))));
            QVERIFY(link("../shared/" + QFile::encodeName(name), at(QStringLiteral("share/real/q/") + name)));
            path = at(QStringLiteral("share/Quillmere/") + name);
            real = at(QStringLiteral("share/real/shared/") + name);
            wrong = at(QStringLiteral("share/shared/") + name);
            existing = shape == Shape::relativeInLinkedFolder;
            break;
        case Shape::dotDotThroughLinkedFolder:
            // The path climbs out of a linked folder: from where it really is.
            QVERIFY(QDir().mkpath(at(QStringLiteral("deep/inside"))));
            QVERIFY(link("deep/inside", at(QStringLiteral("via"))));
            path = at(QStringLiteral("via/../Quillmere/") + name);
            real = at(QStringLiteral("deep/Quillmere/") + name);
            wrong = at(QStringLiteral("Quillmere/") + name);
            // Its folder is made where the system would make it.
            existing = false;
            break;
        case Shape::absolute:
            QVERIFY(QDir().mkpath(at(QStringLiteral("synced"))));
            QVERIFY(link(QFile::encodeName(at(QStringLiteral("synced/")) + name), at(QStringLiteral("Quillmere/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("synced/") + name);
            break;
        case Shape::chainOfThree:
            // Quillmere/<file> -> one/<file> -> ../two/sub/<file> -> ../../three/<file>
            for (const char *folder : {"Quillmere", "one", "two/sub", "three"})
                QVERIFY(QDir().mkpath(at(QString::fromLatin1(folder))));
            QVERIFY(link("../one/" + QFile::encodeName(name), at(QStringLiteral("Quillmere/") + name)));
            QVERIFY(link("../two/sub/" + QFile::encodeName(name), at(QStringLiteral("one/") + name)));
            QVERIFY(link("../../three/" + QFile::encodeName(name), at(QStringLiteral("two/sub/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("three/") + name);
            break;
        case Shape::toNothing:
            QVERIFY(QDir().mkpath(at(QStringLiteral("synced"))));
            QVERIFY(link("../synced/" + QFile::encodeName(name), at(QStringLiteral("Quillmere/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("synced/") + name);
            existing = false;
            break;
        case Shape::intoMissingFolder:
            QVERIFY(link("../gone/" + QFile::encodeName(name), at(QStringLiteral("Quillmere/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("gone/") + name);
            existing = false;
            break;
        }
        if (existing)
            QCOMPARE(open(store, real)->save(QStringLiteral("first")), std::nullopt);
        QCOMPARE(resolvePath(path).path, real);

        const std::unique_ptr<Subject> subject = open(store, path);
        const Read before = subject->read();
        const bool leadsNowhere = shape == Shape::toNothing || shape == Shape::intoMissingFolder
            || shape == Shape::relativeInLinkedFolderNothingYet;
        if (existing) {
            QCOMPARE(before.failure, std::nullopt);
            QCOMPARE(before.marker, QStringLiteral("first"));
        } else if (leadsNowhere) {
            // Never read as an empty store, and never said to be missing
            // somewhere else: where the link leads is named.
            QVERIFY(before.failure);
            const QString reason = shape == Shape::intoMissingFolder
                ? QStringLiteral("and the folder \"%1\" it leads into does not exist").arg(at(QStringLiteral("gone")))
                : QStringLiteral("\"%1\", which does not exist").arg(real);
            QVERIFY2(before.failure->contains(reason), qPrintable(*before.failure));
        } else {
            QCOMPARE(before.failure, std::nullopt);
        }

        const auto saved = subject->save(QStringLiteral("second"));
        if (shape == Shape::intoMissingFolder) {
            // The folder is the user's to bring back: said, nothing made.
            QVERIFY(saved);
            QVERIFY2(saved->contains(QStringLiteral("the folder \"%1\" it leads into does not exist")
                                         .arg(at(QStringLiteral("gone")))),
                     qPrintable(*saved));
            QVERIFY(!QFileInfo::exists(at(QStringLiteral("gone"))));
            QVERIFY(isLink(path));
            return;
        }
        QVERIFY2(!saved, qPrintable(saved.value_or(QString())));
        QVERIFY(isFile(real));
        if (!wrong.isEmpty())
            QVERIFY2(!QFileInfo::exists(wrong), qPrintable(wrong));
        // The links are kept, the file replaced where they lead.
        if (shape != Shape::dotDotThroughLinkedFolder)
            QVERIFY(isLink(path));
        QCOMPARE(open(store, path)->read().failure, std::nullopt);
        QCOMPARE(open(store, path)->read().marker, QStringLiteral("second"));
        QCOMPARE(open(store, real)->read().marker, QStringLiteral("second"));
        if (subject->locks()) {
            QCOMPARE(FileLock::besideFile(path), real + QStringLiteral(".lock"));
            QVERIFY(isFile(real + QStringLiteral(".lock")));
        }
    }

    // A store file reached through a relative link in a linked folder that
    // cannot be read is set aside where it is, the links kept, and the new
    // file written there: nothing lands anywhere else.
    void unreadableFileThroughLinksIsSetAsideWhereItIs_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("settings") << QStringLiteral("settings");
        QTest::newRow("journal") << QStringLiteral("journal");
    }
    void unreadableFileThroughLinksIsSetAsideWhereItIs()
    {
        QFETCH(QString, store);
        TestHome home;
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        const QString name = fileNameOf(store);
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };
        QVERIFY(QDir().mkpath(at(QStringLiteral("share/real/q"))));
        QVERIFY(QDir().mkpath(at(QStringLiteral("share/shared"))));
        QVERIFY(link("real/q", at(QStringLiteral("share/Quillmere"))));
        QVERIFY(link("../shared/" + QFile::encodeName(name), at(QStringLiteral("share/real/q/") + name)));
        const QString path = at(QStringLiteral("share/Quillmere/") + name);
        const QString real = at(QStringLiteral("share/real/shared/") + name);
        QVERIFY(writeFile(real, "\x01 the user's bytes, in no form a store reads"));

        QCOMPARE(open(store, path)->save(QStringLiteral("second")), std::nullopt);
        QVERIFY(isLink(at(QStringLiteral("share/real/q/") + name)));
        QCOMPARE(open(store, path)->read().marker, QStringLiteral("second"));
        const QStringList aside = QDir(at(QStringLiteral("share/real/shared")))
                                      .entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(at(QStringLiteral("share/real/shared/")) + aside.constFirst()),
                 QByteArray("\x01 the user's bytes, in no form a store reads"));
        QCOMPARE(QDir(at(QStringLiteral("share/real/q"))).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList{name});
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("share/shared/")) + name));
    }

    // The resolver alone, against the system's own: a table of paths.
    void resolverAgreesWithTheSystem()
    {
        TestHome home;
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };
        QVERIFY(QDir().mkpath(at(QStringLiteral("a/b/c"))));
        QVERIFY(writeFile(at(QStringLiteral("a/b/c/file")), "x"));
        QVERIFY(link("a/b", at(QStringLiteral("ab"))));
        QVERIFY(link("../c/file", at(QStringLiteral("a/b/c/up"))));
        QVERIFY(link("../../a/b/c", at(QStringLiteral("a/b/loopback"))));
        QVERIFY(link("self", at(QStringLiteral("self"))));
        for (const char *relative : {"ab/c/file", "ab/c/up", "ab/../b/c/file", "ab/loopback/file", "ab/loopback/../c/up",
                                     "a/./b//c/file"}) {
            const QString path = at(QString::fromLatin1(relative));
            const ResolvedPath resolved = resolvePath(path);
            QCOMPARE(resolved.end, ResolvedPath::End::exists);
            QCOMPARE(resolved.path, QFileInfo(path).canonicalFilePath());
        }
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/new"))).end, ResolvedPath::End::missing);
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/new"))).path, at(QStringLiteral("a/b/c/new")));
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/new"))).missingThroughLink, QString());
        QCOMPARE(resolvePath(at(QStringLiteral("ab/x/new"))).end, ResolvedPath::End::missingFolder);
        QCOMPARE(resolvePath(at(QStringLiteral("ab/x/new"))).stop, at(QStringLiteral("a/b/x")));
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/file/x"))).end, ResolvedPath::End::notFolder);
        QCOMPARE(resolvePath(at(QStringLiteral("self"))).end, ResolvedPath::End::loop);
        // From the current folder, as the system takes a relative path.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(at(QStringLiteral("ab"))));
        const ResolvedPath relative = resolvePath(QStringLiteral("c/up"));
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(relative.path, at(QStringLiteral("a/b/c/file")));
        QVERIFY(relative.isLink);
    }
};

QTEST_GUILESS_MAIN(StoreLinksTest)
#include "tst_storelinks.moc"
