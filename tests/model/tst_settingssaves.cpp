// The settings saved on their own thread, as the app saves them: the
// switches (AppSettings) and the trust marks (AppTrust) share one saver over
// a one-thread runner, and the trust's outcomes reach the settings' error
// line, as the model wires them. A change then an immediate quit, another
// program's lock held past the wait, and a failure, each followed by the
// retry or the quit that must save it, or say it could not.
#include "AppSettings.h"
#include "AppTrust.h"
#include "BundleBuilder.h"
#include "FakeWorkspace.h"
#include "FileLock.h"
#include "GrantsOnlyShown.h"
#include "ModelTestServices.h"
#include "SettingsSaver.h"
#include "SharedGrant.h"
#include "StoreSaver.h"
#include "TaskRunner.h"
#include "TestGrant.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>
#include <optional>

using namespace qm;
using namespace qm::test;

namespace {

const QString alpha = QStringLiteral("com.example.alpha");

// Long enough for a save that waits out the lock (5 s) and its retry on a
// loaded machine.
constexpr int waitsMs = 30000;

struct Shown final : GrantsOnlyShown {
    QList<Grant> grants{TestGrant(QStringLiteral("kTCCServiceCamera"), alpha).named(QStringLiteral("Alpha"))};
    SharedGrants granted;
    Shown()
    {
        for (const Grant &grant : std::as_const(grants))
            granted.append(grant);
    }
    const QList<Grant> &scannedGrants() const override { return grants; }
    const QList<Grant> &displayGrants() const override { return grants; }
    const SharedGrants &grantedGrants() const override { return granted; }
    std::optional<Grant> displayedGrant(const QString &) const override { return std::nullopt; }
    bool isMissingAppOrFile(const Grant &) const override { return false; }
};

// One launch: the settings read from the file, saved on a thread of their own.
struct Launch {
    std::shared_ptr<ThreadPoolTaskRunner> runner = std::make_shared<ThreadPoolTaskRunner>(1);
    std::shared_ptr<SettingsSaver> saver;
    AppSettings settings;
    AppTrust trust;

    Launch(const QString &path, const Shown &shown)
        : saver(std::make_shared<SettingsSaver>(std::make_shared<PlistUserDefaults>(path), runner)),
          settings(saver, QString(), std::make_shared<FakeWorkspace>()), trust(saver, &shown)
    {
        settings.load(true);
        trust.load();
        QObject::connect(&trust, &AppTrust::settingsWritten, &settings, &AppSettings::noteSettingsWrite);
        QObject::connect(&trust, &AppTrust::recordUnread, &settings, &AppSettings::noteRecordUnread);
    }

    // Quit as main() does: every store's saves waited for under one deadline.
    bool quit(int waitMs = SaveRetry::quitWaitMs)
    {
        return qm::finishSaving({&settings, &trust}, QDeadlineTimer(waitMs));
    }
};

// The change each row makes, and whether a launch holds it (a trust mark as
// the settings record it; which apps it marks follows the next scan).
void change(Launch &launch, const QString &what)
{
    if (what.contains(QLatin1String("switch")))
        launch.settings.setHideTrustedApps(true);
    if (what.contains(QLatin1String("fully")))
        launch.trust.toggleFullyTrust(alpha);
    else if (what.contains(QLatin1String("trust")))
        launch.trust.toggleTrust(alpha);
}

bool shows(const Launch &launch, const QString &what)
{
    bool shown = true;
    if (what.contains(QLatin1String("switch")))
        shown = shown && launch.settings.hideTrustedApps();
    if (what.contains(QLatin1String("fully")))
        shown = shown && launch.trust.fullyTrustedAppKeys().contains(alpha);
    else if (what.contains(QLatin1String("trust")))
        shown = shown && launch.trust.trustedApps().contains(alpha);
    return shown;
}

// Another program holding the settings' lock, as another copy saving does.
struct HeldLock {
    std::optional<FileLock> lock;
    explicit HeldLock(const QString &settings)
    {
        QDir().mkpath(QFileInfo(settings).absolutePath());
        lock.emplace();
        if (lock->acquire(FileLock::besideFile(settings), 1000, QStringLiteral("20260310T090000Z")))
            qFatal("could not take the settings' lock");
    }
    void release() { lock.reset(); }
};

const QString waiting = QStringLiteral("Settings save waiting: another program holds the settings\u2019 lock. Your "
                                       "change is kept and saved as soon as it lets go.");

void addChanges()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a switch") << "switch";
    QTest::newRow("a trust mark") << "trust";
    QTest::newRow("fully trusted, and trusted apps hidden") << "fully switch";
}

} // namespace

class SettingsSavesTest : public QObject {
    Q_OBJECT
private slots:
    // Quit right after a change: the save on the settings' thread is waited
    // for, and a relaunch shows the change.
    void aChangeThenAnImmediateQuit_data() { addChanges(); }
    void aChangeThenAnImmediateQuit()
    {
        QFETCH(QString, what);
        TestHome home;
        const QString path = testDefaultsPath(home);
        const Shown shown;
        Launch launch(path, shown);
        change(launch, what);
        QVERIFY(!launch.settings.isSaved() || !launch.trust.isSaved());
        QVERIFY(launch.quit());
        QVERIFY(launch.settings.isSaved() && launch.trust.isSaved());
        QCOMPARE(launch.settings.settingsError(), std::nullopt);
        // Read while the quitting launch still lives: ending it would wait
        // for its thread, which the app's end does not.
        const Launch relaunch(path, shown);
        QVERIFY(shows(relaunch, what));
    }

