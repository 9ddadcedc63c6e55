/*
 * Checks how TextMerge::merge lays text typed over a base into the text the file now holds, and
 * where merge and carryCaret leave the caret. The first tests are tables: a slot ending in _data
 * fills rows, and the slot of the same name fetches one row per run and compares. The large-change
 * rows are generated, with the expected result edited alongside the inputs. The last two tests
 * simulate several writers, feeding a merge result back as the new file and as that writer's next
 * base, then look for the typed words in the final file. Random input comes from fixed seeds, so a
 * failure repeats on the next run.
 */
#include "TextMerge.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace qm;

// The class has no fields: file, writers and word lists are locals of the slots, so a slot can be
// run alone or in another order.
class TextMergeTest : public QObject {
    Q_OBJECT

private slots:
    // The note typed over `base`, laid into the note the file holds.
    void merge_data()
    {
        // The column names and types must match the QFETCH lines in merge(), since Qt Test looks a
        // column up by name at run time. "theirs" is the file's text and comes before "typed", the
        // order merge() takes them in.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");

        QTest::newRow("only this copy typed") << "hi" << "hi" << "hi there" << "hi there";
        QTest::newRow("only the other copy saved") << "hi" << "hi there" << "hi" << "hi there";
        QTest::newRow("both typed the same") << "a" << "a b" << "a b" << "a b";
        // Both additions sit at the same place, after "Needed", so their order is a rule and not a
        // result of position: the file's " b1" goes first, then the typed " a1".
        QTest::newRow("both added at the end: the file's first, each once")
            << "Needed" << "Needed b1" << "Needed a1" << "Needed b1 a1";
        // The typed change is one digit, "a1" to "a12", at the very place where the file gained "
        // b". Putting the file's text first here would give "X a1 b2", so the word has to be
        // finished before " b" follows.
        QTest::newRow("a word still being typed is not split") << "X a1" << "X a1 b" << "X a12" << "X a12 b";
        QTest::newRow("the other copy added before a word being typed") << "X a1" << "X b a1" << "X a12"
                                                                         << "X b a12";
        QTest::newRow("changes far apart") << "one two three" << "zero one two three" << "one two three four"
                                           << "zero one two three four";
        // "cat" became "dog" in the file and "cow" here. Neither replacement wins: the file's word
        // comes first, and a space that neither side typed at that spot keeps them from reading
        // "dogcow".
        QTest::newRow("the same word changed both ways: both stand") << "the cat sat" << "the dog sat"
                                                                     << "the cow sat" << "the dog cow sat";
        // With an empty base the two texts have nothing in common to line up on, so they are
        // joined as separate paragraphs with "\n\n" and not with a space.
        QTest::newRow("an empty note typed into by both: a blank line between") << "" << "b1" << "a1x"
                                                                               << "b1\n\na1x";
        QTest::newRow("a cleared note retyped while the other copy saved")
            << "old" << "Camera for Zoom" << "new" << "Camera for Zoom\n\nnew";
        // The clear takes out what this copy saw, "old", and nothing more. The file's addition was
        // " and more" with its space in front, so that space is still there in the expected text.
        QTest::newRow("cleared here, changed there: the other copy's text is kept") << "old" << "old and more" << ""
                                                                                  << " and more";
        QTest::newRow("a deletion here, an addition there") << "a b c" << "a b c d" << "a c" << "a c d";
        QTest::newRow("lines added by both") << "first\n" << "first\nsecond\n" << "first\nthird\n"
                                             << "first\nsecond\nthird\n";
        // The base holds text that neither side has any more. Both removals agree, so the typed "
        // for calls" is the one change left to apply.
        QTest::newRow("a paste the journal refused, edited away") << "Needed<huge paste>" << "Needed"
                                                                  << "Needed for calls" << "Needed for calls";
        // There are no spaces to part words here. If "日本語" and "日本人" counted as whole words they
        // would conflict and "日本" would stand twice; taken by character, 語 and 人 are two additions
        // after a shared "日本".
        QTest::newRow("CJK characters are words of their own") << "日本" << "日本語" << "日本人" << "日本語人";
        QTest::newRow("right-to-left text") << "שלום" << "שלום עולם" << "שלום לך" << "שלום עולם לך";
        // The emoji takes two QChars, a surrogate pair, so a place counted in QChars could fall
        // inside it. The row expects it whole, once, with both additions after it.
        QTest::newRow("characters outside the basic plane") << "😀" << "😀 b" << "😀 a" << "😀 b a";
        // The "<" of "<B1>" can be matched with the "<" of the old "<C0>", which makes the
        // addition look like "B1> <" inserted after a shared sign. Merging on that reading would
        // lay one token inside the other.
        QTest::newRow("both added at one place, signs repeating around it: no space inside either")
            << "<C0>" << "<B1> <C0>" << "<A1> <C0>" << "<B1> <A1> <C0>";
        // The full stop after "camera" and the one ending each addition are the same sign, so an
        // addition could be read as starting before the stop or after it. Both sides must be read
        // alike for the sentences to stay whole.
        QTest::newRow("both added at one place, the three ending alike")
            << "Uses a camera." << "Uses a camera. Checked." << "Uses a camera. Asked IT."
            << "Uses a camera. Checked. Asked IT.";
        // The file's-first order gives way here: the typed ">" touches "<A04" and finishes it, so
        // it goes before the file's " <B01>". The other order would give "x <A04 <B01>>".
        QTest::newRow("a sign typed on from its word, text added after the word there")
            << "x <A04" << "x <A04 <B01>" << "x <A04>" << "x <A04> <B01>";
        // "hello world" was not touched here, so the file's clear removes it. The typed change is
        // just the "1", but the whole word "c1" returns, as a lone "1" would mean nothing.
        QTest::newRow("cleared there while a word was typed here: only that word comes back")
            << "hello world c" << "" << "hello world c1" << "c1";
        QTest::newRow("rewritten there while a word was typed here: the old text stays out")
            << "one two three" << "fresh" << "one two three3" << "fresh\n\nthree3";
        // The file dropped "b c" while "c" became "C" here. "b" goes, "C" stays, and one space
        // must remain on either side of it: "a C d", not "aC d" or "a Cd".
        QTest::newRow("words taken out between two changes: what is left does not run together")
            << "a b c d" << "a d" << "a b C d" << "a C d";
        // Compare the "cat" row: there the conflict lies within a line and a space parts the two
        // words. Here whole lines conflict, so "A" and "B" are parted by a blank line.
        QTest::newRow("conflicting whole lines") << "x\nold\ny" << "x\nA\ny" << "x\nB\ny" << "x\nA\n\nB\ny";
        // The blank line put between the two must use the note's own line end, "\r\n\r\n"; a bare
        // "\n" would leave the note with mixed line ends.
        QTest::newRow("conflicting whole lines, CRLF line ends")
            << "x\r\nold\r\ny" << "x\r\nA\r\ny" << "x\r\nB\r\ny" << "x\r\nA\r\n\r\nB\r\ny";
    }

