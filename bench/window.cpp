// What the real window costs, as a user waits for it, over realistic homes of
// 20,000 and of 100,000 grants: the app's own services, task runners and
// store set (the per-user store holds the grants; the system store and the
// location register are missing, as on any machine without them), 400 app
// bundles in ~/Applications, the real QML, the offscreen platform.
//
// Each action is timed from its input to the last frame it causes: what its
// worker tasks hand back, the delegates the incubator makes and animation
// frames are all in it. The last frame is the last one drawn before the
// window has been quiet for a settle interval (no frame, no task running on
// any runner, nothing incubating); that interval is not counted. An action
// that draws nothing ends when its last task does. CPU time of every thread
// and wall time are taken, and the longest time the GUI thread did not answer
// (a call posted to it waited, or it stayed away from its event loop). Each
// figure is the median of interleaved runs, set against a privacy scan of the
// same stores timed in the same runs; the first frame is set against the
// first frame over an empty home instead, and peak memory against an empty
// home's. Peak memory is also taken with the store set narrowed to what the
// large home holds, so that its scan, having no issues, is compared with the
// reviewed baseline. The last lines are the ratios.
//
// The first frame and peak memory are taken in a fresh process per run;
// every other figure in one process per home holding the window. Last, a
// letter is typed into a note over a journal of 150,000 entries, then with
// the journal's lock held by another process, then by another process into
// the same note, which this window reads again; the trust is toggled with
// the settings' lock held so: the GUI thread's longest silence then is set
// against the scan's wall time (target 0.05). Mark Reviewed is timed at
// 100,000 grants in a process of its own, over the store set the large home
// holds, since only a scan without issues may be marked reviewed.
#include "AppModel.h"
#include "AppModelServices.h"
#include "BenchClock.h"
#include "BundleBuilder.h"
#include "FileLock.h"
#include "JournalStore.h"
#include "FileAge.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "RealisticStore.h"
#include "ScanSnapshotStore.h"
#include "SidebarItem.h"
#include "TCCDatabasePaths.h"
#include "TCCScanner.h"
#include "TaskRunner.h"
#include "TestHome.h"
#include "UserDefaults.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace qm;
using namespace qm::bench;
using qm::test::TestHome;

namespace {

// Both homes hold the same 2,400 clients, so the same apps: the larger store
// has more grants per app, not more apps.
constexpr int clients = 2400;
constexpr int smallRows = 20000;
constexpr int largeRows = 100000;
constexpr int appsInHome = 400;
constexpr int firstFrameRuns = 5;
constexpr int smallRuns = 7;
constexpr int largeRuns = 5;

// QM_BENCH_RUNS sets the runs of each line, for a profile with more samples.
int runsOr(int runs)
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("QM_BENCH_RUNS", &ok);
    return ok && wanted > 0 ? wanted : runs;
}

// QM_BENCH_PERF_CTL names the control FIFO of a `perf record -D -1
// --control fifo:CTL,ACK`, and QM_BENCH_PERF_ACK its acknowledgement FIFO:
// the profile then holds the timed inputs' own turns alone. Each command
// waits for perf's "ack", since perf, busy writing stacks, would otherwise
// take it in after the turn it was meant for.
void profileTimed(bool on)
{
    static FILE *control = [] {
        const QByteArray path = qgetenv("QM_BENCH_PERF_CTL");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "w");
    }();
    static FILE *ack = [] {
        const QByteArray path = qgetenv("QM_BENCH_PERF_ACK");
        return path.isEmpty() || !control ? nullptr : std::fopen(path.constData(), "r");
    }();
    if (control) {
        std::fputs(on ? "enable\n" : "disable\n", control);
        std::fflush(control);
    }
    if (ack) {
        char line[16];
        std::fgets(line, sizeof line, ack);
    }
}
// How long the window must stay quiet for an action to have ended.
constexpr double settleMs = 250;
// An action still busy after this long is given up, and said so.
constexpr double giveUpMs = 60000;

const QString userStore = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");

// For a quicker loop over a few figures: QM_BENCH_ONLY holds fragments of
// line names, separated by commas ("trust toggle,picker"), and only the lines
// that contain one are measured; QM_BENCH_SIZES holds the grant counts to
// measure ("20000"). Unset, everything is.
bool wanted(const QString &line)
{
    const QString only = qEnvironmentVariable("QM_BENCH_ONLY");
    if (only.isEmpty())
        return true;
    // A line name holds commas: fragments that need one are separated by semicolons.
    const QChar separator = only.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    for (const QString &fragment : only.split(separator, Qt::SkipEmptyParts)) {
        if (line.contains(fragment.trimmed()))
            return true;
    }
    return false;
}

bool wantedSize(int rows)
{
    const QString sizes = qEnvironmentVariable("QM_BENCH_SIZES");
    return sizes.isEmpty() || sizes.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(QString::number(rows));
}

double wallMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The app's environment, rooted in `home`: settings and data under it too.
void useHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Frames drawn on the GUI thread, so that what they cost is the window's.
    qputenv("QT_QUICK_BACKEND", "software");
    // Frames paced as a 60 Hz screen paces them: the offscreen platform would
    // otherwise draw an animation's frames 5 ms apart, three times as many.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "16");
}

// The CPU this process runs on and the next ones after it, `count` in all: the
// app's workers run beside the GUI thread as on a user's machine, and the
// figures still come from the same few CPUs throughout.
void runOnCpus(int count)
{
    const int first = sched_getcpu();
    const int all = int(std::thread::hardware_concurrency());
    if (first < 0 || all <= 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < std::min(count, all); ++i)
        CPU_SET((first + i) % all, &set);
    sched_setaffinity(0, sizeof set, &set);
}

QQuickWindow *loadWindow(QQmlApplicationEngine &engine, LocalUrlInterceptor &localOnly, AppModel &model)
{
    MainWindow::load(engine, localOnly, model, QStringLiteral("Quillmere"));
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}
// Whether a row of the Apps list is on screen.
bool showsAppRows(QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    if (item->objectName().startsWith(QLatin1String("appRow-")))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), showsAppRows);
}

// Child: the app's start up to its first frame, or with `untilRows` to the
// first frame that shows the Apps list's rows, the first scan applied; prints
// the CPU time from the process's start then (the first frame: and whether a
// scan was applied before it), and ends at once (its parent takes the wall
// time to its end).
int launchToFrame(bool untilRows)
{
    int argc = 1;
    char name[] = "window";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    MainWindow::prepareApplication();
    AppModel model;
    LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadWindow(engine, localOnly, model);
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&model, window, untilRows] {
        const bool scanned = model.scan()->hasScanned();
        if (untilRows && (!scanned || !showsAppRows(window->contentItem())))
            return;
        if (untilRows)
            std::printf("%.2f\n", processCpuMs());
        else
            std::printf("%.2f %d\n", processCpuMs(), scanned ? 1 : 0);
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}

// Child: the floor's window, an empty Qt Quick window up to its first frame;
// prints the CPU time from the process's start then.
int emptyWindow()
{
    int argc = 1;
    char name[] = "window";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1280; height: 820; visible: true }");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, [] {
        std::printf("%.2f\n", processCpuMs());
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}

// Child: a launch that scans, takes a baseline and completes the welcome, as
// a home in use has them.
int prepare()
{
    int argc = 1;
    char name[] = "window";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    MainWindow::prepareApplication();
    const AppModelServices services = AppModelServices::standard();
    AppModel model(services);
    // Until nothing runs and what the last task handed back has run too.
    const auto settle = [&services] {
        for (int quiet = 0; quiet < 2;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            quiet = services.isIdle() ? quiet + 1 : 0;
        }
    };
    model.scanning()->startFirstScan();
    while (!model.scan()->hasScanned())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    settle();
    model.baseline()->markReviewed();
    // A few installed apps trusted, as a user in earnest has done (the trust
    // of an app gone from the disk ends by itself).
    QSet<QString> trusted;
    for (const Grant &grant : model.scan()->grantedGrants()) {
        const QString key = grant.app.bestIdentifier();
        if (trusted.size() < 30 && grant.app.path && QFileInfo::exists(*grant.app.path) && !trusted.contains(key)) {
            trusted.insert(key);
            model.trust()->toggleTrust(key);
        }
    }
    model.settings()->setHasCompletedOnboarding(true);
    model.selection()->setIsShowingOnboarding(false);
    settle();
    // The baseline a review would have left had every store been read: Mark
    // Reviewed refuses here, a store being missing. Only a scan without
    // issues reads it (see peak()).
    services.snapshotStore->saveBaseline(model.scan()->grantedGrants());
    std::printf("%lld grants, %lld trusted apps\n", qlonglong(model.scan()->displayGrants().size()),
                qlonglong(model.lists()->trustedAppGroupsModel()->rowCount()));
    return 0;
}

