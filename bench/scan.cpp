// Times a full privacy scan of a large store against the sqlite3 command-line
// tool reading the same columns of the same file, and a warm re-scan of a
// store of ordinary size. The last line is the ratio.

#include "BundleBuilder.h"
#include "Catalog.h"
#include "TCCScanner.h"
#include "TccDbBuilder.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int largeRows = 50000;
constexpr int smallRows = 300;
constexpr int appBundles = 1000;
constexpr int runs = 7;
constexpr int warmRuns = 50;

const QString sqliteTool = QStringLiteral("/usr/bin/sqlite3");

const char *selectText =
    "SELECT service, client, client_type, auth_value, allowed, last_modified, auth_reason, auth_version, "
    "indirect_object_identifier_type, indirect_object_identifier, indirect_object_code_identity, flags\n"
    "FROM access\nORDER BY service, client";

struct Fixture {
    QString apps;
    QStringList bundleIds;      // resolvable and unknown
    QStringList executablePaths; // inside bundles and loose
};

Fixture makeApps(const QString &root)
{
    Fixture fixture;
    fixture.apps = root + QStringLiteral("/Applications");
    for (int i = 0; i < appBundles; ++i) {
        const QString folder = fixture.apps + QStringLiteral("/Group%1").arg(i % 10);
        const QString name = QStringLiteral("App%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString id = QStringLiteral("com.bench.app%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString bundle = makeBundle(folder, name + QStringLiteral(".app"), id,
                                          {{QStringLiteral("CFBundleName"), name}});
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/") + name;
        touchFile(executable);
        fixture.bundleIds.append(id);
        if (i % 5 == 0)
            fixture.executablePaths.append(executable);
    }
    for (int i = 0; i < 200; ++i)
        fixture.bundleIds.append(QStringLiteral("com.bench.gone%1").arg(i));
    for (int i = 0; i < 100; ++i)
        fixture.executablePaths.append(QStringLiteral("/opt/bench/bin/tool%1").arg(i));
    return fixture;
}

bool makeDatabase(const QString &path, int rows, const Fixture &fixture)
{
    QStringList services;
    for (const ServiceInfo &info : quillmereKnownServices()) {
        if (info.tccName.startsWith(QLatin1String("kTCCService")))
            services.append(info.tccName);
    }
    services.append(QStringLiteral("kTCCServiceBenchUnlisted"));

    QList<std::pair<QString, qint64>> clients;
    for (const QString &id : fixture.bundleIds)
        clients.append({id, 0});
    for (const QString &exe : fixture.executablePaths)
        clients.append({exe, 1});

    const qsizetype serviceCount = services.size();
    const qsizetype clientCount = clients.size();
    if (rows > serviceCount * clientCount)
        return false;
    QList<QVariantMap> list;
    list.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Every (service, client) pair at most once, spread over all clients.
        const qsizetype s = i % serviceCount;
        const qsizetype c = (i / serviceCount + s * 31) % clientCount;
        const QString &service = services[s];
        const int roll = i % 20;
        const qint64 authValue = roll < 14 ? 2 : roll < 17 ? 0 : roll < 19 ? 3 : 1;
        const bool automation = service == QLatin1String("kTCCServiceAppleEvents");
        QVariantMap extra{
            {QStringLiteral("auth_reason"), qint64(roll < 2 ? 11 : 4)},
            {QStringLiteral("auth_version"), qint64(1)},
            {QStringLiteral("indirect_object_identifier_type"), automation ? qint64(0) : QVariant()},
            {QStringLiteral("indirect_object_identifier"),
             automation ? fixture.bundleIds[(c * 7) % fixture.bundleIds.size()] : QStringLiteral("UNUSED")},
            {QStringLiteral("indirect_object_code_identity"), automation ? QVariant(QByteArray(64, 'x')) : QVariant()},
            {QStringLiteral("csreq"), QByteArray(96, 'r')},
            {QStringLiteral("flags"), qint64(0)},
            {QStringLiteral("last_modified"), qint64(1600000000) + i * 60},
        };
        list.append(tccRow(service, clients[c].first, clients[c].second, authValue, extra));
    }
    TccDbBuilder builder(path);
    if (!builder.createAccessTable() || !builder.insertAll(list)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(builder.lastError()));
        return false;
    }
    return true;
}

TCCScanner makeScanner(const QString &database, const Fixture &fixture)
{
    TCCScannerOptions options;
    options.databasePaths = {database};
    options.locationClientsPaths = {};
    options.notificationPrefsPaths = {};
    TCCScanner::Environment environment;
    environment.searchRoots = QStringList{fixture.apps};
    return TCCScanner(options, environment);
}

// Wall-clock and CPU time of one run, in milliseconds. CPU time (user and
// system, page faults included) holds still on a busy machine; wall time does not.
struct Timing {
    double wall = 0;
    double cpu = 0;
    double system = 0; // the part of cpu spent in the kernel
    double faults = 0; // minor page faults
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double medianOf(const QList<Timing> &runs, double Timing::*field)
{
    QList<double> values;
    for (const Timing &t : runs)
        values.append(t.*field);
    return median(values);
}

double fastestOf(const QList<Timing> &runs, double Timing::*field)
{
    double best = runs.first().*field;
    for (const Timing &t : runs)
        best = std::min(best, t.*field);
    return best;
}

double millisecondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double milliseconds(const timeval &t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

Timing usageOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return Timing{0, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), milliseconds(usage.ru_stime),
                  double(usage.ru_minflt)};
}

