// Measures what applying one large scan costs the GUI thread against the scan
// that produced it: a realistic 20,000-row privacy database is scanned, then
// the model, with every list model the window creates, applies the result and
// brings its lists up to date. CPU time; the last line is the ratio.
#include "AppModel.h"
#include "BenchClock.h"
#include "BenchModel.h"
#include "ModelTestServices.h"
#include "RealisticStore.h"
#include "TCCScanner.h"

#include <QCoreApplication>

#include <cstdio>

using namespace qm;
using namespace qm::bench;
using namespace qm::test;

namespace {

constexpr int rows = 20000;
constexpr int clients = 2400;
constexpr int runs = 5;

} // namespace

int main(int argc, char **argv)
{
    pinToThisCpu();
    QCoreApplication app(argc, argv);
    TestHome fixtureHome;
    RealisticStore store;
    if (!fixtureHome.isValid()
        || !makeRealisticStore(fixtureHome.filePath(QStringLiteral("store")), rows, clients, store))
        return 1;

    const TCCScannerOptions options = singleStoreOptions(store.database);

    QList<double> scanTimes;
    ScanResult result;
    for (int i = 0; i < runs; ++i) {
        TCCScanner::Environment environment;
        environment.searchRoots = QStringList{store.appsFolder};
        TCCScanner scanner(options, environment);
        const double start = processCpuMs();
        result = scanner.scan();
        scanTimes.append(processCpuMs() - start);
    }

    QList<double> applyTimes;
    for (int i = 0; i < runs; ++i) {
        TestHome home;
        auto runner = std::make_shared<ManualTaskRunner>();
        AppModelServices services = fakeModelServices(home, {}, std::make_shared<PlistUserDefaults>(QString()), runner,
                                                      runner, systemClock());
        services.scan.privacyScan = [&result] { return result; };
        AppModel model(std::move(services));
        model.settings()->setShowAllPermissions(true);
        wantGrantLists(model);
        // The first apply writes the baseline and the second compares with it for
        // the first time; the third, a changed scan, is timed.
        model.scan()->applyScan(result);
        QCoreApplication::processEvents();
        model.baseline()->markReviewed();
        model.scan()->applyScan(result);
        QCoreApplication::processEvents();

        ScanResult changed = result;
        changed.grants.removeAt(i);
        const double start = processCpuMs();
        model.scan()->applyScan(changed);
        QCoreApplication::processEvents(); // the list update
        applyTimes.append(processCpuMs() - start);
        runner->tasks.clear();
    }

    const double scan = median(scanTimes);
    const double apply = median(applyTimes);
    std::printf("scan of %d rows -> %lld grants: median CPU %.1f ms\n", rows,
                static_cast<long long>(result.grants.size()), scan);
    std::printf("applyScan of a changed scan + the list models' update: median CPU %.1f ms\n", apply);
    std::printf("ratio apply/scan: %.2f\n", apply / scan);
    return 0;
}
