#include "TextMerge.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace qm;

class TextMergeTest : public QObject {
    Q_OBJECT

private slots:
    // The note typed over `base`, laid into the note the file holds.
    void merge_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");

        QTest::newRow("only this copy typed") << "hi" << "hi" << "hi there" << "hi there";
        QTest::newRow("only the other copy saved") << "hi" << "hi there" << "hi" << "hi there";
        QTest::newRow("both typed the same") << "a" << "a b" << "a b" << "a b";
        QTest::newRow("both added at the end: the file's first, each once")
            << "Needed" << "Needed b1" << "Needed a1" << "Needed b1 a1";
        QTest::newRow("a word still being typed is not split") << "X a1" << "X a1 b" << "X a12" << "X a12 b";
        QTest::newRow("the other copy added before a word being typed") << "X a1" << "X b a1" << "X a12"
                                                                         << "X b a12";
        QTest::newRow("changes far apart") << "one two three" << "zero one two three" << "one two three four"
                                           << "zero one two three four";
        QTest::newRow("the same word changed both ways: both stand") << "the cat sat" << "the dog sat"
                                                                     << "the cow sat" << "the dog cow sat";
        QTest::newRow("an empty note typed into by both: a blank line between") << "" << "b1" << "a1x"
                                                                               << "b1\n\na1x";
        QTest::newRow("a cleared note retyped while the other copy saved")
            << "old" << "Camera for Zoom" << "new" << "Camera for Zoom\n\nnew";
        QTest::newRow("cleared here, changed there: the other copy's text is kept") << "old" << "old and more" << ""
                                                                                  << " and more";
        QTest::newRow("a deletion here, an addition there") << "a b c" << "a b c d" << "a c" << "a c d";
        QTest::newRow("lines added by both") << "first\n" << "first\nsecond\n" << "first\nthird\n"
                                             << "first\nsecond\nthird\n";
        QTest::newRow("a paste the journal refused, edited away") << "Needed<huge paste>" << "Needed"
                                                                  << "Needed for calls" << "Needed for calls";
        QTest::newRow("CJK characters are words of their own") << "日本" << "日本語" << "日本人" << "日本語人";
        QTest::newRow("right-to-left text") << "שלום" << "שלום עולם" << "שלום לך" << "שלום עולם לך";
        QTest::newRow("characters outside the basic plane") << "😀" << "😀 b" << "😀 a" << "😀 b a";
    }

    void merge()
    {
        QFETCH(QString, base);
        QFETCH(QString, theirs);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(TextMerge::merge(base, theirs, typed).text, saved);
        // Merging again what was already merged changes nothing.
        QCOMPARE(TextMerge::merge(typed, saved, typed).text, saved);
    }

    // The caret stays where the user was typing, whatever was laid around it.
    void caret_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("typedCaret");
        QTest::addColumn<QString>("beforeCaret");

        QTest::newRow("typing at the end, the other copy added at the end")
            << "X" << "X b1" << "X a1" << 4 << "X b1 a1";
        QTest::newRow("typing a word the other copy wrote after") << "X a1" << "X a1 b" << "X a12" << 5 << "X a12";
        QTest::newRow("typing at the start, text added at the end") << "hi" << "hi there" << "!hi" << 1 << "!";
        QTest::newRow("typing in the middle, text added before") << "one two" << "zero one two" << "one and two" << 7
                                                                 << "zero one and";
    }

    void caret()
    {
        QFETCH(QString, base);
        QFETCH(QString, theirs);
        QFETCH(QString, typed);
        QFETCH(int, typedCaret);
        QFETCH(QString, beforeCaret);
        const TextMerge::Merged merged = TextMerge::merge(base, theirs, typed, typedCaret);
        QCOMPARE(merged.text.left(merged.caret), beforeCaret);
    }

    void carryCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("beforeCaret");

        QTest::newRow("text added at the caret stays after it") << "X a1" << 4 << "X a1 b1" << "X a1";
        QTest::newRow("text added before the caret moves it") << "hi there" << 2 << "oh hi there" << "oh hi";
        QTest::newRow("text added after the caret leaves it") << "hi there" << 2 << "hi there you" << "hi";
        QTest::newRow("the caret's word replaced") << "a cat b" << 4 << "a dog b" << "a do";
        QTest::newRow("the same text") << "same" << 2 << "same" << "sa";
        QTest::newRow("the text emptied") << "gone" << 3 << "" << "";
        QTest::newRow("a caret past the end is at the end") << "ab" << 9 << "abc" << "abc";
    }

    void carryCaret()
    {
        QFETCH(QString, before);
        QFETCH(int, position);
        QFETCH(QString, after);
        QFETCH(QString, beforeCaret);
        QCOMPARE(after.left(TextMerge::carryCaret(before, position, after)), beforeCaret);
    }

    // Changes of any size, each kept once: no stretch of the note comes out
    // twice because one side changed much of it.
    void largeChanges_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");

        // Words from a small vocabulary, as a note repeats its words.
        const auto words = [](int count, quint32 seed, const QString &prefix = QStringLiteral("w")) {
            QRandomGenerator random(seed);
            QStringList out;
            for (int i = 0; i < count; ++i)
                out.append(prefix + QString::number(random.bounded(40)));
            return out;
        };

        const QStringList note = words(200, 1);
        QStringList oneWord = note;
        oneWord[100] = QStringLiteral("fixed");
        QStringList pasted = note;
        const QStringList paste = words(501, 2, QStringLiteral("p"));
        for (int i = 0; i < paste.size(); ++i)
            pasted.insert(10 + i, paste.at(i));
        QStringList both = pasted;
        both[100 + paste.size()] = QStringLiteral("fixed");
        const QString end = QStringLiteral(" end");
        QTest::newRow("501 words pasted against one word fixed")
            << note.join(' ') << oneWord.join(' ') << pasted.join(' ') + end << both.join(' ') + end;
        QTest::newRow("one word fixed against 501 words pasted")
            << note.join(' ') << pasted.join(' ') + end << oneWord.join(' ') << both.join(' ') + end;

        QStringList long700;
        QStringList rewritten;
        for (int i = 0; i < 700; ++i) {
            long700.append(QStringLiteral("old%1").arg(i));
            rewritten.append(QStringLiteral("new%1").arg(i));
        }
        QStringList added = long700;
        added.insert(350, QStringLiteral("added"));
        QStringList rewrittenAdded = rewritten;
        rewrittenAdded.insert(350, QStringLiteral("added"));
        QTest::newRow("700 words rewritten word by word against one word added")
            << long700.join(' ') << added.join(' ') << rewritten.join(' ') << rewrittenAdded.join(' ');
        QTest::newRow("one word added against 700 words rewritten word by word")
            << long700.join(' ') << rewritten.join(' ') << added.join(' ') << rewrittenAdded.join(' ');

        // About 1 MB, 2,000 edits a side (words replaced, added and taken
        // out), never next to the other side's.
        QStringList big = words(150000, 3);
        for (QString &word : big)
            word.append(QStringLiteral("abc"));
        QStringList mine = big;
        QStringList other = big;
        QStringList merged = big;
        QRandomGenerator random(4);
        // From the end, so that what is added or taken out moves no later place.
        for (int edit = 0, at = big.size() - 40; edit < 4000; ++edit, at -= 35 + random.bounded(3)) {
            QStringList &side = edit % 2 ? mine : other;
            const QString word = QStringLiteral("%1%2").arg(edit % 2 ? QLatin1Char('y') : QLatin1Char('t')).arg(edit);
            switch (edit / 2 % 3) {
            case 0:
                side[at] = word;
                merged[at] = word;
                break;
            case 1:
                side.insert(at, word);
                merged.insert(at, word);
                break;
            default:
                side.removeAt(at);
                merged.removeAt(at);
                break;
            }
        }
        QTest::newRow("1 MB, 2,000 edits a side")
            << big.join(' ') << other.join(' ') << mine.join(' ') << merged.join(' ');
    }

    void largeChanges()
    {
        QFETCH(QString, base);
        QFETCH(QString, theirs);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(TextMerge::merge(base, theirs, typed).text, saved);
    }

    // Two writers typing into one note, a letter at a time, each over the
    // note as it last saw it: every word of each stands once, in its order.
    void twoWritersKeepEveryWordOnce()
    {
        QString file = QStringLiteral("start");
        struct Writer {
            QString shown;
            qsizetype caret;
            QString prefix;
            QStringList typed;
        };
        Writer writers[2] = {{file, file.size(), QStringLiteral("a"), {}}, {file, file.size(), QStringLiteral("b"), {}}};
        for (int word = 1; word <= 12; ++word) {
            for (Writer &w : writers) {
                const QString token = w.prefix + QString::number(word);
                w.typed.append(token);
                const QString keys = QLatin1Char(' ') + token;
                for (const QChar key : keys) {
                    const QString base = w.shown;
                    QString typed = w.shown;
                    typed.insert(w.caret, key);
                    const TextMerge::Merged merged = TextMerge::merge(base, file, typed, w.caret + 1);
                    file = merged.text;
                    w.shown = merged.text;
                    w.caret = merged.caret;
                }
            }
        }
        for (const Writer &w : writers) {
            const QRegularExpression word(QStringLiteral("\\b%1\\d+\\b").arg(w.prefix));
            QStringList found;
            for (auto it = word.globalMatch(file); it.hasNext();)
                found.append(it.next().captured());
            QCOMPARE(found, w.typed);
        }
    }
};

QTEST_GUILESS_MAIN(TextMergeTest)
#include "tst_textmerge.moc"
