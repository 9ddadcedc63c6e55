#pragma once

#include "FakePlatform.h"
#include "FakeSavePanel.h"
#include "ModelFixture.h"
#include "ToolRunner.h"

namespace qm::test {

// The shared model fixture for the action, report and extension tests. The
// first scan applies `grants`; tccutil is whatever script the test writes.
struct ActionFixture : BaseModelFixture {
    std::shared_ptr<FakeSavePanel> savePanel = std::make_shared<FakeSavePanel>();
    std::shared_ptr<const ToolRunner> toolRunner = std::make_shared<LinuxToolRunner>();
    QString tccutilPath = home.filePath(QStringLiteral("bin/tccutil")); // absent until a test writes it
    QString currentAppPath;
    QList<Grant> grants;
    QList<InstalledExtension> extensions;

    explicit ActionFixture(AppConfigValues edition = {}) : BaseModelFixture(edition)
    {
        clock = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
    }

    AppModelServices services() override
    {
        AppModelServices services = BaseModelFixture::services();
        services.scan.privacyScan = [this] {
            return ScanResult{QStringLiteral("2026-07-01T12:00:00Z"), {QStringLiteral("/db")}, grants, {}};
        };
        services.extensionScan = [this] { return extensions; };
        services.actions.toolRunner = toolRunner;
        services.actions.tccutilPath = tccutilPath;
        services.actions.savePanel = savePanel;
        services.actions.currentAppPath = currentAppPath;
        return services;
    }

    // Starts the model and applies the first scan.
    AppModel &start()
    {
        BaseModelFixture::start();
        finishScan();
        return *model;
    }

    // Runs a reset (or any other work) that was started, and delivers its outcome.
    void finishAction() { finishWork(); }

    // Whether a rescan was asked for since the last one finished.
    bool rescanQueued() const { return !scans->tasks.isEmpty(); }
};

// The store the action tests' grants come from.
inline const QString actionDb = QStringLiteral("/db");

} // namespace qm::test
