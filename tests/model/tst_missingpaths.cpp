// The unchanged tick's look at app paths against a full look at every path: for
// each way an app can come or go, a refresh must give what stat() on every
// path gives.
#include "FileAge.h"
#include "MissingPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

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

// A few ticks go by before the change.
void settle(QHash<QString, bool> &missing)
{
    for (int i = 0; i < 3; ++i)
        refreshMissingPaths(missing, fullLook);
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
        QTest::newRow("app deleted") << "app deleted";
        QTest::newRow("app renamed") << "app renamed";
        QTest::newRow("app installed") << "app installed";
        QTest::newRow("folder renamed away") << "folder renamed away";
        QTest::newRow("grandparent renamed, another put in place") << "grandparent replaced";
        QTest::newRow("folder is a link, re-pointed") << "folder link re-pointed";
        QTest::newRow("ancestor is a link, re-pointed") << "ancestor link re-pointed";
        QTest::newRow("app is a link, target deleted") << "link target deleted";
        QTest::newRow("app is a link, re-pointed at nothing") << "link re-pointed";
        QTest::newRow("time put back, but in the future") << "future time put back";
    }
    void seenChanges()
    {
        QFETCH(QString, change);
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
        settle(missing);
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

        QVERIFY(refreshMissingPaths(missing, fullLook));
        QCOMPARE(missing, expected(missing));
    }

    // Paths the folder check does not cover are looked at each time.
    void oddPathsLookedAtEachTime_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("trailing slash") << "Apps/Alpha.app/";
        QTest::newRow("doubled slash") << "Apps//Alpha.app";
        QTest::newRow("dot") << "Apps/./Alpha.app";
        QTest::newRow("dot dot") << "Apps/x/../Alpha.app";
    }
    void oddPathsLookedAtEachTime()
    {
        QFETCH(QString, relative);
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps/Alpha.app")));
        QVERIFY(t.mkdir(QStringLiteral("Apps/x")));
        QVERIFY(ageFolder(t.path(QStringLiteral("Apps"))));
        const QString watched = t.root.path() + QLatin1Char('/') + relative;
        QHash<QString, bool> missing{{watched, false}, {QStringLiteral("/"), false}};
        settle(missing);
        QCOMPARE(missing, expected(missing));
        QVERIFY(QDir(t.path(QStringLiteral("Apps/Alpha.app"))).removeRecursively());
        QVERIFY(ageFolder(t.path(QStringLiteral("Apps"))));
        QVERIFY(refreshMissingPaths(missing, fullLook));
        QCOMPARE(missing, expected(missing));
    }

    // An app that is a link to a place not there when looked at: a folder
    // that says nothing changed says nothing about the link's target, which
    // can come back (a volume mounted, a folder restored) without the link's
    // folder moving. A full look sees the app again.
    void danglingLinkWhoseTargetComesBack()
    {
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps")));
        QVERIFY(t.mkdir(QStringLiteral("Volume")));
        const QString watched = t.path(QStringLiteral("Apps/Alpha.app"));
        QVERIFY(QFile::link(t.path(QStringLiteral("Volume/Alpha.app")), watched));
        QVERIFY(ageFolder(t.path(QStringLiteral("Apps"))));

        QHash<QString, bool> missing{{watched, false}};
        settle(missing);
        QCOMPARE(missing.value(watched), true);

        QVERIFY(t.mkdir(QStringLiteral("Volume/Alpha.app"))); // the volume is back
        refreshMissingPaths(missing, fullLook);
        QCOMPARE(missing, expected(missing));
    }

    // A folder's modification time can be set back by its owner (a sync or
    // restore tool does so as a matter of course); only its status-change
    // time, which nobody can set, tells that an entry went.
    void folderTimeSetBack()
    {
        Tree t;
        QVERIFY(t.mkdir(QStringLiteral("Apps/Alpha.app")));
        const QString folder = t.path(QStringLiteral("Apps"));
        const QString watched = t.path(QStringLiteral("Apps/Alpha.app"));
        QVERIFY(ageFolder(folder));
        const timespec before = modifiedTime(folder);

        QHash<QString, bool> missing{{watched, false}};
        settle(missing);
        QCOMPARE(missing.value(watched), false);

        QVERIFY(QDir(watched).removeRecursively());
        QVERIFY(setModifiedTime(folder, before));
        refreshMissingPaths(missing, fullLook);
        QCOMPARE(missing, expected(missing));
    }
};

QTEST_GUILESS_MAIN(MissingPathsTest)
#include "tst_missingpaths.moc"
