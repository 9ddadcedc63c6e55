#include "AppTrust.h"
#include "GrantsOnlyShown.h"
#include "InlineTaskRunner.h"
#include "PropertyList.h"
#include "SettingsSaver.h"
#include "SharedGrant.h"
#include "TestGrant.h"
#include "TrustedAppsRecord.h"
#include "UserDefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using qm::test::GrantsOnlyShown;
using qm::test::TestGrant;

namespace {

// Why a write was not stored as asked: none when it was.
std::optional<QString> failureOf(const SaveOutcome &write)
{
    if (write.status == SaveOutcome::Status::saved || write.status == SaveOutcome::Status::movedAside)
        return std::nullopt;
    return write.detail;
}

const QString alpha = QStringLiteral("com.example.alpha");
const QString beta = QStringLiteral("com.example.beta");

// Saved at once; each outcome handed back by the event loop, as from the settings' thread.
std::shared_ptr<SettingsSaver> saverFor(std::shared_ptr<UserDefaults> defaults)
{
    return std::make_shared<SettingsSaver>(std::move(defaults), std::make_shared<qm::test::InlineTaskRunner>());
}

// Until every outcome handed back so far has been taken.
void handedBack()
{
    QCoreApplication::processEvents();
}

} // namespace

// A trusted app counts as missing when it is gone from any path it was found
// at, whichever grant found it there, displayed or not; an app trusted after
// a scan was applied is looked at on the next look at that same scan.
class AppTrustTest : public QObject {
    Q_OBJECT

private slots:
    void missingAtAnyPath_data()
    {
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<bool>("alphaMissing");
        // Apart: the displayed grants are a list of their own, as where only
        // some of the scanned are shown.
        QTest::addColumn<bool>("apart");
        for (const bool apart : {false, true}) {
            const char *const shown = apart ? ", the displayed apart" : "";
            QTest::addRow("nothing gone%s", shown) << QStringList{} << false << apart;
            QTest::addRow("its first path gone%s", shown) << QStringList{QStringLiteral("/Apps/Alpha.app")} << true << apart;
            QTest::addRow("its second path gone%s", shown) << QStringList{QStringLiteral("/Old/Alpha.app")} << true << apart;
            QTest::addRow("another app's path gone%s", shown) << QStringList{QStringLiteral("/Apps/Beta.app")} << false << apart;
        }
    }
    void missingAtAnyPath()
    {
        QFETCH(QStringList, gone);
        QFETCH(bool, alphaMissing);
        QFETCH(bool, apart);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<Grant> scanned{
            TestGrant(QStringLiteral("kTCCServiceCamera"), alpha).at(QStringLiteral("/Apps/Alpha.app")),
            TestGrant(QStringLiteral("kTCCServiceMicrophone"), alpha).at(QStringLiteral("/Apps/Alpha.app")),
            TestGrant(QStringLiteral("kTCCServicePhotos"), alpha).at(QStringLiteral("/Old/Alpha.app")),
            TestGrant(QStringLiteral("kTCCServiceCamera"), beta).at(QStringLiteral("/Apps/Beta.app")),
        };
        // Apart, the grant at the old path is not displayed.
        QList<Grant> displayed = scanned;
        if (apart)
            displayed.removeAt(2);
        SharedGrants granted;
        for (const Grant &grant : std::as_const(displayed))
            granted.append(grant);
        const QSet<QString> missing(gone.cbegin(), gone.cend());
        struct Shown final : GrantsOnlyShown {
            const QList<Grant> &scanned;
            const QList<Grant> &displayed;
            const SharedGrants &granted;
            const QSet<QString> &missing;
            Shown(const QList<Grant> &s, const QList<Grant> &d, const SharedGrants &g, const QSet<QString> &m)
                : scanned(s), displayed(d), granted(g), missing(m)
            {
            }
            const QList<Grant> &scannedGrants() const override { return scanned; }
            const QList<Grant> &displayGrants() const override { return displayed; }
            const SharedGrants &grantedGrants() const override { return granted; }
            std::optional<Grant> displayedGrant(const QString &) const override { return std::nullopt; }
            bool isMissingAppOrFile(const Grant &grant) const override
            {
                return !grant.app.path || missing.contains(*grant.app.path);
            }
        } shown(scanned, displayed, granted, missing);
        QCOMPARE(displayed.isSharedWith(scanned), !apart);
        AppTrust trust(saverFor(std::make_shared<PlistUserDefaults>(dir.filePath(QStringLiteral("defaults.plist")))), &shown);

        trust.toggleTrust(alpha);

        handedBack();
        QVERIFY(!trust.recordMissingTrustedApps());
        QCOMPARE(trust.missingTrustedLastScan().contains(alpha), alphaMissing);
        QVERIFY(!trust.missingTrustedLastScan().contains(beta));

        // Trusted now, the same scan looked at again: beta is looked at too.
        trust.toggleTrust(beta);
        handedBack();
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
        AppTrust trust(saverFor(std::make_shared<PlistUserDefaults>(path, Clock(), limit)), &shown);
        std::optional<QString> written;
        connect(&trust, &AppTrust::settingsWritten, this, [&written](const SaveOutcome &write) { written = failureOf(write); });

        trust.toggleTrust(alpha);

        handedBack();
        QCOMPARE(written, std::nullopt);
        const QByteArray before = readAll(path);

        trust.toggleTrust(beta);

        handedBack();
        QVERIFY(written);
        QVERIFY2(written->startsWith(QStringLiteral("\u201CBeta\u201D was not trusted: ")), qPrintable(*written));
        QVERIFY2(written->contains(QStringLiteral("larger than %1 bytes").arg(limit)), qPrintable(*written));
        QCOMPARE(trust.trustedAppKeys(), QSet<QString>{alpha});
        QVERIFY(!trust.trustedApps().contains(beta));
        QCOMPARE(readAll(path), before);

        // What was kept reads back with its keys, and later marks still save.
        AppTrust relaunched(saverFor(std::make_shared<PlistUserDefaults>(path, Clock(), limit)), &shown);
        relaunched.loadTrustedApps();
        QCOMPARE(relaunched.trustedApps().value(alpha).size(), 3);
        trust.toggleTrust(alpha);
        handedBack();
        QCOMPARE(written, std::nullopt);
        QVERIFY(trust.trustedAppKeys().isEmpty());
    }