Timing since(const Timing &before, int who, const QElapsedTimer &timer)
{
    const Timing after = usageOf(who);
    return Timing{millisecondsOf(timer), after.cpu - before.cpu, after.system - before.system,
                  after.faults - before.faults};
}

// Peak resident size since the last reset, in KiB; the reset needs Linux 4.0.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::optional<Timing> timeSqliteTool(const QString &database)
{
    QProcess tool;
    tool.setProgram(sqliteTool);
    tool.setArguments({QStringLiteral("-readonly"), QStringLiteral("-batch"), database, QString::fromUtf8(selectText)});
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    const Timing before = usageOf(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    tool.start();
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return since(before, RUSAGE_CHILDREN, timer);
}

// Times one scan; the result is freed outside the timing.
Timing timeScan(TCCScanner &scanner, ScanResult &result)
{
    const Timing before = usageOf(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    result = scanner.scan();
    return since(before, RUSAGE_SELF, timer);
}

QString runsText(const QList<Timing> &runs)
{
    QStringList parts;
    for (const Timing &t : runs)
        parts.append(QString::number(t.wall, 'f', 0) + QLatin1Char('/') + QString::number(t.cpu, 'f', 0));
    return parts.join(QStringLiteral(" "));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!QFileInfo(sqliteTool).isExecutable()) {
        std::fprintf(stderr, "%s is missing (scripts/setup installs it)\n", qPrintable(sqliteTool));
        return 1;
    }

    TestHome home; // keeps the default paths away from the real home
    if (!home.isValid())
        return 1;
    QElapsedTimer setup;
    setup.start();
    const Fixture fixture = makeApps(home.path());
    const QString large = home.filePath(QStringLiteral("large/TCC.db"));
    const QString small = home.filePath(QStringLiteral("small/TCC.db"));
    if (!makeDatabase(large, largeRows, fixture) || !makeDatabase(small, smallRows, fixture))
        return 1;
    std::printf("fixture: %d rows, %d rows, %d app bundles, built in %.1f s\n", largeRows, smallRows, appBundles,
                double(setup.elapsed()) / 1000);

    // Give back what the fixture left, so the peak below is the scan's.
    malloc_trim(0);

    // Full scans, each with a new scanner, so the resolver starts empty every time.
    QList<Timing> fullScans;
    QList<Timing> rescans;
    qsizetype grants = 0;
    qint64 peak = 0;
    resetPeak();
    const qint64 baseline = peakKiB();
    for (int i = 0; i < runs; ++i) {
        // A new scanner each time: the resolver starts empty and indexes the bundles again.
        resetPeak();
        TCCScanner scanner = makeScanner(large, fixture);
        ScanResult result;
        fullScans.append(timeScan(scanner, result));
        // Freed memory may stay resident, so the least peak is the truest.
        peak = i == 0 ? peakKiB() : std::min(peak, peakKiB());
        grants = result.grants.size();
        if (!result.issues.isEmpty()) {
            std::fprintf(stderr, "scan issue: %s\n", qPrintable(result.issues.first().message));
            return 1;
        }
        ScanResult again;
        rescans.append(timeScan(scanner, again));
    }

    QList<Timing> toolRuns;
    for (int i = 0; i < runs; ++i) {
        const auto timing = timeSqliteTool(large);
        if (!timing) {
            std::fprintf(stderr, "sqlite3 failed\n");
            return 1;
        }
        toolRuns.append(*timing);
    }

    TCCScanner warm = makeScanner(small, fixture);
    warm.scan();
    QList<Timing> warmRescans;
    for (int i = 0; i < warmRuns; ++i) {
        ScanResult result;
        warmRescans.append(timeScan(warm, result));
    }

    std::printf("times in ms, wall/cpu per run\n");
    std::printf("full scan, new scanner, %d rows -> %lld grants: median wall %.1f, cpu %.1f (system %.1f, "
                "%.0f page faults) (runs: %s)\n",
                largeRows, qlonglong(grants), medianOf(fullScans, &Timing::wall), medianOf(fullScans, &Timing::cpu),
                medianOf(fullScans, &Timing::system), medianOf(fullScans, &Timing::faults),
                qPrintable(runsText(fullScans)));
    std::printf("re-scan, same scanner, %d rows: median wall %.1f, cpu %.1f\n", largeRows,
                medianOf(rescans, &Timing::wall), medianOf(rescans, &Timing::cpu));
    std::printf("sqlite3 tool, same 12 columns to /dev/null: median wall %.1f, cpu %.1f (system %.1f, "
                "%.0f page faults) (runs: %s)\n",
                medianOf(toolRuns, &Timing::wall), medianOf(toolRuns, &Timing::cpu), medianOf(toolRuns, &Timing::system),
                medianOf(toolRuns, &Timing::faults), qPrintable(runsText(toolRuns)));
    QList<double> warmWall;
    for (const Timing &t : warmRescans)
        warmWall.append(t.wall);
    std::printf("warm re-scan, %d rows: median wall %.2f ms, worst %.2f ms (target under 5 ms)\n", smallRows,
                median(warmWall), *std::max_element(warmWall.cbegin(), warmWall.cend()));
    std::printf("peak memory during a full scan: %.1f MiB resident, %.1f MiB before it\n", double(peak) / 1024,
                double(baseline) / 1024);
    std::printf("wall-clock ratio, fastest runs: %.2f\n",
                fastestOf(fullScans, &Timing::wall) / fastestOf(toolRuns, &Timing::wall));
    // CPU time, because a busy machine stretches wall time of either side at random.
    std::printf("ratio scan/sqlite3: %.2f\n", medianOf(fullScans, &Timing::cpu) / medianOf(toolRuns, &Timing::cpu));
    return 0;
}
