/*
 * Checks the small pieces around the main window without opening it: grouping scan issues into
 * summary lines, picking the advice for a refused read, spotting access problems, choosing the
 * window title and limiting which addresses QML may load. Each "_data" slot fills a table that Qt
 * Test feeds row by row to the slot of the same name, so columns and QFETCH names must match. Rows
 * share no state; the helpers above the class just build inputs.
 */
#include "IssueSummary.h"
#include "LocalUrlInterceptor.h"
#include "PropertyList.h"
#include "WindowTitle.h"

#include <QTest>

using namespace qm;

namespace {

// The advice rows compare against this sentence exactly: a lower-case first letter or extra words
// after it must count as a different message.
const QString deniedMessage = QStringLiteral("Authorization denied while reading TCC.db.");

// Sets no kind, so an issue built here keeps the default one. The access rows depend on that: the
// denied sentence alone must give false until a row sets accessDenied itself.
ScanIssue issue(const QString &source, const QString &message, std::optional<QString> advice = std::nullopt)
{
    return ScanIssue{source, message, std::move(advice)};
}

} // namespace

class WindowPartsTest : public QObject {
    Q_OBJECT
private slots:
    void summaries_data()
    {
        QTest::addColumn<QList<ScanIssue>>("issues");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<QStringList>>("sources");

        const QString advice = QStringLiteral("Grant Full Disk Access.");
        // Same message and same advice fold into one summary whose sources come out sorted: /b
        // then /a goes in, /a then /b comes out. The id is message, a bar, then the advice.
        QTest::newRow("one problem in two stores")
            << QList<ScanIssue>{issue("/b/TCC.db", deniedMessage, advice), issue("/a/TCC.db", deniedMessage, advice)}
            << QStringList{deniedMessage + u'|' + advice}
            << QList<QStringList>{{"/a/TCC.db", "/b/TCC.db"}};
        // A missing advice still leaves the bar in the id, so "Database not found.|" stays
        // distinct from the line that has advice.
        QTest::newRow("with and without advice are two lines")
            << QList<ScanIssue>{issue("/a", "Database not found.", advice), issue("/b", "Database not found.")}
            << QStringList{"Database not found.|" + advice, "Database not found.|"}
            << QList<QStringList>{{"/a"}, {"/b"}};
        QTest::newRow("ordered by message, plain order")
            << QList<ScanIssue>{issue("/l", "Location data couldn't be read."), issue("/d", "Database not found."),
                                issue("/z", "database lower case")}
            << QStringList{"Database not found.|", "Location data couldn't be read.|", "database lower case|"}
            << QList<QStringList>{{"/d"}, {"/l"}, {"/z"}};
        // Plain order goes by character code: B is 66 and b is 98, so /B leads, and the two equal
        // /b entries both stay.
        QTest::newRow("duplicate sources kept, case-sensitive order")
            << QList<ScanIssue>{issue("/b", "X"), issue("/B", "X"), issue("/b", "X")} << QStringList{"X|"}
            << QList<QStringList>{{"/B", "/b", "/b"}};
        QTest::newRow("nothing") << QList<ScanIssue>{} << QStringList{} << QList<QStringList>{};
    }

    void summaries()
    {
        QFETCH(QList<ScanIssue>, issues);
        QFETCH(QStringList, ids);
        QFETCH(QList<QStringList>, sources);
        const QList<IssueSummary> summaries = IssueSummaries::summarize(issues);
        QStringList gotIds;
        QList<QStringList> gotSources;
        for (const IssueSummary &summary : summaries) {
            gotIds << summary.id();
            gotSources << summary.sources;
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotSources, sources);
    }

    void adviceLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("suggestion");
        QTest::addColumn<std::optional<QString>>("advice");