TCCScannerOptions appStoreSet(const QString &home)
{
    TCCScannerOptions options;
    options.includeDenied = true;
    options.databasePaths = TCCDatabasePaths::defaults(home);
    options.locationClientsPaths = TCCDatabasePaths::locationDefaults();
    options.notificationPrefsPaths = TCCDatabasePaths::notificationDefaults(home);
    return options;
}

// Flips `count` rows from the `first` between allowed and denied, so that
// the next scan differs.
bool changeStore(const QString &database, int first, int count = 1)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = QByteArray("UPDATE access SET auth_value = CASE auth_value WHEN 0 THEN 2 ELSE 0 END "
                                      "WHERE rowid IN (SELECT rowid FROM access ORDER BY rowid LIMIT ")
        + QByteArray::number(count) + " OFFSET " + QByteArray::number(first) + ");";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // Dated a minute back. The scanner rightly reads a store written within
    // the last few seconds again on the next tick; the timed tick stands for
    // the quiet ticks that follow a change once the store has settled, not
    // for that one.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    return ok && ::utimensat(AT_FDCWD, QFile::encodeName(database).constData(), times, 0) == 0;
}

void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> &found)
{
    if (match(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, match, found);
}

QList<QQuickItem *> visibleItems(QQuickWindow *window, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    collect(window->contentItem(), [&](QQuickItem *item) { return item->isVisible() && match(item); }, found);
    return found;
}

QQuickItem *visibleNamed(QQuickWindow *window, const QString &name)
{
    const auto found = visibleItems(window, [&name](QQuickItem *item) { return item->objectName() == name; });
    return found.isEmpty() ? nullptr : found.first();
}

// The text input of the visible field with this name: the field itself or
// the kit's input inside it.
QQuickItem *searchInput(QQuickWindow *window, const QString &name)
{
    QQuickItem *field = visibleNamed(window, name);
    if (!field || field->inherits("QQuickTextInput"))
        return field;
    QList<QQuickItem *> found;
    collect(field, [](QQuickItem *item) { return item->isVisible() && item->inherits("QQuickTextInput"); }, found);
    return found.isEmpty() ? nullptr : found.first();
}

// Every selection the window keeps, to see that a step moved one.
QString selections(const AppModel &model)
{
    QStringList values;
    for (const char *name : {"selectedAppKey", "selectedPermissionService", "selectedGrantID", "selectedTrustedAppKey"})
        values << model.selection()->property(name).toString();
    values << model.extensions()->property("selectedExtensionGroupID").toString();
    return values.join(QLatin1Char('|'));
}

// The list the pane shows first (left, then top), outside the sidebar.
QQuickItem *paneList(QQuickWindow *window)
{
    QQuickItem *sidebar = visibleNamed(window, QStringLiteral("sidebar"));
    QList<QQuickItem *> lists = visibleItems(window, [sidebar](QQuickItem *item) {
        if (!item->inherits("QQuickListView"))
            return false;
        for (QQuickItem *up = item; up; up = up->parentItem()) {
            if (up == sidebar)
                return false;
        }
        return item->width() > 0 && item->height() > 0;
    });
    std::sort(lists.begin(), lists.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return lists.isEmpty() ? nullptr : lists.first();
}

// A Mac in use lists a few hundred app extensions, most of them inside its
// apps. The tools that list them are absent here, so the model is handed
// such a list besides what its scan finds: two of each of the first apps in the home, of several kinds,
// one in three turned off.
QList<InstalledExtension> benchExtensions(const QString &appsFolder)
{
    struct Kind {
        const char *label;
        int order;
        const char *suffix;
    };
    static const Kind kinds[] = {{"Actions", 1, "actions"},           {"File Providers", 5, "files"},
                                 {"Network Extensions", 8, "tunnel"}, {"Sharing", 11, "share"},
                                 {"Quick Look", 10, "preview"},       {"Audio Plug-ins", 13, "audio"}};
    QList<InstalledExtension> extensions;
    const QStringList apps = QDir(appsFolder).entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name);
    for (qsizetype i = 0; i < apps.size() && i < 150; ++i) {
        const QString app = appsFolder + QLatin1Char('/') + apps.at(i);
        const QString name = QFileInfo(apps.at(i)).completeBaseName();
        for (int k = 0; k < 2; ++k) {
            const Kind &kind = kinds[(i + k * 3) % std::size(kinds)];
            const QString identifier =
                QStringLiteral("com.vendor.bench%1.%2").arg(i).arg(QLatin1String(kind.suffix));
            extensions.append(InstalledExtension{QLatin1String(kind.label) + QLatin1Char('|') + app, identifier,
                                                 name, QLatin1String(kind.label), kind.order, app, std::nullopt,
                                                 (i + k) % 3 != 0,
                                                 app + QStringLiteral("/Contents/PlugIns/") + identifier
                                                     + QStringLiteral(".appex")});
        }
    }
    return extensions;
}

// Home furnishing: the store's own bundles topped up to `appsInHome` apps,
// the listed extensions present as bundles inside their apps (an appex with
// its Info.plist), and a few apps with a Dock tile plug-in, as the app's own
// extension scan finds them.
bool furnishApps(const QString &appsFolder)
{
    const QStringList present = QDir(appsFolder).entryList({QStringLiteral("*.app")}, QDir::Dirs);
    for (qsizetype i = present.size(), n = 0; i < appsInHome; ++i, ++n) {
        QVariantMap info{{QStringLiteral("CFBundleName"), QStringLiteral("Utility %1").arg(n)}};
        if (n % 4 == 0)
            info.insert(QStringLiteral("NSDockTilePlugIn"), QStringLiteral("Tile.docktileplugin"));
        qm::test::makeBundle(appsFolder, QStringLiteral("Utility %1.app").arg(n),
                             QStringLiteral("org.utility.tool%1").arg(n), info);
    }
    static const QHash<QString, QString> points{
        {QStringLiteral("Actions"), QStringLiteral("com.apple.ui-services")},
        {QStringLiteral("File Providers"), QStringLiteral("com.apple.fileprovider-nonui")},
        {QStringLiteral("Network Extensions"), QStringLiteral("com.apple.networkextension.packet-tunnel")},
        {QStringLiteral("Sharing"), QStringLiteral("com.apple.share-services")},
        {QStringLiteral("Quick Look"), QStringLiteral("com.apple.quicklook.preview")},
        {QStringLiteral("Audio Plug-ins"), QStringLiteral("com.apple.AudioUnit-UI")}};
    for (const InstalledExtension &extension : benchExtensions(appsFolder)) {
        const QFileInfo appex(extension.appexPath);
        qm::test::makeBundle(appex.path(), appex.fileName(), extension.extensionBundleID,
                             {{QStringLiteral("NSExtension"),
                               QVariantMap{{QStringLiteral("NSExtensionPointIdentifier"),
                                            points.value(extension.typeLabel)}}}});
    }
    // Installed a while ago: no folder of them changed in the last hour.
    bool ok = qm::test::ageFolder(appsFolder, 3600);
    QDirIterator folders(appsFolder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        ok = qm::test::ageFolder(folders.next(), 3600) && ok;
    const qsizetype apps = QDir(appsFolder).entryList({QStringLiteral("*.app")}, QDir::Dirs).size();
    if (!ok || apps != appsInHome)
        std::fprintf(stderr, "cannot furnish the home's apps (%lld apps)\n", qlonglong(apps));
    return ok && apps == appsInHome;
}

// Whether the GUI thread answers: a helper thread posts a call to it, waits
// until the call has run, and posts the next one a little later. The longest
// wait between begin() and end() is the longest time a call posted to the
// GUI thread (an input event among them) went unanswered, to within the
// probe's period. The helper's own CPU time is kept apart (cpuMs()), so that
// it can be left out of the figures.
class StallWatch {
public:
    explicit StallWatch(QObject *gui) : m_gui(gui), m_thread([this] { loop(); }) {}

    void begin()
    {
        m_longest.store(0);
        m_measuring.store(true);
    }
    double end()
    {
        m_measuring.store(false);
        return m_longest.load();
    }
    double cpuMs() const
    {
        clockid_t clock{};
        timespec t{};
        if (pthread_getcpuclockid(const_cast<std::thread &>(m_thread).native_handle(), &clock) != 0
            || clock_gettime(clock, &t) != 0)
            return 0;
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

private:
    static constexpr auto period = std::chrono::milliseconds(2);

    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (quint64 probe = 1;; ++probe) {
            const double sent = wallMs();
            QMetaObject::invokeMethod(
                m_gui,
                [this, probe] {
                    {
                        const std::lock_guard answered(m_mutex);
                        m_answered = probe;
                    }
                    m_changed.notify_all();
                },
                Qt::QueuedConnection);
            m_changed.wait(lock, [&] { return m_answered == probe; });
            const double waited = wallMs() - sent;
            if (m_measuring.load() && waited > m_longest.load())
                m_longest.store(waited);
            m_changed.wait_for(lock, period, [] { return false; });
        }
    }

    QObject *m_gui;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_answered = 0;
    std::atomic<bool> m_measuring{false};
    std::atomic<double> m_longest{0};
    std::thread m_thread;
};

// The reference scan runs on a thread of its own that lives through the
// run, as the app's scans run on a worker: a scan's result freed on the GUI
// thread would leave glibc's fast bins full there, and their merging would
// land in whatever the GUI thread allocates next, the timed action included.
class ReferenceScan {
public:
    explicit ReferenceScan(TCCScannerOptions options) : m_scanner(std::move(options)), m_thread([this] { loop(); }) {}
    ~ReferenceScan()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // One scan, its result dropped; returns once it is done.
    void run()
    {
        std::unique_lock lock(m_mutex);
        const quint64 asked = ++m_asked;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_done == asked; });
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stopping || m_asked != m_done; });
            if (m_stopping)
                return;
            const quint64 asked = m_asked;
            lock.unlock();
            m_scanner.scan();
            lock.lock();
            m_done = asked;
            m_changed.notify_all();
        }
    }

    TCCScanner m_scanner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_asked = 0;
    quint64 m_done = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

