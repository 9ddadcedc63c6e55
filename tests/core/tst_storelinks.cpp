// The three stores (settings, journal, baseline) reach their file through
// links as the system does: each link's target is read against the link's
// own folder as it really is, so a relative link inside a linked folder (as
// dotfile managers make them) is read, written, locked and set aside at one
// place, the place every other program finds.
#include "JournalSaving.h"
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

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

// What a store holds, and why it could not be read.
struct Read {
    // Empty when the store holds no marker and also when reading failed, so it means "nothing
    // saved yet" only together with an empty failure.
    QString marker;
    // Left without a value when the read went through, even if no file was there to read.
    std::optional<QString> failure;
};

// One store behind one face: a save that leaves `marker` in the file, and
// what a store over the path reads.
class Subject {
public:
    // The tests own a store through a pointer to this base, so the destructor must be virtual for
    // the derived store to be destroyed properly.
    virtual ~Subject() = default;
    // Returns no value on success and the reason on failure. Journal and baseline throw a
    // StoreError instead, which their versions catch and turn into this form, so one set of checks
    // serves the three stores.
    virtual std::optional<QString> save(const QString &marker) = 0;
    // Each version builds a new store over the same path, as a relaunch would, so the answer comes
    // from the file and not from what the saving store still has in memory.
    virtual Read read() const = 0;
    // Tells the link test whether to look for a lock file beside the real file. A store that takes
    // none overrides this, or that check would fail.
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
        // A missing key gives an empty marker, while a failed read is told apart by the second
        // field.
        return {QString::fromUtf8(fresh.dataForKey(QStringLiteral("marker")).value_or(QByteArray())),
                fresh.readFailure()};
    }

private:
    // Must stay declared before the store below. Members are initialised in the order they are
    // declared, and the constructor copies the path here before it moves the parameter away;
    // swapped, this would copy a moved-from string.
    QString m_path;
    PlistUserDefaults m_defaults;
};

// Saving and reading both build the grant here, so the journal key that save() writes under is the
// one read() looks up.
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
            // The marker goes in as the text of the edit and comes back as the entry's note in
            // read(). The other values only complete the edit.
            saveEdit(m_store, theGrant(), JournalEdit{marker, JournalStatus::expected, ReviewDateEdit::clear()});
        } catch (const StoreError &error) {
            return error.description();
        }
        return std::nullopt;
    }
    Read read() const override
    {
        // Built outside the try block because the file is read by load(), which is the call whose
        // StoreError is turned into a failure.
        JournalStore fresh(m_path);
        try {
            fresh.load();
        } catch (const StoreError &error) {
            return {QString(), error.description()};
        }
        // value() gives a default entry when the key is absent, so a journal without this grant
        // reads as an empty note and not as a failure.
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
            // The marker is stored as the identifier of the one grant in the list, so read() can
            // take the first grant and find it there.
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
            // Both the missing snapshot and the snapshot without grants must be ruled out before
            // constFirst(), which may not be called on an empty list. Either one gives an empty
            // marker without a failure.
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

// A name other than "settings" or "journal" falls through to the baseline, so a misspelt row would
// quietly test that store. fileNameOf() falls through in the same way, and a new store has to be
// added to both.
std::unique_ptr<Subject> open(const QString &store, const QString &path)
{
    if (store == QLatin1String("settings"))
        return std::make_unique<Settings>(path);
    if (store == QLatin1String("journal"))
        return std::make_unique<Journal>(path);
    return std::make_unique<Baseline>(path);
}

// The same name is used for the last part of the path, of the link and of the link's target, so a
// path differs from the real file only in its folders.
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

// True only for a regular file standing at the path itself. A link to a regular file gives false,
// so this shows that a save put the file in place and not another link.
bool isFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The target is written byte for byte, so a relative one stays relative and a trailing "/"
// survives. It need not exist. The folder that holds the link is made first, but the target's
// folder is not. If something already stands at the link's place, symlink() fails and this returns
// false.
bool link(const QByteArray &target, const QString &at)
{
    QDir().mkpath(QFileInfo(at).path());
    return ::symlink(target.constData(), QFile::encodeName(at).constData()) == 0;
}

// The shapes of links the table is made of.
enum class Shape {
    relativeInLinkedFolder,
    // The same tree as the shape before, but with no file put at the end of the link.
    relativeInLinkedFolderNothingYet,
    // The one shape whose last component is no link, so the later check that the link was kept
    // leaves it out.
    dotDotThroughLinkedFolder,
    absolute,
    chainOfThree,
    // The folder the link leads into exists, so reading fails but a save can make the file.
    toNothing,
    // The folder is missing as well, so both reading and saving must fail.
    intoMissingFolder,
};

} // namespace

