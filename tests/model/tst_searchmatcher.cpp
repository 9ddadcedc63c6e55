#include "SearchMatcher.h"
#include "TextQuery.h"

#include <QTest>

#include <algorithm>

using namespace qm;

class SearchMatcherTest : public QObject {
    Q_OBJECT

private slots:
    // The matcher remembers each text buffer it was asked about; whatever it
    // remembers, its answer is the query's own, asked again or not, over
    // enough texts that its table grows many times.
    void answersAsTheQueryDoes()
    {
        const QString typed = QStringLiteral("7 e");
        const TextQuery query(typed);
        SearchMatcher matcher(typed);
        QStringList texts;
        for (int i = 0; i < 5000; ++i)
            texts.append(QStringLiteral("App %1 %2").arg(i).arg(i % 3 ? QStringLiteral("É") : QStringLiteral("e")));
        int found = 0;
        for (int round = 0; round < 2; ++round) {
            for (const QString &text : std::as_const(texts)) {
                QCOMPARE(matcher.matches(text), query.matches(text));
                found += matcher.matches(text) ? 1 : 0;
            }
        }
        QVERIFY(found > 0 && found < 2 * texts.size());
    }

    // Two texts on one buffer, one a prefix of the other, are two texts.
    void oneBufferTwoLengths()
    {
        static const QChar buffer[] = {u'M', u'a', u'i', u'l', u' ', u'x', u'y'};
        const QString shorter = QString::fromRawData(buffer, 4);
        const QString longer = QString::fromRawData(buffer, 7);
        SearchMatcher matcher(QStringLiteral("xy"));
        QVERIFY(!matcher.matches(shorter));
        QVERIFY(matcher.matches(longer));
        QVERIFY(!matcher.matches(shorter));
        QVERIFY(SearchMatcher(QString()).matches(shorter));
        FoldedTexts folds;
        SearchMatcher kept(QStringLiteral("xy"), &folds);
        QVERIFY(!kept.matches(shorter));
        QVERIFY(kept.matches(longer));
        QVERIFY(!kept.matches(shorter));
    }

    // Folds kept from one search to the next answer as the queries do: for
    // texts met before and new ones, each query typed and taken back, and
    // under a locale that folds otherwise (Turkish: "I" is "ı"), which the
    // folds made under the first do not answer for.
    void keptFoldsAnswerAsEachQueryDoes()
    {
        const QLocale before;
        QStringList texts;
        for (int i = 0; i < 300; ++i)
            texts.append(QStringLiteral("IMAGE %1 É").arg(i));
        FoldedTexts folds;
        const auto sameAsQueries = [&](const QStringList &queries) {
            for (const QString &typed : queries) {
                const TextQuery query(typed);
                const SearchMatcher matcher(typed, &folds);
                for (const QString &text : std::as_const(texts)) {
                    if (matcher.matches(text) != query.matches(text))
                        return typed + QStringLiteral(" on ") + text;
                }
                texts.append(QStringLiteral("IMAGE new ") + typed);
            }
            return QString();
        };
        QCOMPARE(sameAsQueries({QStringLiteral("ima"), QStringLiteral("im"), QStringLiteral(""),
                                QStringLiteral("é"), QStringLiteral("12"), QStringLiteral("imag")}),
                 QString());
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QVERIFY(!TextQuery(QStringLiteral("ima")).matches(texts.first()));
        const QString turkish = sameAsQueries({QStringLiteral("ima"), QStringLiteral("ıma")});
        QLocale::setDefault(before);
        QCOMPARE(turkish, QString());
    }

    // Rows made again keep the folds of the texts they share with the rows
    // before; the texts no one holds any longer go, and a text made later on
    // a buffer one of them had is folded as itself, not answered for by the
    // fold of the text that went.
    void foldsOfTextsHeldElsewhereAreKept()
    {
        QStringList texts;
        for (int i = 0; i < 400; ++i)
            texts.append(QStringLiteral("Mail %1").arg(i));
        FoldedTexts folds;
        const auto sameAsQuery = [&](const QString &typed) {
            const TextQuery query(typed);
            const SearchMatcher matcher(typed, &folds);
            for (const QString &text : std::as_const(texts)) {
                if (matcher.matches(text) != query.matches(text))
                    return typed + QStringLiteral(" on ") + text;
            }
            return QString();
        };
        QCOMPARE(sameAsQuery(QStringLiteral("mail 1")), QString());
        QCOMPARE(folds.size(), 400);

        texts.remove(0, 300);
        folds.keepHeldElsewhere();
        QCOMPARE(folds.size(), 100);
        QCOMPARE(sameAsQuery(QStringLiteral("mail 3")), QString());
        // New texts, likely on the buffers of those that went.
        for (int i = 0; i < 300; ++i)
            texts.append(QStringLiteral("Note %1").arg(i));
        QCOMPARE(sameAsQuery(QStringLiteral("note 1")), QString());
        QCOMPARE(sameAsQuery(QStringLiteral("mail")), QString());
        QCOMPARE(folds.size(), 400);

        texts.clear();
        folds.keepHeldElsewhere();
        QCOMPARE(folds.size(), 0);
    }