// One timed action: from its input to its last frame (or, drawing nothing,
// to the end of its last task); CPU of every thread but the stall watch's.
struct Sample {
    double cpu = 0;
    double wall = 0;
    double stall = 0;
    int frames = 0;
    bool settled = true;
    // When the input came.
    double startWall = 0;
    double startCpu = 0;
};

// A runner that, once a task has run, posts a note to the GUI thread behind
// whatever the task handed back there: the end of an action that draws
// nothing is seen when its last hand-back has been dealt with, and its CPU is
// read once the worker has stopped, not at the next look while it still runs.
class NotingRunner final : public TaskRunner {
public:
    NotingRunner(std::shared_ptr<TaskRunner> inner, std::shared_ptr<std::function<void()>> ended)
        : m_inner(std::move(inner)), m_ended(std::move(ended))
    {
    }
    void run(Priority priority, std::function<void()> task) override
    {
        m_inner->run(priority, [task = std::move(task), ended = m_ended] {
            task();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [ended] {
                    if (*ended)
                        (*ended)();
                },
                Qt::QueuedConnection);
        });
    }
    bool isIdle() const override { return m_inner->isIdle(); }

private:
    std::shared_ptr<TaskRunner> m_inner;
    std::shared_ptr<std::function<void()>> m_ended;
};

// The window with the model behind it, and what tells when it is quiet.
class Window {
public:
    Window(QQuickWindow *window, QQmlEngine &engine, const AppModelServices &services, StallWatch *watch)
        : m_window(window), m_watch(watch),
          m_runners{services.scan.scanRunner, services.workRunner,    services.extensionRunner,
                    services.journalRunner,    services.settingsRunner, services.baselineRunner}
    {
        m_incubation = engine.incubationController();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            ++m_frames;
            noteActivity();
            trace("swapped");
        }, Qt::DirectConnection);
        if (m_tracing) {
            QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] { trace("sync"); },
                             Qt::DirectConnection);
            QObject::connect(window, &QQuickWindow::beforeRendering, window, [this] { trace("render"); },
                             Qt::DirectConnection);
        }
    }

    QQuickWindow *window() const { return m_window; }

    double cpuMs() const { return processCpuMs() - (m_watch ? m_watch->cpuMs() : 0); }

    bool busy() const
    {
        for (const auto &runner : m_runners) {
            // A save waiting for a lock held elsewhere is not the window's work.
            if ((m_ignoreJournal && runner == m_runners.at(3)) || (m_ignoreSettings && runner == m_runners.at(4)))
                continue;
            if (!runner->isIdle())
                return true;
        }
        return m_incubation && m_incubation->incubatingObjectCount() > 0;
    }

    // Runs the event loop until the window has been quiet for the settle
    // interval; false when it never was.
    bool waitQuiet()
    {
        const double start = wallMs();
        bool quiet = false;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(int(pollMs));
        poll.setTimerType(Qt::PreciseTimer);
        const auto check = [&] {
            const double now = wallMs();
            // The GUI thread came back to its loop: how long it was away.
            m_longestTurn = std::max(m_longestTurn, now - m_lastTurn - pollMs);
            m_lastTurn = now;
            if (busy())
                noteActivity();
            if (now - m_lastWall >= settleMs) {
                quiet = true;
                loop.quit();
            } else if (now - start >= giveUpMs) {
                loop.quit();
            }
        };
        QObject::connect(&poll, &QTimer::timeout, &loop, check);
        poll.start();
        loop.exec();
        return quiet;
    }

    // Something happened now: a frame, a task seen running, an input.
    void noteActivity()
    {
        m_lastWall = wallMs();
        m_lastCpu = cpuMs();
    }

    // A step of the bench's own, not timed: done, and everything it causes too.
    void act(const std::function<void()> &step)
    {
        step();
        noteActivity();
        waitQuiet();
    }

    Sample time(const std::function<void()> &input)
    {
        waitQuiet();
        Sample sample;
        const int frames = m_frames;
        if (m_watch)
            m_watch->begin();
        const double wall = sample.startWall = wallMs();
        const double cpu = sample.startCpu = cpuMs();
        m_lastTurn = wall;
        m_longestTurn = 0;
        if (m_profiled)
            profileTimed(true);
        m_trace.clear();
        trace("input");
        input();
        if (m_profiled)
            profileTimed(false);
        trace("input done");
        noteActivity();
        sample.settled = waitQuiet();
        m_lastTrace.clear();
        for (const auto &[what, at] : m_trace)
            m_lastTrace += QByteArray(what) + ' ' + QByteArray::number(at - wall, 'f', 1) + ", ";
        // Two views of the same stall, each of which can only miss part of
        // it: the helper's waits (it may itself wait for a CPU on a loaded
        // machine) and the gaps between the GUI thread's turns of its loop.
        sample.stall = std::max(m_watch ? m_watch->end() : 0, m_longestTurn);
        sample.wall = m_lastWall - wall;
        sample.cpu = m_lastCpu - cpu;
        sample.frames = m_frames - frames;
        return sample;
    }

private:
    QQuickWindow *m_window;
    StallWatch *m_watch;
    QList<std::shared_ptr<TaskRunner>> m_runners;

public:
    // While another process holds the journal's lock, the journal's thread
    // waits for it over and over: the window is quiet all the same.
    bool m_ignoreJournal = false;
    // The same for the settings' thread while another process holds their lock.
    bool m_ignoreSettings = false;

private:
    QQmlIncubationController *m_incubation = nullptr;
    static constexpr double pollMs = 2;
    int m_frames = 0;
    double m_lastTurn = 0;
    double m_longestTurn = 0;
public:
    // QM_BENCH_TRACE: each timed action's input and frames, in ms from its start.
    const bool m_tracing = qEnvironmentVariableIsSet("QM_BENCH_TRACE");
    // Whether the next timed input is profiled (QM_BENCH_PERF_CTL).
    bool m_profiled = true;
    QList<std::pair<const char *, double>> m_trace;
    QByteArray m_lastTrace;

private:
    void trace(const char *what)
    {
        if (m_tracing)
            m_trace.append({what, wallMs()});
    }
    double m_lastWall = 0;
    double m_lastCpu = 0;
};