// Test columns carry their values in a QVariant, which needs the type declared to Qt. The macro
// has to stand outside any namespace and before the columns that use the type.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(ResolvedPath::End)

class StoreLinksTest : public QObject {
    Q_OBJECT
private slots:
    // Every link shape, for every store: what is read is the file the
    // system finds, a save lands in that same file (the links kept), a
    // relaunch reads the save back, and the lock is taken beside that file.
    // A link that leads nowhere is said to, naming where it leads.
    void linksResolveAsTheSystemDoes_data()
    {
        // Column names must match the variable names given to QFETCH. Three stores and seven
        // shapes make 21 rows.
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
    // Builds the tree for one shape, puts "first" in the real file where the shape has one, then
    // reads and saves through the link path. The outcome is checked from both ends: through the
    // link and at the real file.
    void linksResolveAsTheSystemDoes()
    {
        QFETCH(QString, store);
        QFETCH(Shape, shape);
        TestHome home;
        // The home as the system names it, links and all resolved.
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        const QString name = fileNameOf(store);
        // Joins the text and cleans nothing, so a ".." in "via/../Quillmere/" reaches the resolver
        // as written.
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };

        // The path the store is given, the file the system finds there, and
        // where the old reading wrongly took it to be.
        QString path;
        QString real;
        // Stays empty for the shapes that set no second place, and the check that nothing landed
        // there is then skipped.
        QString wrong;
        // Whether the real file is there before the first read. Shapes without one set it to
        // false.
        bool existing = true;
        switch (shape) {
        case Shape::relativeInLinkedFolder:
        case Shape::relativeInLinkedFolderNothingYet:
            // ~/.local/share/Quillmere -> real/q, real/q/<file> -> ../shared/<file>
            QVERIFY(QDir().mkpath(at(QStringLiteral("share/real/q"))));
            QVERIFY(QDir().mkpath(at(QStringLiteral("share/real/shared"))));
            // This folder exists so that a file written to the wrong place would land there and be
            // noticed, instead of failing for want of a folder.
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
            // "via" is really deep/inside, so "via/.." is deep. Cancelling "via/.." as text would
            // leave the root, which is the place kept in `wrong`.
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
            // From two/sub, "../.." is the root. Each link in the chain sits in a different
            // folder, so reading a target against the first link's folder instead of its own would
            // go astray.
            QVERIFY(link("../../three/" + QFile::encodeName(name), at(QStringLiteral("two/sub/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("three/") + name);
            break;
        case Shape::toNothing:
            QVERIFY(QDir().mkpath(at(QStringLiteral("synced"))));
            // Makes the Quillmere folder that holds the link, while synced stays empty until the
            // save.
            QVERIFY(link("../synced/" + QFile::encodeName(name), at(QStringLiteral("Quillmere/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("synced/") + name);
            existing = false;
            break;
        case Shape::intoMissingFolder:
            // Nothing in the test makes the folder "gone", and the save must not make it either.
            QVERIFY(link("../gone/" + QFile::encodeName(name), at(QStringLiteral("Quillmere/") + name)));
            path = at(QStringLiteral("Quillmere/") + name);
            real = at(QStringLiteral("gone/") + name);
            existing = false;
            break;
        }
        if (existing)
            QCOMPARE(open(store, real)->save(QStringLiteral("first")), std::nullopt);
        QCOMPARE(resolvePath(path).path, real);

        // Opened only after the first file is in place, so the store starts from the tree as a
        // launch would find it.
        const std::unique_ptr<Subject> subject = open(store, path);
        const Read before = subject->read();
        // The path through ".." is not in this list although its file is missing too: no link
        // points at the missing part, so that store simply counts as empty.
        const bool leadsNowhere = shape == Shape::toNothing || shape == Shape::intoMissingFolder
            || shape == Shape::relativeInLinkedFolderNothingYet;
        if (existing) {
            QCOMPARE(before.failure, std::nullopt);
            QCOMPARE(before.marker, QStringLiteral("first"));
        } else if (leadsNowhere) {
            // Never read as an empty store, and never said to be missing
            // somewhere else: where the link leads is named.
            QVERIFY(before.failure);
            // When the folder is missing the message has to name the folder; when only the file is
            // missing it names the file. Only this part of the message is compared, so the words
            // around it may change.
            const QString reason = shape == Shape::intoMissingFolder
                ? QStringLiteral("and the folder \"%1\" it leads into does not exist").arg(at(QStringLiteral("gone")))
                : QStringLiteral("\"%1\", which does not exist").arg(real);
            QVERIFY2(before.failure->contains(reason), qPrintable(*before.failure));
        } else {
            QCOMPARE(before.failure, std::nullopt);
        }

        // The failed read just before must not stop a save: for a link to a missing file in a
        // folder that exists, the save makes the file and succeeds.
        const auto saved = subject->save(QStringLiteral("second"));
        if (shape == Shape::intoMissingFolder) {
            // The folder is the user's to bring back: said, nothing made.
            QVERIFY(saved);
            QVERIFY2(saved->contains(QStringLiteral("the folder \"%1\" it leads into does not exist")
                                         .arg(at(QStringLiteral("gone")))),
                     qPrintable(*saved));
            QVERIFY(!QFileInfo::exists(at(QStringLiteral("gone"))));
            QVERIFY(isLink(path));
            // The checks below assume a file was saved, which is not so for this shape.
            return;
        }
        QVERIFY2(!saved, qPrintable(saved.value_or(QString())));
        QVERIFY(isFile(real));
        if (!wrong.isEmpty())
            QVERIFY2(!QFileInfo::exists(wrong), qPrintable(wrong));
        // The links are kept, the file replaced where they lead.
        if (shape != Shape::dotDotThroughLinkedFolder)
            QVERIFY(isLink(path));
        // A new store through the link shows that the read failure of a link to nothing is gone
        // once the file is made. The last of these reads uses the real path, which has no link in
        // it, so a save and a read that agreed on some other place would still be caught.
        QCOMPARE(open(store, path)->read().failure, std::nullopt);
        QCOMPARE(open(store, path)->read().marker, QStringLiteral("second"));
        QCOMPARE(open(store, real)->read().marker, QStringLiteral("second"));
        if (subject->locks()) {
            // Two programs reaching the file by different paths only exclude each other if they
            // lock the same file, so the lock's name must come from the resolved path. The second
            // check shows that the save really left its lock there.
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
    // Puts bytes the store cannot parse at the far end of two links, saves through them, and then
    // lists the folders to see where the old and the new file ended up.
    void unreadableFileThroughLinksIsSetAsideWhereItIs()
    {
        QFETCH(QString, store);
        TestHome home;
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        const QString name = fileNameOf(store);
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };
        QVERIFY(QDir().mkpath(at(QStringLiteral("share/real/q"))));
        // Present so that a target read against share/Quillmere would have a folder to land in and
        // show up in the last check.
        QVERIFY(QDir().mkpath(at(QStringLiteral("share/shared"))));
        QVERIFY(link("real/q", at(QStringLiteral("share/Quillmere"))));
        QVERIFY(link("../shared/" + QFile::encodeName(name), at(QStringLiteral("share/real/q/") + name)));
        const QString path = at(QStringLiteral("share/Quillmere/") + name);
        const QString real = at(QStringLiteral("share/real/shared/") + name);
        // The space after \x01 also ends the hex escape, which would otherwise take in any hex
        // digits that followed it.
        QVERIFY(writeFile(real, "\x01 the user's bytes, in no form a store reads"));

        // An unreadable file does not make the save fail; it is moved out of the way first.
        QCOMPARE(open(store, path)->save(QStringLiteral("second")), std::nullopt);
        QVERIFY(isLink(at(QStringLiteral("share/real/q/") + name)));
        QCOMPARE(open(store, path)->read().marker, QStringLiteral("second"));
        // The pattern leaves the end of the name open, so the test does not depend on how the
        // store makes it unique.
        const QStringList aside = QDir(at(QStringLiteral("share/real/shared")))
                                      .entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files);
        // Must hold before constFirst() below, and it also shows that one save sets the file aside
        // once.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(at(QStringLiteral("share/real/shared/")) + aside.constFirst()),
                 QByteArray("\x01 the user's bytes, in no form a store reads"));
        // Hidden and system entries are listed too, so a temporary file, a lock or a set-aside
        // copy left beside the link would show up. The link itself is the only entry allowed.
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
        // Not a loop despite its name: from a/b, "../.." is the root, so it leads to a/b/c.
        QVERIFY(link("../../a/b/c", at(QStringLiteral("a/b/loopback"))));
        // A link to itself has no end, which the resolver must report instead of following it
        // forever.
        QVERIFY(link("self", at(QStringLiteral("self"))));
        // The six spellings lead to a/b/c/file. For "ab/loopback/../c/up", loopback is a/b/c, ".."
        // climbs to a/b, and c/up leads on to the file.
        for (const char *relative : {"ab/c/file", "ab/c/up", "ab/../b/c/file", "ab/loopback/file", "ab/loopback/../c/up",
                                     "a/./b//c/file"}) {
            const QString path = at(QString::fromLatin1(relative));
            const ResolvedPath resolved = resolvePath(path);
            QCOMPARE(resolved.end, ResolvedPath::End::exists);
            // canonicalFilePath() is empty for a path that does not exist, so it can serve as the
            // measure only here. The missing paths below are compared with places written out by
            // hand.
            QCOMPARE(resolved.path, QFileInfo(path).canonicalFilePath());
        }
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/new"))).end, ResolvedPath::End::missing);
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/new"))).path, at(QStringLiteral("a/b/c/new")));
        // The path does go through the link "ab", but that link leads to a folder that exists, so
        // no link is to blame for the missing file.
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/new"))).missingThroughLink, QString());
        QCOMPARE(resolvePath(at(QStringLiteral("ab/x/new"))).end, ResolvedPath::End::missingFolder);
        // The stop is the first component that is missing, named by its real place: a/b/x and not
        // ab/x.
        QCOMPARE(resolvePath(at(QStringLiteral("ab/x/new"))).stop, at(QStringLiteral("a/b/x")));
        QCOMPARE(resolvePath(at(QStringLiteral("ab/c/file/x"))).end, ResolvedPath::End::notFolder);
        QCOMPARE(resolvePath(at(QStringLiteral("self"))).end, ResolvedPath::End::loop);
        // From the current folder, as the system takes a relative path.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(at(QStringLiteral("ab"))));
        const ResolvedPath relative = resolvePath(QStringLiteral("c/up"));
        // The current folder belongs to the whole process and a failed check returns from the
        // function at once, so it is put back before the results are compared.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(relative.path, at(QStringLiteral("a/b/c/file")));
        QVERIFY(relative.isLink);
    }

    // A "/" or "/." at the end of a path or of a link's target asks for a
    // folder, as the system asks: each path is put to the system too (stat,
    // then open with O_CREAT), and the resolver must say what it says. In
    // every tree "dir" is a folder and "file" a file; "@" in a target is the
    // tree's own absolute path.
    void trailingSlashResolvesAsTheSystemDoes_data()
    {
        // Each entry reads "name -> target" and is split at the arrow by the test. The name is
        // taken relative to the tree.
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("path");
        QTest::addColumn<ResolvedPath::End>("end");
        // The component the path stops at, and the link that led to the missing part.
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("through");
        using End = ResolvedPath::End;
        // Marks a stop or link the resolver must leave empty.
        const QString none;
        QTest::newRow("link to a file") << QStringList{"l -> file"} << "l" << End::exists << none << none;
        // With no slash after it the target may still become a file, so this is a missing file
        // with no stop. "nothing/" below asks for a folder, so the end changes to a missing folder
        // and the stop names it.
        QTest::newRow("link to nothing") << QStringList{"l -> nothing"} << "l" << End::missing << none << "l";
        QTest::newRow("link to file/") << QStringList{"l -> file/"} << "l" << End::notFolder << "file" << none;
        QTest::newRow("link to file/.") << QStringList{"l -> file/."} << "l" << End::notFolder << "file" << none;
        // Even ".." needs a folder to climb out of. Cancelling "file/.." as text would give the
        // tree itself and wrongly succeed.
        QTest::newRow("link to file/..") << QStringList{"l -> file/.."} << "l" << End::notFolder << "file" << none;
        QTest::newRow("link to @/file/") << QStringList{"l -> @/file/"} << "l" << End::notFolder << "file" << none;
        QTest::newRow("link to nothing/")
            << QStringList{"l -> nothing/"} << "l" << End::missingFolder << "nothing" << "l";
        QTest::newRow("link to nothing/.")
            << QStringList{"l -> nothing/."} << "l" << End::missingFolder << "nothing" << "l";
        QTest::newRow("link to nothing/..")
            << QStringList{"l -> nothing/.."} << "l" << End::missingFolder << "nothing" << "l";
        QTest::newRow("link to @/nothing/")
            << QStringList{"l -> @/nothing/"} << "l" << End::missingFolder << "nothing" << "l";
        QTest::newRow("link to dir/") << QStringList{"l -> dir/"} << "l" << End::exists << none << none;
        QTest::newRow("link to dir/.") << QStringList{"l -> dir/."} << "l" << End::exists << none << none;
        QTest::newRow("link to dir//") << QStringList{"l -> dir//"} << "l" << End::exists << none << none;
        QTest::newRow("path file/") << QStringList{} << "file/" << End::notFolder << "file" << none;
        QTest::newRow("path file/.") << QStringList{} << "file/." << End::notFolder << "file" << none;
        QTest::newRow("path nothing/") << QStringList{} << "nothing/" << End::missingFolder << "nothing" << none;
        QTest::newRow("path nothing/.") << QStringList{} << "nothing/." << End::missingFolder << "nothing" << none;
        QTest::newRow("path dir/") << QStringList{} << "dir/" << End::exists << none << none;
        QTest::newRow("path dir/.") << QStringList{} << "dir/." << End::exists << none << none;
        // The slash makes the system follow the link and ask for a folder, so the stop is the file
        // the link leads to and not the link.
        QTest::newRow("path l/, link to a file")
            << QStringList{"l -> file"} << "l/" << End::notFolder << "file" << none;
        QTest::newRow("path l/., link to nothing")
            << QStringList{"l -> nothing"} << "l/." << End::missingFolder << "nothing" << "l";
        QTest::newRow("path l/, link to dir") << QStringList{"l -> dir"} << "l/" << End::exists << none << none;
        QTest::newRow("chain: to a link to file/")
            << QStringList{"l -> file/", "m -> l"} << "m" << End::notFolder << "file" << none;
        QTest::newRow("chain: to l/, a link to a file")
            << QStringList{"l -> file", "m -> l/"} << "m" << End::notFolder << "file" << none;
        // The link named is "l", whose own target is missing, and not "m", where the path began.
        QTest::newRow("chain: to l/., a link to nothing")
            << QStringList{"l -> nothing", "m -> l/."} << "m" << End::missingFolder << "nothing" << "l";
        QTest::newRow("chain: to l/, a link to dir/")
            << QStringList{"l -> dir/", "m -> l/"} << "m" << End::exists << none << none;
        QTest::newRow("on the way: a -> dir/, then a/x")
            << QStringList{"a -> dir/"} << "a/x" << End::missing << none << none;
        QTest::newRow("on the way: a -> dir/., then a/x")
            << QStringList{"a -> dir/."} << "a/x" << End::missing << none << none;
        QTest::newRow("on the way: a -> file/, then a/x")
            << QStringList{"a -> file/"} << "a/x" << End::notFolder << "file" << none;
        // Here the slash changes nothing in the outcome, since the "x" after it already needs a
        // folder.
        QTest::newRow("on the way: a -> nothing/, then a/x")
            << QStringList{"a -> nothing/"} << "a/x" << End::missingFolder << "nothing" << "a";
    }
    void trailingSlashResolvesAsTheSystemDoes()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, path);
        QFETCH(ResolvedPath::End, end);
        QFETCH(QString, stop);
        QFETCH(QString, through);
        TestHome home;
        // The tree gets a folder of its own, so its listing holds just what the row puts there.
        const QString root = QFileInfo(home.path()).canonicalFilePath() + QStringLiteral("/tree");
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };
        QVERIFY(QDir().mkpath(at(QStringLiteral("dir"))));
        QVERIFY(writeFile(at(QStringLiteral("file")), "x"));
        for (const QString &line : links) {
            const QStringList parts = line.split(QStringLiteral(" -> "));
            QString target = parts.at(1);
            // Replaced only in the target, which gives an absolute link into this run's own tree.
            target.replace(QLatin1Char('@'), root);
            QVERIFY(link(QFile::encodeName(target), at(parts.at(0))));
        }
        const QString given = at(path);
        const QByteArray native = QFile::encodeName(given);
        // Taken once the links are made, to compare with after the system was asked to create a
        // file. The system filter is needed to list links that lead nowhere.
        const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        // Has to run before the open() below, which may create the very file whose absence is
        // being tested.
        const ResolvedPath resolved = resolvePath(given);
        QCOMPARE(resolved.end, end);
        // An empty expectation is kept empty, because at() would turn it into the root with a
        // slash.
        QCOMPARE(resolved.stop, stop.isEmpty() ? QString() : at(stop));
        QCOMPARE(resolved.missingThroughLink, through.isEmpty() ? QString() : at(through));

        // What the system says of the same path.
        struct stat info {};
        // errno means something only after a failed call and is read before another call can
        // change it.
        const int looked = ::stat(native.constData(), &info) == 0 ? 0 : errno;
        switch (resolved.end) {
        case ResolvedPath::End::exists:
            QCOMPARE(looked, 0);
            QCOMPARE(resolved.path, QFileInfo(given).canonicalFilePath());
            break;
        case ResolvedPath::End::notFolder:
            QCOMPARE(looked, ENOTDIR);
            break;
        case ResolvedPath::End::missing:
        case ResolvedPath::End::missingFolder: {
            QCOMPARE(looked, ENOENT);
            // A new file is made where the resolver says, or nowhere at all.
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            // Closed before the checks, since a failing one would return and leave it open.
            if (fd >= 0)
                ::close(fd);
            QCOMPARE(fd >= 0, resolved.end == ResolvedPath::End::missing);
            if (fd >= 0)
                QVERIFY(isFile(resolved.path));
            else
                QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
            break;
        }
        // Reached only if a row is added that expects one of these ends, for which no comparison
        // with the system is written.
        case ResolvedPath::End::loop:
        case ResolvedPath::End::failed:
            QFAIL("no tree here loops or fails");
        }
    }

    // A store whose link leads to "file/" or "nothing/" (or "/."), or whose
    // own path ends so, neither reads that file, nor replaces it, nor makes
    // one there: the system would open no file at such a path.
    void pathAskingForAFolderMakesNoFile_data()
    {
        // Three stores, two endings, a file there or not, and the ending on the link or on the
        // path make 24 rows.
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<bool>("throughLink");
        for (const char *store : {"settings", "journal", "baseline"}) {
            for (const char *ending : {"/", "/."}) {
                for (const bool fileThere : {true, false}) {
                    const char *what = fileThere ? "a file" : "nothing";
                    QTest::addRow("%s, %s, link ends in %s", store, what, ending)
                        << QString::fromLatin1(store) << fileThere << QByteArray(ending) << true;
                    QTest::addRow("%s, %s, path ends in %s", store, what, ending)
                        << QString::fromLatin1(store) << fileThere << QByteArray(ending) << false;
                }
            }
        }
    }
    // Takes a listing of the target folder, then reads and saves at a path that asks for a folder.
    // The save must fail and the listing must stay as it was.
    void pathAskingForAFolderMakesNoFile()
    {
        QFETCH(QString, store);
        QFETCH(bool, fileThere);
        QFETCH(QByteArray, ending);
        QFETCH(bool, throughLink);
        TestHome home;
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        const QString name = fileNameOf(store);
        auto at = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };
        QVERIFY(QDir().mkpath(at(QStringLiteral("synced"))));
        const QString real = at(QStringLiteral("synced/") + name);
        if (fileThere)
            QCOMPARE(open(store, real)->save(QStringLiteral("first")), std::nullopt);
        QString path = real + QString::fromLatin1(ending);
        if (throughLink) {
            // The ending moves from the path to the link's target, so the path looks ordinary:
            // Quillmere/Journal.json leads to ../synced/Journal.json/.
            path = at(QStringLiteral("Quillmere/") + name);
            QVERIFY(link("../synced/" + QFile::encodeName(name) + ending, path));
        }
        auto leftInSynced = [&at] {
            return QDir(at(QStringLiteral("synced")))
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // Taken after "first" was saved, so a lock left by that save is already counted. Where
        // nothing was saved the list is empty, and even a lock file made later would be noticed.
        const QStringList before = leftInSynced();
        // Said as the README says a link into a missing folder is.
        const QString missing =
            QStringLiteral("it is a link to \"%1\", and the folder \"%1\" it leads into does not exist").arg(real);
        // A path that itself ends in "/" over nothing is left out, as the expected message speaks
        // of a link.
        const bool leadsNowhere = throughLink && !fileThere;

        const std::unique_ptr<Subject> subject = open(store, path);
        const Read read = subject->read();
        // Must hold even where the real file contains "first", which shows that the ending is not
        // dropped to reach the file.
        QVERIFY(read.marker.isEmpty());
        if (leadsNowhere) {
            QVERIFY(read.failure);
            QVERIFY2(read.failure->contains(missing), qPrintable(*read.failure));
        }
        const auto saved = subject->save(QStringLiteral("second"));
        QVERIFY(saved);
        // In the system's words where the path leads to a file.
        if (fileThere)
            QVERIFY2(saved->contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))), qPrintable(*saved));
        if (leadsNowhere)
            QVERIFY2(saved->contains(missing), qPrintable(*saved));
        if (throughLink)
            QVERIFY(isLink(path));
        QCOMPARE(leftInSynced(), before);
        // Read through the plain path, to show that the failed save left the contents alone as
        // well as the name.
        if (fileThere)
            QCOMPARE(open(store, real)->read().marker, QStringLiteral("first"));
    }
};

// Runs the tests without a GUI application, so no display is needed. The generated file included
// below is required because the test class, with its Q_OBJECT, is defined in this source file.
QTEST_GUILESS_MAIN(StoreLinksTest)
#include "tst_storelinks.moc"
