#include "AppTrust.h"
#include "ShownGrants.h"
#include "SharedGrant.h"
#include "TestGrant.h"
#include "UserDefaults.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using qm::test::TestGrant;

namespace {

const QString alpha = QStringLiteral("com.example.alpha");
const QString beta = QStringLiteral("com.example.beta");

} // namespace

// A trusted app counts as missing when it is gone from any path it was found
// at, whichever grant found it there; an app trusted after a scan was applied
// is looked at on the next look at that same scan.
class AppTrustTest : public QObject {
    Q_OBJECT

private slots:
    void missingAtAnyPath_data()
    {
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<bool>("alphaMissing");
        QTest::newRow("nothing gone") << QStringList{} << false;
        QTest::newRow("its first path gone") << QStringList{QStringLiteral("/Apps/Alpha.app")} << true;
        QTest::newRow("its second path gone") << QStringList{QStringLiteral("/Old/Alpha.app")} << true;
        QTest::newRow("another app's path gone") << QStringList{QStringLiteral("/Apps/Beta.app")} << false;
    }
    void missingAtAnyPath()
    {
        QFETCH(QStringList, gone);
        QFETCH(bool, alphaMissing);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<Grant> scanned{
            TestGrant(QStringLiteral("kTCCServiceCamera"), alpha).at(QStringLiteral("/Apps/Alpha.app")),
            TestGrant(QStringLiteral("kTCCServiceMicrophone"), alpha).at(QStringLiteral("/Apps/Alpha.app")),
            TestGrant(QStringLiteral("kTCCServicePhotos"), alpha).at(QStringLiteral("/Old/Alpha.app")),
            TestGrant(QStringLiteral("kTCCServiceCamera"), beta).at(QStringLiteral("/Apps/Beta.app")),
        };
        SharedGrants granted;
        for (const Grant &grant : scanned)
            granted.append(grant);
        const QSet<QString> missing(gone.cbegin(), gone.cend());
        struct Shown final : ShownGrants {
            const QList<Grant> &scanned;
            const SharedGrants &granted;
            const QSet<QString> &missing;
            Shown(const QList<Grant> &s, const SharedGrants &g, const QSet<QString> &m) : scanned(s), granted(g), missing(m) {}
            const QList<Grant> &scannedGrants() const override { return scanned; }
            const QList<Grant> &displayGrants() const override { return scanned; }
            const SharedGrants &grantedGrants() const override { return granted; }
            std::optional<Grant> displayedGrant(const QString &) const override { return std::nullopt; }
            bool isMissingAppOrFile(const Grant &grant) const override
            {
                return !grant.app.path || missing.contains(*grant.app.path);
            }
        } shown(scanned, granted, missing);
        AppTrust trust(std::make_shared<PlistUserDefaults>(dir.filePath(QStringLiteral("defaults.plist"))), &shown);

        trust.toggleTrust(alpha);
        QVERIFY(!trust.recordMissingTrustedApps());
        QCOMPARE(trust.missingTrustedLastScan().contains(alpha), alphaMissing);
        QVERIFY(!trust.missingTrustedLastScan().contains(beta));

        // Trusted now, the same scan looked at again: beta is looked at too.
        trust.toggleTrust(beta);
        QCOMPARE(trust.recordMissingTrustedApps(), alphaMissing);
        QCOMPARE(trust.trustedApps().contains(alpha), !alphaMissing);
        QCOMPARE(trust.missingTrustedLastScan().contains(beta), gone.contains(QStringLiteral("/Apps/Beta.app")));
    }
};

QTEST_GUILESS_MAIN(AppTrustTest)
#include "tst_apptrust.moc"