    // One value of another kind in a stored list of app ids leaves the others
    // read, is skipped without a word, and is kept where the next toggle
    // writes the list.
    void aListWithAValueOfAnotherKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("fully trusted apps") << AppTrust::fullyTrustedAppsKey;
        QTest::newRow("apps marked safe") << AppTrust::securityTrustedAppsKey;
    }
    void aListWithAValueOfAnotherKind()
    {
        QFETCH(QString, key);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("defaults.plist"));
        QVERIFY(writeAll(path, plistWith("<key>" + key.toUtf8() + "</key><array><string>com.example.one</string>"
                                         "<string>com.example.two</string><integer>42</integer></array>")));
        const QList<Grant> scanned;
        const SharedGrants granted;
        NoScan shown(scanned, granted);
        AppTrust trust(saverFor(std::make_shared<PlistUserDefaults>(path)), &shown);
        QStringList said;
        connect(&trust, &AppTrust::recordUnread, this, [&said](const QString &sentence) { said.append(sentence); });
        trust.load();
        const QSet<QString> read{QStringLiteral("com.example.one"), QStringLiteral("com.example.two")};
        QCOMPARE(key == AppTrust::fullyTrustedAppsKey ? trust.fullyTrustedAppKeys() : trust.securityTrustedApps(), read);
        QCOMPARE(said, QStringList());

        if (key == AppTrust::fullyTrustedAppsKey)
            trust.toggleFullyTrust(QStringLiteral("com.example.three"));
        else
            trust.toggleSecurityTrust(QStringLiteral("com.example.three"));
        handedBack();
        const auto stored = PlistUserDefaults(path).arrayForKey(key);
        QVERIFY(stored);
        QCOMPARE(*stored, QVariantList({QStringLiteral("com.example.one"), QStringLiteral("com.example.three"),
                                        QStringLiteral("com.example.two"), QVariant::fromValue<qint64>(42)}));
    }

    // A trust record with members of another kind: the others read, those
    // skipped without a word, and kept as they were written by the next
    // trust mark, a number past what a double holds included (which Qt's
    // JSON reader refuses with the whole record), in either form of the file.
    void aTrustRecordWithMembersOfAnotherKind_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("XML") << false;
        QTest::newRow("binary") << true;
    }
    void aTrustRecordWithMembersOfAnotherKind()
    {
        QFETCH(bool, binary);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("defaults.plist"));
        const QByteArray record =
            "{\"com.example.kept\":[\"k1\"],\"com.example.number\":42,\"com.example.mixed\":[\"k2\",7],"
            "\"com.example.gone\":[\"k3\"],\"com.example.stray\":1e400,\"com.example.other\":[\"x\"],"
            "\"com.example.huge\":18446744073709551615,\"com.example.deep\":{\"z\":[1.5e300,-0,-1E-400],\"a\":\"\\u00e9\"}}";
        {
            PropertyList file = PropertyList::dictionary();
            file.setMember(AppTrust::trustedAppsKey, PropertyList::fromVariant(record));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(binary ? file.toBinary() : file.toXml());
        }
        QList<Grant> scanned{TestGrant(QStringLiteral("kTCCServiceCamera"), alpha)};
        SharedGrants granted;
        for (const Grant &grant : scanned)
            granted.append(grant);
        NoScan shown(scanned, granted);
        AppTrust trust(saverFor(std::make_shared<PlistUserDefaults>(path)), &shown);
        QStringList said;
        connect(&trust, &AppTrust::recordUnread, this, [&said](const QString &sentence) { said.append(sentence); });
        trust.load();
        QCOMPARE(QSet<QString>(trust.trustedApps().keyBegin(), trust.trustedApps().keyEnd()),
                 QSet<QString>({"com.example.kept", "com.example.mixed", "com.example.gone", "com.example.other"}));
        QCOMPARE(trust.trustedApps().value(QStringLiteral("com.example.mixed")), QSet<QString>{"k2"});
        QCOMPARE(said, QStringList());

        trust.toggleTrust(alpha);

        handedBack();
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().startsWith("bplist"), binary);
        const auto data = PlistUserDefaults(path).dataForKey(AppTrust::trustedAppsKey);
        QVERIFY(data);
        // Each member as it was written, and the new mark beside them.
        for (const char *member : {"\"com.example.number\":42", "\"com.example.mixed\":[\"k2\",7]", "\"com.example.kept\":[\"k1\"]",
                                   "\"com.example.other\":[\"x\"]", "\"com.example.stray\":1e400",
                                   "\"com.example.huge\":18446744073709551615",
                                   "\"com.example.deep\":{\"z\":[1.5e300,-0,-1E-400],\"a\":\"\\u00e9\"}"})
            QVERIFY2(data->contains(member), data->constData());
        QVERIFY2(data->contains("\"" + alpha.toUtf8() + "\":["), data->constData());
        QCOMPARE(trust.trustedApps().size(), 5);
        QCOMPARE(TrustedAppsRecord::read(*data)->kept.keys(),
                 QStringList({"com.example.deep", "com.example.huge", "com.example.mixed", "com.example.number",
                              "com.example.stray"}));
    }

    // Settings past their limit (a hand edit, another program) take no
    // change: each trust toggle is refused, said, and undone on screen, as
    // the journal undoes a note it refused; never shown as kept for the run.
    void aToggleTheSettingsRefuseIsUndone_data()
    {
        QTest::addColumn<QString>("toggle");
        QTest::newRow("trust mark") << "trust";
        QTest::newRow("fully trusted") << "fully";
        QTest::newRow("marked safe") << "safe";
    }
    void aToggleTheSettingsRefuseIsUndone()
    {
        QFETCH(QString, toggle);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("defaults.plist"));
        constexpr qint64 limit = 16 * 1024;
        // Within the limit, then past it: blanks a parser skips.
        QByteArray large = plistWith("<key>hideDeletedApps</key><true/>");
        large.append(QByteArray(limit, '\n'));
        QVERIFY(writeAll(path, large));
        QList<Grant> scanned{TestGrant(QStringLiteral("kTCCServiceCamera"), alpha).named(QStringLiteral("Alpha"))};
        SharedGrants granted;
        for (const Grant &grant : scanned)
            granted.append(grant);
        NoScan shown(scanned, granted);
        AppTrust trust(saverFor(std::make_shared<PlistUserDefaults>(path, Clock(), limit)), &shown);
        trust.load();
        QList<std::optional<QString>> written;
        connect(&trust, &AppTrust::settingsWritten, this,
                [&written](const SaveOutcome &write) { written.append(failureOf(write)); });

        if (toggle == QLatin1String("trust")) {
            trust.toggleTrust(alpha);
            handedBack();
            QVERIFY(trust.trustedAppKeys().isEmpty());
            QVERIFY(trust.trustedApps().isEmpty());
            QVERIFY(!trust.isTrusted(alpha));
        } else if (toggle == QLatin1String("fully")) {
            trust.toggleFullyTrust(alpha);
            handedBack();
            QVERIFY(trust.fullyTrustedAppKeys().isEmpty());
            QVERIFY(!trust.isTrusted(alpha));
        } else {
            trust.toggleSecurityTrust(QStringLiteral("/Applications/Alpha.app"));
            handedBack();
            QVERIFY(trust.securityTrustedApps().isEmpty());
        }
        QVERIFY(!written.isEmpty());
        QVERIFY(written.constLast());
        QVERIFY2(written.constLast()->contains(QStringLiteral("it is larger than %1 bytes").arg(limit)),
                 qPrintable(*written.constLast()));
        QCOMPARE(readAll(path), large);
    }

private:
    // No scan at all: the trust's lists alone.
    struct NoScan final : GrantsOnlyShown {
        const QList<Grant> &scanned;
        const SharedGrants &granted;
        NoScan(const QList<Grant> &s, const SharedGrants &g) : scanned(s), granted(g) {}
        const QList<Grant> &scannedGrants() const override { return scanned; }
        const QList<Grant> &displayGrants() const override { return scanned; }
        const SharedGrants &grantedGrants() const override { return granted; }
        std::optional<Grant> displayedGrant(const QString &) const override { return std::nullopt; }
        bool isMissingAppOrFile(const Grant &) const override { return false; }
    };

    static QByteArray plistWith(const QByteArray &members)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + members
            + "\n</dict>\n</plist>\n";
    }

    static bool writeAll(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(AppTrustTest)
#include "tst_apptrust.moc"