// Where and when the last privacy scan ended, written on the scan's thread.
struct ScanEnd {
    std::mutex mutex;
    double wall = 0;
    double cpu = 0;
};

// The app's standard services over this home, with the bench's listed
// extensions on top of what the app's own extension scan finds. With
// `everyStoreRead`, the store set is only what the home holds, so the scan
// has no issues and is compared with the reviewed baseline, as on a Mac that
// gave the app Full Disk Access.
AppModelServices benchServices(const QString &home, bool everyStoreRead = false)
{
    AppModelServices services = AppModelServices::standard();
    if (everyStoreRead) {
        // The app's own options, less the stores this home does not hold.
        TCCScannerOptions options = AppModelServices::scannerOptions(services.config, home);
        options.databasePaths = {home + userStore};
        options.locationClientsPaths = {};
        auto scanner = std::make_shared<TCCScanner>(options);
        services.scan.privacyScan = [scanner] { return scanner->scan(); };
        services.scan.privacyRescan = [scanner] { return scanner->scanIfChanged(); };
        services.scan.privacyScanGivenUp = [scanner] { scanner->givenUp(); };
        services.scan.storeBeingScanned = [scanner] { return scanner->storeBeingRead(); };
    }
    services.extensionScan = [scan = services.extensionScan,
                              listed = benchExtensions(home + QStringLiteral("/Applications"))] {
        return scan() + listed;
    };
    return services;
}

// The 15-second timer's ticks would fall into whatever runs then: the bench
// calls the tick itself instead.
void stopWatchTimer(AppModel &model)
{
    if (auto *timer = model.findChild<QTimer *>(QStringLiteral("watchTimer")))
        timer->stop();
}

// Launches the window and waits until the first scan has been shown; the
// timer's ticks are stopped.
QQuickWindow *launch(QQmlApplicationEngine &engine, LocalUrlInterceptor &localOnly, AppModel &model)
{
    QQuickWindow *window = loadWindow(engine, localOnly, model);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    const bool scanned = QTest::qWaitFor([&model] { return model.scan()->hasScanned(); }, 120000);
    stopWatchTimer(model);
    return scanned ? window : nullptr;
}

struct Case {
    QString name;
    double target = 0;
    QList<Sample> runs;
    QString note;
    // For the GUI thread's longest silence.
    double stallTarget = 0.5;
};

// Child: peak memory of the window over this home once everything has been
// shown: the first scan, then every section opened in turn. Prints the peak
// resident size in KiB.
int peak(bool everyStoreRead)
{
    int argc = 1;
    char name[] = "window";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    MainWindow::prepareApplication();
    const AppModelServices services = benchServices(QDir::homePath(), everyStoreRead);
    AppModel model(services);
    LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    QQuickWindow *shown = launch(engine, localOnly, model);
    if (!shown)
        return 1;
    // Over every store, the scan must have been compared with the baseline.
    if (everyStoreRead && (!model.scan()->result().issues.isEmpty() || model.baseline()->changeMarkers().isEmpty())) {
        std::fprintf(stderr, "the scan was not compared with the baseline\n");
        return 1;
    }
    Window window(shown, engine, services, nullptr);
    window.act([] {});
    for (SidebarItem section : Sidebar::allCases())
        window.act([&] { model.selection()->setViewMode(section); });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %lld\n", usage.ru_maxrss, qlonglong(model.scan()->displayGrants().size()));
    std::fflush(stdout);
    std::_Exit(0);
}

constexpr int largeJournalEntries = 150000;

// A journal of `count` entries with short notes, as a long-kept one has;
// about 28 MB, under the journal's limit also as the app writes it.
bool writeLargeJournal(const QString &path, int count)
{
    const QString stamp = QStringLiteral("2026-03-10T12:00:00Z");
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        records.append(QJsonObject{{QStringLiteral("key"), QStringLiteral("b%1").arg(i, 6, 10, QLatin1Char('0'))},
                                   {QStringLiteral("note"), QStringLiteral("checked")},
                                   {QStringLiteral("status"), QStringLiteral("expected")},
                                   {QStringLiteral("createdAt"), stamp},
                                   {QStringLiteral("updatedAt"), stamp}});
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(QJsonDocument(records).toJson(QJsonDocument::Indented)) > 0;
}

// Child: holds the journal's lock, as another program would, until killed.
int holdLock(const QString &lockPath)
{
    FileLock lock;
    if (lock.acquire(lockPath, 30000, QStringLiteral("20260310T120000Z")))
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(60));
}

// Child: another copy of the app over the same journal, read at start. For
// each line read, one letter typed at the end of `key`'s note, saved as the
// app saves it; prints when the save ended and whether it saved.
int saveNotes(const QString &path, const QString &key)
{
    JournalStore store(path);
    try {
        store.load();
    } catch (const std::exception &) {
        return 1;
    }
    std::printf("read\n");
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
        const QString shown = store.entry(key).value_or(JournalEntry()).note;
        JournalEdit edit{shown + QLatin1Char('o'), std::nullopt, ReviewDateEdit::leave()};
        edit.noteShown = shown;
        const JournalSaveResult saved = store.saveEdits({{key, edit}});
        std::printf("%.3f %d\n", wallMs(), saved.status == JournalSaveResult::Status::saved ? 1 : 0);
        std::fflush(stdout);
    }
    return 0;
}

