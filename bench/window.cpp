// What the real window costs over a realistic 20,000-grant home, as the app
// runs it: the app's own services and store set (the per-user store holds the
// grants; the system store and the location register are missing, as on any
// machine without them), the real QML, the offscreen platform. Each figure is
// CPU time of every thread, the median of interleaved runs, set against a
// privacy scan of the same stores timed in the same runs; the first frame is
// set against the first frame over an empty home instead. The last lines are
// the ratios.
//
// The first frame is timed in a fresh process per run, from the process's
// start to the first frame handed to the screen. Everything else is timed in
// one process holding the window, with the app's task runners replaced by
// ones that run on the GUI thread when told, so that each interval holds its
// own work and nothing of another's.
#include "AppModel.h"
#include "AppModelServices.h"
#include "BenchClock.h"
#include "LocalUrlInterceptor.h"
#include "MainWindow.h"
#include "ManualTaskRunner.h"
#include "RealisticStore.h"
#include "SidebarItem.h"
#include "TCCDatabasePaths.h"
#include "TCCScanner.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace qm;
using namespace qm::bench;
using qm::test::ManualTaskRunner;
using qm::test::TestHome;

namespace {

constexpr int rows = 20000;
constexpr int clients = 2400;
constexpr int firstFrameRuns = 5;
constexpr int runs = 5;

const QString userStore = QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db");

// The app's environment, rooted in `home`: settings and data under it too.
void useHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Frames drawn on the GUI thread, so that they are in the timed intervals.
    qputenv("QT_QUICK_BACKEND", "software");
}

QQuickWindow *loadWindow(QQmlApplicationEngine &engine, LocalUrlInterceptor &localOnly, AppModel &model)
{
    MainWindow::load(engine, localOnly, model, QStringLiteral("Quillmere"));
    return engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
}

