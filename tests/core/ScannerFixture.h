#pragma once

#include "BundleBuilder.h"
#include "FakePlatform.h"
#include "TCCScanner.h"
#include "TccDbBuilder.h"
#include "TestHome.h"

#include <QDir>

#include <memory>

namespace qm::test {

// A private home with an Applications folder, and scanners that read only the
// stores a test names.
struct ScannerFixture {
    TestHome home;
    QString apps = home.filePath(QStringLiteral("Applications"));

    QString path(const QString &relative) const { return home.filePath(relative); }

    TCCScanner scanner(const QStringList &databases, const QStringList &locations = {},
                       const QStringList &notifications = {}, bool includeDenied = true,
                       std::function<int(const QString &)> openCheck = {}) const
    {
        TCCScannerOptions options;
        options.databasePaths = databases;
        options.locationClientsPaths = locations;
        options.notificationPrefsPaths = notifications;
        options.includeDenied = includeDenied;
        return TCCScanner(options, environment(std::move(openCheck)));
    }

    // Reads the private Applications folder only, through no app registry.
    TCCScanner::Environment environment(std::function<int(const QString &)> openCheck = {}) const
    {
        TCCScanner::Environment environment;
        environment.searchRoots = QStringList{apps};
        environment.registry = std::make_shared<FakeAppRegistry>();
        environment.openCheck = std::move(openCheck);
        return environment;
    }

    // A database of the standard columns holding the given rows.
    QString database(const QString &name, const QList<QVariantMap> &rows) const
    {
        const QString file = path(name);
        TccDbBuilder builder(file);
        if (!builder.createAccessTable() || !builder.insertAll(rows))
            qFatal("fixture: %s", qPrintable(builder.lastError()));
        return file;
    }
};

} // namespace qm::test
