// SQLite's allocator in this process is ours from the first test on: nothing
// here touches SQLite before initTestCase installs it.
#include "ScannerFixture.h"
#include "SqliteMemory.h"

#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_TEST_ASAN 1
#endif
#endif
#if defined(QM_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

using namespace qm;
using namespace qm::test;

namespace {

void fill(void *block, std::size_t bytes, unsigned char seed)
{
    auto *at = static_cast<unsigned char *>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(seed + i * 7);
}

bool holds(const void *block, std::size_t bytes, unsigned char seed)
{
    const auto *at = static_cast<const unsigned char *>(block);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (at[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}

// A store of `rows` grants, each with a 200-byte code requirement; every
// `longEvery`-th client is a name longer than a page, which SQLite gathers
// into a buffer of its own for each row that has one.
QString largeStore(const ScannerFixture &f, const QString &name, int rows, int longEvery)
{
    QList<QVariantMap> list;
    list.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QString client = QStringLiteral("com.example.tool%1").arg(i);
        if (longEvery > 0 && i % longEvery == 0)
            client += QStringLiteral(".") + QString(3000 + i % 5000, QChar(u'é'));
        list.append(tccRow(QStringLiteral("kTCCServiceCamera"), client, 0, 2,
                           {{QStringLiteral("csreq"), QByteArray(200, char(i))},
                            {QStringLiteral("last_modified"), qint64(1700000000 + i)}}));
    }
    return f.database(name, list);
}

} // namespace

class SqliteMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(SqliteMemory::install());
        QVERIFY(SqliteMemory::installed());
        QVERIFY(SqliteMemory::install()); // again: still the one installed
        QCOMPARE(sqlite3_initialize(), SQLITE_OK);
    }

    // Through SQLite's own entry points: what a block held is kept by every
    // resize, whichever side of the region it lies or moves to, and each block
    // is as large as asked. SQLite rounds each size up to 8 bytes first.
    void resizeKeepsContent_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("firstInRegion");
        QTest::addColumn<bool>("secondInRegion");
        QTest::newRow("small, stays with malloc") << 100 << 1000 << false << false;
        QTest::newRow("just below the region") << 2040 << 2040 << false << false;
        QTest::newRow("rounded up into the region") << 2041 << 2041 << true << true;
        QTest::newRow("malloc's block stays with malloc") << 1000 << 4096 << false << false;
        QTest::newRow("within one size step") << 2100 << 2500 << true << true;
        QTest::newRow("to a larger step") << 4096 << 9000 << true << true;
        QTest::newRow("shrunk, stays where it is") << 9000 << 3000 << true << true;
        QTest::newRow("shrunk below the region") << 5000 << 64 << true << true;
        QTest::newRow("grown past the region") << 60000 << 200000 << true << false;
        QTest::newRow("largest in the region, then past it") << 131072 << 131073 << true << false;
        QTest::newRow("too large for the region") << 131073 << 140000 << false << false;
    }
    void resizeKeepsContent()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, firstInRegion);
        QFETCH(bool, secondInRegion);
        const std::size_t liveBefore = SqliteMemory::usage().liveBlocks;
        void *block = sqlite3_malloc(first);
        QVERIFY(block);
        const auto freeBlock = qScopeGuard([&block] { sqlite3_free(block); });
        QVERIFY(sqlite3_msize(block) >= sqlite3_uint64(first));
        fill(block, std::size_t(first), 11);
        QCOMPARE(SqliteMemory::usage().liveBlocks, liveBefore + (firstInRegion ? 1 : 0));

        void *moved = sqlite3_realloc(block, second);
        QVERIFY(moved);
        block = moved;
        QVERIFY(sqlite3_msize(block) >= sqlite3_uint64(second));
        QVERIFY(holds(block, std::size_t(std::min(first, second)), 11));
        QCOMPARE(SqliteMemory::usage().liveBlocks, liveBefore + (secondInRegion ? 1 : 0));
        fill(block, std::size_t(second), 29);
        QVERIFY(holds(block, std::size_t(second), 29));
    }
    // Freed blocks serve the next ones of their size, and once SQLite holds
    // nothing there the region is given back and filled from the front.
    void freedBlocksReusedThenGivenBack()
    {
        if (SqliteMemory::holdsFreedBlocks())
            QSKIP("freed blocks are held back in this build");
        const SqliteMemory::Usage start = SqliteMemory::usage();
        QCOMPARE(start.liveBlocks, std::size_t(0));
        std::vector<void *> blocks;
        for (int i = 0; i < 600; ++i) { // more than one huge page of them
            blocks.push_back(sqlite3_malloc(4400));
            QVERIFY(blocks.back());
            fill(blocks.back(), 4400, static_cast<unsigned char>(i));
        }
        const std::size_t used = SqliteMemory::usage().usedBytes;
        QVERIFY(used >= 600 * 4400);
        for (std::size_t i = 0; i < blocks.size(); i += 2) {
            sqlite3_free(blocks[i]);
            blocks[i] = nullptr;
        }
        for (std::size_t i = 0; i < blocks.size(); i += 2)
            blocks[i] = sqlite3_malloc(4300);
        QCOMPARE(SqliteMemory::usage().usedBytes, used); // no new room taken
        for (std::size_t i = 1; i < blocks.size(); i += 2)
            QVERIFY2(holds(blocks[i], 4400, static_cast<unsigned char>(i)), "a live block was handed out again");
        for (void *block : blocks)
            sqlite3_free(block);
        const SqliteMemory::Usage end = SqliteMemory::usage();
        QCOMPARE(end.liveBlocks, std::size_t(0));
        QCOMPARE(end.usedBytes, std::size_t(0));
        QCOMPARE(end.releases, start.releases + 1);
    }

    // The fuzzing campaign reads hostile stores through this allocator under
    // the address sanitizer: it must still see what the sanitizer's own
    // malloc let it see, a read just past the bytes asked for and a read of
    // a block freed a moment ago.
    void sanitizerStillSeesOverrunsAndStaleReads_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("a long text cell") << 3000;
        QTest::newRow("a page with its header") << 4096 + 136;
        QTest::newRow("a large page") << 65536 + 136;
    }
    void sanitizerStillSeesOverrunsAndStaleReads()
    {
#if !defined(QM_TEST_ASAN)
        QSKIP("needs the address sanitizer");
#else
        if (!SqliteMemory::holdsFreedBlocks())
            QSKIP("the allocator is built without the sanitizer here");
        QFETCH(int, bytes);
        auto *block = static_cast<char *>(sqlite3_malloc(bytes));
        QVERIFY(block);
        const bool pastEndSeen = __asan_address_is_poisoned(block + bytes);
        sqlite3_free(block);
        auto *next = static_cast<char *>(sqlite3_malloc(bytes));
        const bool staleSeen = __asan_address_is_poisoned(block);
        sqlite3_free(next);
        QVERIFY2(staleSeen, "a read of the block just freed goes unseen: it was handed out again");
        QVERIFY2(pastEndSeen, "a read just past the bytes asked for goes unseen");
#endif
    }

    // Held back, freed blocks are still given back in the end: once enough
    // was carved after them and nothing is held, the region starts again.
    void heldBlocksGivenBackInTheEnd()
    {
        if (!SqliteMemory::holdsFreedBlocks())
            QSKIP("freed blocks are reused at once in this build");
        const SqliteMemory::Usage start = SqliteMemory::usage();
        QCOMPARE(start.liveBlocks, std::size_t(0));
        std::size_t used = start.usedBytes;
        bool givenBack = false;
        for (int i = 0; i < 2000 && !givenBack; ++i) {
            void *block = sqlite3_malloc(131072);
            QVERIFY(block);
            sqlite3_free(block);
            const SqliteMemory::Usage now = SqliteMemory::usage();
            givenBack = now.releases > start.releases;
            if (!givenBack)
                QVERIFY2(now.usedBytes > used, "a freed block was handed out again at once");
            used = now.usedBytes;
        }
        QVERIFY(givenBack);
        QCOMPARE(SqliteMemory::usage().usedBytes, std::size_t(0));
    }

    // A block freed twice, or freed by a pointer into it, stops the process
    // rather than corrupt the region for every block after it.
    void badFreeStops_data()
    {
        QTest::addColumn<bool>("twice");
        QTest::newRow("freed twice") << true;
        QTest::newRow("freed from inside") << false;
    }
    void badFreeStops()
    {
        QFETCH(bool, twice);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGABRT, SIG_DFL); // no test framework's crash report from here
            auto *block = static_cast<char *>(sqlite3_malloc(4096));
            void *other = sqlite3_malloc(4096); // so the first free leaves the region in use
            sqlite3_free(twice ? block : block + 32);
            if (twice)
                sqlite3_free(block);
            sqlite3_free(other);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, "the bad free went unnoticed");
    }

    // A store far larger than SQLite's default cache, some rows gathered from
    // overflow pages: every grant comes back whole, and the region is empty
    // and given back once the scan is done.
    void largeStoreReadWhole()
    {
        ScannerFixture f;
        const int rows = 9000;
        const QString database = largeStore(f, QStringLiteral("TCC.db"), rows, 97);
        const std::size_t releases = SqliteMemory::usage().releases;
        const ScanResult result = f.scanner({database}).scan();
        QVERIFY(result.issues.isEmpty());
        QCOMPARE(result.grants.size(), qsizetype(rows));
        int longClients = 0;
        for (const Grant &grant : result.grants) {
            const qsizetype dot = grant.client.indexOf(u'.', 16);
            const int i = grant.client.mid(16, dot < 0 ? -1 : dot - 16).toInt();
            QVERIFY(grant.client.startsWith(QStringLiteral("com.example.tool%1").arg(i)));
            if (dot >= 0) {
                ++longClients;
                QCOMPARE(i % 97, 0);
                QCOMPARE(grant.client.size() - dot - 1, qsizetype(3000 + i % 5000));
                QVERIFY(grant.client.endsWith(QChar(u'é')));
            }
            QCOMPARE(grant.rawFields().value(QStringLiteral("last_modified")), QString::number(1700000000 + i));
        }
        QCOMPARE(longClients, (rows + 96) / 97);
        const SqliteMemory::Usage after = SqliteMemory::usage();
        QVERIFY(after.reserved);
        QCOMPARE(after.liveBlocks, std::size_t(0));
        if (!SqliteMemory::holdsFreedBlocks())
            QVERIFY(after.releases > releases);
    }

    // Scans on several threads at once, each of its own store, as tests and
    // a busy app may: each is read whole, and nothing is left held.
    void scansOnSeveralThreads()
    {
        ScannerFixture f;
        constexpr int threads = 4;
        QStringList stores;
        for (int t = 0; t < threads; ++t)
            stores.append(largeStore(f, QStringLiteral("TCC-%1.db").arg(t), 2500 + 500 * t, 41));
        std::atomic<int> wrong{0};
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                TCCScanner scanner = f.scanner({stores.at(t)});
                for (int round = 0; round < 4; ++round) {
                    const ScanResult result = scanner.scan();
                    if (!result.issues.isEmpty() || result.grants.size() != 2500 + 500 * t)
                        ++wrong;
                }
            });
        }
        for (std::thread &thread : running)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(SqliteMemory::usage().liveBlocks, std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(SqliteMemoryTest)
#include "tst_sqlitememory.moc"
