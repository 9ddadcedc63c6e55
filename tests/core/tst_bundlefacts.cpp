#include "BundleBuilder.h"
#include "BundleFactsCache.h"
#include "BundleInfo.h"
#include "ExtensionScanner.h"
#include "FakePlatform.h"
#include "FileAge.h"
#include "InstalledAppsScanner.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>

using namespace qm;
using namespace qm::test;

using User = BundleFactsCache::User;

// The bundle facts both scans that read Info.plist files keep between scans.
class BundleFactsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_apps; // the folder both scans look in
    QString m_utilities; // looked in by the installed-apps scan alone
    QString m_userHome;
    std::shared_ptr<std::atomic<int>> m_reads;

    // Whatever below the home was written lately is set back a minute, as
    // in a home nobody touched since; status-change times stay as they are.
    void ageRecent() const
    {
        QDirIterator it(m_home->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 30)
                QVERIFY(ageFolder(path));
        }
    }

    BundleFactsCache::InfoReader countingReader() const
    {
        return [reads = m_reads](const QString &bundle) {
            ++*reads;
            return BundleInfo::readInfoPlist(bundle);
        };
    }

    // How many of these bundles' Info.plist files the cache would read again.
    int readsFor(BundleFactsCache &facts, const QStringList &bundles, User user) const
    {
        *m_reads = 0;
        for (const QString &bundle : bundles)
            facts.factsOf(bundle, user, countingReader());
        return m_reads->load();
    }

    // An extension scan of m_apps that counts its reads; its tools are missing.
    ExtensionScanner extensionScanner(std::shared_ptr<BundleFactsCache> facts) const
    {
        ExtensionScannerOptions options;
        const QString tools = m_home->filePath(QStringLiteral("tools"));
        options.pluginkitPath = tools + QStringLiteral("/pluginkit");
        options.systemExtensionsCtlPath = tools + QStringLiteral("/systemextensionsctl");
        options.defaultsPath = tools + QStringLiteral("/defaults");
        options.applicationsDirectory = m_apps;
        options.spotlightDirectory = m_home->filePath(QStringLiteral("Library/Spotlight"));
        return ExtensionScanner(options, nullptr, std::make_shared<FakePaths>(m_userHome, m_userHome + "/support"),
                                countingReader(), std::move(facts));
    }

    // Same bytes but one letter, same size and modification time: only the
    // status-change time moves.
    static void rewriteInPlace(const QString &info, const QByteArray &from, const QByteArray &to)
    {
        struct stat old {};
        QCOMPARE(::stat(QFile::encodeName(info).constData(), &old), 0);
        QFile file(info);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        QVERIFY(file.open(QIODevice::ReadWrite)); // in place: the file keeps its inode
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(info).constData(), times, 0), 0);
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_apps = m_home->filePath(QStringLiteral("Applications"));
        m_utilities = m_apps + QStringLiteral("/Utilities");
        m_userHome = m_home->filePath(QStringLiteral("Users/me"));
        m_reads = std::make_shared<std::atomic<int>>(0);
        makeBundle(m_apps, QStringLiteral("Clock.app"), QStringLiteral("com.example.clock"));
        makeBundle(m_apps, QStringLiteral("Plain.app"), QStringLiteral("com.example.plain"));
        makeBundle(m_utilities, QStringLiteral("Disk.app"), QStringLiteral("com.example.disk"));
        ageRecent();
    }
    void cleanup() { m_home.reset(); }

    // An installed-apps scan that keeps facts finds what one without them
    // finds after each kind of change, also one that leaves size and
    // modification time as they were; removed apps are forgotten, and an
    // untouched folder's plists are not read again.
    void installedScanFollowsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "unchanged";
        QTest::newRow("rewritten in place, same size and time") << "rewritten";
        QTest::newRow("file replaced by another") << "file replaced";
        QTest::newRow("app removed") << "app removed";
        QTest::newRow("app added") << "app added";
        QTest::newRow("app replaced by another folder, same size and time") << "app replaced";
    }
    void installedScanFollowsChanges()
    {
        QFETCH(QString, change);
        const QStringList folders{m_apps, m_utilities};
        const QString clock = m_apps + QStringLiteral("/Clock.app");
        const QString clockInfo = clock + QStringLiteral("/Contents/Info.plist");
        BundleFactsCache facts;
        const QList<InstalledApp> before = InstalledAppsScanner::scan(folders, LinuxCodeSigning(), &facts);
        QCOMPARE(before.size(), 3);
        QCOMPARE(facts.size(), 3);

        if (change == "rewritten") {
            rewriteInPlace(clockInfo, "com.example.clock", "com.example.clocx");
        } else if (change == "file replaced") {
            const QString spare = m_home->filePath(QStringLiteral("Info.plist"));
            QVERIFY(writePlist(spare, QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.other")}}));
            QCOMPARE(::rename(QFile::encodeName(spare).constData(), QFile::encodeName(clockInfo).constData()), 0);
        } else if (change == "app removed") {
            QVERIFY(QDir(clock).removeRecursively());
        } else if (change == "app added") {
            makeBundle(m_apps, QStringLiteral("Second.app"), QStringLiteral("com.example.second"));
        } else if (change == "app replaced") {
            QVERIFY(QDir().rename(clock, m_apps + QStringLiteral("/Old.app")));
            makeBundle(m_apps, QStringLiteral("Clock.app"), QStringLiteral("com.example.clock"));
            QVERIFY(QDir(m_apps + QStringLiteral("/Old.app")).removeRecursively());
            rewriteInPlace(clockInfo, "com.example.clock", "com.example.clocx");
        }
        // Settled again, so that only the stamps can tell.
        ageRecent();

        const QList<InstalledApp> after = InstalledAppsScanner::scan(folders, LinuxCodeSigning(), &facts);
        QCOMPARE(after, InstalledAppsScanner::scan(folders, LinuxCodeSigning()));
        if (change == "unchanged")
            QCOMPARE(after, before);
        else
            QVERIFY(after != before);
        QCOMPARE(facts.size(), after.size());
        QStringList paths;
        for (const InstalledApp &app : after)
            paths.append(app.path);
        QCOMPARE(readsFor(facts, paths, User::installedAppsScan), 0);
    }

    // What either scan read the other does not read again; an extension
    // scan's end keeps what the installed-apps scan alone looked at, until
    // that scan no longer looks at it.
    void scansShareWhatTheyRead_data()
    {
        QTest::addColumn<bool>("installedFirst");
        QTest::newRow("installed apps first") << true;
        QTest::newRow("extensions first") << false;
    }
    void scansShareWhatTheyRead()
    {
        QFETCH(bool, installedFirst);
        const QString disk = m_utilities + QStringLiteral("/Disk.app");
        auto facts = std::make_shared<BundleFactsCache>();
        const ExtensionScanner extensions = extensionScanner(facts);
        if (installedFirst) {
            InstalledAppsScanner::scan({m_apps, m_utilities}, LinuxCodeSigning(), facts.get());
            *m_reads = 0;
            extensions.scan();
            QCOMPARE(m_reads->load(), 0);
        } else {
            extensions.scan();
            QCOMPARE(m_reads->load(), 2);
            InstalledAppsScanner::scan({m_apps, m_utilities}, LinuxCodeSigning(), facts.get());
            *m_reads = 0;
            extensions.scan();
            QCOMPARE(m_reads->load(), 0);
        }
        QCOMPARE(facts->size(), 3);
        QCOMPARE(readsFor(*facts, {disk}, User::installedAppsScan), 0);

        // The installed-apps scan no longer looks in Utilities: its app goes,
        // the apps the extension scan still looks at stay.
        InstalledAppsScanner::scan({m_apps}, LinuxCodeSigning(), facts.get());
        QCOMPARE(facts->size(), 2);
        *m_reads = 0;
        extensions.scan();
        QCOMPARE(m_reads->load(), 0);
        QCOMPARE(readsFor(*facts, {disk}, User::installedAppsScan), 1);
    }
};

QTEST_GUILESS_MAIN(BundleFactsTest)
#include "tst_bundlefacts.moc"