        const std::optional<QString> scanner = QStringLiteral("Grant Full Disk Access in System Settings.");
        QTest::newRow("refused database") << deniedMessage << scanner << std::optional<QString>(IssueSummaries::accessAdvice);
        // The app's own advice replaces a suggestion and does not invent one: a refused read
        // without a suggestion yields no advice.
        QTest::newRow("refused, no suggestion") << deniedMessage << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("other letter case keeps its own") << QStringLiteral("authorization denied while reading TCC.db.")
                                                         << scanner << scanner;
        QTest::newRow("among other words keeps its own")
            << QStringLiteral("Authorization denied while reading TCC.db. Try again.") << scanner << scanner;
        QTest::newRow("other message") << QStringLiteral("Database not found.") << scanner << scanner;
    }

    void adviceLine()
    {
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, suggestion);
        QFETCH(std::optional<QString>, advice);
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the QCOMPARE macro.
        QCOMPARE((IssueSummary{message, suggestion, {}}.appRecoverySuggestion()), advice);
    }

    void accessIssue_data()
    {
        QTest::addColumn<QList<ScanIssue>>("issues");
        QTest::addColumn<bool>("access");

        ScanIssue refused = issue("/a", deniedMessage);
        refused.kind = ScanIssue::Kind::accessDenied;
        QTest::newRow("a refused read") << QList<ScanIssue>{issue("/d", "Database not found."), refused} << true;
        // The kind decides, never the words: the same sentences of another kind do not count.
        QTest::newRow("the scanner's sentence, not refused") << QList<ScanIssue>{issue("/a", deniedMessage)} << false;
        QTest::newRow("full disk access in the message")
            << QList<ScanIssue>{issue("/a", "Needs Full Disk Access")} << false;
        QTest::newRow("only the suggestion mentions it")
            << QList<ScanIssue>{issue("/l", "Location data couldn't be read.", QStringLiteral("Give Full Disk Access."))}
            << false;
        QTest::newRow("none") << QList<ScanIssue>{} << false;
    }

    void accessIssue()
    {
        QFETCH(QList<ScanIssue>, issues);
        QFETCH(bool, access);
        QCOMPARE(IssueSummaries::hasAccessIssue(issues), access);
    }

    void title_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("title");

        QTest::newRow("display name") << QVariantMap{{"CFBundleDisplayName", "Shown"}, {"CFBundleName", "Bundle"}}
                                      << "Shown";
        QTest::newRow("only the bundle name") << QVariantMap{{"CFBundleName", "Bundle"}} << "Bundle";
        QTest::newRow("neither") << QVariantMap{} << "Quillmere";
        // A display name that is present but empty still wins over the bundle name; being absent
        // or of another type is what moves on to the next choice.
        QTest::newRow("empty display name is used") << QVariantMap{{"CFBundleDisplayName", ""}, {"CFBundleName", "B"}}
                                                    << "";
        // The number 3 is not turned into the title "3"; the bundle name B is taken instead.
        QTest::newRow("display name not a text") << QVariantMap{{"CFBundleDisplayName", 3}, {"CFBundleName", "B"}}
                                                 << "B";
    }

    void title()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, title);
        const PropertyList plist = PropertyList::fromVariant(info);
        QCOMPARE(windowTitle(plist.root()), title);
    }

    void compiledInInfoPlistNamesTheApp()
    {
        // Called without a dictionary, windowTitle reads what the test program itself carries, so
        // this depends on how the test is built.
        QCOMPARE(windowTitle(), QStringLiteral("Quillmere"));
    }

    void onlyLocalLinksLoad_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("kept");
        QTest::newRow("resource") << QUrl("qrc:/qt/qml/Quillmere/window/Main.qml") << true;
        QTest::newRow("file") << QUrl::fromLocalFile("/tmp/icon.png") << true;
        // A relative address has no scheme yet, and it must pass unchanged for QML to resolve it
        // later.
        QTest::newRow("relative") << QUrl("kit/Symbol.qml") << true;
        QTest::newRow("web") << QUrl("https://example.org/x.qml") << false;
        QTest::newRow("plain web") << QUrl("http://example.org/icon.png") << false;
        QTest::newRow("ftp") << QUrl("ftp://example.org/a") << false;
    }

    void onlyLocalLinksLoad()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, kept);
        LocalUrlInterceptor interceptor;
        // A refused address comes back as an empty QUrl, an accepted one exactly as it went in.
        QCOMPARE(interceptor.intercept(url, QQmlAbstractUrlInterceptor::UrlString), kept ? url : QUrl());
    }
};

QTEST_MAIN(WindowPartsTest)
#include "tst_windowparts.moc"