// Child: the window over the prepared home, timed.
// With `review`, Mark Reviewed alone, over every store: only a scan without
// issues may be marked reviewed. With `baseline` as well, the baseline's
// comparisons alone instead.
int measure(int rows, int runs, bool review, bool baseline = false)
{
    // Before any thread starts: each takes its CPUs from the thread that starts it.
    runOnCpus(3);
    int argc = 1;
    char name[] = "window";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    MainWindow::prepareApplication();
    // A focused field's blinking cursor draws a frame every half second
    // whatever the action: each action would last until the next blink.
    QGuiApplication::styleHints()->setCursorFlashTime(0);

    const QString home = QDir::homePath();
    AppModelServices services = benchServices(home, review);
    auto taskEnded = std::make_shared<std::function<void()>>();
    for (std::shared_ptr<TaskRunner> *runner : {&services.scan.scanRunner, &services.workRunner, &services.extensionRunner,
                                                &services.journalRunner, &services.settingsRunner, &services.baselineRunner})
        *runner = std::make_shared<NotingRunner>(*runner, taskEnded);
    // When the scan the action started has ended, on the scan's thread.
    auto scanEnd = std::make_shared<ScanEnd>();
    auto *watch = new StallWatch(&app);
    const auto markEnd = [scanEnd, watch] {
        const std::lock_guard lock(scanEnd->mutex);
        scanEnd->wall = wallMs();
        scanEnd->cpu = processCpuMs() - watch->cpuMs();
    };
    services.scan.privacyScan = [scan = services.scan.privacyScan, markEnd] {
        ScanResult result = scan();
        markEnd();
        return result;
    };
    services.scan.privacyRescan = [scan = services.scan.privacyRescan, markEnd] {
        std::optional<ScanResult> result = scan();
        markEnd();
        return result;
    };
    // Set while the installed apps are to be forgotten: a rescan then finds none.
    auto forgetApps = std::make_shared<std::atomic<bool>>(false);
    services.scan.installedAppsScan = [scan = services.scan.installedAppsScan, forgetApps](const QStringList &directories) {
        return forgetApps->load() ? QList<InstalledApp>() : scan(directories);
    };
    AppModel model(services);
    LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    QQuickWindow *shown = launch(engine, localOnly, model);
    if (!shown)
        return 1;
    Window window(shown, engine, services, watch);
    *taskEnded = [&window] { window.noteActivity(); };
    const auto forget = qScopeGuard([&taskEnded] { *taskEnded = nullptr; });
    window.act([] {});
    if (model.scan()->displayGrants().isEmpty() || model.extensions()->extensions().isEmpty()) {
        std::fprintf(stderr, "the window found no grants or no extensions\n");
        return 1;
    }
    Selection &selection = *model.selection();
    const auto show = [&](SidebarItem section) { window.act([&] { selection.setViewMode(section); }); };
    // Focus on the section's list, its first row selected.
    const auto firstRow = [&]() -> QQuickItem * {
        QQuickItem *list = paneList(shown);
        if (list) {
            window.act([&] {
                list->forceActiveFocus();
                QTest::keyClick(shown, Qt::Key_Home);
            });
        }
        return list;
    };
    const auto type = [&](QQuickItem *input, const QString &text) {
        window.act([&] {
            input->forceActiveFocus();
            for (QChar c : text)
                QTest::keyClick(shown, char(c.toLatin1()));
        });
    };
    const auto erase = [&](qsizetype count) {
        window.act([&] {
            for (qsizetype i = 0; i < count; ++i)
                QTest::keyClick(shown, Qt::Key_Backspace);
        });
    };

    // The letter typed in the main search: of a few letters, the one that
    // leaves nearest a quarter of the apps listed, so that the list changes.
    show(SidebarItem::apps);
    QChar letter;
    qsizetype allApps = 0;
    qsizetype leftApps = 0;
    {
        QQuickItem *list = paneList(shown);
        QQuickItem *input = searchInput(shown, QStringLiteral("sharedSearch"));
        if (!list || !input) {
            std::fprintf(stderr, "no apps list or no search field\n");
            return 1;
        }
        allApps = list->property("count").toInt();
        double best = 2;
        for (QChar candidate : QStringLiteral("zjkbhuy")) {
            type(input, candidate);
            const qsizetype left = paneList(shown) ? paneList(shown)->property("count").toInt() : 0;
            erase(1);
            const double off = std::abs(double(left) / double(std::max<qsizetype>(allApps, 1)) - 0.25);
            if (left > 0 && left < allApps && off < best) {
                best = off;
                letter = candidate;
                leftApps = left;
            }
        }
        if (letter.isNull())
            letter = QLatin1Char('z');
    }

    ReferenceScan reference(appStoreSet(home));
    reference.run();
    const QString database = home + userStore;
    QList<double> scanCpu;
    QList<double> scanWall;
    const QList<SidebarItem> sections = Sidebar::allCases();
    const QList<SidebarItem> lists{SidebarItem::apps,         SidebarItem::permissions, SidebarItem::extensions,
                                   SidebarItem::recentChanges, SidebarItem::needsAttention, SidebarItem::highRisk,
                                   SidebarItem::trusted};
    QList<Case> cases;
    const auto add = [&cases](const QString &name, double target) {
        cases.append({name, target, {}, {}});
        return cases.size() - 1;
    };
    const qsizetype tick = add(QStringLiteral("unchanged tick"), 0.05);
    const qsizetype apply = add(QStringLiteral("changed scan applied"), 1.0);
    const qsizetype firstOpen = add(QStringLiteral("App Security first open"), 1.0);
    const qsizetype opens = cases.size();
    for (SidebarItem section : sections)
        add(QStringLiteral("open ") + Sidebar::title(section), 1.0);
    const qsizetype downs = cases.size();
    for (SidebarItem section : lists)
        add(QStringLiteral("Down in ") + Sidebar::title(section), 0.5);
    const qsizetype appsLetter = add(QStringLiteral("letter in the main search, Apps"), 0.5);
    const qsizetype appsBack = add(QStringLiteral("Backspace to an empty search, Apps"), 0.5);
    const qsizetype permissionsLetter = add(QStringLiteral("letter in the main search, Permissions"), 0.5);
    const qsizetype securityKeys = add(QStringLiteral("keystroke in App Security's search"), 0.5);
    const qsizetype pickerKeys = add(QStringLiteral("keystroke in the fully trusted apps picker"), 0.5);
    const qsizetype toggle = add(QStringLiteral("trust toggle"), 0.5);
    const qsizetype note = add(QStringLiteral("journal note saved"), 0.5);
    const qsizetype bigJournal = add(QStringLiteral("keystroke in a note, 150,000-entry journal"), 0.5);
    const qsizetype otherReload =
        add(QStringLiteral("another window's reload after a keystroke's save, 150,000-entry journal"), 0.5);
    const qsizetype heldLock = add(QStringLiteral("keystroke in a note, lock held by another process"), 0.5);
    const qsizetype heldSettingsLock = add(QStringLiteral("trust toggle, lock held by another process"), 0.5);
    // A keystroke or a click the user repeats at will: the window must keep answering.
    for (const qsizetype index : {appsLetter, appsBack, permissionsLetter, securityKeys, pickerKeys, toggle, bigJournal,
                                  heldLock, heldSettingsLock})
        cases[index].stallTarget = 0.05;

    // The lines not asked for still run where a wanted one needs them: only
    // the wanted are profiled.
    const auto timed = [&](qsizetype index, const std::function<void()> &input) {
        window.m_profiled = wanted(cases[index].name);
        return window.time(input);
    };
    const auto record = [&](qsizetype index, const Sample &sample) {
        cases[index].runs.append(sample);
        if (window.m_tracing)
            std::fprintf(stderr, "trace, %s: stall %.1f: %s\n", qPrintable(cases[index].name), sample.stall,
                         window.m_lastTrace.constData());
        if (!sample.settled)
            cases[index].note = QStringLiteral("the window did not settle within %1 s").arg(giveUpMs / 1000);
    };

    // The first app on disk has its trust button clicked: trusted on one
    // run, untrusted on the next. (The trust of an app gone from the disk
    // ends by itself over the next two scans, which would put that work
    // into the next run's unchanged tick.)
    const auto clickTrust = [&](qsizetype index) {
        show(SidebarItem::apps);
        if (QQuickItem *list = firstRow()) {
            auto *rows = qobject_cast<QAbstractItemModel *>(list->property("model").value<QObject *>());
            const int missing = rows ? rows->roleNames().key("isMissing", -1) : -1;
            int steps = 0;
            while (rows && missing >= 0 && steps < rows->rowCount() - 1
                   && rows->data(rows->index(steps, 0), missing).toBool())
                ++steps;
            window.act([&] {
                for (int i = 0; i < steps; ++i)
                    QTest::keyClick(shown, Qt::Key_Down);
            });
        }
        if (QQuickItem *button = visibleNamed(shown, QStringLiteral("trustButton"))) {
            const QString label = button->property("label").toString();
            const QPoint centre = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
            record(index, timed(index, [&] { QTest::mouseClick(shown, Qt::LeftButton, {}, centre); }));
            if (button->property("label").toString() == label)
                cases[index].note = QStringLiteral("the trust did not change");
        } else {
            cases[index].note = QStringLiteral("no trust button shown");
        }
    };

    // Mark Reviewed over every store, its scan without issues, timed alone
    // in a process of its own.
    if (review && !baseline) {
        cases.clear();
        const qsizetype reviewed = add(QStringLiteral("Mark Reviewed"), 1.0);
        if (!model.scan()->result().issues.isEmpty())
            cases[reviewed].note = QStringLiteral("the scan had issues, so Mark Reviewed refused");
        for (int run = 0; run < runs; ++run) {
            window.waitQuiet();
            const double cpu = window.cpuMs();
            const double wall = wallMs();
            reference.run();
            scanCpu.append(window.cpuMs() - cpu);
            scanWall.append(wallMs() - wall);
            if (!cases[reviewed].note.isEmpty())
                break;
            record(reviewed, timed(reviewed, [&] { model.baseline()->markReviewed(); }));
            if (model.baseline()->snapshotError())
                cases[reviewed].note = *model.baseline()->snapshotError();
        }
    }

    // The baseline's comparisons, on its thread, alone, over every store
    // (only a scan without issues is compared): a new baseline file put in
    // place by another copy's Mark Reviewed, which the next tick finds, and
    // the baseline file gone, as in a fresh home, so that the tick's
    // comparison writes the first. Before each review, an earlier baseline
    // (one grant in a hundred not in it yet) is put back untimed, so that
    // every review clears the markers.
    if (baseline) {
        cases.clear();
        const qsizetype otherCopy = add(QStringLiteral("another copy marked reviewed, next tick"), 1.0);
        const qsizetype first = add(QStringLiteral("first launch, no baseline yet"), 1.0);
        cases[otherCopy].stallTarget = cases[first].stallTarget = 0.05;
        const QString file = ScanSnapshotStore::defaultFileURL();
        const QString earlier = home + QStringLiteral("/LastScan.earlier.json");
        const QString reviewed = home + QStringLiteral("/LastScan.reviewed.json");
        // Whole, as a save renames its file into place over the old one.
        const auto put = [&file](const QString &from) {
            const QString next = file + QStringLiteral(".next");
            QFile::remove(next);
            return QFile::copy(from, next)
                && std::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()) == 0;
        };
        QString failed;
        if (!model.scan()->result().issues.isEmpty()) {
            failed = QStringLiteral("the scan had issues, so it was not compared");
        } else {
            window.act([&] {
                const SharedGrants &grants = model.scan()->grantedGrants();
                QList<Grant> older;
                for (qsizetype i = 0; i < grants.size(); ++i) {
                    if (i % 100 != 0)
                        older.append(grants.at(i));
                }
                ScanSnapshotStore(earlier).saveBaseline(older);
                ScanSnapshotStore(reviewed).saveBaseline(grants);
            });
        }
        const auto tick = [&] { model.scanning()->backgroundRefresh(); };
        for (int run = 0; failed.isEmpty() && run < runs; ++run) {
            window.waitQuiet();
            const double cpu = window.cpuMs();
            const double wall = wallMs();
            reference.run();
            scanCpu.append(window.cpuMs() - cpu);
            scanWall.append(wallMs() - wall);
            window.act([&] {
                if (put(earlier))
                    tick();
            });
            if (model.baseline()->changeMarkers().isEmpty() || !put(reviewed)) {
                failed = QStringLiteral("the earlier baseline could not be put back");
                break;
            }
            record(otherCopy, timed(otherCopy, tick));
            if (!model.baseline()->changeMarkers().isEmpty())
                failed = QStringLiteral("another copy's review was not followed");
            QFile::remove(file);
            record(first, timed(first, tick));
            if (!QFile::exists(file) || model.baseline()->snapshotError())
                failed = QStringLiteral("no first baseline was written");
        }
        if (!failed.isEmpty())
            cases[otherCopy].note = cases[first].note = failed;
    }

    for (int run = 0; !review && run < runs; ++run) {
        window.waitQuiet();
        const double cpu = window.cpuMs();
        const double wall = wallMs();
        reference.run();
        scanCpu.append(window.cpuMs() - cpu);
        scanWall.append(wallMs() - wall);

        // An unchanged tick: the timer's rescan and all it leads to, the
        // extension scan of the home's apps included.
        if (wanted(cases[tick].name))
            record(tick, timed(tick, [&] { model.scanning()->backgroundRefresh(); }));

        // A changed scan: from the scan's end (its hand-back, the lists and
        // the frames that show it) to its last frame; the scan itself is not in it.
        if (!wanted(cases[apply].name)) {
        } else if (!changeStore(database, run * 37 % 1000)) {
            std::fprintf(stderr, "cannot change the store\n");
            return 1;
        } else {
            window.m_profiled = true;
            Sample sample = window.time([&] { model.scanning()->refresh(false); });
            const std::lock_guard lock(scanEnd->mutex);
            if (scanEnd->wall < sample.startWall) {
                cases[apply].note = QStringLiteral("no scan ran");
            } else {
                sample.wall += sample.startWall - scanEnd->wall;
                sample.cpu += sample.startCpu - scanEnd->cpu;
                record(apply, sample);
            }
        }

        // App Security opened with the installed apps not yet known, as the
        // first time: the apps are forgotten beforehand (their signatures too).
        if (wanted(cases[firstOpen].name)) {
            show(SidebarItem::learn);
            forgetApps->store(true);
            window.act([&] { model.scanning()->scanInstalledApps(true); });
            forgetApps->store(false);
            record(firstOpen, timed(firstOpen, [&] { selection.setViewMode(SidebarItem::securityCheckup); }));
        }

        // Each section opened from the one before it (App Security with its apps known).
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (wanted(cases[opens + i].name))
                record(opens + i, timed(opens + i, [&] { selection.setViewMode(sections.at(i)); }));
        }

        // One step down each list, with its detail redrawn.
        for (qsizetype i = 0; i < lists.size(); ++i) {
            if (!wanted(cases[downs + i].name))
                continue;
            show(lists.at(i));
            if (!firstRow()) {
                cases[downs + i].note = QStringLiteral("no list shown: the section is empty in this home");
                continue;
            }
            const QString before = selections(model);
            record(downs + i, timed(downs + i, [&] { QTest::keyClick(shown, Qt::Key_Down); }));
            if (selections(model) == before)
                cases[downs + i].note = QStringLiteral("the selection did not move");
        }

        // The main search: a letter that shrinks the apps list, then
        // Backspace back to the whole list; the same letter in Permissions.
        const bool mainSearch = wanted(cases[appsLetter].name) || wanted(cases[appsBack].name)
            || wanted(cases[permissionsLetter].name);
        if (mainSearch)
            show(SidebarItem::apps);
        if (!mainSearch) {
        } else if (QQuickItem *input = searchInput(shown, QStringLiteral("sharedSearch"))) {
            window.act([&] { input->forceActiveFocus(); });
            record(appsLetter, timed(appsLetter, [&] { QTest::keyClick(shown, char(letter.toLatin1())); }));
            record(appsBack, timed(appsBack, [&] { QTest::keyClick(shown, Qt::Key_Backspace); }));
        } else {
            cases[appsLetter].note = cases[appsBack].note = QStringLiteral("no search field shown");
        }
        if (mainSearch)
            show(SidebarItem::permissions);
        if (!mainSearch) {
        } else if (QQuickItem *input = searchInput(shown, QStringLiteral("sharedSearch"))) {
            window.act([&] { input->forceActiveFocus(); });
            record(permissionsLetter, timed(permissionsLetter, [&] { QTest::keyClick(shown, char(letter.toLatin1())); }));
            erase(1);
        } else {
            cases[permissionsLetter].note = QStringLiteral("no search field shown");
        }

        // App Security's search and the fully trusted apps picker's: a
        // letter typed, then taken back, both counted.
        const auto keystrokes = [&](qsizetype index, QQuickItem *input) {
            if (!input) {
                cases[index].note = QStringLiteral("no search field shown");
                return;
            }
            window.act([&] { input->forceActiveFocus(); });
            const QChar typed = QStringLiteral("app").at(run % 3);
            record(index, timed(index, [&] { QTest::keyClick(shown, char(typed.toLatin1())); }));
            record(index, timed(index, [&] { QTest::keyClick(shown, Qt::Key_Backspace); }));
        };
        if (wanted(cases[securityKeys].name)) {
            show(SidebarItem::securityCheckup);
            keystrokes(securityKeys, searchInput(shown, QStringLiteral("securitySearch")));
        }
        if (wanted(cases[pickerKeys].name)) {
            show(SidebarItem::settings);
            window.act([&] { selection.setIsShowingAdvanced(true); });
            QQuickItem *trusted = visibleNamed(shown, QStringLiteral("fullyTrustedSection"));
            if (trusted)
                window.act([&] { trusted->setProperty("showPicker", true); });
            keystrokes(pickerKeys, searchInput(shown, QStringLiteral("fullyTrustSearch")));
            window.act([&] {
                if (trusted)
                    trusted->setProperty("showPicker", false);
                selection.setIsShowingAdvanced(false);
            });
        }

        if (wanted(cases[toggle].name))
            clickTrust(toggle);

        // A letter typed into the first high-risk grant's note: the note is
        // saved with every edit.
        if (!wanted(cases[note].name))
            continue;
        show(SidebarItem::highRisk);
        firstRow();
        if (QQuickItem *editor = visibleNamed(shown, QStringLiteral("noteEditor"))) {
            window.act([&] { editor->forceActiveFocus(); });
            const QString before = editor->property("text").toString();
            record(note, timed(note, [&] { QTest::keyClick(shown, 'n'); }));
            if (editor->property("text").toString() == before)
                cases[note].note = QStringLiteral("the note did not change");
        } else {
            cases[note].note = QStringLiteral("no note editor shown");
        }
    }

    // The note again, over a journal of 150,000 entries, then with its lock
    // held by another process.
    const QString journal = JournalStore::defaultFileURL();
    if (review || (!wanted(cases[bigJournal].name) && !wanted(cases[heldLock].name))) {
        // Mark Reviewed alone, or neither line asked for.
    } else if (!writeLargeJournal(journal, largeJournalEntries)) {
        cases[bigJournal].note = cases[heldLock].note = cases[otherReload].note =
            QStringLiteral("the journal could not be written");
    } else {
        window.act([&] { model.journal()->load(); });
        const auto typeInNote = [&](qsizetype index) {
            show(SidebarItem::highRisk);
            firstRow();
            QQuickItem *editor = visibleNamed(shown, QStringLiteral("noteEditor"));
            if (!editor) {
                cases[index].note = QStringLiteral("no note editor shown");
                return;
            }
            window.act([&] { editor->forceActiveFocus(); });
            for (int run = 0; run < runs; ++run) {
                const QString before = editor->property("text").toString();
                record(index, timed(index, [&] { QTest::keyClick(shown, 'n'); }));
                if (editor->property("text").toString() == before)
                    cases[index].note = QStringLiteral("the note did not change");
            }
        };
        typeInNote(bigJournal);
        QProcess holder;
        holder.setProgram(QCoreApplication::applicationFilePath());
        holder.setArguments({QStringLiteral("--hold-lock"), home, journal + QStringLiteral(".lock")});
        holder.start();
        if (!holder.waitForReadyRead(30000)) {
            cases[heldLock].note = QStringLiteral("the lock could not be held");
        } else {
            window.m_ignoreJournal = true;
            typeInNote(heldLock);
            window.m_ignoreJournal = false;
        }
        holder.kill();
        holder.waitForFinished(-1);
        model.journal()->finishSaving(60000);

        // Another copy saves a letter typed into the note shown here: the
        // file watch fires, the journal's thread reads the whole file again,
        // the note shown changes. Wall time from that save's end, as the
        // other process tells it; CPU from the save being asked for, since
        // this process does nothing else meanwhile and the watch may fire
        // before the save has returned.
        cases[otherReload].stallTarget = 0.05;
        const std::optional<Grant> grant =
            model.scan()->displayedGrant(selection.selectedGrantID().value_or(QString()));
        const QString key = grant ? grant->journalKey() : QString();
        QProcess other;
        other.setProgram(QCoreApplication::applicationFilePath());
        other.setArguments({QStringLiteral("--save-note"), home, journal, key});
        if (grant)
            other.start();
        if (!grant || !other.waitForReadyRead(120000)) {
            cases[otherReload].note = QStringLiteral("no note shown, or the other process could not read the journal");
        } else {
            other.readAll();
            // Until the other process has saved, the window would look quiet.
            QTimer saving;
            saving.setInterval(20);
            QObject::connect(&saving, &QTimer::timeout, [&window] { window.noteActivity(); });
            QObject::connect(&other, &QProcess::readyReadStandardOutput, &saving, &QTimer::stop);
            QQuickItem *editor = visibleNamed(shown, QStringLiteral("noteEditor"));
            for (int run = 0; run < runs; ++run) {
                const QString before = model.journal()->journalEntries().value(key).note;
                const QString shownBefore = editor ? editor->property("text").toString() : QString();
                window.m_profiled = wanted(cases[otherReload].name);
                Sample sample = window.time([&] {
                    other.write("save\n");
                    saving.start();
                });
                while (!other.canReadLine() && other.waitForReadyRead(60000)) {
                }
                const QList<QByteArray> said = other.readLine().trimmed().split(' ');
                const double saveEnd = said.value(0).toDouble();
                if (said.value(1) != "1") {
                    cases[otherReload].note = QStringLiteral("the other process's save failed");
                    break;
                }
                if (model.journal()->journalEntries().value(key).note != before + QLatin1Char('o')
                    || !editor || editor->property("text").toString() == shownBefore) {
                    cases[otherReload].note = QStringLiteral("the other process's save was not read or not shown");
                    break;
                }
                sample.wall += sample.startWall - saveEnd;
                record(otherReload, sample);
            }
        }
        other.closeWriteChannel();
        other.waitForFinished(10000);
        window.waitQuiet();
    }

    // The trust toggle while another process holds the settings' lock: the
    // settings' thread waits for it, save after save; the window does not.
    if (!review && wanted(cases[heldSettingsLock].name)) {
        QProcess holder;
        holder.setProgram(QCoreApplication::applicationFilePath());
        holder.setArguments({QStringLiteral("--hold-lock"), home,
                             FileLock::besideFile(PlistUserDefaults::defaultFilePath())});
        holder.start();
        if (!holder.waitForReadyRead(30000)) {
            cases[heldSettingsLock].note = QStringLiteral("the lock could not be held");
        } else {
            window.m_ignoreSettings = true;
            for (int run = 0; run < runs; ++run)
                clickTrust(heldSettingsLock);
            window.m_ignoreSettings = false;
        }
        holder.kill();
        holder.waitForFinished(-1);
        window.waitQuiet();
    }

    const double scan = median(scanCpu);
    const double scanClock = median(scanWall);
    std::printf("window over %lld grants from %d rows, %d clients, %d apps in the home; medians of %d interleaved "
                "runs\n",
                qlonglong(model.scan()->displayGrants().size()), rows, clients, appsInHome, runs);
    std::printf("scan: CPU %.1f ms, wall %.1f ms; the letter typed is '%s', which leaves %lld of %lld apps\n", scan,
                scanClock, qPrintable(QString(letter)), qlonglong(leftApps), qlonglong(allApps));
    const auto medianOf = [](const QList<Sample> &runs, auto field) {
        QList<double> values;
        for (const Sample &sample : runs)
            values.append(double(sample.*field));
        return median(values);
    };
    cases.removeIf([](const Case &c) { return !wanted(c.name); });
    for (const Case &c : std::as_const(cases)) {
        if (c.runs.isEmpty()) {
            std::printf("%s: not measured, %s\n", qPrintable(c.name), qPrintable(c.note));
            continue;
        }
        std::printf("%s: CPU %.1f ms, wall %.1f ms, GUI stall %.1f ms, %.0f frames%s%s\n", qPrintable(c.name),
                    medianOf(c.runs, &Sample::cpu), medianOf(c.runs, &Sample::wall), medianOf(c.runs, &Sample::stall),
                    medianOf(c.runs, &Sample::frames), c.note.isEmpty() ? "" : "; ", qPrintable(c.note));
    }
    // A figure that could not be taken says so where its ratio would be.
    for (const Case &c : std::as_const(cases)) {
        const QByteArray what = c.name.toUtf8() + ", " + QByteArray::number(rows) + " grants";
        if (c.runs.isEmpty()) {
            std::printf("ratio window/scan, %s: none (%s)\n", what.constData(), qPrintable(c.note));
            continue;
        }
        std::printf("ratio window/scan, %s: %.3f (target %g)\n", what.constData(),
                    medianOf(c.runs, &Sample::cpu) / scan, c.target);
    }
    for (const Case &c : std::as_const(cases)) {
        if (c.runs.isEmpty())
            continue;
        std::printf("ratio GUI stall/scan, %s, %d grants: %.3f (target %g)\n", qPrintable(c.name), rows,
                    medianOf(c.runs, &Sample::stall) / scanClock, c.stallTarget);
    }
    std::fflush(stdout);
    // The window and model are left to the process's end, as the app does.
    std::_Exit(0);
}

