#include "TextMerge.h"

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
