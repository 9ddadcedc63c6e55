#include "AppTrust.h"
#include "GrantsOnlyShown.h"
#include "SharedGrant.h"
#include "TestGrant.h"
#include "UserDefaults.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using qm::test::GrantsOnlyShown;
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
        struct Shown final : GrantsOnlyShown {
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

    // A trust mark keeps its app's journal keys; one the settings cannot
    // hold is refused by the app's name and the file kept as it was, never
    // written past what is read back nor dropped unseen.
    void trustTheSettingsCannotHoldIsRefusedByName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("defaults.plist"));
        constexpr qint64 limit = 16 * 1024;
        SharedGrants granted;
        QList<Grant> scanned;
        for (int i = 0; i < 3; ++i)
            scanned.append(TestGrant(QStringLiteral("kTCCServiceCamera%1").arg(i), alpha).named(QStringLiteral("Alpha")));
        // As many Apple Events targets as a large home gives one client.
        for (int i = 0; i < 400; ++i)
            scanned.append(TestGrant(QStringLiteral("kTCCServiceAppleEvents%1").arg(i), beta).named(QStringLiteral("Beta")));
        for (const Grant &grant : std::as_const(scanned))
            granted.append(grant);
        struct Shown final : GrantsOnlyShown {
            const QList<Grant> &scanned;
            const SharedGrants &granted;
            Shown(const QList<Grant> &s, const SharedGrants &g) : scanned(s), granted(g) {}
            const QList<Grant> &scannedGrants() const override { return scanned; }
            const QList<Grant> &displayGrants() const override { return scanned; }
            const SharedGrants &grantedGrants() const override { return granted; }
            std::optional<Grant> displayedGrant(const QString &) const override { return std::nullopt; }
            bool isMissingAppOrFile(const Grant &) const override { return false; }
        } shown(scanned, granted);
        AppTrust trust(std::make_shared<PlistUserDefaults>(path, Clock(), limit), &shown);
        std::optional<QString> written;
        connect(&trust, &AppTrust::settingsWritten, this, [&written](const std::optional<QString> &failure) { written = failure; });

        trust.toggleTrust(alpha);
        QCOMPARE(written, std::nullopt);
        const QByteArray before = readAll(path);

        trust.toggleTrust(beta);
        QVERIFY(written);
        QVERIFY2(written->startsWith(QStringLiteral("\u201CBeta\u201D was not trusted: ")), qPrintable(*written));
        QVERIFY2(written->contains(QStringLiteral("larger than %1 bytes").arg(limit)), qPrintable(*written));
        QCOMPARE(trust.trustedAppKeys(), QSet<QString>{alpha});
        QVERIFY(!trust.trustedApps().contains(beta));
        QCOMPARE(readAll(path), before);

        // What was kept reads back with its keys, and later marks still save.
        AppTrust relaunched(std::make_shared<PlistUserDefaults>(path, Clock(), limit), &shown);
        relaunched.loadTrustedApps();
        QCOMPARE(relaunched.trustedApps().value(alpha).size(), 3);
        trust.toggleTrust(alpha);
        QCOMPARE(written, std::nullopt);
        QVERIFY(trust.trustedAppKeys().isEmpty());
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(AppTrustTest)
#include "tst_apptrust.moc"
