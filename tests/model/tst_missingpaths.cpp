// The unchanged tick's look at app paths against a full look at every path: for
// each way an app can come or go, a refresh must give what stat() on every
// path gives, whether each path is asked alone or its folder is read once.
#include "FileAge.h"
#include "MissingPaths.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

bool fullLook(const QString &path)
{
    return !QFileInfo::exists(path);
}

timespec modifiedTime(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

bool setModifiedTime(const QString &path, timespec time)
{
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct Tree {
    QTemporaryDir root;
    QString path(const QString &relative) const { return root.filePath(relative); }
    bool mkdir(const QString &relative) const { return QDir().mkpath(path(relative)); }
};

// The tick's look: a call for each path, or each folder read once (from a
// single path on, so that every folder here is read).
bool refresh(QHash<QString, bool> &missing, bool listing)
{
    return listing ? refreshMissingPathsOnDisk(missing, 1) : refreshMissingPaths(missing, fullLook);
}

// A few ticks go by before the change.
void settle(QHash<QString, bool> &missing, bool listing)
{
    for (int i = 0; i < 3; ++i)
        refresh(missing, listing);
}

// Both looks for each case.
void addLooks(const char *name, const QString &value)
{
    QTest::newRow(name) << value << false;
    QTest::newRow(qPrintable(QString::fromUtf8(name) + QStringLiteral(", folder listed"))) << value << true;
}

// Both looks, for a test of a single case.
void addLooks()
{
    QTest::addColumn<bool>("listing");
    QTest::newRow("each path asked") << false;
    QTest::newRow("folder listed") << true;
}

QHash<QString, bool> expected(const QHash<QString, bool> &missing)
{
    QHash<QString, bool> looked;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        looked.insert(it.key(), fullLook(it.key()));
    return looked;
}

} // namespace

class MissingPathsTest : public QObject {
    Q_OBJECT

private slots:
    // Changes a folder's own stamp shows: each is seen on the next refresh.
    void seenChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("listing");
        addLooks("app deleted", QStringLiteral("app deleted"));
        addLooks("app renamed", QStringLiteral("app renamed"));
        addLooks("app installed", QStringLiteral("app installed"));
        addLooks("folder renamed away", QStringLiteral("folder renamed away"));
        addLooks("grandparent renamed, another put in place", QStringLiteral("grandparent replaced"));
        addLooks("folder is a link, re-pointed", QStringLiteral("folder link re-pointed"));
        addLooks("ancestor is a link, re-pointed", QStringLiteral("ancestor link re-pointed"));
        addLooks("app is a link, target deleted", QStringLiteral("link target deleted"));
        addLooks("app is a link, re-pointed at nothing", QStringLiteral("link re-pointed"));
        addLooks("time put back, but in the future", QStringLiteral("future time put back"));
    }
    void seenChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, listing);
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("top/Apps/Alpha.app")));
        QVERIFY(t.mkdir(QStringLiteral("other/Apps/Alpha.app")));
        QVERIFY(t.mkdir(QStringLiteral("elsewhere/Alpha.app")));
        QVERIFY(QFile::link(t.path(QStringLiteral("top")), t.path(QStringLiteral("link"))));
        QVERIFY(QFile::link(t.path(QStringLiteral("top/Apps")), t.path(QStringLiteral("apps-link"))));
        QVERIFY(t.mkdir(QStringLiteral("links")));
        QVERIFY(QFile::link(t.path(QStringLiteral("elsewhere/Alpha.app")), t.path(QStringLiteral("links/Alpha.app"))));

        QString watched = t.path(QStringLiteral("top/Apps/Alpha.app"));
        QString folder = t.path(QStringLiteral("top/Apps"));
        if (change == QLatin1String("folder link re-pointed")) {
            watched = t.path(QStringLiteral("apps-link/Alpha.app"));
        } else if (change == QLatin1String("ancestor link re-pointed")) {
            watched = t.path(QStringLiteral("link/Apps/Alpha.app"));
        } else if (change.startsWith(QLatin1String("link "))) {
            watched = t.path(QStringLiteral("links/Alpha.app"));
            folder = t.path(QStringLiteral("links"));
        }
        const QString installed = t.path(QStringLiteral("top/Apps/Beta.app"));
        if (change == QLatin1String("future time put back"))
            QVERIFY(setModifiedTime(folder, timespec{std::time(nullptr) + 3600, 0}));
        else
            QVERIFY(ageFolder(folder));
        const timespec before = modifiedTime(folder);

        QHash<QString, bool> missing{{watched, false}, {installed, true}};
        settle(missing, listing);
        QCOMPARE(missing, expected(missing));

        if (change == QLatin1String("app deleted") || change == QLatin1String("future time put back")) {
            QVERIFY(QDir(watched).removeRecursively());
        } else if (change == QLatin1String("app renamed")) {
            QVERIFY(QDir().rename(watched, t.path(QStringLiteral("top/Apps/Alpha 2.app"))));
        } else if (change == QLatin1String("app installed")) {
            QVERIFY(QDir().mkpath(installed));
        } else if (change == QLatin1String("folder renamed away")) {
            QVERIFY(QDir().rename(folder, t.path(QStringLiteral("top/Old Apps"))));
        } else if (change == QLatin1String("grandparent replaced")) {
            QVERIFY(QDir().rename(t.path(QStringLiteral("top")), t.path(QStringLiteral("old top"))));
            QVERIFY(t.mkdir(QStringLiteral("top/Apps")));
            QVERIFY(ageFolder(t.path(QStringLiteral("top/Apps"))));
        } else if (change == QLatin1String("folder link re-pointed")) {
            QVERIFY(QFile::remove(t.path(QStringLiteral("apps-link"))));
            QVERIFY(t.mkdir(QStringLiteral("empty")));
            QVERIFY(ageFolder(t.path(QStringLiteral("empty"))));
            QVERIFY(QFile::link(t.path(QStringLiteral("empty")), t.path(QStringLiteral("apps-link"))));
        } else if (change == QLatin1String("ancestor link re-pointed")) {
            QVERIFY(QFile::remove(t.path(QStringLiteral("link"))));
            QVERIFY(t.mkdir(QStringLiteral("bare/Apps")));
            QVERIFY(ageFolder(t.path(QStringLiteral("bare/Apps"))));
            QVERIFY(QFile::link(t.path(QStringLiteral("bare")), t.path(QStringLiteral("link"))));
        } else if (change == QLatin1String("link target deleted")) {
            QVERIFY(QDir(t.path(QStringLiteral("elsewhere/Alpha.app"))).removeRecursively());
        } else if (change == QLatin1String("link re-pointed")) {
            // Re-pointing replaces the entry: the folder's time moves.
            QVERIFY(QFile::remove(watched));
            QVERIFY(QFile::link(t.path(QStringLiteral("nowhere")), watched));
        }
        if (change == QLatin1String("future time put back"))
            QVERIFY(setModifiedTime(folder, before));

        QVERIFY(refresh(missing, listing));
        QCOMPARE(missing, expected(missing));
    }

    // Paths the folder check does not cover are looked at each time.
    void oddPathsLookedAtEachTime_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("listing");
        addLooks("trailing slash", QStringLiteral("Apps/Alpha.app/"));
        addLooks("doubled slash", QStringLiteral("Apps//Alpha.app"));
        addLooks("dot", QStringLiteral("Apps/./Alpha.app"));
        addLooks("dot dot", QStringLiteral("Apps/x/../Alpha.app"));
    }
    void oddPathsLookedAtEachTime()
    {
        QFETCH(QString, relative);
        QFETCH(bool, listing);
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps/Alpha.app")));
        QVERIFY(t.mkdir(QStringLiteral("Apps/x")));
        QVERIFY(ageFolder(t.path(QStringLiteral("Apps"))));
        const QString watched = t.root.path() + QLatin1Char('/') + relative;
        QHash<QString, bool> missing{{watched, false}, {QStringLiteral("/"), false}};
        settle(missing, listing);
        QCOMPARE(missing, expected(missing));
        QVERIFY(QDir(t.path(QStringLiteral("Apps/Alpha.app"))).removeRecursively());
        QVERIFY(ageFolder(t.path(QStringLiteral("Apps"))));
        QVERIFY(refresh(missing, listing));
        QCOMPARE(missing, expected(missing));
    }

    // An app that is a link to a place not there when looked at: a folder
    // that says nothing changed says nothing about the link's target, which
    // can come back (a volume mounted, a folder restored) without the link's
    // folder moving. A full look sees the app again.
    void danglingLinkWhoseTargetComesBack_data()
    {
        addLooks();
    }
    void danglingLinkWhoseTargetComesBack()
    {
        QFETCH(bool, listing);
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps")));
        QVERIFY(t.mkdir(QStringLiteral("Volume")));
        const QString watched = t.path(QStringLiteral("Apps/Alpha.app"));
        QVERIFY(QFile::link(t.path(QStringLiteral("Volume/Alpha.app")), watched));
        QVERIFY(ageFolder(t.path(QStringLiteral("Apps"))));

        QHash<QString, bool> missing{{watched, false}};
        settle(missing, listing);
        QCOMPARE(missing.value(watched), true);

        QVERIFY(t.mkdir(QStringLiteral("Volume/Alpha.app"))); // the volume is back
        refresh(missing, listing);
        QCOMPARE(missing, expected(missing));
    }

    // A folder's modification time can be set back by its owner (a sync or
    // restore tool does so as a matter of course); only its status-change
    // time, which nobody can set, tells that an entry went.
    void folderTimeSetBack_data()
    {
        addLooks();
    }
    void folderTimeSetBack()
    {
        QFETCH(bool, listing);
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps/Alpha.app")));
        const QString folder = t.path(QStringLiteral("Apps"));
        const QString watched = t.path(QStringLiteral("Apps/Alpha.app"));
        QVERIFY(ageFolder(folder));
        const timespec before = modifiedTime(folder);

        QHash<QString, bool> missing{{watched, false}};
        settle(missing, listing);
        QCOMPARE(missing.value(watched), false);

        QVERIFY(QDir(watched).removeRecursively());
        QVERIFY(setModifiedTime(folder, before));
        refresh(missing, listing);
        QCOMPARE(missing, expected(missing));
    }

    // One table after another of as many paths, some the same, some the same
    // texts in strings of their own: each is answered for its own paths.
    void tablesOfTheSameSize()
    {
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps/Alpha.app")));
        QVERIFY(t.mkdir(QStringLiteral("Apps/Beta.app")));
        const QString alpha = t.path(QStringLiteral("Apps/Alpha.app"));
        const QString beta = t.path(QStringLiteral("Apps/Beta.app"));
        const QString gone = t.path(QStringLiteral("Apps/Gone.app"));
        const auto copied = [](const QString &path) { return QString(path.constData(), path.size()); };

        const QList<QHash<QString, bool>> tables{
            {{alpha, true}, {beta, true}},
            {{alpha, true}, {gone, false}},
            {{copied(alpha), true}, {copied(gone), false}},
            {{beta, true}, {copied(alpha), true}},
        };
        for (QHash<QString, bool> table : tables) {
            for (int tick = 0; tick < 2; ++tick) {
                refreshMissingPathsOnDisk(table, 1);
                QCOMPARE(table, expected(table));
            }
        }
    }

    // Reading a folder once gives, for every path, what access() gives it,
    // whatever is at the path or keeps the folder from being read.
    void folderListedAnswersAsAccess_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("folderMode"); // "" as made, else "unlistable" or "unsearchable"
        QTest::newRow("present folder") << "Apps/Alpha.app" << "";
        QTest::newRow("present file") << "Apps/notes.txt" << "";
        QTest::newRow("missing") << "Apps/Gone.app" << "";
        QTest::newRow("dangling link") << "Apps/Dangling.app" << "";
        QTest::newRow("link to a folder") << "Apps/Folder link.app" << "";
        QTest::newRow("link to a file") << "Apps/File link" << "";
        QTest::newRow("name differing only in case") << "Apps/alpha.app" << "";
        QTest::newRow("non-Latin name") << QString::fromUtf8("Apps/\u00dcber \u65e5\u672c\u8a9e.app") << "";
        QTest::newRow("non-Latin name, decomposed") << QString::fromUtf8("Apps/U\u0308ber \u65e5\u672c\u8a9e.app") << "";
        QTest::newRow("folder reached through a link") << "Apps link/Alpha.app" << "";
        QTest::newRow("folder not there") << "Nowhere/Alpha.app" << "";
        QTest::newRow("folder is a file") << "Apps/notes.txt/Alpha.app" << "";
        QTest::newRow("unlistable folder") << "Apps/Alpha.app" << "unlistable";
        QTest::newRow("unlistable folder, missing") << "Apps/Gone.app" << "unlistable";
        QTest::newRow("folder readable but not searchable") << "Apps/Alpha.app" << "unsearchable";
    }
    void folderListedAnswersAsAccess()
    {
        QFETCH(QString, relative);
        QFETCH(QString, folderMode);
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps/Alpha.app")));
        QVERIFY(t.mkdir(QString::fromUtf8("Apps/\u00dcber \u65e5\u672c\u8a9e.app")));
        QVERIFY(t.mkdir(QStringLiteral("elsewhere/Beta.app")));
        QFile notes(t.path(QStringLiteral("Apps/notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        QVERIFY(QFile::link(t.path(QStringLiteral("nowhere/Dangling.app")), t.path(QStringLiteral("Apps/Dangling.app"))));
        QVERIFY(QFile::link(t.path(QStringLiteral("elsewhere/Beta.app")), t.path(QStringLiteral("Apps/Folder link.app"))));
        QVERIFY(QFile::link(t.path(QStringLiteral("Apps/notes.txt")), t.path(QStringLiteral("Apps/File link"))));
        QVERIFY(QFile::link(t.path(QStringLiteral("Apps")), t.path(QStringLiteral("Apps link"))));
        // Others may reach the folder, so that its own mode decides.
        QVERIFY(::chmod(QFile::encodeName(t.root.path()).constData(), 0755) == 0);

        // The path asked among all the others, each folder holding enough of them to be read.
        QStringList paths{t.path(relative)};
        for (const QString &other : {QStringLiteral("Apps/Alpha.app"), QStringLiteral("Apps/notes.txt"),
                                     QStringLiteral("Apps/Gone.app"), QStringLiteral("Apps/Dangling.app")})
            paths.append(t.path(other));

        // Listed by anyone, searched by no one but root.
        const QByteArray folder = QFile::encodeName(t.path(QStringLiteral("Apps")));
        const auto searchable = qScopeGuard([&folder] { ::chmod(folder.constData(), 0755); });
        if (folderMode == QLatin1String("unsearchable"))
            QVERIFY(::chmod(folder.constData(), 0644) == 0);
        Unprivileged nobody;
        QVERIFY(nobody.isValid());
        if (folderMode == QLatin1String("unlistable"))
            QVERIFY(nobody.refuse(t.path(QStringLiteral("Apps"))));

        QList<bool> byAccess;
        for (const QString &path : std::as_const(paths))
            byAccess.append(::access(QFile::encodeName(path).constData(), F_OK) == 0);
        QCOMPARE(pathsExistOnDisk(paths, 1), byAccess);
        QCOMPARE(pathsExistOnDisk(paths, paths.size() + 1), byAccess);
    }
};

QTEST_GUILESS_MAIN(MissingPathsTest)
#include "tst_missingpaths.moc"
