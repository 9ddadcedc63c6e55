#include "SearchMatcher.h"
#include "TextQuery.h"

#include <QTest>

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
};

QTEST_GUILESS_MAIN(SearchMatcherTest)
#include "tst_searchmatcher.moc"
