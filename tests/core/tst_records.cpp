/*
 * Checks the records of the core and their helpers: the keys and flags of grants, the names and
 * identifiers of apps, default paths, dates, and the two text orders. Expected results are either
 * written out or worked out a second way, as when ranks are compared with those of a fresh sort.
 * Most grant tests start from one base grant and change a field at a time, so a failure points at
 * that field. Methods ending in _data fill a table, and Qt Test calls the method of the same name
 * once for each row. Only the test of ranking across calls depends on what earlier calls left
 * behind, so its rounds must stay in one loop.
 */
#include "Grant.h"
#include "TestGrant.h"
#include "IsoDate.h"
#include "ScanResult.h"
#include "TCCDatabasePaths.h"
#include "TCCScannerOptions.h"
#include "TextOrder.h"
#include "TextRanks.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

using namespace qm;

namespace {

// The base grant of several tests. The written-out keys below depend on its service, client and
// database path, so a change to one of these needs new expected texts. Each call builds a grant of
// its own, which a test may alter freely.
Grant cameraGrant()
{
    return qm::test::TestGrant(QStringLiteral("kTCCServiceCamera"), QStringLiteral("com.example.app"))
        .in(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"))
        .unnamed()
        .noBundleIdentifier()
        .withRank(70);
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void journalKeyAndIdVectors()
    {
        Grant g = cameraGrant();
        // The parts are service, identity kind, client and automation target, each passed through
        // keyPart and joined by dots. This grant has no target, so the last part is empty and the
        // key ends in a dot.
        QCOMPARE(g.journalKey(), QStringLiteral("a1RDQ1NlcnZpY2VDYW1lcmE=.YnVuZGxlSWRlbnRpZmllcg==.Y29tLmV4YW1wbGUuYXBw."));
        // The id is the key part of the source database, a dot, and then the whole journal key.
        QCOMPARE(g.id(), QStringLiteral("L0xpYnJhcnkvQXBwbGljYXRpb24gU3VwcG9ydC9jb20uYXBwbGUuVENDL1RDQy5kYg==.")
                             + g.journalKey());

        g.service = QStringLiteral("kTCCServiceAppleEvents");
        // With a name, an identifier and a path all set, the target is keyed by its identifier
        // alone. It fills the last part, so the key no longer ends in a dot.
        g.automationTarget = AppIdentity{QStringLiteral("Finder"), QStringLiteral("com.apple.finder"), QStringLiteral("/x")};
        QCOMPARE(g.journalKey(), QStringLiteral("a1RDQ1NlcnZpY2VBcHBsZUV2ZW50cw==.YnVuZGxlSWRlbnRpZmllcg==."
                                                "Y29tLmV4YW1wbGUuYXBw.Y29tLmFwcGxlLmZpbmRlcg=="));

        // A target with neither identifier nor path keys as "(unknown)", not as empty.
        g.automationTarget = AppIdentity{QStringLiteral("Named only"), std::nullopt, std::nullopt};
        QVERIFY(g.journalKey().endsWith(QStringLiteral(".KHVua25vd24p")));
    }

    // The journal key shares the id's memory, yet acts as a text of its own:
    // it ends in a null, outlives its grant, and a change to it stays in it.
    void journalKeyStandsAlone()
    {
        QString key;
        QString id;
        {
            // The block destroys the grant before its texts are read, so a key that merely pointed
            // into the grant's memory would be caught out.
            const Grant g = cameraGrant();
            key = g.journalKey();
            id = g.id();
        }
        const QString expected = QStringLiteral("a1RDQ1NlcnZpY2VDYW1lcmE=.YnVuZGxlSWRlbnRpZmllcg==.Y29tLmV4YW1wbGUuYXBw.");
        QCOMPARE(key, expected);
        // Reads the unit just past the text, where utf16() promises a null. A view into longer
        // text would have some other character there.
        QCOMPARE(int(key.utf16()[key.size()]), 0);
        QCOMPARE(qHash(key), qHash(expected));
        // The copy shares its characters with key until the append detaches it. Both changes, one
        // at the end and one at the start, must therefore leave key and id as they were.
        QString changed = key;
        changed.append(QLatin1Char('x'));
        changed[0] = QLatin1Char('b');
        QCOMPARE(key, expected);
        QVERIFY(id.endsWith(QLatin1Char('.') + expected));
        QCOMPARE(changed, QStringLiteral("b") + expected.mid(1) + QLatin1Char('x'));
        // Shortening the key must not write a terminator into memory shared with the id. The key
        // is the id's tail, so such a write would replace the id's final dot.
        key.chop(1);
        QVERIFY(id.endsWith(QLatin1Char('.') + expected));
    }

    // Everything changed in b can differ between two scans of the same permission, so neither key
    // may depend on it. The source database tells ids apart but not journal keys, so the same
    // permission in two databases shares one journal key.
    void keyIgnoresStateAndSourceOnlyInId()
    {
        const Grant a = cameraGrant();
        Grant b = a;
        b.state = QStringLiteral("denied");
        b.lastModified = QStringLiteral("2024-01-01T00:00:00Z");
        b.raw.insert(QStringLiteral("auth_value"), QStringLiteral("0"));
        b.app = AppIdentity{QStringLiteral("Other"), std::nullopt, std::nullopt};
        QCOMPARE(b.journalKey(), a.journalKey());
        QCOMPARE(b.id(), a.id());

        Grant c = a;
        c.sourceDatabase = QStringLiteral("/home/u/Library/Application Support/com.apple.TCC/TCC.db");
        QCOMPARE(c.journalKey(), a.journalKey());
        QVERIFY(c.id() != a.id());
    }

    // Grants of several stores and services, met in any order on one
    // thread, each keyed by its own fields and none by the grant before it.
    void keysOfMixedGrants()
    {
        const QStringList stores{QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"),
                                 QStringLiteral("/Users/u/Library/Application Support/com.apple.TCC/TCC.db")};
        const QStringList services{QStringLiteral("kTCCServiceCamera"), QStringLiteral("kTCCServiceMicrophone"),
                                   QString()};
        // The fields change at different paces, so neighbours share some and differ in others.
        // Rounds 4 and 5 both use the first store, but go from the microphone service to the empty
        // one, from app4 to app0 and from a path to a bundle identifier; round 6 then changes the
        // store. A part wrongly carried over from the grant before would show.
        for (int i = 0; i < 24; ++i) {
            Grant g = qm::test::TestGrant(services.at(i % 3), QStringLiteral("com.example.app%1").arg(i % 5))
                          .in(stores.at((i / 2) % 2));
            g.identityKind = i % 4 == 0 ? QStringLiteral("path") : QStringLiteral("bundleIdentifier");
            // Builds the expected key part by part. The empty service gives an empty first part,
            // so that key begins with a dot, and the final dot stands before the absent target.
            const QString journal = keyPart(g.service) + QLatin1Char('.') + keyPart(g.identityKind)
                + QLatin1Char('.') + keyPart(g.client) + QLatin1Char('.');
            QCOMPARE(g.journalKey(), journal);
            QCOMPARE(g.id(), keyPart(g.sourceDatabase) + QLatin1Char('.') + journal);
        }
    }

    void keyPartForms()
    {
        // An absent value and an empty one give the same empty part, so a key can't tell them
        // apart.
        QCOMPARE(keyPart(std::nullopt), QString());
        QCOMPARE(keyPart(QString()), QString());
        // The part is Base64 of the UTF-8 bytes. The é takes two bytes, which makes five in all
        // and leaves one padding sign.
        QCOMPARE(keyPart(QStringLiteral("caf\u00e9")), QStringLiteral("Y2Fmw6k="));
        // 200 characters are well past the 76 at which some Base64 writers break lines. The dot
        // must stay out of each part because it separates them.
        const QString longText(200, QLatin1Char('x'));
        QVERIFY(!keyPart(longText).contains(QLatin1Char('\n')));
        QVERIFY(!keyPart(longText).contains(QLatin1Char('.')));
    }

    void identityFallbacks()
    {
        // The fields are name, identifier and path, in that order. The extra parentheses are
        // needed because the preprocessor would otherwise split the macro's arguments at the
        // commas within the braces.
        QCOMPARE((AppIdentity{std::nullopt, std::nullopt, QStringLiteral("/p")}).bestDisplayName(), QStringLiteral("/p"));
        QCOMPARE(AppIdentity{}.bestDisplayName(), QStringLiteral("(unresolved)"));
        // An empty name is still a name: only an absent one falls through to the next field, so
        // "id" is not used here.
        QCOMPARE((AppIdentity{QString(""), QStringLiteral("id"), std::nullopt}).bestDisplayName(), QString(""));
        QCOMPARE((AppIdentity{QStringLiteral("n"), QStringLiteral("id"), QStringLiteral("/p")}).bestIdentifier(),
                 QStringLiteral("id"));
        QCOMPARE((AppIdentity{QStringLiteral("n"), std::nullopt, QStringLiteral("/p")}).bestIdentifier(),
                 QStringLiteral("/p"));
        QCOMPARE((AppIdentity{QStringLiteral("n"), std::nullopt, std::nullopt}).bestIdentifier(),
                 QStringLiteral("(unknown)"));
        // hasIdentifier answers as bestIdentifier compared, fallbacks and an empty identifier included.
        const QList<AppIdentity> identities{{QStringLiteral("n"), QStringLiteral("id"), QStringLiteral("/p")},
                                            {QStringLiteral("n"), std::nullopt, QStringLiteral("/p")},
                                            {QStringLiteral("n"), std::nullopt, std::nullopt},
                                            {std::nullopt, QString(""), QStringLiteral("/p")}};
        for (const AppIdentity &identity : identities) {
            for (const QString &key : {QStringLiteral("id"), QStringLiteral("/p"), QStringLiteral("(unknown)"), QString()})
                QCOMPARE(identity.hasIdentifier(key), identity.bestIdentifier() == key);
        }
    }

    void derivedFlags()
    {
        // The base grant sets no reason and is not automatic. Of the values tried, 11 makes it so
        // and 2 takes it back, which shows that the flag is worked out anew from the field on each
        // call.
        Grant g = cameraGrant();
        QVERIFY(!g.isAutomaticGrant());
        g.authReason = 11;
        QVERIFY(g.isAutomaticGrant());
        g.authReason = 2;
        QVERIFY(!g.isAutomaticGrant());
        QVERIFY(g.isEverydayPermission());
        g.service = QStringLiteral("Notifications");
        QVERIFY(g.isEverydayPermission());
        g.service = QStringLiteral("kTCCServicePostEvent");
        QVERIFY(!g.isEverydayPermission());
        // A service the catalogue lacks must count as not everyday, so that an unfamiliar
        // permission isn't taken for a common one.
        g.service = QStringLiteral("kTCCServiceNotInCatalogue");
        QVERIFY(!g.isEverydayPermission());
        // A negative rank has a band of its own and does not fall into the lowest one.
        g.riskRank = -1;
        QCOMPARE(g.riskBand(), RiskBand::unknown);
        // Limited access counts as granted, while a state that could not be interpreted does not.
        QVERIFY(Grant::isGrantedState(QStringLiteral("limited")));
        QVERIFY(!Grant::isGrantedState(QStringLiteral("unknown(7)")));
    }

    void defaultPaths()
    {
        // The home folder is joined as given, so its trailing slash leaves a double one, which the
        // file system reads as a single slash. The user's database comes before the system's.
        const QStringList paths = TCCDatabasePaths::defaults(QStringLiteral("/Users/me/"));
        QCOMPARE(paths, (QStringList{QStringLiteral("/Users/me//Library/Application Support/com.apple.TCC/TCC.db"),
                                     QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")}));
        QCOMPARE(TCCDatabasePaths::locationDefaults(), QStringList{QStringLiteral("/var/db/locationd/clients.plist")});
        QCOMPARE(TCCDatabasePaths::notificationDefaults(QStringLiteral("/Users/me")),
                 QStringList{QStringLiteral("/Users/me/Library/Preferences/com.apple.ncprefs.plist")});
        // Options made without arguments must already hold both paths. The home folder depends on
        // who runs the test, so only the end of the first path is compared.
        const TCCScannerOptions options;
        QCOMPARE(options.databasePaths.size(), 2);
        QVERIFY(options.databasePaths.first().endsWith(QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")));
    }

    void isoDates_data()
    {
        // Qt Test turns a streamed character literal into a QString, so this column has to be of
        // that type.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "2024-05-01T12:34:56Z" << true;
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << true;
        // One form alone is read: whole seconds, a capital T and a capital Z. Other spellings of
        // the same moment are refused, so equal moments can't arrive as different texts.
        QTest::newRow("fraction") << "2024-05-01T12:34:56.5Z" << false;
        QTest::newRow("offset") << "2024-05-01T12:34:56+00:00" << false;
        QTest::newRow("no zone") << "2024-05-01T12:34:56" << false;
        QTest::newRow("lower z") << "2024-05-01T12:34:56z" << false;
        QTest::newRow("space") << "2024-05-01 12:34:56Z" << false;
        // 2023 is not divisible by four and has no 29 February, so the calendar is checked as well
        // as the shape.
        QTest::newRow("not leap") << "2023-02-29T00:00:00Z" << false;
        QTest::newRow("hour 24") << "2024-05-01T24:00:00Z" << false;
        // The sign keeps the year four characters wide. A check of length and separators, followed
        // by a number reader that accepts signs, would let this through.
        QTest::newRow("sign") << "+024-05-01T12:34:56Z" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isoDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto parsed = IsoDate::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // Formatting an accepted text gives it back unchanged, which holds because no other
        // spelling is accepted.
        if (valid)
            QCOMPARE(IsoDate::format(*parsed), text);
    }

    void isoDateFormatting()
    {
        // One o'clock at an offset of 3600 seconds is midnight in UTC. The 999 milliseconds are
        // cut off, as rounding would give 00:00:01.
        const QDateTime local(QDate(2024, 1, 1), QTime(1, 0, 0, 999), QTimeZone(3600));
        QCOMPARE(IsoDate::format(local), QStringLiteral("2024-01-01T00:00:00Z"));
        QCOMPARE(IsoDate::formatSecondsSinceEpoch(0), QStringLiteral("1970-01-01T00:00:00Z"));
        // A count of seconds this large overflows when turned into milliseconds. The answer must
        // be an empty text, not a date that wrapped around.
        QCOMPARE(IsoDate::formatSecondsSinceEpoch(std::numeric_limits<qint64>::max()), QString());
        // The first second that needs a five-digit year; one second less is still
        // 9999-12-31T23:59:59Z.
        QCOMPARE(IsoDate::formatSecondsSinceEpoch(253402300800LL), QString()); // year 10000
    }

    // Ranks stand for the texts in a sort: equal ranks exactly where the
    // order finds the texts equal, whatever buffers hold them.
    void textRanks_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("ranks");
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        // Ranks start at 0 and leave no gaps after equal texts: the empty text is 0, "B" 1, "a" 2,
        // both "b" 3, and U+FFFD 4, not 5.
        QTest::newRow("plain: case apart, code points")
            << QStringList{"b", "B", "a", "b", "", "\uFFFD"} << "plain" << QList<int>{3, 1, 2, 3, 0, 4};
        QTest::newRow("plain: composed and decomposed forms equal")
            << QStringList{composed, decomposed, "cafe", composed} << "plain" << QList<int>{1, 1, 0, 1};
        // Lower-casing leaves two distinct texts, so two ranks. Without it the four texts would
        // all differ in plain order and take ranks 0 to 3.
        QTest::newRow("plain, lower-cased first")
            << QStringList{"Beta", "alpha", "BETA", "Alpha"} << "lower" << QList<int>{1, 0, 1, 0};
        QTest::newRow("localized: case ignored")
            << QStringList{"zed", "Apple", "Zed", "banana", "apple"} << "localized" << QList<int>{2, 0, 2, 1, 0};
        QTest::newRow("nothing") << QStringList{} << "plain" << QList<int>{};
    }
    void textRanks()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, order);
        QFETCH(QList<int>, ranks);
        // Each text twice: once as listed, once as a copy in a buffer of its own.
        QStringList twice = texts;
        // Building from a pointer and a length copies the characters, whereas appending text
        // itself would share its buffer. Equal ranks then can't come from comparing buffers alone.
        for (const QString &text : texts)
            twice.append(QString(text.constData(), text.size()));
        // The ranking functions fetch texts by index through this callback, which returns each by
        // value.
        const auto at = [&twice](size_t i) { return twice.at(qsizetype(i)); };
        std::vector<int> found;
        if (order == QLatin1String("plain"))
            found = TextOrder::plainRanks(size_t(twice.size()), at);
        else if (order == QLatin1String("lower"))
            found = TextOrder::plainRanks(size_t(twice.size()), at, [](const QString &text) { return text.toLower(); });
        else
            found = TextOrder::localizedRanks(size_t(twice.size()), at);
        // The second half holds the same texts again, so the expected ranks are simply repeated.
        QCOMPARE(QList<int>(found.begin(), found.end()), ranks + ranks);
    }

    // Ranking again at one place reuses the order found last time there:
    // whatever texts come and go between calls, the ranks equal a fresh sort.
    void textRanksAcrossCalls_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("plain") << "plain";
        QTest::newRow("localized") << "localized";
        QTest::newRow("plain, as they are and lower-cased at once") << "both";
    }
    void textRanksAcrossCalls()
    {
        QFETCH(QString, order);
        // Chosen to collide: case pairs, composed and decomposed accents, and texts where one is
        // the start of another. Small draws then often hold texts that one order finds equal and
        // the other doesn't.
        const QStringList pool{"",      "a",      "A",      "b",      "B",     "ab",        "aB",         "Ab",
                               "zeta",  "Zeta",   "caf\u00e9", "cafe\u0301", "cafe", "\u00c9tude", "E\u0301tude",
                               "etude", "\u65e5\u672c", "\u00df", "ss",      "\U0001F600", "\uFFFD", "10", "9"};
        const auto compare = order == QLatin1String("localized") ? &TextOrder::localizedCompare : &TextOrder::plainCompare;
        // The fixed seed makes every run draw the same texts, so a failure can be repeated.
        QRandomGenerator random(20261215);
        for (int round = 0; round < 200; ++round) {
            // A few texts dropped or added each round, now and then a whole new set.
            QStringList texts;
            // The upper bound is excluded, so a round has 1 to 11 texts. Every seventeenth round,
            // from round 0 on, may also have none, which tests ranking an empty list between
            // filled ones. Texts are drawn with repeats.
            const int count = int(random.bounded(round % 17 == 0 ? 0 : 1, 12));
            for (int i = 0; i < count; ++i)
                texts.append(pool.at(random.bounded(int(pool.size()))));
            const auto at = [&texts](size_t i) { return texts.at(qsizetype(i)); };
            if (order == QLatin1String("both")) {
                const auto lower = [](const QString &text) { return text.toLower(); };
                // One call yields two sets of ranks, for the texts as they are and for their
                // lower-cased forms. Each is checked against its own fresh sort, so a mix-up
                // between the two would show.
                const auto [asTheyAre, lowered] = TextOrder::plainRanksTwice(size_t(texts.size()), at, lower);
                QStringList lowerTexts;
                // The constant view keeps the loop from detaching the shared list.
                for (const QString &text : std::as_const(texts))
                    lowerTexts.append(lower(text));
                QVERIFY(asTheyAre == TextOrder::sortedRanks(std::vector<QString>(texts.begin(), texts.end()), compare));
                QVERIFY2(lowered
                             == TextOrder::sortedRanks(std::vector<QString>(lowerTexts.begin(), lowerTexts.end()), compare),
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(texts.join(u'|'))));
                continue;
            }
            const std::vector<int> found = order == QLatin1String("plain")
                ? TextOrder::plainRanks(size_t(texts.size()), at)
                : TextOrder::localizedRanks(size_t(texts.size()), at);
            // The fresh sort gets its own copy of the texts and the plain comparison function, and
            // serves as the reference for the faster ranking.
            const std::vector<int> expected =
                TextOrder::sortedRanks(std::vector<QString>(texts.begin(), texts.end()), compare);
            QVERIFY2(found == expected, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(texts.join(u'|'))));
        }
    }

    // The bytes that sort texts side by side order every pair as plain order does.
    void plainSortKeysOrderAsPlainOrder()
    {
        // Holds the borders where byte order could part from plain order: U+007F and U+0080, where
        // UTF-8 goes from one byte to two; U+E000 and U+FFFF, which UTF-16 order puts after astral
        // characters; and lone surrogates, which have no valid UTF-8 form. One text that is
        // another plus a final dot checks that the shorter sorts first.
        const QStringList pool{"",      "a",      "A",      "b",      "B",     "ab",        "aB",         "Ab",
                               "zeta",  "caf\u00e9", "cafe\u0301", "cafe", "\u00c9tude", "E\u0301tude", "etude",
                               "\u65e5\u672c", "\u00df", "ss", "\U0001F600", "\uFFFD", "\uFFFF", "\uE000", "10", "9",
                               "a\u0000b", "a\u007f", "a\u0080", "a2VlcA==.cGF0aA==.", "a2VlcA==.cGF0aA==",
                               QString(QChar(0xd83d)), QStringLiteral("x") + QChar(0xde00)};
        QList<QByteArray> keys;
        for (const QString &text : pool) {
            // The key is appended, so bytes already in the buffer must survive. The prefix is 11
            // bytes long, and slicing those off leaves the key alone.
            QByteArray key("prefix kept");
            TextOrder::appendPlainSortKey(key, text);
            QVERIFY(key.startsWith("prefix kept"));
            keys.append(key.sliced(11));
        }
        // Comparisons promise only a sign, not a size, so both results are reduced to -1, 0 or 1
        // before they are matched.
        const auto sign = [](int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; };
        // Every pair is tried both ways round, and each text against itself. Texts that plain
        // order finds equal, such as the two forms of café, must therefore give identical bytes.
        for (qsizetype i = 0; i < pool.size(); ++i) {
            for (qsizetype j = 0; j < pool.size(); ++j) {
                QVERIFY2(sign(TextOrder::plainCompare(pool.at(i), pool.at(j))) == sign(QByteArrayView(keys.at(i)).compare(keys.at(j))),
                         qPrintable(QStringLiteral("%1 against %2").arg(i).arg(j)));
            }
        }
    }

    void textOrders()
    {
        // Plain order: code points, case first, composed and decomposed forms equal.
        QVERIFY(TextOrder::plainLess(QStringLiteral("B"), QStringLiteral("a")));
        QCOMPARE(TextOrder::plainCompare(QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")), 0);
        // An astral character sorts after U+FFFD in code-point order, unlike UTF-16 order.
        QVERIFY(TextOrder::plainLess(QStringLiteral("\uFFFD"), QString::fromUcs4(U"\U0001F600")));
        // Localized order ignores case.
        QVERIFY(TextOrder::localizedLess(QStringLiteral("apple"), QStringLiteral("Banana")));
        QCOMPARE(TextOrder::localizedCompare(QStringLiteral("Zed"), QStringLiteral("zed")), 0);
    }
};

// Defines the program's main function, so this test has to be built as an executable of its own.
// It needs no display.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