    // The second comparison passes "typed" as both base and typed text, with the merged result as
    // the file. That is a save with nothing new typed, which must not lay the earlier typing in a
    // second time.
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
        // The expected caret is given as the text to its left, not as a number, so a failing row
        // shows where the caret landed. "typedCaret" is an index into "typed".
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("typedCaret");
        QTest::addColumn<QString>("beforeCaret");

        // Caret 4 is the end of "X a1". The file's " b1" is laid in front of " a1", so the caret
        // has to move on by 3, to 7.
        QTest::newRow("typing at the end, the other copy added at the end")
            << "X" << "X b1" << "X a1" << 4 << "X b1 a1";
        // The merged text is "X a12 b", and the caret stays at 5, before " b". At the end of the
        // text, the next key would land after the other copy's word.
        QTest::newRow("typing a word the other copy wrote after") << "X a1" << "X a1 b" << "X a12" << 5 << "X a12";
        QTest::newRow("typing at the start, text added at the end") << "hi" << "hi there" << "!hi" << 1 << "!";
        // Caret 7 stands after "one and". The five characters of "zero " come in before it, so it
        // ends at 12.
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

    // carryCaret() takes no typed text: it moves a position from one text to the same spot in
    // another. It serves the case where the file is read again and nothing typed is waiting.
    void carryCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("beforeCaret");

