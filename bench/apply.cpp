// Measures what applying one large scan costs the GUI thread against the scan
// that produced it: a 20,000-row privacy database is scanned, then the model
// applies the result and every derived list is read once.
#include "AppModel.h"
#include "BundleBuilder.h"
#include "ModelTestServices.h"
#include "TCCScanner.h"
#include "TccDbBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int rows = 20000;
constexpr int apps = 400;
constexpr int runs = 5;

const char *const services[] = {
    "kTCCServiceCamera", "kTCCServiceMicrophone", "kTCCServiceAccessibility", "kTCCServiceScreenCapture",
    "kTCCServiceSystemPolicyAllFiles", "kTCCServiceAppleEvents", "kTCCServicePostEvent", "kTCCServiceListenEvent",
    "kTCCServicePhotos", "kTCCServiceAddressBook", "kTCCServiceBogusNewService", "kTCCServiceCalendar",
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool makeFixture(const QString &root, QString &database, QStringList &roots)
{
    const QString appsFolder = root + QStringLiteral("/Applications");
    QList<QVariantMap> list;
    list.reserve(rows);
    for (int i = 0; i < apps; ++i)
        makeBundle(appsFolder, QStringLiteral("App%1.app").arg(i), QStringLiteral("com.example.app%1").arg(i));
    for (int i = 0; i < rows; ++i) {
        const int service = i % int(std::size(services));
        const int app = (i / int(std::size(services))) % (apps * 2); // half the clients have no bundle
        const bool byPath = (i % 7) == 0;
        const QString client = byPath ? appsFolder + QStringLiteral("/App%1.app/Contents/MacOS/x%2").arg(app % apps).arg(i)
                                      : QStringLiteral("com.example.app%1.c%2").arg(app).arg(i / (apps * 24));
        QVariantMap more{{QStringLiteral("last_modified"), 1700000000 + i}, {QStringLiteral("auth_reason"), 2}};
        if (QLatin1String(services[service]) == QLatin1String("kTCCServiceAppleEvents"))
            more.insert(QStringLiteral("indirect_object_identifier"), QStringLiteral("com.apple.finder"));
        list.append(tccRow(QString::fromLatin1(services[service]), client, byPath ? 1 : 0, (i % 5) == 0 ? 0 : 2, more));
    }
    database = root + QStringLiteral("/TCC.db");
    TccDbBuilder builder(database);
    if (!builder.createAccessTable() || !builder.insertAll(list)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(builder.lastError()));
        return false;
    }
    builder.close();
    roots = {appsFolder};
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString database;
    QStringList roots;
    if (!dir.isValid() || !makeFixture(dir.path(), database, roots))
        return 1;

    TCCScannerOptions options;
    options.databasePaths = {database};
    options.locationClientsPaths = {};
    options.notificationPrefsPaths = {};
    options.includeDenied = true;

    QList<double> scanTimes;
    ScanResult result;
    for (int i = 0; i < runs; ++i) {
        TCCScanner::Environment environment;
        environment.searchRoots = roots;
        TCCScanner scanner(options, environment);
        QElapsedTimer timer;
        timer.start();
        result = scanner.scan();
        scanTimes.append(timer.nsecsElapsed() / 1e6);
    }

    QList<double> applyTimes;
    for (int i = 0; i < runs; ++i) {
        TestHome home;
        auto runner = std::make_shared<ManualTaskRunner>();
        AppModelServices services = fakeModelServices(home, {}, std::make_shared<PlistUserDefaults>(QString()), runner,
                                                      runner, systemClock());
        services.privacyScan = [&result] { return result; };
        AppModel model(std::move(services));
        model.setShowAllPermissions(true);
        // The first apply writes the baseline and the second compares with it for
        // the first time; the third is the steady 15-second tick that is timed.
        model.applyScan(result);
        model.applyScan(result);

        QElapsedTimer timer;
        timer.start();
        model.applyScan(result);
        qsizetype seen = model.displayGrants().size() + model.grantedGrants().size();
        seen += model.visibleGrants().size();
        seen += model.filteredGrants().size();
        seen += model.grantedResult().grants.size();
        seen += model.selectedGrant().has_value() ? 1 : 0;
        applyTimes.append(timer.nsecsElapsed() / 1e6);
        if (seen == 0)
            std::printf("(no grants)\n");
        runner->tasks.clear();
    }

    const double scan = median(scanTimes);
    const double apply = median(applyTimes);
    std::printf("scan of %d rows -> %lld grants: median %.1f ms\n", rows, static_cast<long long>(result.grants.size()),
                scan);
    std::printf("applyScan + every derived list read once: median %.1f ms\n", apply);
    std::printf("ratio apply/scan: %.2f\n", apply / scan);
    return 0;
}
