// Splitting JSON into its members as written, for values kept as their text:
// what is read, what is refused, and that nothing is read through a double.
#include "JsonText.h"

#include <QTest>

using namespace qm;

namespace {

// "name=text" for each member, in order.
QStringList shown(const QList<JsonText::Member> &members)
{
    QStringList list;
    for (const JsonText::Member &member : members)
        list.append(member.name + QLatin1Char('=') + QString::fromUtf8(member.text));
    return list;
}

// Gives depth opening brackets and then as many closing ones, so nested(2) is [[]]. The result is
// valid JSON for a depth of one or more.
QByteArray nested(int depth)
{
    return QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth);
}

} // namespace

// Qt Test runs objectMembers once for each row that objectMembers_data adds. A failed check ends
// only the row at hand.
class JsonTextTest : public QObject {
    Q_OBJECT
private slots:
    void objectMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("members");
        // Values must be streamed in the order and with the exact types of the columns added
        // above, which is why the json parameter is a QByteArray and not a plain literal.
        const auto row = [](const char *name, const QByteArray &json, const QStringList &members) {
            QTest::newRow(name) << json << true << members;
        };
        const auto refused = [](const char *name, const QByteArray &json) {
            QTest::newRow(name) << json << false << QStringList();
        };
        row("empty", "{}", {});
        // Blanks between tokens are dropped, but those inside a value belong to its text: the
        // array keeps the blanks around "x" and its comma.
        row("blanks everywhere", " \t\r\n{ \"a\" : [ \"x\" , 1 ] , \"b\":true }\n", {"a=[ \"x\" , 1 ]", "b=true"});
        // 1e400 is beyond the largest double, about 1.8e308, so a detour through a double would
        // lose the number.
        row("past a double", "{\"com.example.other\":[\"x\"],\"com.example.stray\":1e400}",
            {"com.example.other=[\"x\"]", "com.example.stray=1e400"});
        // Each number would change if converted: -0 could lose its sign, the long fraction its
        // digits, and -1E-400 would underflow to zero. 18446744073709551616 is 2 to the 64th, one
        // more than an unsigned 64-bit integer holds.
        row("numbers as written", "{\"a\":-0,\"b\":0.10000000000000000555,\"c\":18446744073709551616,\"d\":-1E-400}",
            {"a=-0", "b=0.10000000000000000555", "c=18446744073709551616", "d=-1E-400"});
        row("escaped names", "{\"caf\\u00e9\\n\\\"\\\\\\/\":null,\"\\ud83d\\ude00\":false}",
            {QStringLiteral("café\n\"\\/=null"), QStringLiteral("\U0001F600=false")});
        row("UTF-8 names", "{\"\xc3\xa9t\xc3\xa9\":\"\xe2\x9c\x93\"}", {QStringLiteral("été=\"✓\"")});
        // Both members are kept in their order; neither replaces the other.
        row("a name twice", "{\"a\":1,\"a\":2}", {"a=1", "a=2"});
        // Brackets and braces inside strings must not count as nesting, or "}" and "]" would end a
        // value early.
        row("nested whole", "{\"a\":{\"b\":[{\"c\":[]},\"}\"]},\"d\":\"]\"}", {"a={\"b\":[{\"c\":[]},\"}\"]}", "d=\"]\""});
        // The object itself takes one level, so maxNesting - 1 arrays inside it reach the limit
        // exactly. One more array is refused below.
        row("deep as allowed", "{\"a\":" + nested(JsonText::maxNesting - 1) + "}",
            {"a=" + QString::fromLatin1(nested(JsonText::maxNesting - 1))});
        refused("deeper than allowed", "{\"a\":" + nested(JsonText::maxNesting) + "}");
        refused("a bomb of brackets", QByteArray("[").repeated(4 * 1024 * 1024));
        refused("no object", "[1]");
        refused("a string", "\"a\"");
        refused("nothing", "");
        refused("blanks", "  ");
        refused("text after", "{} x");
        refused("two objects", "{}{}");
        refused("trailing comma", "{\"a\":1,}");
        refused("missing colon", "{\"a\" 1}");
        refused("name not a string", "{a:1}");
        refused("single quotes", "{'a':1}");
        refused("unclosed", "{\"a\":[1,2}");
        // Two are opened and two closed, so counting alone would accept this; the kinds must match
        // too.
        refused("closed wrongly", "{\"a\":[1,2}}");
        refused("leading zero", "{\"a\":01}");
        refused("bare point", "{\"a\":1.}");
        refused("plus sign", "{\"a\":+1}");
        refused("no exponent digits", "{\"a\":1e}");
        refused("hexadecimal", "{\"a\":0x10}");
        refused("infinity", "{\"a\":Infinity}");
        refused("misspelt word", "{\"a\":tru}");
        // The compiler turns \t into a raw tab byte here, which JSON forbids within a string. The
        // next row holds a real backslash.
        refused("control character in a string", "{\"a\":\"x\ty\"}");
        refused("unknown escape", "{\"a\":\"\\x\"}");
        refused("short unicode escape", "{\"a\":\"\\u12\"}");
        refused("unclosed string", "{\"a\":\"x}");
        refused("invalid UTF-8", "{\"a\":\"\xff\"}");
        refused("overlong UTF-8", "{\"a\":\"\xc0\xaf\"}");
        refused("UTF-8 surrogate", "{\"a\":\"\xed\xa0\x80\"}");
        refused("cut UTF-8", "{\"a\":\"\xe2\x9c\"}");
        refused("a comment", "{/*x*/}");
    }
    void objectMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        QFETCH(QStringList, members);
        const auto found = JsonText::objectMembers(json);
        QCOMPARE(found.has_value(), read);
        if (found)
            QCOMPARE(shown(*found), members);
        // Asked only of rows that were read: "[1]" is refused as an object, yet is a valid value.
        if (read)
            QVERIFY(JsonText::isValue(json));
    }

    void arrayElementsAndStrings()
    {
        QCOMPARE(JsonText::arrayElements("[ \"a\" , 1e400 ,{\"b\":[]}, null ]"),
                 std::optional<QList<QByteArray>>({"\"a\"", "1e400", "{\"b\":[]}", "null"}));
        // An empty array gives an empty list, which differs from the nullopt of refused text.
        QCOMPARE(JsonText::arrayElements("[]"), std::optional<QList<QByteArray>>(QList<QByteArray>()));
        QCOMPARE(JsonText::arrayElements("{}"), std::nullopt);
        QCOMPARE(JsonText::arrayElements("[1,]"), std::nullopt);
        QCOMPARE(JsonText::stringValue(" \"a\\tb\\u0041\" "), std::optional<QString>(QStringLiteral("a\tbA")));
        QCOMPARE(JsonText::stringValue("\"\""), std::optional<QString>(QString()));
        QCOMPARE(JsonText::stringValue("7"), std::nullopt);
        QVERIFY(JsonText::isValue(" [1] ") && JsonText::isValue("\"a\"") && JsonText::isValue("-1.5e+3"));
        QVERIFY(!JsonText::isValue("[1] [2]") && !JsonText::isValue("nul") && !JsonText::isValue("-"));
        QCOMPARE(JsonText::stringValue("\"a\" \"b\""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(JsonTextTest)
#include "tst_jsontext.moc"