    // The index of many items' texts answers as each text asked alone does:
    // a query never found across two texts or two items, a query on an
    // item's last text, items with no text or an empty one, the separator in
    // a text or in the query, each query typed and taken back over one index.
    void indexAnswersAsEachTextDoes_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char *typed : {"", "a", "ab", "bc", "cd", "é", "E", "zz", "app 1", "x", " ", "ﬀ"})
            QTest::newRow(typed) << QString::fromUtf8(typed);
        QTest::newRow("line break") << QStringLiteral("1\nsec");
        QTest::newRow("separator") << QString(QChar(0xFFFF));
        QTest::newRow("separator between") << QStringLiteral("b") + QChar(0xFFFF) + QStringLiteral("c");
    }

    void indexAnswersAsEachTextDoes()
    {
        QFETCH(QString, typed);
        QList<QStringList> items{
            {QStringLiteral("ab"), QStringLiteral("cd")},
            {QStringLiteral("Éclair"), QStringLiteral("com.example.eclair")},
            {},
            {QString(), QStringLiteral("x")},
            {QStringLiteral("app 1\nsecond line"), QStringLiteral("b") + QChar(0xFFFF) + QStringLiteral("c")},
            {QStringLiteral("ab")},
            {QStringLiteral("cd"), QStringLiteral("E\u0301")},
        };
        for (int i = 0; i < 200; ++i)
            items.append({QStringLiteral("App %1").arg(i), QStringLiteral("com.example.a%1b").arg(i)});
        FoldedTexts folds;
        SearchIndex index;
        const auto eachText = [&items](qsizetype i, const auto &add) {
            for (const QString &text : items.at(i))
                add(text);
        };
        for (const QString &query : {typed, QString(), typed}) {
            const SearchMatcher matcher(query, &folds);
            const std::vector<char> found = index.matching(matcher, items.size(), eachText);
            QCOMPARE(qsizetype(found.size()), items.size());
            for (qsizetype i = 0; i < items.size(); ++i) {
                const bool alone = std::any_of(items.at(i).cbegin(), items.at(i).cend(),
                                               [&](const QString &text) { return TextQuery(query).matches(text); })
                    || TextQuery(query).isEmpty();
                QVERIFY2(bool(found[size_t(i)]) == alone,
                         qPrintable(QStringLiteral("item %1 for \"%2\"").arg(i).arg(query)));
            }
        }
    }

    // An index made under one locale is made again under another, and when
    // its owner clears it for other items.
    void indexFollowsTheLocaleAndItsItems()
    {
        const QLocale before;
        QStringList items{QStringLiteral("IMAGE"), QStringLiteral("Mail")};
        SearchIndex index;
        const auto found = [&](const QString &typed) {
            const std::vector<char> kept = index.matching(SearchMatcher(typed), items.size(),
                                                          [&items](qsizetype i, const auto &add) { add(items.at(i)); });
            QString out;
            for (const char k : kept)
                out += k ? QLatin1Char('1') : QLatin1Char('0');
            return out;
        };
        QCOMPARE(found(QStringLiteral("ima")), QStringLiteral("10"));
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        const QString turkish = found(QStringLiteral("ıma"));
        QLocale::setDefault(before);
        QCOMPARE(turkish, QStringLiteral("10"));
        QCOMPARE(found(QStringLiteral("ima")), QStringLiteral("10"));
        items = {QStringLiteral("Maps"), QStringLiteral("Image Capture")};
        index.clear();
        QCOMPARE(found(QStringLiteral("ima")), QStringLiteral("01"));
    }
};

QTEST_GUILESS_MAIN(SearchMatcherTest)
#include "tst_searchmatcher.moc"