        QTest::newRow("text added at the caret stays after it") << "X a1" << 4 << "X a1 b1" << "X a1";
        QTest::newRow("text added before the caret moves it") << "hi there" << 2 << "oh hi there" << "oh hi";
        QTest::newRow("text added after the caret leaves it") << "hi there" << 2 << "hi there you" << "hi";
        // Position 4 is two characters into "cat". The word is replaced, so there is no same spot
        // to find; the caret keeps its offset in the word and stands two characters into "dog".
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
            // The numbers run from 0 to 39, so 200 words must repeat and a word alone does not
            // tell its place. The prefix keeps lists apart: no "p" word of the paste equals a "w"
            // word of the note.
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
        // Inserting at 10 + i keeps the paste in order, as one block between the note's words 9
        // and 10.
        for (int i = 0; i < paste.size(); ++i)
            pasted.insert(10 + i, paste.at(i));
        QStringList both = pasted;
        // The paste stands before word 100 and shifts it by 501, so the word fixed on the other
        // side is at index 601 here.
        both[100 + paste.size()] = QStringLiteral("fixed");
        // The added " end" gives the pasted side a change on both sides of the fixed word: the
        // paste before it and this one after it.
        const QString end = QStringLiteral(" end");
        QTest::newRow("501 words pasted against one word fixed")
            << note.join(' ') << oneWord.join(' ') << pasted.join(' ') + end << both.join(' ') + end;
        QTest::newRow("one word fixed against 501 words pasted")
            << note.join(' ') << pasted.join(' ') + end << oneWord.join(' ') << both.join(' ') + end;

