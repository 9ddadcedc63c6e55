// What a running app costs while nobody touches it, and per keystroke in the
// search field: the real model, with the list models the window creates, over
// a realistic 20,000-row store. An unchanged 15-second tick is timed from the
// timer's call to the end of the list update it causes; a keystroke from the
// new search text to the end of its list update. Both are set against one
// privacy scan of the same store by the app's scanner. Then the merge of a
// note two copies changed at once (what a note's save does when another
// window saved it meanwhile) at 1 MB with 2,000 edits a side, against the
// same at a tenth of the size: 10 were its time to grow as the note's length.
// CPU time throughout; the last lines are the ratios.
#include "AppModel.h"
#include "BenchClock.h"
#include "BenchModel.h"
#include "ModelTestServices.h"
#include "RealisticStore.h"
#include "TCCScanner.h"
#include "TextMerge.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <cstdio>

using namespace qm;
using namespace qm::bench;
using namespace qm::test;

namespace {

constexpr int rows = 20000;
constexpr int clients = 2400;
constexpr int runs = 9;

// Runs everything the model queued: the scan task, its hand-back, the list update.
void settle(ManualTaskRunner &scans)
{
    for (int i = 0; i < 3; ++i) {
        scans.runAll();
        QCoreApplication::processEvents();
    }
}

// A note of about `words` words from a small vocabulary, and two copies'
// changes to it, `edits` a side: words replaced, added and taken out, never
// next to the other side's.
struct ChangedNote {
    QString base;
    QString theirs;
    QString typed;
};

ChangedNote changedNote(int words, int edits)
{
    QRandomGenerator random(3);
    QStringList base;
    for (int i = 0; i < words; ++i)
        base.append(QStringLiteral("w%1abc").arg(random.bounded(40)));
    QStringList theirs = base;
    QStringList typed = base;
    const int spacing = words / (2 * edits + 1);
    for (int edit = 0, at = words - spacing; edit < 2 * edits; ++edit, at -= spacing) {
        QStringList &side = edit % 2 ? typed : theirs;
        const QString word = QStringLiteral("e%1").arg(edit);
        switch (edit / 2 % 3) {
        case 0:
            side[at] = word;
            break;
        case 1:
            side.insert(at, word);
            break;
        default:
            side.removeAt(at);
            break;
        }
    }
    return ChangedNote{base.join(' '), theirs.join(' '), typed.join(' ')};
}

} // namespace

int main(int argc, char **argv)
{
    pinToThisCpu();
    QCoreApplication app(argc, argv);
    TestHome home;
    RealisticStore store;
    if (!home.isValid() || !makeRealisticStore(home.filePath(QStringLiteral("store")), rows, clients, store))
        return 1;

    const TCCScannerOptions options = singleStoreOptions(store.database);
    TCCScanner::Environment environment;
    environment.searchRoots = QStringList{store.appsFolder};
    auto scanner = std::make_shared<TCCScanner>(options, environment);

    auto scans = std::make_shared<ManualTaskRunner>();
    auto work = std::make_shared<ManualTaskRunner>();
    AppModelServices services = fakeModelServices(home, {}, std::make_shared<PlistUserDefaults>(QString()), scans,
                                                  work, systemClock());
    // As the running app has them: one scanner, the timer's scans skip unchanged stores.
    services.scan.privacyScan = [scanner] { return scanner->scan(); };
    services.scan.privacyRescan = [scanner] { return scanner->scanIfChanged(); };
    AppModel model(std::move(services));
    model.settings()->setShowAllPermissions(true);
    wantGrantLists(model);

    // Launch: the first scan, then a baseline so that later ticks compare with
    // one, and journal entries with review dates on a few hundred grants.
    model.scanning()->refresh();
    settle(*scans);
    model.baseline()->markReviewed();
    const QList<Grant> granted = model.scan()->grantedGrants().toList();
    for (qsizetype i = 0; i < granted.size(); i += 50)
        model.journal()->updateReviewDate(QDateTime::currentDateTimeUtc().addDays(30 + i % 60), granted.at(i).id());
    settle(*scans);
    if (model.scan()->displayGrants().isEmpty() || !model.scan()->result().issues.isEmpty()) {
        std::fprintf(stderr, "the first scan found nothing\n");
        return 1;
    }

    QList<double> scanRuns;
    QList<double> tickRuns;
    QList<double> keystrokeRuns;
    const QString typed = QStringLiteral("com.vendor.app1");
    for (int i = 0; i < runs; ++i) {
        double start = processCpuMs();
        scanner->scan();
        scanRuns.append(processCpuMs() - start);

        start = processCpuMs();
        model.scanning()->backgroundRefresh();
        settle(*scans);
        tickRuns.append(processCpuMs() - start);

        // Type a few letters and take them back again.
        const qsizetype length = 1 + i % typed.size();
        start = processCpuMs();
        model.selection()->setSearchText(typed.left(length));
        QCoreApplication::processEvents();
        keystrokeRuns.append(processCpuMs() - start);
        start = processCpuMs();
        model.selection()->setSearchText(QString());
        QCoreApplication::processEvents();
        keystrokeRuns.append(processCpuMs() - start);
    }

    // 150,000 words of about 7 characters: 1 MB.
    const ChangedNote large = changedNote(150000, 2000);
    const ChangedNote small = changedNote(15000, 200);
    QList<double> largeRuns;
    QList<double> smallRuns;
    qsizetype merged = 0;
    for (int i = 0; i < runs; ++i) {
        double start = processCpuMs();
        merged = TextMerge::merge(small.base, small.theirs, small.typed).text.size();
        smallRuns.append(processCpuMs() - start);
        start = processCpuMs();
        merged = TextMerge::merge(large.base, large.theirs, large.typed).text.size();
        largeRuns.append(processCpuMs() - start);
    }

    const double scan = median(scanRuns);
    const double tick = median(tickRuns);
    const double keystroke = median(keystrokeRuns);
    std::printf("idle model over %d rows -> %lld grants, %d clients, every list model made\n", rows,
                qlonglong(model.scan()->displayGrants().size()), clients);
    std::printf("CPU ms, medians of %d interleaved runs: scan %.1f, unchanged tick %.2f, keystroke %.2f\n", runs, scan,
                tick, keystroke);
    std::printf("note merge, CPU ms, medians of %d interleaved runs: %lld characters, 2,000 edits a side %.1f; a "
                "tenth, 200 edits a side %.2f\n",
                runs, qlonglong(merged), median(largeRuns), median(smallRuns));
    std::printf("ratio tick/scan: %.3f\n", tick / scan);
    std::printf("ratio keystroke/scan: %.3f\n", keystroke / scan);
    std::printf("ratio note merge 1 MB/100 KB: %.1f (target 20)\n", median(largeRuns) / median(smallRuns));
    return 0;
}