    // Another program holds the lock past the save's wait: the window says
    // the save waits and keeps showing the change; once the lock is let go
    // the change is saved with no new change to carry it, and the line
    // clears. Still held at quit, nothing claims to be saved.
    void aLockHeldPastTheWait_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("letGo");
        QTest::newRow("a switch, let go") << "switch" << true;
        QTest::newRow("a trust mark, let go") << "trust" << true;
        QTest::newRow("a switch, held through quit") << "switch" << false;
        QTest::newRow("a trust mark, held through quit") << "trust" << false;
    }
    void aLockHeldPastTheWait()
    {
        QFETCH(QString, what);
        QFETCH(bool, letGo);
        TestHome home;
        const QString path = testDefaultsPath(home);
        const Shown shown;
        HeldLock held(path);
        {
            Launch launch(path, shown);
            change(launch, what);
            QVERIFY(shows(launch, what));
            if (letGo) {
                QTRY_COMPARE_WITH_TIMEOUT(launch.settings.settingsError(), std::optional(waiting), waitsMs);
                QVERIFY(shows(launch, what));
                QCOMPARE(launch.trust.isTrusted(alpha), what == QLatin1String("trust"));
                QVERIFY(!shows(Launch(path, shown), what));
                held.release();
                QTRY_COMPARE_WITH_TIMEOUT(launch.settings.settingsError(), std::nullopt, waitsMs);
                QVERIFY(shows(launch, what));
                QVERIFY(launch.settings.isSaved() && launch.trust.isSaved());
            } else {
                QVERIFY(!launch.quit());
                QVERIFY(shows(launch, what));
            }
        }
        held.release();
        QCOMPARE(shows(Launch(path, shown), what), letGo);
    }

    // Marks made while a save of their list waits for the lock land as made,
    // in their order, over what another copy stored meanwhile: a mark taken
    // back again stays off, and the other copy's mark stays.
    void marksMadeWhileASaveWaitsLandInOrder()
    {
        TestHome home;
        const QString path = testDefaultsPath(home);
        const Shown shown;
        HeldLock held(path);
        Launch launch(path, shown);
        AppTrust &trust = launch.trust;
        trust.toggleSecurityTrust(QStringLiteral("x"));
        trust.toggleSecurityTrust(QStringLiteral("x"));
        trust.toggleSecurityTrust(QStringLiteral("y"));
        QCOMPARE(trust.securityTrustedApps(), QSet<QString>{"y"});
        QTRY_COMPARE_WITH_TIMEOUT(launch.settings.settingsError(), std::optional(waiting), waitsMs);
        QVERIFY(!trust.isSaved());
        // Another copy's mark, written while it held the lock.
        QVERIFY(writePlist(path, QVariantMap{{AppTrust::securityTrustedAppsKey, QVariantList{QStringLiteral("z")}}}));
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(trust.isSaved(), waitsMs);
        QCOMPARE(trust.securityTrustedApps(), (QSet<QString>{"y", "z"}));
        QCOMPARE(Launch(path, shown).trust.securityTrustedApps(), (QSet<QString>{"y", "z"}));
    }

    // A save that fails (the settings' folder replaced by a file for a
    // while) says why and keeps the change; once the folder can be made
    // again, the retry saves it and the line clears. At quit while it still
    // fails, the save is tried once more and nothing claims to be saved.
    void aFailureThenTheRetry_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("a switch, the folder back") << "switch" << true;
        QTest::newRow("a trust mark, the folder back") << "trust" << true;
        QTest::newRow("a switch, quit while it fails") << "switch" << false;
    }
    void aFailureThenTheRetry()
    {
        QFETCH(QString, what);
        QFETCH(bool, comesBack);
        TestHome home;
        const QString path = testDefaultsPath(home);
        const QString folder = QFileInfo(path).absolutePath();
        const Shown shown;
        Launch launch(path, shown);
        QVERIFY(writeFile(folder, "a file where the settings' folder goes"));

        change(launch, what);
        QTRY_VERIFY_WITH_TIMEOUT(launch.settings.settingsError().has_value(), waitsMs);
        const QString said = *launch.settings.settingsError();
        QVERIFY2(said.startsWith(QStringLiteral("Settings save failed: ")), qPrintable(said));
        QVERIFY2(said.contains(folder), qPrintable(said));
        QVERIFY(shows(launch, what));

        if (!comesBack) {
            QVERIFY(!launch.quit());
            QVERIFY(QFileInfo(folder).isFile());
            return;
        }
        QVERIFY(QFile::remove(folder));
        QTRY_COMPARE_WITH_TIMEOUT(launch.settings.settingsError(), std::nullopt, waitsMs);
        QVERIFY(launch.settings.isSaved() && launch.trust.isSaved());
        QVERIFY(shows(launch, what));
        QVERIFY(shows(Launch(path, shown), what));
    }
};

QTEST_GUILESS_MAIN(SettingsSavesTest)
#include "tst_settingssaves.moc"