        QStringList long700;
        QStringList rewritten;
        for (int i = 0; i < 700; ++i) {
            // No word of "old0" to "old699" is in "new0" to "new699", so the two texts share just
            // their spaces. "added" must still land between new349 and new350, and the rewritten
            // text must not stand twice.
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
        // The suffix makes a word 5 or 6 characters long; with the spaces, 150,000 of them come to
        // about a million characters.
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
            // Even edits go to the file's side and odd ones to the typed side, so edit / 2 gives
            // both sides the same kind in turn: edits 0 and 1 replace, 2 and 3 insert, 4 and 5
            // remove. "merged" takes the same edit at the same index.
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

    // Copies of the app typing into one note at once, a key at a time, each
    // over the note as it last read or saved it, saving now and then and
    // reading the file when nothing of its own waits: every token each typed
    // (such as "<A04>") stands whole and once, in the order typed where the
    // copy always typed after its own last one. A copy that clears the note
    // takes out what it saw: none of that comes back, and nothing stands
    // twice.
    void copiesTypingAtOnce_data()
    {
        // "anywhere" lets a token start at a random word boundary instead of at the caret, and
        // "clearing" lets the first copy empty the note. Either one loosens what can be checked at
        // the end.
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("anywhere");
        QTest::addColumn<bool>("clearing");

        QTest::newRow("two copies") << 2 << false << false;
        QTest::newRow("three copies") << 3 << false << false;
        QTest::newRow("three copies, typing anywhere") << 3 << true << false;
        QTest::newRow("three copies, one clearing the note now and then") << 3 << false << true;
    }

    void copiesTypingAtOnce()
    {
        QFETCH(int, copies);
        QFETCH(bool, anywhere);
        QFETCH(bool, clearing);
        // "base" is the note as last read or saved and "text" the note as typed on since; they are
        // equal when nothing waits. "keys" is the rest of the token being typed, which is already
        // the last entry of "typed".
        struct Copy {
            QString base;
            QString text;
            qsizetype caret = 0;
            QString keys;
            QStringList typed;
        };
        for (quint32 seed = 1; seed <= 20; ++seed) {
            QRandomGenerator random(seed);
            QString file = QStringLiteral("start");
            std::vector<Copy> all(std::size_t(copies), Copy{file, file, file.size(), {}, {}});
            const QRegularExpression anyToken(QStringLiteral("<[A-Z]\\d+>"));
            // Whole tokens a clear took out, none of them being typed then.
            QStringList cleared;
            // The file, the base and the shown text become the same string, so the next merge sees
            // just what is typed from here on. Keeping the old base would present the same typing
            // as new again.
            const auto save = [&](Copy &c) {
                const TextMerge::Merged merged = TextMerge::merge(c.base, file, c.text, c.caret);
                file = c.base = c.text = merged.text;
                c.caret = merged.caret;
            };
            const auto press = [&](std::size_t who) {
                Copy &c = all[who];
                if (c.keys.isEmpty()) {
                    if (anywhere) {
                        // The places are the start, the end and before a space, so a new token
                        // does not start inside another one.
                        QList<qsizetype> places{0, c.text.size()};
                        for (qsizetype i = 0; i < c.text.size(); ++i) {
                            if (c.text.at(i) == QLatin1Char(' '))
                                places.append(i);
                        }
                        c.caret = places.at(random.bounded(int(places.size())));
                    }
                    // Copy 0 with four tokens typed gets "<A04>". The letter names the copy and
                    // the number its order, which is what the final checks read back.
                    const QString token = QStringLiteral("<%1%2>")
                                              .arg(QChar(char16_t(u'A' + who)))
                                              .arg(c.typed.size(), 2, 10, QLatin1Char('0'));
                    c.typed.append(token);
                    // The parting space goes after the token at the start of the note and before
                    // it elsewhere, so the token does not touch the text it is typed against.
                    c.keys = c.caret == 0 ? token + QLatin1Char(' ') : QLatin1Char(' ') + token;
                }
                // A token's start in one press: two copies pressing the same
                // key at one place at once count as one.
                const qsizetype keys = c.keys.startsWith(QLatin1String(" <")) ? 3
                    : c.keys.startsWith(QLatin1Char('<'))                      ? 2
                                                                               : 1;
                // "keys" was refilled above if it was empty, so there is enough to take. " <A04>"
                // goes in as " <A", "0", "4", ">": four presses, between which other copies may
                // save.
                c.text.insert(c.caret, c.keys.first(keys));
                c.caret += keys;
                c.keys.remove(0, keys);
            };
            for (int step = 0; step < 400; ++step) {
                const std::size_t who = random.bounded(copies);
                Copy &c = all[who];
                const int roll = random.bounded(100);
                // The first copy clears on about 2 rolls in 100, and not in the middle of a token
                // of its own, whose remaining keys would otherwise be typed into the emptied note.
                if (clearing && who == 0 && roll < 2 && c.keys.isEmpty()) {
                    for (auto it = anyToken.globalMatch(c.text); it.hasNext();) {
                        const QString token = it.next().captured();
                        // A token can stand whole while its copy still has the space after it to
                        // press. That copy's typing may rightly bring the word back, so it must
                        // not be listed as gone. Keys left over imply a token in "typed", so
                        // last() has one to return.
                        const bool beingTyped = std::any_of(all.cbegin(), all.cend(), [&](const Copy &other) {
                            return !other.keys.isEmpty() && other.typed.last() == token;
                        });
                        if (!beingTyped)
                            cleared.append(token);
                    }
                    // "base" is left as it was, so save() sees a removal of what this copy had in
                    // view. Text that others saved meanwhile is not in that base and is kept.
                    c.text.clear();
                    c.caret = 0;
                    save(c);
                } else if (roll < 15 && c.text == c.base) {
                    // The caret is carried first, while c.text still holds the old note it refers
                    // to. This can happen halfway through a token, and the next key must then go
                    // on from the same spot.
                    c.caret = TextMerge::carryCaret(c.text, c.caret, file);
                    c.base = c.text = file;
                } else {
                    press(who);
                    // Rolls of 60 and above leave the key unsaved, so a copy's text can run
                    // several keys ahead of its base while the file changes under it.
                    if (roll < 60)
                        save(c);
                }
            }
            // Half-typed tokens are finished and saved, one copy after another, so the file holds
            // the work of all copies before it is checked. The loop stops at empty keys because
            // another press would start a new token.
            for (std::size_t who = 0; who < all.size(); ++who) {
                while (!all[who].keys.isEmpty())
                    press(who);
                save(all[who]);
            }

            for (std::size_t who = 0; who < all.size(); ++who) {
                const QRegularExpression token(QStringLiteral("<%1\\d+>").arg(QChar(char16_t(u'A' + who))));
                QStringList found;
                for (auto it = token.globalMatch(file); it.hasNext();)
                    found.append(it.next().captured());
                // removeDuplicates() returns how many entries it dropped, so 0 means that no token
                // of this copy stands twice.
                QVERIFY2(found.removeDuplicates() == 0, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(file)));
                const Copy &c = all[who];
                // Comparing the lists checks presence and order together. Typing anywhere breaks
                // the order, so then presence alone is checked below; with clearing, tokens may
                // rightly be missing, so neither is.
                if (!clearing && !anywhere)
                    QVERIFY2(found == c.typed, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(file)));
                for (const QString &gone : std::as_const(cleared))
                    QVERIFY2(!found.contains(gone), qPrintable(QStringLiteral("seed %1, %2: %3").arg(seed).arg(gone, file)));
                if (!clearing) {
                    for (const QString &typed : c.typed)
                        QVERIFY2(found.contains(typed), qPrintable(QStringLiteral("seed %1, %2: %3").arg(seed).arg(typed, file)));
                }
            }
        }
    }

    // Two writers typing into one note, a letter at a time, each over the
    // note as it last saw it: every word of each stands once, in its order.
    void twoWritersKeepEveryWordOnce()
    {
        QString file = QStringLiteral("start");
        // There is no separate base: a key is merged as soon as it is pressed, so "shown" is both
        // what the writer sees and the base for the next key.
        struct Writer {
            QString shown;
            qsizetype caret;
            QString prefix;
            QStringList typed;
        };
        Writer writers[2] = {{file, file.size(), QStringLiteral("a"), {}}, {file, file.size(), QStringLiteral("b"), {}}};
        for (int word = 1; word <= 12; ++word) {
            // One writer types a whole word before the other's turn, so the other's view is out of
            // date. For b's first key the base is "start", the file already has a's first word,
            // and the typed text is "start ".
            for (Writer &w : writers) {
                const QString token = w.prefix + QString::number(word);
                w.typed.append(token);
                const QString keys = QLatin1Char(' ') + token;
                for (const QChar key : keys) {
                    const QString base = w.shown;
                    QString typed = w.shown;
                    typed.insert(w.caret, key);
                    // The caret passed in belongs to the typed text, which has one more character
                    // before it than "shown" had, hence the + 1.
                    const TextMerge::Merged merged = TextMerge::merge(base, file, typed, w.caret + 1);
                    file = merged.text;
                    w.shown = merged.text;
                    w.caret = merged.caret;
                }
            }
        }
        for (const Writer &w : writers) {
            // The word boundaries make a broken word fail: in "a1b1" or "a 1" the pattern finds no
            // "a1". Comparing the whole list then checks that a1 to a12 are there, once and in
            // order.
            const QRegularExpression word(QStringLiteral("\\b%1\\d+\\b").arg(w.prefix));
            QStringList found;
            for (auto it = word.globalMatch(file); it.hasNext();)
                found.append(it.next().captured());
            QCOMPARE(found, w.typed);
        }
    }
};

// The guiless main sets up a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TextMergeTest)
#include "tst_textmerge.moc"
