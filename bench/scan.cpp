// Times the privacy scan of a realistic store against the sqlite3 command-line
// tool reading the same twelve columns of the same file, both as CPU time and
// both in fresh processes, interleaved run by run so that the machine's load
// falls on either side alike. A scan in a fresh process meets a cold heap, as
// the app's first scan does; the warm scans reuse the bench's own heap with a
// new scanner each time. A first scan with an empty app folder shows how much
// of it is naming the apps, which the tool has no part in. The last line is
// the ratio of the first scan with the apps, the whole path of the app's scan.
// Every process runs on one CPU, as the machine's CPUs differ in speed.
//
//   scan [--rows N] [--clients N] [--runs N]
//   scan --first-scan DATABASE APPS   (the child: one scan, one line of figures)

#include "BenchClock.h"
#include "RealisticStore.h"
#include "TCCScanner.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <malloc.h>

using namespace qm;
using namespace qm::bench;

namespace {


TCCScanner makeScanner(const QString &database, const QString &apps)
{
    TCCScannerOptions options;
    options.databasePaths = {database};
    options.locationClientsPaths = {};
    options.notificationPrefsPaths = {};
    options.includeDenied = true; // as the app scans
    TCCScanner::Environment environment;
    environment.searchRoots = QStringList{apps};
    return TCCScanner(options, environment);
}

struct ScanFigures {
    double cpu = 0;
    double faults = 0;
    double peakBytesPerGrant = 0;
    qsizetype grants = 0;
};

// One scan in this process: CPU time, page faults, and the resident memory it
// added at its peak, per grant.
ScanFigures scanOnce(const QString &database, const QString &apps, bool measurePeak)
{
    TCCScanner scanner = makeScanner(database, apps);
    const qint64 before = measurePeak ? statusKiB("VmRSS") : 0;
    const long faults = minorFaults();
    const double start = processCpuMs();
    ScanResult result = scanner.scan();
    ScanFigures figures;
    figures.cpu = processCpuMs() - start;
    figures.faults = double(minorFaults() - faults);
    figures.grants = result.grants.size();
    if (measurePeak && figures.grants > 0)
        figures.peakBytesPerGrant = double(statusKiB("VmHWM") - before) * 1024 / double(figures.grants);
    if (!result.issues.isEmpty())
        std::fprintf(stderr, "scan issue: %s\n", qPrintable(result.issues.first().message));
    return figures;
}

int firstScan(const QString &database, const QString &apps)
{
    const ScanFigures f = scanOnce(database, apps, true);
    std::printf("%.3f %.0f %.1f %lld\n", f.cpu, f.faults, f.peakBytesPerGrant, qlonglong(f.grants));
    return f.grants > 0 ? 0 : 1;
}

std::optional<ScanFigures> firstScanInFreshProcess(const QString &database, const QString &apps)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--first-scan"), database, apps});
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 4)
        return std::nullopt;
    return ScanFigures{parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toLongLong()};
}

// The tool's whole run, start-up included, as its parent sees it.
std::optional<ScanFigures> toolRun(const QString &database)
{
    const std::optional<ToolRun> run = runSqliteTool(database);
    if (!run)
        return std::nullopt;
    ScanFigures figures;
    figures.cpu = run->cpuMs;
    figures.faults = run->faults;
    return figures;
}

QList<double> field(const QList<ScanFigures> &runs, double ScanFigures::*member)
{
    QList<double> values;
    for (const ScanFigures &f : runs)
        values.append(f.*member);
    return values;
}

QString runsText(const QList<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts.append(QString::number(v, 'f', 0));
    return parts.join(QLatin1Char(' '));
}

