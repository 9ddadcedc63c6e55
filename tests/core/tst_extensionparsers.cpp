/*
 * Feeds text built in memory to ExtensionScanner's static parsing functions and compares what they
 * return with expected values. Except for quickActionRow, the tests come in pairs: a _data
 * function fills a table of named cases, and Qt Test runs the function of the same name once for
 * each, which fetches the columns by name. The values streamed into a case must therefore match
 * the declared columns in number, order and type. Small helpers build input lines and expected
 * rows. Lists are compared whole, so a wrong field, a changed order or a merged duplicate fails a
 * case.
 */
#include "ExtensionPrinting.h"
#include "ExtensionScanner.h"
#include "PropertyList.h"

#include <QTest>

using namespace qm;

namespace {

// Adds no tab at the end, so the number of arguments is the number of columns. An empty last
// argument gives a line that ends in a tab.
QString tabs(std::initializer_list<QString> columns)
{
    return QStringList(columns).join(QLatin1Char('\t'));
}

// The row expected for one line of the system extension list. The id joins section label and
// identifier, as in "Driver Extensions|com.example.vpn", so one identifier gets different ids in
// different sections but the same id when repeated within one. A system extension is its own
// parent bundle and has no app or appex path.
InstalledExtension systemRow(
    const QString &label, std::int64_t order, const QString &bundleID, const QString &name, bool enabled)
{
    return InstalledExtension{.id = label + QLatin1Char('|') + bundleID,
        .extensionBundleID = bundleID,
        .displayName = name,
        .typeLabel = label,
        .typeOrder = order,
        .parentAppPath = std::nullopt,
        .parentBundleID = bundleID,
        .isEnabled = enabled,
        .appexPath = QString()};
}

InstalledExtension network(const QString &bundleID, const QString &name, bool enabled = true)
{
    return systemRow(QStringLiteral("Network Extensions"), 8, bundleID, name, enabled);
}

const QString networkHeader = QStringLiteral("--- com.apple.system_extension.network_extension");
const QString driverHeader = QStringLiteral("--- com.apple.system_extension.driver_extension");
const QString cameraHeader = QStringLiteral("--- com.apple.system_extension.cmio");
const QString otherHeader = QStringLiteral("--- com.apple.system_extension.endpoint_security");
const QString columnTitles = QStringLiteral("enabled\tactive\tteamID\tbundleID (version)\tname\t[state]");

// Ends the last line with a newline too, so a parser that splits at newlines also meets an empty
// last piece, which must not become a row.
QString lines(std::initializer_list<QString> list)
{
    return QStringList(list).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// QVariantMap keeps its keys sorted, so the order in which a case writes them down does not reach
// the parser.
QString xmlPlist(const QVariantMap &top)
{
    return QString::fromUtf8(PropertyList::fromVariant(top).toXml());
}

} // namespace

class ExtensionParsersTest : public QObject {
    Q_OBJECT
private slots:
    void registryLines_data()
    {
        QTest::addColumn<QString>("line");
        // In dropped cases the enabled and path columns are only fillers, as the test returns
        // before it compares them.
        QTest::addColumn<QString>("bundleID"); // empty: the line is dropped
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("path");
        const QString appex = QStringLiteral("/Applications/A.app/Contents/PlugIns/Q.appex");
        const QString uuid = QStringLiteral("6E1F0D5C-1111-2222-3333-444455556666");
        const QString date = QStringLiteral("2024-05-01 10:00:00 +0000");

        QTest::newRow("plus flag") << tabs({"+    com.example.q(1.2)", uuid, date, appex}) << "com.example.q" << true
                                   << appex;
        QTest::newRow("no flags") << tabs({"com.example.q(1.2)", uuid, date, appex}) << "com.example.q" << true
                                  << appex;
        QTest::newRow("leading spaces, no flags")
            << tabs({"     com.example.q(1)", uuid, date, appex}) << "com.example.q" << true << appex;
        QTest::newRow("minus flag") << tabs({"-    com.example.q(1.2)", uuid, date, appex}) << "com.example.q" << false
                                    << appex;
        // One minus among the pieces before the identifier is enough to switch the extension off,
        // even next to a plus.
        QTest::newRow("minus among flags")
            << tabs({"+ ! -  com.example.q(1.2)", uuid, date, appex}) << "com.example.q" << false << appex;
        QTest::newRow("minus inside a flag")
            << tabs({"!-  com.example.q(1.2)", uuid, date, appex}) << "com.example.q" << false << appex;
        // The search for a minus must stop before the identifier, or each bundle ID with a hyphen
        // would count as disabled.
        QTest::newRow("minus only in the identifier")
            << tabs({"+ com.example.my-q(1)", uuid, date, appex}) << "com.example.my-q" << true << appex;
        QTest::newRow("token without version")
            << tabs({"+ com.example.q", uuid, date, appex}) << "com.example.q" << true << appex;
        // The identifier is taken from the last piece of the first column and cut at the
        // parenthesis. Here that piece is "(1.0)", which leaves nothing, so the line is dropped
        // although an identifier stands before it.
        QTest::newRow("version is the last piece")
            << tabs({"+ com.example.q (1.0)", uuid, date, appex}) << "" << true << "";
        QTest::newRow("version only") << tabs({"+ (1.0)", uuid, date, appex}) << "" << true << "";
        QTest::newRow("empty first column") << tabs({"", uuid, date, appex}) << "" << true << "";
        QTest::newRow("blanks around the path")
            << tabs({"+ com.example.q(1)", uuid, date, QStringLiteral(" ") + appex + QStringLiteral("  ")})
            << "com.example.q" << true << appex;
        // Trimming has to cover Unicode blanks: with U+00A0 left on, the path would no longer end
        // in ".appex" and the line would be lost.
        QTest::newRow("no-break space after the path")
            << tabs({"+ com.example.q(1)", uuid, date, appex + QChar(0x00A0)}) << "com.example.q" << true << appex;
        // Empty columns count. The last one is the path even when empty, with no step back to the
        // column before it.
        QTest::newRow("trailing tab leaves an empty last column")
            << tabs({"+ com.example.q(1)", uuid, date, appex, ""}) << "" << true << "";
        // The path is the last of five columns here, so reading the fourth by position would find
        // "x".
        QTest::newRow("extra columns, path last")
            << tabs({"+ com.example.q(1)", uuid, date, "x", appex}) << "com.example.q" << true << appex;
        // Four columns are the minimum; a valid path in the last one does not make up for a
        // missing column.
        QTest::newRow("three columns") << tabs({"+ com.example.q(1)", uuid, appex}) << "" << true << "";
        // The ending is matched exactly, so even a single slash after it drops the line.
        QTest::newRow("slash after .appex")
            << tabs({"+ com.example.q(1)", uuid, date, appex + "/"}) << "" << true << "";
        QTest::newRow("an app, not an extension")
            << tabs({"+ com.example.q(1)", uuid, date, "/Applications/A.app"}) << "" << true << "";
        QTest::newRow("no tabs at all") << QStringLiteral("+ com.example.q(1) ") + appex << "" << true << "";
    }
    void registryLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, bundleID);
        QFETCH(bool, enabled);
        QFETCH(QString, path);
        const auto raw = ExtensionScanner::parseRawLine(line);
        if (bundleID.isEmpty()) {
            QCOMPARE(raw, std::nullopt);
            return;
        }
        // Leaves the test when there is no value, before the lines below read through raw.
        QVERIFY(raw.has_value());
        QCOMPARE(raw->bundleID, bundleID);
        QCOMPARE(raw->isEnabled, enabled);
        QCOMPARE(raw->path, path);
    }

    void systemExtensionList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<InstalledExtension>>("rows");
        // The tab inside the name splits it, so this line has seven columns, the sixth of them
        // empty. The name is read from the fifth, "  Example VPN ", and trimmed.
        const QString vpnLine
            = tabs({"*", "*", "TEAM", "com.example.vpn (1.2/3)", "  Example VPN \t", "[activated enabled]"});

        QTest::newRow("network section") << lines({networkHeader, vpnLine})
                                         << QList{network("com.example.vpn", "Example VPN")};
        QTest::newRow("driver section") << lines({driverHeader,
            vpnLine}) << QList{systemRow("Driver Extensions", 4, "com.example.vpn", "Example VPN", true)};
        QTest::newRow("camera section") << lines({cameraHeader,
            vpnLine}) << QList{systemRow("Camera Extensions", 2, "com.example.vpn", "Example VPN", true)};
        // The first line is dropped because no section is open yet. The last one has five columns,
        // a star and an identifier like a real row, and is dropped all the same; the summary text
        // in its name column is what sets it apart.
        QTest::newRow("before any header, summary and titles") << lines({vpnLine, QStringLiteral("2 extension(s)"),
            networkHeader, columnTitles, vpnLine, QStringLiteral("*\t*\tT\tcom.example.x (1)\t1 extension(s)")})
                                                               << QList{network("com.example.vpn", "Example VPN")};
        // A header the parser does not know must close the section before it, or the row below it
        // would be listed as a network extension.
        QTest::newRow("unknown section switches rows off until a known one")
            << lines({networkHeader, vpnLine, otherHeader, tabs({"*", "*", "T", "com.example.es (1)", "ES", "[x]"}),
                   cameraHeader, tabs({"*", "*", "T", "com.example.cam (1)", "Cam", "[x]"})})
            << QList{network("com.example.vpn", "Example VPN"),
                   systemRow("Camera Extensions", 2, "com.example.cam", "Cam", true)};
        // Only the first column decides, and after trimming it must be exactly one star. So " * "
        // is on without a mark in the second column, while "", "+" and "**" are off despite a star
        // there.
        QTest::newRow("enabled mark") << lines({networkHeader, tabs({" * ", "", "T", "com.example.a", "A", ""}),
            tabs({"", "*", "T", "com.example.b", "B", ""}), tabs({"+", "*", "T", "com.example.c", "C", ""}),
            tabs({"**", "*", "T", "com.example.d", "D", ""})})
                                      << QList{network("com.example.a", "A"), network("com.example.b", "B", false),
                                             network("com.example.c", "C", false),
                                             network("com.example.d", "D", false)};
        // The identifier ends at the first blank followed by a parenthesis. "com.example.whole(1)"
        // has no such blank and stays whole, " (1.0)" leaves nothing and is dropped, and "
        // com.example.spaced (1) (2)" loses both versions but keeps its leading blank, as this
        // column is not trimmed.
        QTest::newRow("identifier column")
            << lines({networkHeader, tabs({"*", "*", "T", "com.example.whole(1)", "Whole", ""}),
                   tabs({"*", "*", "T", " (1.0)", "No identifier", ""}), tabs({"*", "*", "T", "", "Empty", ""}),
                   tabs({"*", "*", "T", " com.example.spaced (1) (2)", "Spaced", ""})})
            << QList{network("com.example.whole(1)", "Whole"), network(" com.example.spaced", "Spaced")};
        // The second name consists of blanks around an em space, U+2003, so it is empty only once
        // Unicode blanks are trimmed as well.
        QTest::newRow("blank name falls back to the identifier") << lines(
            {networkHeader, tabs({"*", "*", "T", "com.example.a (1)", "", ""}),
                tabs({"*", "*", "T", "com.example.b (1)", QStringLiteral(" ") + QChar(0x2003) + QStringLiteral(" ")})})
                                                                 << QList{network("com.example.a", "com.example.a"),
                                                                        network("com.example.b", "com.example.b")};
        // The name is the fifth column, and the state after it may be missing.
        QTest::newRow("five columns needed") << lines({networkHeader, tabs({"*", "*", "T", "com.example.four (1)"}),
            tabs({"*", "*", "T", "com.example.five (1)", "Five"})})
                                             << QList{network("com.example.five", "Five")};
        // Both network rows have the id "Network Extensions|com.example.vpn" but differ in name
        // and state. The parser leaves them both in, so code that keys rows by id has to expect
        // repeats.
        QTest::newRow("repeats stay separate rows")
            << lines({networkHeader, vpnLine, tabs({"", "", "T", "com.example.vpn (1.3)", "Newer", ""}), driverHeader,
                   vpnLine})
            << QList{network("com.example.vpn", "Example VPN"), network("com.example.vpn", "Newer", false),
                   systemRow("Driver Extensions", 4, "com.example.vpn", "Example VPN", true)};
        // The driver kind wins although the network kind is named first, so the place within the
        // line does not decide.
        QTest::newRow("header naming two kinds")
            << lines({"--- network_extension and driver_extension", vpnLine})
            << QList{systemRow("Driver Extensions", 4, "com.example.vpn", "Example VPN", true)};
        // A header with no known key opens no section, so the row below it is dropped.
        QTest::newRow("header keys are case-sensitive")
            << lines({"--- NETWORK_EXTENSION", vpnLine}) << QList<InstalledExtension>{};
        QTest::newRow("empty output") << QString() << QList<InstalledExtension>{};
    }
    void systemExtensionList()
    {
        QFETCH(QString, text);
        QFETCH(QList<InstalledExtension>, rows);
        QCOMPARE(ExtensionScanner::parseSystemExtensions(text), rows);
    }

    void quickActionPreferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows"); // "identifier=on|off", in the parser's order

        const QString pdfKey = QStringLiteral("APPEXTENSION-com.apple.finder.CreatePDFQuickAction");
        // The rows come from the keys of both dictionaries together. "com.example.both" is in each
        // and gives one row; "com.example.ordered" has no entry in FinderActive and counts as on.
        QTest::newRow("active and ordering merge")
            << xmlPlist({{"FinderActive", QVariantMap{{pdfKey, false}, {"com.example.both", true}}},
                   {"FinderOrdering", QVariantMap{{"com.example.both", 1}, {"com.example.ordered", 2}}}})
            << QStringList{
                   "com.apple.finder.CreatePDFQuickAction=off", "com.example.both=on", "com.example.ordered=on"};
        // Only false and numbers equal to zero switch an action off. 0.5 is on, so reals are not
        // cut to whole numbers first, and values that are neither number nor Boolean count as on,
        // even the text "NO" or a list holding false.
        QTest::newRow("values read as Booleans")
            << xmlPlist({{"FinderActive",
                   QVariantMap{{"a.zero", 0}, {"b.one", 1}, {"c.two", 2}, {"d.text", "NO"}, {"e.real.zero", 0.0},
                       {"f.real.half", 0.5}, {"g.list", QVariantList{false}}, {"h.false", false}}}})
            << QStringList{"a.zero=off", "b.one=on", "c.two=on", "d.text=on", "e.real.zero=off", "f.real.half=on",
                   "g.list=on", "h.false=off"};
        // Two raw keys give the same identifier once the prefix is gone, and both rows stay. The
        // first finds false under its raw key. The second has no entry in FinderActive and is on;
        // its 0 in FinderOrdering is a position, not a state. Looking up the cleaned identifier
        // instead would turn the first row on.
        QTest::newRow("prefix removed anywhere, state read under the raw key")
            << xmlPlist({{"FinderActive", QVariantMap{{"com.example.APPEXTENSION-mid", false}}},
                   {"FinderOrdering", QVariantMap{{"com.example.mid", 0}}}})
            << QStringList{"com.example.mid=off", "com.example.mid=on"};
        // A FinderActive of the wrong type must not stop FinderOrdering from being read.
        QTest::newRow("active of the wrong type is empty") << xmlPlist(
            {{"FinderActive", QVariantList{"com.example.x"}}, {"FinderOrdering", QVariantMap{{"com.example.y", 0}}}})
                                                           << QStringList{"com.example.y=on"};
        QTest::newRow("neither dictionary")
            << xmlPlist({{"Other", QVariantMap{{"com.example.z", true}}}}) << QStringList{};
        // The dictionary inside the list has the right shape, but only the top level is looked at.
        QTest::newRow("top level not a dictionary") << QString::fromUtf8(
            PropertyList::fromVariant(QVariantList{QVariantMap{{"FinderActive", QVariantMap{{"x", true}}}}}).toXml())
                                                    << QStringList{};
        // Text that does not parse gives an empty list; an exception would fail the case.
        QTest::newRow("not a property list") << QStringLiteral("Domain pbs does not exist\n") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void quickActionPreferences()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const InstalledExtension &row : ExtensionScanner::parseFinderQuickActions(text)) {
            // The id is built from the cleaned identifier, so two raw keys that clean to the same
            // one also share their id.
            QCOMPARE(row.id, QStringLiteral("Finder|") + row.extensionBundleID);
            QCOMPARE(row.typeLabel, QStringLiteral("Finder"));
            QCOMPARE(row.typeOrder, std::int64_t(7));
            got.append(row.extensionBundleID + (row.isEnabled ? QStringLiteral("=on") : QStringLiteral("=off")));
        }
        QCOMPARE(got, rows);
    }

    // Compares one row in full, including the fields the table test above leaves out. Unlike a
    // system extension, a quick action has no parent bundle ID. The name has to come from the
    // fixed names, since cleaning the identifier would give "CreatePDF" without the blank.
    void quickActionRow()
    {
        const QString text
            = xmlPlist({{"FinderActive", QVariantMap{{"APPEXTENSION-com.apple.finder.CreatePDFQuickAction", false}}}});
        const QString identifier = QStringLiteral("com.apple.finder.CreatePDFQuickAction");
        const InstalledExtension expected{.id = QStringLiteral("Finder|") + identifier,
            .extensionBundleID = identifier,
            .displayName = QStringLiteral("Create PDF"),
            .typeLabel = QStringLiteral("Finder"),
            .typeOrder = 7,
            .parentAppPath = std::nullopt,
            .parentBundleID = std::nullopt,
            .isEnabled = false,
            .appexPath = QString()};
        QCOMPARE(ExtensionScanner::parseFinderQuickActions(text), QList{expected});
    }

    // Fixed names are looked up first, by the whole identifier. Anything else is cleaned:
    // "QuickAction" is removed and what follows the last dot is the name, so
    // "com.apple.finder.StackQuickAction" becomes "Stack".
    void quickActionNames_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("name");
        QTest::newRow("fixed: Markup") << "com.apple.finder.MarkupQuickAction"
                                       << "Markup";
        QTest::newRow("fixed: Remove Background") << "com.apple.finder.RemoveBackgroundQuickAction"
                                                  << "Remove Background";
        QTest::newRow("fixed, not cleaned") << "is.workflow.actions.image.convert.finder"
                                            << "Convert Image";
        // The small m misses the fixed name, so the cleaned identifier is used and keeps its case.
        QTest::newRow("fixed names are case-sensitive") << "com.apple.finder.markupQuickAction"
                                                        << "markup";
        QTest::newRow("other finder action") << "com.apple.finder.StackQuickAction"
                                             << "Stack";
        QTest::newRow("third party") << "com.example.tools.Resize"
                                     << "Resize";
        QTest::newRow("finder piece removed") << "com.example.finder.Share"
                                              << "Share";
        // "QuickAction" is removed from the middle as well, not just from the end. With no dot
        // left to cut at, all of the rest is the name.
        QTest::newRow("no dot") << "PlainQuickActionTool"
                                << "PlainTool";
        // Nothing is left after cleaning, and the empty name is returned as it is. There is no
        // fallback to the identifier here, unlike for system extensions with a blank name.
        QTest::newRow("only the suffix") << "QuickAction"
                                         << "";
        // The last dot ends the cleaned text, so nothing follows it; the piece before the dot is
        // not used instead.
        QTest::newRow("ends with a dot once cleaned") << "com.example.tool.finder."
                                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void quickActionNames()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, name);
        QCOMPARE(ExtensionScanner::finderQuickActionName(identifier), name);
    }
};

QTEST_GUILESS_MAIN(ExtensionParsersTest)
#include "tst_extensionparsers.moc"
