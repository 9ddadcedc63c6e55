#pragma once

#include "AppModel.h"
#include "FakeNotificationService.h"
#include "FakePasteboard.h"
#include "FakePlatform.h"
#include "FakeSavePanel.h"
#include "FakeWorkspace.h"
#include "ModelTestServices.h"
#include "JournalStore.h"
#include "ManualTaskRunner.h"
#include "NotificationManager.h"
#include "ScanSnapshotStore.h"
#include "TestHome.h"
#include "ToolRunner.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>

namespace qm::test {

// A model over fakes for the action, report and extension tests. The first
// scan applies `grants`; tccutil is whatever script the test writes.
struct ActionFixture {
    TestHome home;
    AppConfigValues config;
    std::shared_ptr<PlistUserDefaults> defaults;
    std::shared_ptr<ManualTaskRunner> scans = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<ManualTaskRunner> work = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeSavePanel> savePanel = std::make_shared<FakeSavePanel>();
    std::shared_ptr<const ToolRunner> toolRunner = std::make_shared<LinuxToolRunner>();
    QString tccutilPath;
    QString currentAppPath;
    std::function<ScreenshotDataSet(const QDateTime &)> screenshotData;
    QList<Grant> grants;
    QList<InstalledExtension> extensions;
    QDateTime clock = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<AppModel> model;

    explicit ActionFixture(AppConfigValues edition = {}) : config(edition)
    {
        defaults = std::make_shared<PlistUserDefaults>(defaultsPath());
        tccutilPath = home.filePath(QStringLiteral("bin/tccutil")); // absent until a test writes it
    }

    QString defaultsPath() const { return testDefaultsPath(home); }
    QString supportFolder() const { return testSupportFolder(home); }

    // Starts the model and applies the first scan.
    AppModel &start()
    {
        const Clock fixedClock = [this] { return clock; };
        AppModelServices services = fakeModelServices(home, config, defaults, scans, work, fixedClock);
        services.privacyScan = [this] {
            return ScanResult{QStringLiteral("2026-07-01T12:00:00Z"), {QStringLiteral("/db")}, grants, {}};
        };
        services.extensionScan = [this] { return extensions; };
        services.workspace = workspace;
        services.screenshotData = screenshotData;
        services.toolRunner = toolRunner;
        services.tccutilPath = tccutilPath;
        services.pasteboard = pasteboard;
        services.savePanel = savePanel;
        services.currentAppPath = currentAppPath;
        model = std::make_unique<AppModel>(std::move(services));
        finishScan();
        return *model;
    }

    void finishScan()
    {
        scans->runAll();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the extensions follow the grants
    }

    // Runs a reset (or any other work) that was started, and delivers its outcome.
    void finishAction()
    {
        work->runAll();
        QCoreApplication::processEvents();
    }

    // Whether a rescan was asked for since the last one finished.
    bool rescanQueued() const { return !scans->tasks.isEmpty(); }
};

// A grant of one app; a path is given only when `path` is not empty.
inline Grant actionGrant(const QString &service, const QString &bundleID, const QString &path = QString(),
                         const QString &state = QStringLiteral("allowed"), const QString &name = QString())
{
    Grant g;
    g.sourceDatabase = QStringLiteral("/db");
    g.service = service;
    g.permission = service.mid(11);
    g.riskRank = 50;
    g.state = state;
    g.client = bundleID;
    g.clientType = 0;
    g.identityKind = QStringLiteral("bundleIdentifier");
    g.app = AppIdentity{name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                        bundleID.isEmpty() ? std::nullopt : std::optional<QString>(bundleID),
                        path.isEmpty() ? std::nullopt : std::optional<QString>(path)};
    return g;
}

} // namespace qm::test