// Child: the app's start up to its first frame; prints the CPU time then.
int firstFrame()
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
    QObject::connect(window, &QQuickWindow::frameSwapped, [&model] {
        std::printf("%.2f %d\n", processCpuMs(), model.scan()->hasScanned() ? 1 : 0);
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
    model.startFirstScan();
    while (!model.scan()->hasScanned())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    settle();
    model.markReviewed();
    // A few installed apps trusted, as a user in earnest has done (the trust
    // of an app gone from the disk ends by itself).
    QSet<QString> trusted;
    for (const Grant &grant : model.grantedGrants()) {
        const QString key = grant.app.bestIdentifier();
        if (trusted.size() < 30 && grant.app.path && QFileInfo::exists(*grant.app.path) && !trusted.contains(key)) {
            trusted.insert(key);
            model.trust()->toggleTrust(key);
        }
    }
    model.settings()->setHasCompletedOnboarding(true);
    model.selection()->setIsShowingOnboarding(false);
    settle();
    std::printf("%lld grants, %lld trusted apps\n", qlonglong(model.displayGrants().size()),
                qlonglong(model.trustedAppGroups().size()));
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

struct Runners {
    std::shared_ptr<ManualTaskRunner> scans = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<ManualTaskRunner> work = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<ManualTaskRunner> extensions = std::make_shared<ManualTaskRunner>();

    bool idle() const { return scans->tasks.isEmpty() && work->tasks.isEmpty() && extensions->tasks.isEmpty(); }
};

// Lets queued calls and hand-backs run, then draws a frame.
void frame(QQuickWindow *window)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    window->grabWindow();
}

// Runs every held task and what follows from it, drawing as it goes.
void settleAll(Runners &runners, QQuickWindow *window)
{
    for (int i = 0; i < 20; ++i) {
        runners.scans->runAll();
        runners.work->runAll();
        runners.extensions->runAll();
        frame(window);
        if (runners.idle())
            return;
    }
}

// The same without forcing frames: the window draws only what asks for it.
void settleQuietly(Runners &runners)
{
    for (int i = 0; i < 20; ++i) {
        runners.scans->runAll();
        runners.work->runAll();
        runners.extensions->runAll();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (runners.idle())
            return;
    }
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

struct Figure {
    QString line;
    QList<double> runs;
    QString note;
};

// Child: the window over the prepared home, timed.
int measure()
{
    int argc = 1;
    char name[] = "window";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    MainWindow::prepareApplication();

    const QString home = QDir::homePath();
    Runners runners;
    AppModelServices services = AppModelServices::standard();
    services.scanRunner = runners.scans;
    services.workRunner = runners.work;
    services.extensionRunner = runners.extensions;
    // The app's own extension scan still runs (it reads every app's Info.plist
    // for a Dock tile); the listed extensions come on top of what it finds.
    services.extensionScan = [scan = services.extensionScan,
                              listed = benchExtensions(home + QStringLiteral("/Applications"))] {
        return scan() + listed;
    };
    AppModel model(std::move(services));
    LocalUrlInterceptor localOnly;
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadWindow(engine, localOnly, model);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    for (int i = 0; i < 100 && runners.scans->tasks.isEmpty(); ++i)
        frame(window);
    settleAll(runners, window);
    if (!model.scan()->hasScanned() || model.displayGrants().isEmpty() || model.extensions()->extensions().isEmpty()) {
        std::fprintf(stderr, "the window found no grants or no extensions\n");
        return 1;
    }

    TCCScanner reference(appStoreSet(home));
    const QString database = home + userStore;
    QList<double> scanRuns;
    QList<double> applyRuns;
    QList<double> tickRuns;
    QList<int> framesOnTick;
    QList<Figure> opens;
    QList<Figure> selects;
    QList<Figure> keystrokes{{QStringLiteral("main search"), {}, {}},
                             {QStringLiteral("App Security"), {}, {}},
                             {QStringLiteral("fully trusted apps picker"), {}, {}}};
    const QList<SidebarItem> sections = Sidebar::allCases();
    const QList<SidebarItem> lists{SidebarItem::apps,         SidebarItem::permissions, SidebarItem::extensions,
                                   SidebarItem::recentChanges, SidebarItem::needsAttention, SidebarItem::highRisk,
                                   SidebarItem::trusted};
    for (SidebarItem section : sections)
        opens.append({Sidebar::rawValue(section), {}, {}});
    for (SidebarItem section : lists)
        selects.append({Sidebar::rawValue(section), {}, {}});
    const QString typed = QStringLiteral("app");

    for (int run = 0; run < runs; ++run) {
        double start = processCpuMs();
        reference.scan();
        scanRuns.append(processCpuMs() - start);

        // An unchanged tick: the timer's rescan and whatever it hands back,
        // with a frame only where the window asks for one, as the app draws;
        // a forced grab would draw a frame the app never does.
        int tickFrames = 0;
        const auto counting =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&tickFrames] { ++tickFrames; });
        start = processCpuMs();
        model.backgroundRefresh();
        settleQuietly(runners);
        tickRuns.append(processCpuMs() - start);
        QObject::disconnect(counting);
        framesOnTick.append(tickFrames);

        // A changed scan: the scan itself runs untimed; its hand-back and the
        // frame that shows it are the apply.
        if (!changeStore(database, run * 37 % 1000)) {
            std::fprintf(stderr, "cannot change the store\n");
            return 1;
        }
        model.refresh(false);
        runners.scans->runAll();
        start = processCpuMs();
        frame(window);
        applyRuns.append(processCpuMs() - start);
        settleAll(runners, window);

        // Each section opened from the one before it, with its first frame.
        for (qsizetype i = 0; i < sections.size(); ++i) {
            start = processCpuMs();
            model.selection()->setViewMode(sections.at(i));
            frame(window);
            opens[i].runs.append(processCpuMs() - start);
            settleAll(runners, window);
        }

        // One step down each list, with its detail redrawn.
        for (qsizetype i = 0; i < lists.size(); ++i) {
            model.selection()->setViewMode(lists.at(i));
            settleAll(runners, window);
            QQuickItem *list = paneList(window);
            if (!list) {
                selects[i].note = QStringLiteral("no list shown: the section is empty in this home");
                continue;
            }
            list->forceActiveFocus();
            if (list->property("currentIndex").toInt() < 0 || run == 0)
                QTest::keyClick(window, Qt::Key_Home);
            settleAll(runners, window);
            const QString before = selections(model);
            start = processCpuMs();
            QTest::keyClick(window, Qt::Key_Down);
            frame(window);
            selects[i].runs.append(processCpuMs() - start);
            if (selections(model) == before)
                selects[i].note = QStringLiteral("the selection did not move");
            settleAll(runners, window);
        }

        // A keystroke in each search field: a letter typed, then taken back.
        const auto keystroke = [&](Figure &figure, QQuickItem *input) {
            if (!input) {
                figure.note = QStringLiteral("no search field shown");
                return;
            }
            input->forceActiveFocus();
            const QChar letter = typed.at(run % typed.size());
            for (int key : {int(letter.toLatin1()), int(Qt::Key_Backspace)}) {
                const double begin = processCpuMs();
                if (key == Qt::Key_Backspace)
                    QTest::keyClick(window, Qt::Key_Backspace);
                else
                    QTest::keyClick(window, char(key));
                frame(window);
                figure.runs.append(processCpuMs() - begin);
                settleAll(runners, window);
            }
        };
        model.selection()->setViewMode(SidebarItem::apps);
        settleAll(runners, window);
        keystroke(keystrokes[0], searchInput(window, QStringLiteral("sharedSearch")));
        model.selection()->setViewMode(SidebarItem::securityCheckup);
        settleAll(runners, window);
        keystroke(keystrokes[1], searchInput(window, QStringLiteral("securitySearch")));
        // The picker opens from the advanced sheet.
        model.selection()->setViewMode(SidebarItem::settings);
        model.selection()->setIsShowingAdvanced(true);
        settleAll(runners, window);
        QQuickItem *trusted = visibleNamed(window, QStringLiteral("fullyTrustedSection"));
        if (trusted) {
            trusted->setProperty("showPicker", true);
            settleAll(runners, window);
        }
        keystroke(keystrokes[2], searchInput(window, QStringLiteral("fullyTrustSearch")));
        if (trusted)
            trusted->setProperty("showPicker", false);
        model.selection()->setIsShowingAdvanced(false);
        settleAll(runners, window);
    }

    const double scan = median(scanRuns);
    std::printf("window over %lld grants from %d rows, %d clients; CPU ms, medians of %d interleaved runs\n",
                qlonglong(model.displayGrants().size()), rows, clients, runs);
    std::printf("scan %.1f, unchanged tick %.2f, changed scan applied %.1f\n", scan, median(tickRuns),
                median(applyRuns));
    QStringList frames;
    for (int count : std::as_const(framesOnTick))
        frames << QString::number(count);
    std::printf("frames drawn during each unchanged tick: %s\n", qPrintable(frames.join(QStringLiteral(", "))));
    const auto print = [scan](const char *kind, const Figure &figure) {
        if (figure.runs.isEmpty()) {
            std::printf("%s %s: not measured, %s\n", kind, qPrintable(figure.line), qPrintable(figure.note));
            return;
        }
        std::printf("%s %s: %.1f ms%s%s\n", kind, qPrintable(figure.line), median(figure.runs),
                    figure.note.isEmpty() ? "" : ", ", qPrintable(figure.note));
    };
    for (const Figure &figure : opens)
        print("open", figure);
    for (const Figure &figure : selects)
        print("select", figure);
    for (const Figure &figure : keystrokes)
        print("keystroke", figure);
    // A figure that could not be taken says so where its ratio would be.
    const auto ratio = [scan](const char *kind, const Figure &figure) {
        if (figure.runs.isEmpty())
            std::printf("ratio %s %s/scan: none (%s)\n", kind, qPrintable(figure.line), qPrintable(figure.note));
        else
            std::printf("ratio %s %s/scan: %.3f\n", kind, qPrintable(figure.line), median(figure.runs) / scan);
    };
    std::printf("ratio apply/scan: %.3f\n", median(applyRuns) / scan);
    for (const Figure &figure : opens)
        ratio("open", figure);
    for (const Figure &figure : selects)
        ratio("select", figure);
    for (const Figure &figure : keystrokes)
        ratio("keystroke", figure);
    std::printf("ratio tick/scan: %.3f\n", median(tickRuns) / scan);
    std::fflush(stdout);
    // The window and model are left to the process's end, as the app does.
    std::_Exit(0);
}

