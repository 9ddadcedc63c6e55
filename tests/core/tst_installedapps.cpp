/*
 * Checks what an app scan lists, in which order and under which identity, on a small tree of
 * bundles made anew for each test. init builds two folders under a TestHome, the tests scan them
 * through InstalledAppsScanner, and cleanup drops the TestHome. The scans use either
 * LinuxCodeSigning, whose verdicts show in the described rows, or a FakeCodeSigning that records
 * its calls, so that a test can count them. Tree and expectations hang together: a bundle added in
 * init changes the counts and indexes the tests use.
 */
#include "BundleBuilder.h"
#include "FakeCodeSigning.h"
#include "InstalledAppsScanner.h"
#include "SignatureChecker.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::test;

namespace {

using Trust = CodeSignature::Trust;

// Flattens an app into one line, so that a failed comparison shows its fields as text. The root is
// cut to ~ because the TestHome's path is not fixed, and "-" stands for an absent bundle ID or
// signer.
QString describe(const InstalledApp &app, const QString &root)
{
    QString path = app.path;
    path.replace(root, QStringLiteral("~"));
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(app.name, app.bundleID.value_or(QStringLiteral("-")), path, CodeSignature::rawValue(app.signature.trust),
             app.signature.signer.value_or(QStringLiteral("-")));
}

} // namespace

class InstalledAppsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_first;
    QString m_second;

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_first = m_home->filePath(QStringLiteral("first"));
        m_second = m_home->filePath(QStringLiteral("second"));

        const QString zeta = makeBundle(m_first, QStringLiteral("Zeta.app"), QStringLiteral("com.example.zeta"));
        // This folder sets the two Zeta bundles apart: the first is expected as otherSigned, the
        // one in the second folder, made without it, as unsigned.
        QVERIFY(QDir().mkpath(zeta + QStringLiteral("/Contents/_CodeSignature")));
        makeBundle(m_first, QStringLiteral("alpha.app"));
        makeBundle(m_first, QStringLiteral(".Aardvark.app"), QStringLiteral("com.example.hidden"));
        makeBundle(m_first, QStringLiteral("My.Tool.app"), QStringLiteral("com.example.tool"));
        // The suffix is matched with its case: Shouting.APP is in none of the expected rows.
        makeBundle(m_first, QStringLiteral("Shouting.APP"), QStringLiteral("com.example.shouting"));
        // Lies one folder deeper and is expected nowhere, as a scan does not descend into
        // subfolders.
        makeBundle(m_first + QStringLiteral("/Utilities"), QStringLiteral("Inner.app"), QStringLiteral("com.example.inner"));
        // A plain file with the suffix is still listed, without a bundle ID.
        QVERIFY(touchFile(m_first + QStringLiteral("/Plain.app")));
        QVERIFY(touchFile(m_first + QStringLiteral("/readme.txt")));
        // An Info.plist that is a FIFO must neither block the scan nor name the app.
        const QString fifo = m_first + QStringLiteral("/Fifo.app/Contents/Info.plist");
        QVERIFY(QDir().mkpath(QFileInfo(fifo).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        makeBundle(m_second, QStringLiteral("Alpha.app"), QStringLiteral("com.example.alpha"));
        makeBundle(m_second, QStringLiteral("Zeta.app"), QStringLiteral("com.example.zeta"));
    }
    void cleanup() { m_home.reset(); }

    void scanListsDedupesAndSorts()
    {
        // Folders that cannot be listed are skipped; an empty folder text must
        // not fall back to the working folder.
        const QString cwd = QDir::currentPath();
        // The working folder holds two bundles, so an empty text taken as "." would add rows to
        // the result.
        QVERIFY(QDir::setCurrent(m_second));
        const QStringList unlistable{m_home->filePath(QStringLiteral("missing")), QString(),
                                     m_first + QStringLiteral("/readme.txt"),
                                     m_first + QStringLiteral("/Fifo.app/Contents/Info.plist")};
        const QList<InstalledApp> apps =
            InstalledAppsScanner::scan(QStringList{m_first} + unlistable + QStringList{m_first, m_second}, LinuxCodeSigning());
        // Put back before the first check, as a failing QCOMPARE returns from the test at once.
        QDir::setCurrent(cwd);

        QStringList described;
        for (const InstalledApp &app : apps)
            described.append(describe(app, m_home->path()));
        // Case is ignored, and equal names keep the order found (folders as given).
        const QStringList expected{
            QStringLiteral(".Aardvark|com.example.hidden|~/first/.Aardvark.app|unsigned|-"),
            QStringLiteral("alpha|-|~/first/alpha.app|unsigned|-"),
            QStringLiteral("Alpha|com.example.alpha|~/second/Alpha.app|unsigned|-"),
            QStringLiteral("Fifo|-|~/first/Fifo.app|unsigned|-"),
            QStringLiteral("My.Tool|com.example.tool|~/first/My.Tool.app|unsigned|-"),
            QStringLiteral("Plain|-|~/first/Plain.app|unsigned|-"),
            QStringLiteral("Zeta|com.example.zeta|~/first/Zeta.app|otherSigned|-"),
            QStringLiteral("Zeta|com.example.zeta|~/second/Zeta.app|unsigned|-"),
        };
        QCOMPARE(described, expected);

        // alpha.app has no bundle ID, so its path is its security key. The two Zetas share a
        // bundle ID and a security key, yet differ as values.
        QCOMPARE(apps.at(1).id(), apps.at(1).path);
        QCOMPARE(apps.at(1).securityKey(), apps.at(1).path);
        QCOMPARE(apps.at(6).securityKey(), apps.at(7).securityKey());
        QVERIFY(!(apps.at(6) == apps.at(7)));
    }

    void eachPathIsExaminedOnceWithTheGivenService()
    {
        FakeCodeSigning signing;
        const QString zeta = m_first + QStringLiteral("/Zeta.app");
        signing.setCode(zeta, FakeCode::signedBy({QStringLiteral("Developer ID Application: Zeta Ltd (Z1)")},
                                                 {QString::fromLatin1(SignatureChecker::developerIDRequirement)}));
        // A trailing "/" is another form of the folder and is scanned again, as given.
        const QList<InstalledApp> apps = InstalledAppsScanner::scan({m_first, m_first, m_first + QLatin1Char('/')}, signing);

        QStringList created;
        for (const auto &call : signing.calls()) {
            if (call.kind == FakeCodeSigning::CallKind::createStaticCode)
                created.append(call.path);
        }
        // Six bundles of the first folder, examined under two spellings of that folder: 6 x 2 =
        // 12. The folder given twice in one spelling adds nothing.
        QCOMPARE(created.size(), 12);
        QCOMPARE(QSet<QString>(created.begin(), created.end()).size(), 12);
        QVERIFY(created.contains(m_first + QStringLiteral("//Zeta.app")));

        const auto found = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp &app) { return app.path == zeta; });
        QVERIFY(found != apps.end());
        // The signer is the certificate's name without the "Developer ID Application: " before it
        // and the "(Z1)" after it.
        QCOMPARE(found->signature, (CodeSignature{Trust::developerID, QStringLiteral("Zeta Ltd")}));
    }

    void unlistableFolderIsSkipped()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not restrict root");
        const QString locked = m_home->filePath(QStringLiteral("locked"));
        makeBundle(locked, QStringLiteral("Hidden.app"), QStringLiteral("com.example.locked"));
        // With no permissions the folder cannot be listed. They are given back before the checks,
        // so that a failing one does not leave a folder that cannot be emptied.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        const QList<InstalledApp> apps = InstalledAppsScanner::scan({locked, m_second}, LinuxCodeSigning());
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(apps.size(), 2);
        QCOMPARE(apps.at(0).path, m_second + QStringLiteral("/Alpha.app"));
    }

    void defaultDirectories_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("last");
        QTest::newRow("home") << "/home/jane" << "/home/jane/Applications";
        QTest::newRow("empty home repeats /Applications") << "" << "/Applications";
        // The home is joined with "/Applications" whatever it ends in, hence the doubled "/".
        QTest::newRow("joined as text") << "/home/jane/" << "/home/jane//Applications";
    }
    void defaultDirectories()
    {
        QFETCH(QString, home);
        QFETCH(QString, last);
        QCOMPARE(InstalledAppsScanner::defaultDirectories(home),
                 (QStringList{QStringLiteral("/Applications"), QStringLiteral("/Applications/Utilities"), last}));
        // With no argument, the home is the TestHome's folder.
        QCOMPARE(InstalledAppsScanner::defaultDirectories().constLast(), m_home->path() + QStringLiteral("/Applications"));
        QCOMPARE(InstalledAppsScanner::defaultMacOSDirectories(),
                 (QStringList{QStringLiteral("/System/Applications"), QStringLiteral("/System/Applications/Utilities")}));
    }
};

QTEST_GUILESS_MAIN(InstalledAppsTest)
#include "tst_installedapps.moc"