// Runs this program again in `mode` over `home`; its standard output.
// `wall`, when given, is the wall time from its start to its end.
QByteArray child(const QString &self, const QStringList &arguments, bool *ok, double *wall = nullptr)
{
    QProcess process;
    process.setProgram(self);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double start = wallMs();
    process.start();
    *ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (wall)
        *wall = wallMs() - start;
    return process.readAllStandardOutput();
}

// A home in use with `rows` grants in its per-user store and the app bundles
// of its clients, topped up to the home's apps.
bool makeHome(const TestHome &home, int rows)
{
    RealisticStore store;
    if (!home.isValid() || !makeRealisticStore(home.path(), rows, clients, store) || !furnishApps(store.appsFolder))
        return false;
    // Where the app reads the per-user store; the apps stay where the app looks for them.
    const QString database = home.path() + userStore;
    QDir().mkpath(QFileInfo(database).path());
    if (!QFile::rename(store.database, database)) {
        std::fprintf(stderr, "cannot move the store into place\n");
        return false;
    }
    return true;
}

// The peak memory lines, from the peaks over the empty, small and large homes.
void printPeaks(const QList<double> &peaks, double everyStorePeak)
{
    const double smallPerGrant = (peaks.at(1) - peaks.at(0)) / smallRows;
    const double largePerGrant = (peaks.at(2) - peaks.at(0)) / largeRows;
    std::printf("peak resident memory, every section shown once: empty home %.0f MB, %d grants %.0f MB (%.0f bytes "
                "per grant), %d grants %.0f MB (%.0f bytes per grant)\n",
                peaks.at(0) / 1e6, smallRows, peaks.at(1) / 1e6, smallPerGrant, largeRows, peaks.at(2) / 1e6,
                largePerGrant);
    const double everyStorePerGrant = (everyStorePeak - peaks.at(0)) / largeRows;
    std::printf("peak resident memory over every store, the baseline compared: %d grants %.0f MB (%.0f bytes per "
                "grant)\n",
                largeRows, everyStorePeak / 1e6, everyStorePerGrant);
    std::printf("ratio peak memory per grant/2 KB, %d grants: %.3f (%.0f bytes per grant; target 1.0)\n", largeRows,
                largePerGrant / 2048, largePerGrant);
    std::printf("ratio peak memory per grant/2 KB, %d grants, every store read: %.3f (%.0f bytes per grant; target "
                "1.0)\n",
                largeRows, everyStorePerGrant / 2048, everyStorePerGrant);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3) {
        useHome(QString::fromLocal8Bit(argv[2]));
        const QByteArray mode(argv[1]);
        if (mode == "--first-frame")
            return launchToFrame(false);
        if (mode == "--launch")
            return launchToFrame(true);
        if (mode == "--empty-window")
            return emptyWindow();
        if (mode == "--prepare")
            return prepare();
        if (mode == "--peak")
            return peak(false);
        if (mode == "--peak-every-store")
            return peak(true);
        if (mode == "--hold-lock" && argc == 4)
            return holdLock(QString::fromLocal8Bit(argv[3]));
        if (mode == "--save-note" && argc == 5)
            return saveNotes(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
        if (mode == "--measure" && argc == 5)
            return measure(std::atoi(argv[3]), std::atoi(argv[4]), false);
        if (mode == "--measure-review" && argc == 5)
            return measure(std::atoi(argv[3]), std::atoi(argv[4]), true);
        if (mode == "--measure-baseline" && argc == 5)
            return measure(std::atoi(argv[3]), std::atoi(argv[4]), true, true);
        return 2;
    }

    // Every child runs on this CPU too (those that time the window widen it
    // to the CPUs after it).
    pinToThisCpu();
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    TestHome small;
    TestHome large;
    TestHome empty;
    if (!empty.isValid() || !makeHome(small, smallRows) || !makeHome(large, largeRows))
        return 1;

    bool ok = false;
    for (const TestHome *home : {&small, &large, &empty}) {
        const QByteArray out = child(self, {QStringLiteral("--prepare"), home->path()}, &ok);
        if (!ok)
            return 1;
        std::printf("home prepared: %s", out.constData());
    }
    // Changes since the baseline, as a home reviewed a while ago has.
    for (const TestHome *home : {&small, &large}) {
        if (!changeStore(home->path() + userStore, 2000, 200)) {
            std::fprintf(stderr, "cannot change the store\n");
            return 1;
        }
    }

    QList<double> fullFrames;
    QList<double> emptyFrames;
    bool scannedFirst = false;
    const bool firstFrameWanted = wanted(QStringLiteral("ratio first frame 20k/empty"));
    for (int run = 0; firstFrameWanted && run < firstFrameRuns; ++run) {
        for (const TestHome *home : {&small, &empty}) {
            const QList<QByteArray> out =
                child(self, {QStringLiteral("--first-frame"), home->path()}, &ok).trimmed().split(' ');
            if (!ok || out.size() != 2)
                return 1;
            (home == &small ? fullFrames : emptyFrames).append(out.at(0).toDouble());
            scannedFirst = scannedFirst || out.at(1) == "1";
        }
    }

    // Launch to rows shown, in a fresh process, against its floor: the
    // sqlite3 tool reading the store and an empty Qt Quick window's first
    // frame, each in a fresh process too, interleaved with it.
    struct Launch {
        int rows = 0;
        QList<double> cpu;
        QList<double> wall;
        QList<double> tool;
        QList<double> emptyWindow;
    };
    QList<Launch> launches;
    for (const auto &[home, rows] : {std::pair{&small, smallRows}, {&large, largeRows}}) {
        if (!wanted(QStringLiteral("launch to rows shown")) || !wantedSize(rows))
            continue;
        Launch launch{rows, {}, {}, {}, {}};
        for (int run = 0; run < firstFrameRuns; ++run) {
            double wall = 0;
            const QByteArray out = child(self, {QStringLiteral("--launch"), home->path()}, &ok, &wall);
            const std::optional<ToolRun> tool = runSqliteTool(home->path() + userStore);
            const QByteArray empty = child(self, {QStringLiteral("--empty-window"), home->path()}, &ok);
            if (!ok || out.trimmed().isEmpty() || !tool)
                return 1;
            launch.cpu.append(out.trimmed().toDouble());
            launch.wall.append(wall);
            launch.tool.append(tool->cpuMs);
            launch.emptyWindow.append(empty.trimmed().toDouble());
        }
        launches.append(launch);
    }

    // Peak memory: a fresh process per home, everything shown once.
    QList<double> peaks;
    const bool peakWanted = wanted(QStringLiteral("ratio peak memory per grant"));
    for (const TestHome *home : {&empty, &small, &large}) {
        if (!peakWanted)
            break;
        const QList<QByteArray> out = child(self, {QStringLiteral("--peak"), home->path()}, &ok).trimmed().split(' ');
        if (!ok || out.size() != 2)
            return 1;
        peaks.append(out.at(0).toDouble() * 1024);
    }
    // The same over every store of the large home, its baseline read.
    double everyStorePeak = 0;
    if (peakWanted) {
        const QList<QByteArray> out =
            child(self, {QStringLiteral("--peak-every-store"), large.path()}, &ok).trimmed().split(' ');
        if (!ok || out.size() != 2)
            return 1;
        everyStorePeak = out.at(0).toDouble() * 1024;
    }

    QList<QByteArray> ratios;
    // Mark Reviewed, over every store of the large home, then the baseline's
    // comparisons over every store of each home, last.
    for (const auto &[home, rows, runs, mode] :
         {std::tuple{&small, smallRows, runsOr(smallRuns), QStringLiteral("--measure")},
          {&large, largeRows, runsOr(largeRuns), QStringLiteral("--measure")},
          {&large, largeRows, runsOr(largeRuns), QStringLiteral("--measure-review")},
          {&small, smallRows, runsOr(smallRuns), QStringLiteral("--measure-baseline")},
          {&large, largeRows, runsOr(largeRuns), QStringLiteral("--measure-baseline")}}) {
        if (!wantedSize(rows) || (mode == QLatin1String("--measure-review") && !wanted(QStringLiteral("Mark Reviewed"))))
            continue;
        const QByteArray measured =
            child(self, {mode, home->path(), QString::number(rows), QString::number(runs)}, &ok);
        if (!ok)
            return 1;
        for (const QByteArray &line : measured.split('\n')) {
            if (line.startsWith("ratio "))
                ratios.append(line);
            else if (!line.isEmpty())
                std::printf("%s\n", line.constData());
        }
    }
    if (firstFrameWanted) {
        std::printf("first frame, CPU ms from the process's start, medians of %d interleaved runs: 20k home %.1f, "
                    "empty home %.1f%s\n",
                    firstFrameRuns, median(fullFrames), median(emptyFrames),
                    scannedFirst ? " (the scan was applied before the first frame)" : "");
        std::printf("ratio first frame 20k/empty: %.3f\n", median(fullFrames) / median(emptyFrames));
    }
    for (const Launch &launch : std::as_const(launches)) {
        const double floor = median(launch.tool) + median(launch.emptyWindow);
        std::printf("launch to rows shown, %d grants, CPU ms from the process's start, medians of %d interleaved "
                    "runs: %.1f (wall %.1f); floor %.1f: sqlite3 over the store %.1f, an empty Qt Quick window's "
                    "first frame %.1f\n",
                    launch.rows, firstFrameRuns, median(launch.cpu), median(launch.wall), floor, median(launch.tool),
                    median(launch.emptyWindow));
    }
    for (const Launch &launch : std::as_const(launches)) {
        std::printf("ratio launch to rows shown/floor, %d grants: %.3f (target 2)\n", launch.rows,
                    median(launch.cpu) / (median(launch.tool) + median(launch.emptyWindow)));
    }
    if (peakWanted)
        printPeaks(peaks, everyStorePeak);
    for (const QByteArray &line : ratios)
        std::printf("%s\n", line.constData());
    return 0;
}