// Runs this program again in `mode` over `home`; its standard output.
QByteArray child(const QString &self, const QString &mode, const QString &home, bool *ok)
{
    QProcess process;
    process.setProgram(self);
    process.setArguments({mode, home});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    *ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3) {
        useHome(QString::fromLocal8Bit(argv[2]));
        const QByteArray mode(argv[1]);
        if (mode == "--first-frame")
            return firstFrame();
        if (mode == "--prepare")
            return prepare();
        if (mode == "--measure")
            return measure();
        return 2;
    }

    // Every child runs on this CPU too.
    pinToThisCpu();
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    TestHome full;
    TestHome empty;
    RealisticStore store;
    if (!full.isValid() || !empty.isValid() || !makeRealisticStore(full.path(), rows, clients, store))
        return 1;
    // Where the app reads the per-user store; the apps stay where the app looks for them.
    const QString database = full.path() + userStore;
    QDir().mkpath(QFileInfo(database).path());
    if (!QFile::rename(store.database, database)) {
        std::fprintf(stderr, "cannot move the store into place\n");
        return 1;
    }

    bool ok = false;
    for (const TestHome *home : {&full, &empty}) {
        const QByteArray out = child(self, QStringLiteral("--prepare"), home->path(), &ok);
        if (!ok)
            return 1;
        std::printf("home prepared: %s", out.constData());
    }

    // Changes since the baseline, as a home reviewed a while ago has.
    if (!changeStore(database, 2000, 200)) {
        std::fprintf(stderr, "cannot change the store\n");
        return 1;
    }

    QList<double> fullFrames;
    QList<double> emptyFrames;
    bool scannedFirst = false;
    for (int run = 0; run < firstFrameRuns; ++run) {
        for (const TestHome *home : {&full, &empty}) {
            const QList<QByteArray> out =
                child(self, QStringLiteral("--first-frame"), home->path(), &ok).trimmed().split(' ');
            if (!ok || out.size() != 2)
                return 1;
            (home == &full ? fullFrames : emptyFrames).append(out.at(0).toDouble());
            scannedFirst = scannedFirst || out.at(1) == "1";
        }
    }

    const QByteArray measured = child(self, QStringLiteral("--measure"), full.path(), &ok);
    if (!ok)
        return 1;
    QList<QByteArray> ratios;
    for (const QByteArray &line : measured.split('\n')) {
        if (line.startsWith("ratio "))
            ratios.append(line);
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    std::printf("first frame, CPU ms from the process's start, medians of %d interleaved runs: 20k home %.1f, empty "
                "home %.1f%s\n",
                firstFrameRuns, median(fullFrames), median(emptyFrames),
                scannedFirst ? " (the scan was applied before the first frame)" : "");
    std::printf("ratio first frame 20k/empty: %.3f\n", median(fullFrames) / median(emptyFrames));
    for (const QByteArray &line : ratios)
        std::printf("%s\n", line.constData());
    return 0;
}
