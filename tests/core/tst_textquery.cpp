/*
 * Checks text search with table-driven tests, where a _data slot fills the rows that the slot of
 * the same name runs. The first pair builds a query that ignores blanks around the typed text and
 * compares by the row's locale. The second pair uses asTyped, which keeps those blanks, with the
 * locale fixed to en_US.
 */
#include "TextQuery.h"

#include <QTest>

using namespace qm;

class TextQueryTest : public QObject {
    Q_OBJECT
private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        // The letter e followed by a combining acute accent, two code points, so its row matches a
        // composed é against the same letter in decomposed form.
        const QString decomposedE = QStringLiteral("e\u0301");
        QTest::newRow("case aside") << "en_US" << "CAM" << "FaceTime Camera" << true;
        QTest::newRow("trimmed both ends") << "en_US" << " \t cam\n" << "Camera" << true;
        QTest::newRow("inner space counts") << "en_US" << "face time" << "FaceTime" << false;
        QTest::newRow("blank matches all") << "en_US" << " \n\t " << "anything" << true;
        QTest::newRow("empty matches empty") << "en_US" << "" << "" << true;
        QTest::newRow("accents count") << "fr_FR" << "ecran" << QString::fromUtf8("Écran") << false;
        QTest::newRow("accented capital") << "fr_FR" << QString::fromUtf8("ÉCRAN") << QString::fromUtf8("écran partagé") << true;
        QTest::newRow("composed or not") << "fr_FR" << QString::fromUtf8("é") << QStringLiteral("caf") + decomposedE << true;
        // The user's locale decides: Turkish pairs I with dotless ı.
        QTest::newRow("turkish capital I") << "tr_TR" << "I" << QString::fromUtf8("ılık") << true;
        QTest::newRow("english capital I") << "en_US" << "I" << QString::fromUtf8("ılık") << false;
        QTest::newRow("no match") << "en_US" << "mic" << "Camera" << false;
    }

    void matching()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const TextQuery query(typed, QLocale(locale));
        QCOMPARE(query.matches(text), matches);
        // The static call takes the text first and the typed words second, and must agree with a
        // query object built from the same values.
        QCOMPARE(TextQuery::contains(text, typed, QLocale(locale)), matches);
        // Emptiness is judged after trimming: the row of blanks and a tab counts as empty, which
        // is why it matches "anything".
        QCOMPARE(query.isEmpty(), typed.trimmed().isEmpty());
    }

    // The fully-trusted picker's search: taken as typed, spaces included.
    void asTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("capitals find lower case") << "ZOOM" << "zoom.us" << true;
        QTest::newRow("trailing space is kept") << "zoom " << "zoom.us" << false;
        QTest::newRow("trailing space before a word") << "visual " << "Visual Studio Code" << true;
        QTest::newRow("only spaces keep spaced names") << "  " << "A  B" << true;
        QTest::newRow("only spaces drop unspaced names") << " " << "Slack" << false;
        QTest::newRow("empty keeps all") << "" << "Slack" << true;
    }

    void asTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const TextQuery query = TextQuery::asTyped(typed, QLocale(QStringLiteral("en_US")));
        QCOMPARE(query.matches(text), matches);
        // Nothing is trimmed here, so a query of one space is not empty and drops "Slack", while
        // the empty query keeps it.
        QCOMPARE(query.isEmpty(), typed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TextQueryTest)
#include "tst_textquery.moc"