int intOption(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--first-scan"))
        return firstScan(args.at(2), args.at(3));
    // The children, the scans' and the tool's alike, inherit the one CPU.
    const int cpu = pinToThisCpu();

    const int rows = intOption(args, QStringLiteral("--rows"), 50000);
    const int clients = intOption(args, QStringLiteral("--clients"), 6000);
    const int runs = intOption(args, QStringLiteral("--runs"), 7);
    if (!QFileInfo(sqliteTool).isExecutable()) {
        std::fprintf(stderr, "%s is missing (scripts/setup installs it)\n", qPrintable(sqliteTool));
        return 1;
    }

    qm::test::TestHome home; // keeps the default paths away from the real home
    if (!home.isValid())
        return 1;
    QElapsedTimer setup;
    setup.start();
    RealisticStore store;
    RealisticStore small;
    if (!makeRealisticStore(home.filePath(QStringLiteral("large")), rows, clients, store)
        || !makeRealisticStore(home.filePath(QStringLiteral("small")), 300, 120, small))
        return 1;
    std::printf("fixture: %d rows over %d clients (a tenth non-ASCII), current schema with its primary key, "
                "200-byte csreq, random insertion order; built in %.1f s\n",
                rows, clients, double(setup.elapsed()) / 1000);
    malloc_trim(0);

    // The same first scan with an empty app folder: no bundle to index or
    // read, so what is left is reading the rows and making the grants.
    const QString noApps = home.filePath(QStringLiteral("no-apps"));
    QDir().mkpath(noApps);

    // Interleaved: a fresh process's first scan, the tool, a warm scan here.
    QList<ScanFigures> cold;
    QList<ScanFigures> coldNoApps;
    QList<ScanFigures> tool;
    QList<ScanFigures> warm;
    for (int i = 0; i < runs; ++i) {
        const auto first = firstScanInFreshProcess(store.database, store.appsFolder);
        const auto reading = toolRun(store.database);
        const auto firstNoApps = firstScanInFreshProcess(store.database, noApps);
        if (!first || !reading || !firstNoApps) {
            std::fprintf(stderr, "%s failed\n", reading ? "the scan in a fresh process" : "sqlite3");
            return 1;
        }
        cold.append(*first);
        tool.append(*reading);
        coldNoApps.append(*firstNoApps);
        warm.append(scanOnce(store.database, store.appsFolder, false));
    }

    // A store of ordinary size scanned again and again by one scanner, as the
    // app's 15-second tick did before it learnt to skip unchanged stores.
    TCCScanner steady = makeScanner(small.database, small.appsFolder);
    steady.scan();
    QList<double> steadyRuns;
    for (int i = 0; i < 50; ++i) {
        const double start = processCpuMs();
        steady.scan();
        steadyRuns.append(processCpuMs() - start);
    }

    const double coldCpu = median(field(cold, &ScanFigures::cpu));
    const double coldNoAppsCpu = median(field(coldNoApps, &ScanFigures::cpu));
    const double warmCpu = median(field(warm, &ScanFigures::cpu));
    const double toolCpu = median(field(tool, &ScanFigures::cpu));
    std::printf("CPU times in ms (medians of %d interleaved runs, %s)\n", runs,
                cpu >= 0 ? qPrintable(QStringLiteral("every process on CPU %1").arg(cpu)) : "not pinned to a CPU");
    std::printf("first scan in a fresh process -> %lld grants: %.1f, %.0f page faults (runs: %s)\n",
                qlonglong(cold.first().grants), coldCpu, median(field(cold, &ScanFigures::faults)),
                qPrintable(runsText(field(cold, &ScanFigures::cpu))));
    std::printf("first scan in a fresh process, no app to index or read: %.1f, %.0f page faults (runs: %s)\n",
                coldNoAppsCpu, median(field(coldNoApps, &ScanFigures::faults)),
                qPrintable(runsText(field(coldNoApps, &ScanFigures::cpu))));
    std::printf("scan with a new scanner, warm heap: %.1f, %.0f page faults (runs: %s)\n", warmCpu,
                median(field(warm, &ScanFigures::faults)), qPrintable(runsText(field(warm, &ScanFigures::cpu))));
    std::printf("sqlite3 tool, same 12 columns to /dev/null, whole process: %.1f, %.0f page faults (runs: %s)\n",
                toolCpu, median(field(tool, &ScanFigures::faults)), qPrintable(runsText(field(tool, &ScanFigures::cpu))));
    std::printf("re-scan of %d rows by one scanner: %.2f ms\n", small.rows, median(steadyRuns));
    std::printf("peak memory of the first scan: %.0f bytes per grant\n",
                median(field(cold, &ScanFigures::peakBytesPerGrant)));
    std::printf("ratio scan/sqlite3, no app to index or read: %.2f\n", coldNoAppsCpu / toolCpu);
    std::printf("ratio scan/sqlite3, warm heap: %.2f\n", warmCpu / toolCpu);
    std::printf("ratio scan/sqlite3: %.2f\n", coldCpu / toolCpu);
    return 0;
}
