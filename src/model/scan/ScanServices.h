#pragma once

#include "InstalledApp.h"
#include "ScanResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class TaskRunner;

// What the scans run with, handed over whole. The scan functions run off the
// GUI thread; they must not touch the model.
struct ScanServices {
    // Privacy scans, one at a time, on a thread of their own.
    std::shared_ptr<TaskRunner> scanRunner;
    // The first scan waits for startFirstScan(), which the window calls once
    // it has drawn its first frame: a scan running meanwhile would take the
    // CPU the window needs to appear. Off, the model scans as it starts.
    bool firstScanWhenShown = false;
    std::function<ScanResult()> privacyScan;
    // The timer's scan: none when no store can have changed since the last
    // scan of either kind. Left empty, the timer runs privacyScan.
    std::function<std::optional<ScanResult>()> privacyRescan;
    // Told on the scans' thread, before the next privacy scan, that the one
    // before it was given up: what it read was never shown.
    std::function<void()> privacyScanGivenUp;
    // The store the running privacy scan is reading, asked from the GUI
    // thread when a scan passes scanTimeLimitMs; empty when none is known.
    std::function<QString()> storeBeingScanned;
    // How long a privacy scan may run, waiting for its thread included,
    // before it is given up. Reading one database stops on its own well
    // before this; the limit catches whatever else holds a scan up.
    int scanTimeLimitMs = 60000;
    std::function<QList<InstalledApp>(const QStringList &directories)> installedAppsScan;
    // Where the installed apps are looked for.
    QStringList appDirectories;
    // Whether something exists at an app path (asked on the scan's thread
    // too); left empty, the disk is asked.
    std::function<bool(const QString &path)> pathExists;
};

} // namespace qm
