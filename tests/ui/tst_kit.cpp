/*
 * Checks the QML kit in two ways. Most tests build a short QML snippet in a SnippetHost window,
 * drive it by properties, keys or mouse, and read back properties, items or grabbed pixels. The
 * others read the QML sources under QM_QML_SOURCE_DIR as text and hold them to rules by regular
 * expression. Symbol names gathered from those sources and from C++ data are held against
 * SymbolTable. Each snippet test makes its own host, so no window or QML state passes from one to
 * the next.
 */
#include "UiHarness.h"

#include "ExtensionGroup.h"
#include "SidebarItem.h"
#include "SymbolTable.h"
#include "Symbols.h"

#include <QDirIterator>
#include <QPointer>
#include <QQmlComponent>
#include <QRawFont>
#include <QRegularExpression>

using namespace qm;
using namespace qm::test;

namespace {

// Works on the source text, so it finds a name written in double quotes right after its key. A
// name picked by an expression, as in `name: on ? "a" : "b"`, is not gathered.
QStringList symbolNamesInViews()
{
    // The match is case-sensitive: `objectName: "slot"` is not taken, because its "Name" has a
    // capital. Any other plain `name: "open"` is taken and will then need a glyph. The whole
    // quoted text must fit the character class, so "Info" gives nothing rather than a part.
    static const QRegularExpression literal(QString::fromLatin1(R"re((?:symbol|name|icon|systemImage):\s*"([a-z0-9.]+)")re"));
    QStringList names;
    QDirIterator it(QStringLiteral(QM_QML_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        // The match iterator is advanced by next() in the body, so the loop header has no step of
        // its own.
        for (auto match = literal.globalMatch(source); match.hasNext();)
            names << match.next().captured(1);
    }
    // These names come from C++ and would not be seen by the scan of the QML text.
    for (SidebarItem item : Sidebar::allCases())
        names << Sidebar::icon(item);
    // The extension groups name their type's symbol from data.
    for (const char *label : {"Actions", "Camera Extensions", "Dock Tiles", "Driver Extensions", "File Providers",
                              "File System Extensions", "Finder", "Finder Extensions", "Network Extensions",
                              "Photos Editing", "Quick Look", "Sharing", "Spotlight", "Audio Plug-ins",
                              "Screen Savers", "Unknown"})
        names << extensionTypeSymbol(QString::fromLatin1(label));
    names << QStringLiteral("apple.logo");
    // The same symbol is often named in several places; each name is then checked once.
    names.removeDuplicates();
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared, and a slot ending in
// _data supplies the rows for the slot it is named after. A helper must therefore not be put among
// the slots. A failing QVERIFY or QCOMPARE returns from the function it stands in.
class KitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Runs after each test function and after each data row, so what it finds is charged to the
    // row that has just run.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    void everyTableGlyphIsInTheFont()
    {
        // Opened from the file rather than by family name, so that no other installed font can
        // stand in for a glyph this one lacks. The size has no bearing on which characters are
        // supported.
        const QRawFont font(SymbolTable::fontPath(), 16);
        QVERIFY2(font.isValid(), "the icon font package is not installed");
        // QChar holds a single UTF-16 unit, so this check is for codepoints up to U+FFFF. The
        // symbol's name is the failure message.
        for (const SymbolTable::Entry &entry : SymbolTable::entries())
            QVERIFY2(font.supportsCharacter(QChar(entry.codepoint)), entry.symbol);
        // Reading the file directly does not prove that the kit's own loading works, so that is
        // called as well.
        QVERIFY(!Symbols::loadFont().isEmpty());
    }

    // A name passes in either of two ways: the table gives it a codepoint, or the kit draws it
    // itself. The test stops at the first name that has neither, so several bad names come to
    // light one run at a time.
    void everySymbolTheViewsNameHasAGlyph()
    {
        const QStringList names = symbolNamesInViews();
        // Guards the gathering itself: had it come back empty, the loop below would pass without
        // checking anything.
        QVERIFY(names.contains(QStringLiteral("lock.trianglebadge.exclamationmark")));
        for (const QString &name : names)
            QVERIFY2(SymbolTable::codepoint(name).has_value() || SymbolTable::isDrawn(name), qPrintable(name));
    }

    // "seal" is the unchecked seal: it never draws as the checked one, which
    // marks what is trusted or verified.
    void sealIsNotTheCheckedSeal()
    {
        SnippetHost w("Row {\n"
                      "  Symbol { objectName: 'seal'; name: 'seal' }\n"
                      "  Symbol { objectName: 'checked'; name: 'checkmark.seal' }\n"
                      "  Symbol { objectName: 'checkedFill'; name: 'checkmark.seal.fill' }\n"
                      "}");
        QVERIFY(w.isShown());
        QObject *seal = w.object(QStringLiteral("seal"));
        QObject *checked = w.object(QStringLiteral("checked"));
        QVERIFY(seal && checked);
        QVERIFY(!seal->property("missing").toBool());
        QVERIFY(!checked->property("missing").toBool());
        // The outline and filled names share one glyph, so the comparison that follows sets the
        // plain seal apart from both.
        QCOMPARE(checked->property("glyph").toString(), w.object(QStringLiteral("checkedFill"))->property("glyph").toString());
        QVERIFY(seal->property("glyph").toString() != checked->property("glyph").toString());
        QVERIFY(seal->property("drawn").toBool());
        QVERIFY(!checked->property("drawn").toBool());
        // The `drawn` property alone would not show that anything is on screen, so the item itself
        // must exist, be visible and have a width.
        auto *drawn = SnippetHost::itemNamed(qobject_cast<QQuickItem *>(seal), QStringLiteral("drawnSymbol"));
        QVERIFY(drawn && drawn->isVisible() && drawn->width() > 0);
    }

    // A symbol whose name goes to a glyph and back to the drawn seal (a
    // trust toggle's button) shows one mark at each step, the seal drawn in
    // the colour of the moment though it was kept, hidden, meanwhile.
    void symbolSwitchingToAndFromTheSealShowsOneMark()
    {
        // The symbol starts with the name and colour of the first step, so that step checks the
        // state as built. The later steps check changes.
        SnippetHost w("Symbol { objectName: 'symbol'; x: 10; y: 10; size: 40; name: 'seal'; color: '#ff0000' }");
        QVERIFY(w.isShown());
        auto *symbol = qobject_cast<QQuickItem *>(w.object(QStringLiteral("symbol")));
        QVERIFY(symbol);
        // The texts shown: the glyph, or the fallback's "?".
        const auto shownTexts = [&] {
            QStringList shown;
            // A std::function, because a plain lambda has no name by which to call itself for the
            // children.
            const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
                // isVisible() is false when any parent is hidden, so a text kept inside a hidden
                // part does not count. A visible text that is empty would count, and would fail
                // the comparison with an empty list.
                if (item->inherits("QQuickText") && item->isVisible())
                    shown << item->property("text").toString();
                for (QQuickItem *child : item->childItems())
                    collect(child);
            };
            collect(symbol);
            return shown;
        };
        // Pixels near pure red and near pure blue within the symbol.
        const auto colours = [&] {
            // The grab renders the window as it is now. Scene coordinates are then used directly
            // as pixel positions, which holds at a device pixel ratio of 1.
            const QImage shot = w.window()->grabWindow();
            const QRectF area = symbol->mapRectToScene(QRectF(0, 0, symbol->width(), symbol->height()));
            int red = 0;
            int blue = 0;
            for (int y = int(area.top()); y < int(area.bottom()); ++y) {
                for (int x = int(area.left()); x < int(area.right()); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Each test adds 0 or 1. The limits leave out blended edges: a pixel of (255,
                    // 128, 128) counts as neither red nor blue.
                    red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
                    blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
                }
            }
            return std::pair{red, blue};
        };
        // The drawn item found in the previous step, or null if there was none.
        const QQuickItem *seal = nullptr;
        // The colour changes while a glyph or the fallback is showing, not when the seal returns.
        // In the third step the seal was last seen red and was hidden when blue was set, so a
        // stale drawing would show up as red pixels. The fifth step does the same from blue to
        // red, by way of the fallback.
        const struct {
            const char *name;
            const char *colour;
            bool drawn;
            QString text;
        } steps[] = {{"seal", "#ff0000", true, {}},
                     {"gearshape", "#0000ff", false, SymbolTable::glyph(QStringLiteral("gearshape"))},
                     {"seal", "#0000ff", true, {}},
                     {"no.such.symbol", "#ff0000", false, QStringLiteral("?")},
                     {"seal", "#ff0000", true, {}}};
        for (const auto &step : steps) {
            symbol->setProperty("name", QString::fromLatin1(step.name));
            symbol->setProperty("color", QColor(QString::fromLatin1(step.colour)));
            w.settle();
            const QString at = QString::fromLatin1(step.name) + QLatin1Char(' ') + QLatin1String(step.colour);
            const QQuickItem *drawn = SnippetHost::itemNamed(symbol, QStringLiteral("drawnSymbol"));
            // A missing item is allowed where the seal is not due; where it is due, the item must
            // be there.
            QVERIFY2(drawn || !step.drawn, qPrintable(at));
            // Identity is compared when both this step and the one before found an item. If a step
            // finds none, `seal` becomes null and the next item starts a new comparison.
            if (drawn && seal)
                QVERIFY2(drawn == seal, qPrintable(at)); // kept, not made again
            seal = drawn;
            QCOMPARE(drawn && drawn->isVisible(), step.drawn);
            // A drawn seal must leave no text visible, and a glyph or fallback must be the single
            // text shown; a second mark would lengthen the list.
            QCOMPARE(shownTexts(), step.drawn ? QStringList() : QStringList{step.text});
            const auto [red, blue] = colours();
            // The view makes this a comparison of characters; two const char pointers would be
            // compared by address.
            const bool isRed = step.colour == QByteArrayView("#ff0000");
            // More than 20 pixels of the due colour show that the mark is really painted. The
            // other colour must have none at all, which catches a mark left over from the step
            // before.
            QVERIFY2((isRed ? red : blue) > 20, qPrintable(at));
            QVERIFY2((isRed ? blue : red) == 0, qPrintable(at));
        }
    }

    // What a symbol shows before its name is given (a button's, while it is
    // made) is not kept once the name is a glyph.
    void symbolNamedLateKeepsNoFallback()
    {
        SnippetHost w("Symbol { objectName: 'symbol' }");
        QVERIFY(w.isShown());
        auto *symbol = qobject_cast<QQuickItem *>(w.object(QStringLiteral("symbol")));
        QVERIFY(symbol);
        // Counts the direct children for which a drawnSymbol is found, whether or not it is
        // visible, so a mark merely hidden would still be counted.
        const auto marks = [&] {
            int made = 0;
            for (QQuickItem *child : symbol->childItems())
                made += bool(SnippetHost::itemNamed(child, QStringLiteral("drawnSymbol")));
            return made;
        };
        // With no name set, one drawn mark exists. Without this check the later count of 0 could
        // pass though nothing had ever been made.
        QCOMPARE(marks(), 1);
        symbol->setProperty("name", QStringLiteral("gearshape"));
        w.settle();
        QCOMPARE(marks(), 0);
    }

    // An empty name counts as missing, just like an unknown one.
    void unknownSymbolShowsAFallback_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("missing");
        QTest::newRow("known") << "gearshape" << false;
        QTest::newRow("unknown") << "no.such.symbol" << true;
        QTest::newRow("empty") << "" << true;
    }

    void unknownSymbolShowsAFallback()
    {
        QFETCH(QString, name);
        QFETCH(bool, missing);
        // The name is pasted between single quotes in the QML, so a row's name must not contain
        // one. It is set when the symbol is built, not changed afterwards.
        SnippetHost w("Symbol { objectName: 'symbol'; name: '" + name.toUtf8() + "' }");
        QVERIFY(w.isShown());
        QObject *symbol = w.object(QStringLiteral("symbol"));
        QVERIFY(symbol);
        QCOMPARE(symbol->property("missing").toBool(), missing);
        // A missing symbol leaves `glyph` empty; the "?" a user sees is the fallback's text and
        // does not appear in this property.
        QCOMPARE(symbol->property("glyph").toString(), missing ? QString() : SymbolTable::glyph(name));
    }

    void buttonLabelsShowTheirAmpersand()
    {
        SnippetHost w("property int clicks: 0\n"
                    "QmButton { objectName: 'button'; label: 'Save & Close'; onClicked: clicks++ }");
        QVERIFY(w.isShown());
        auto *button = qobject_cast<QQuickItem *>(w.object(QStringLiteral("button")));
        QVERIFY(button);
        QStringList shown;
        const QList<QObject *> texts = button->findChildren<QObject *>();
        for (QObject *child : texts) {
            // Matched by class name, because Qt Quick's text class is not part of the public C++
            // API.
            if (child->inherits("QQuickText"))
                shown << child->property("text").toString();
        }
        QVERIFY(shown.contains(QStringLiteral("Save & Close")));
        // No mnemonic: Alt+C does not press it.
        QTest::keyClick(w.window(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(w.property("clicks").toInt(), 0);
    }

    // Qt 6.4's Loader refuses a component of a file with ComponentBehavior
    // Bound; BoundLoader builds it, rebuilds it for another component and
    // takes it out of the scene when inactive.
    void boundLoaderBuildsBoundComponents()
    {
        // The components are held in the properties `shown` and `other`, so that the test can swap
        // one for the other from C++. The bindings on win.word reach outside their component,
        // which checks that the built item can still see its surroundings.
        SnippetHost w("property string word: 'one'\n property bool on: true\n"
                      "property Component shown: first\n property Component other: second\n"
                      "Component { id: first; PlainLabel { objectName: 'first'; text: win.word } }\n"
                      "Component { id: second; PlainLabel { objectName: 'second'; text: win.word + '!' } }\n"
                      "BoundLoader { objectName: 'slot'; width: 120; active: win.on; sourceComponent: win.shown }",
                      {}, "pragma ComponentBehavior: Bound\n");
        QVERIFY(w.isShown());
        QQuickItem *slot = w.find(QStringLiteral("slot"));
        QVERIFY(slot);
        // A QPointer, because the loader will delete this item during the test; it then turns null
        // instead of dangling.
        QPointer<QQuickItem> first = w.find(QStringLiteral("first"));
        QVERIFY(first);
        QCOMPARE(slot->property("item").value<QQuickItem *>(), first.data());
        // Sizes pass both ways: the slot's width of 120 is given to the item, and the item's
        // implicit height becomes the slot's own.
        QCOMPARE(first->width(), 120.0);
        QCOMPARE(slot->implicitHeight(), first->implicitHeight());
        // Changes the word after building, to show that the text is a live binding and not a value
        // copied once.
        w.window()->setProperty("word", QStringLiteral("two"));
        QCOMPARE(first->property("text").toString(), QStringLiteral("two"));

        // The swap takes effect at once: with no wait in between, the old item can no longer be
        // found and the new one is there. Only the deletion of the old item is waited for.
        w.window()->setProperty("shown", w.property("other"));
        QVERIFY(!w.find(QStringLiteral("first")));
        QQuickItem *second = w.find(QStringLiteral("second"));
        QVERIFY(second);
        QCOMPARE(second->property("text").toString(), QStringLiteral("two!"));
        QTRY_VERIFY(first.isNull());

        w.window()->setProperty("on", false);
        QVERIFY(!w.find(QStringLiteral("second")));
        QVERIFY(!slot->property("item").value<QQuickItem *>());
        // An empty slot must give its height back, or a layout would keep a gap for it.
        QCOMPARE(slot->implicitHeight(), 0.0);
    }

    // An item taken down leaves the scene at once; it is deleted at the next
    // turn of the event loop, or, with deleteAfterFrame, only once the
    // window has begun its next frame.
    void boundLoaderDeletesWhatItTakesDown_data()
    {
        QTest::addColumn<bool>("afterFrame");
        QTest::newRow("at the next turn") << false;
        QTest::newRow("after the next frame") << true;
    }

    void boundLoaderDeletesWhatItTakesDown()
    {
        QFETCH(bool, afterFrame);
        // `later` is handed in as an initial value, so deleteAfterFrame already has the row's
        // setting when the first item is built.
        SnippetHost w("property bool later: false\n"
                      "Component { id: made; PlainLabel { text: 'Made' } }\n"
                      "BoundLoader { objectName: 'slot'; width: 120; deleteAfterFrame: win.later; sourceComponent: made }",
                      {{QStringLiteral("later"), afterFrame}});
        QVERIFY(w.isShown());
        QQuickItem *slot = w.find(QStringLiteral("slot"));
        QVERIFY(slot);
        QPointer<QQuickItem> old = slot->property("item").value<QQuickItem *>();
        QVERIFY(old);
        // Called by name, since `rebuild` belongs to the QML type. The call is direct within this
        // thread, so the new item is there on return. If the call failed, `made` would still be
        // the old item and the next check would catch it.
        QMetaObject::invokeMethod(slot, "rebuild");
        QQuickItem *made = slot->property("item").value<QQuickItem *>();
        QVERIFY(made && made != old.data());
        // Out of the scene but not yet deleted: the pointer still holds, while the item has no
        // parent and is not visible.
        QVERIFY(old && !old->parentItem() && !old->isVisible());
        // Deletions due now, and no frame drawn meanwhile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // In the first row the deletion was pending and has just been carried out, so `old` is
        // null. In the second it waits for a frame, and none has been drawn, so `old` is still
        // there.
        QCOMPARE(!old.isNull(), afterFrame);
        // Waiting runs the event loop, which lets the window draw its frame and the deletion
        // follow.
        QTRY_VERIFY(old.isNull());
        QCOMPARE(slot->property("item").value<QQuickItem *>(), made);
    }

    // What Qt 6.4 cannot build from a file with ComponentBehavior Bound: a
    // Loader's component, a ListView's highlight or section heading given
    // inline. Such a file fails only when that part is shown, so look for them.
    void boundViewsUseNothingQtCannotBuild()
    {
        // `BoundLoader {` is not matched, because there is no word boundary before its "Loader".
        // For a highlight or section delegate, a type with a capital opened in place is refused,
        // as in `highlight: Rectangle {`, while a reference to an id such as `highlight: rowMark`
        // passes. The multiline option lets ^ match at each line.
        static const QRegularExpression refused(
            QString::fromLatin1(R"re(\bLoader\s*\{|^\s*(highlight|section\.delegate)\s*:\s*(Component\s*)?[A-Z]\w*\s*\{)re"),
            QRegularExpression::MultilineOption);
        int bound = 0;
        QDirIterator it(QStringLiteral(QM_QML_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            if (!source.startsWith(QLatin1String("pragma ComponentBehavior: Bound")))
                continue;
            ++bound;
            const QRegularExpressionMatch match = refused.match(source);
            QVERIFY2(!match.hasMatch(), qPrintable(file.fileName() + QStringLiteral(": ") + match.captured(0)));
        }
        QVERIFY(bound > 0);
    }

    // Lists share one control: the move keys are read in kit/ alone, and no
    // view builds a list part from a file name at run time.
    void listKeysLiveInTheKit()
    {
        // The closing word boundary keeps other keys out: Qt.Key_Home matches, Qt.Key_HomePage
        // does not.
        static const QRegularExpression moveKey(
            QString::fromLatin1(R"re(Qt\.Key_(Home|End|PageUp|PageDown)\b)re"));
        static const QRegularExpression builtByName(QString::fromLatin1(R"re(Qt\.createComponent\s*\()re"));
        const QDir root(QStringLiteral(QM_QML_SOURCE_DIR));
        int views = 0;
        QDirIterator it(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            const QString name = root.relativeFilePath(file.fileName());
            ++views;
            // Stands before the exemption for kit/, so building by file name is refused in the kit
            // as well; the exemption covers just the move keys.
            const QRegularExpressionMatch built = builtByName.match(source);
            QVERIFY2(!built.hasMatch(), qPrintable(name + QStringLiteral(": ") + built.captured(0)));
            if (name.startsWith(QLatin1String("kit/")))
                continue;
            const QRegularExpressionMatch key = moveKey.match(source);
            QVERIFY2(!key.hasMatch(), qPrintable(name + QStringLiteral(": ") + key.captured(0)));
        }
        QVERIFY(views > 0);
    }

    // Every view that scrolls takes the kit's scroll bar, drawn while its
    // content overflows; the style's own shows only while it moves.
    void scrollBarsComeFromTheKit()
    {
        // Neither `PaneScrollBar {` nor the attached `ScrollBar.vertical:` matches: the first has
        // no word boundary before "ScrollBar", and in the second a dot follows it.
        static const QRegularExpression styleBar(QString::fromLatin1(R"re(\bScrollBar\s*\{)re"));
        const QDir root(QStringLiteral(QM_QML_SOURCE_DIR));
        int views = 0;
        QDirIterator it(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString name = root.relativeFilePath(file.fileName());
            ++views;
            // The kit's bar may build on the style's type, so this one file is exempt.
            if (name == QLatin1String("kit/PaneScrollBar.qml"))
                continue;
            const QRegularExpressionMatch bar = styleBar.match(QString::fromUtf8(file.readAll()));
            QVERIFY2(!bar.hasMatch(), qPrintable(name + QStringLiteral(": ") + bar.captured(0)));
        }
        QVERIFY(views > 0);
    }

    void sheetFollowsItsFlag()
    {
        // The handler writes `flag`, not `shown`. The binding of `shown` to `flag` thus stays
        // whole, which the reopening at the end of the test relies on.
        SnippetHost w("property bool flag: true\n property int presses: 0\n"
                    "Sheet { objectName: 'sheet'; shown: flag; onDismissed: flag = false\n"
                    "  defaultButton: ok\n"
                    "  contentItem: QmButton { id: ok; label: 'OK'; onClicked: presses++ } }");
        QVERIFY(w.isShown());
        QObject *sheet = w.object(QStringLiteral("sheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());

        w.key(Qt::Key_Return);
        // Return reaches the default button, and pressing it does not by itself close the sheet:
        // `flag` is still set.
        QCOMPARE(w.property("presses").toInt(), 1);
        QVERIFY(w.property("flag").toBool());

        w.key(Qt::Key_Escape);
        QVERIFY(!w.property("flag").toBool());
        QVERIFY(!sheet->property("visible").toBool());

        // Setting the flag again opens it again.
        w.window()->setProperty("flag", true);
        QTRY_VERIFY(sheet->property("opened").toBool());
    }

    void popoverReportsEveryClose()
    {
        SnippetHost w("property bool flag: false\n"
                    "QmButton { id: anchor; label: 'Info'\n"
                    "  Popover { objectName: 'popover'; shown: flag; onDismissed: flag = false\n"
                    "    contentItem: PlainLabel { text: 'About this' } } }");
        QVERIFY(w.isShown());
        QObject *popover = w.object(QStringLiteral("popover"));
        w.window()->setProperty("flag", true);
        QTRY_VERIFY(popover->property("opened").toBool());
        // Escape closes the popover from within, not through `flag`, so `flag` can fall only if
        // the close is reported by onDismissed.
        w.key(Qt::Key_Escape);
        QVERIFY(!w.property("flag").toBool());
    }

    // The button that opens a popover also closes it; a press elsewhere closes it too.
    void popoverTogglesOnItsOwnButton()
    {
        SnippetHost w("property bool flag: false\n"
                    "QmButton { id: anchor; objectName: 'anchor'; x: 20; y: 20; label: 'Info'; onClicked: flag = !flag\n"
                    "  Popover { objectName: 'popover'; shown: flag; onDismissed: flag = false\n"
                    "    contentItem: PlainLabel { text: 'About this' } } }");
        QVERIFY(w.isShown());
        auto *anchor = qobject_cast<QQuickItem *>(w.object(QStringLiteral("anchor")));
        QObject *popover = w.object(QStringLiteral("popover"));
        const QPoint onAnchor = anchor->mapToScene(QPointF(anchor->width() / 2, anchor->height() / 2)).toPoint();
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, onAnchor);
        QTRY_VERIFY(popover->property("opened").toBool());
        QVERIFY(w.property("flag").toBool());
        // The press lands outside the popover, on the button that toggles `flag`. If the press
        // closed it and cleared `flag`, and the click then toggled as usual, `flag` would be true
        // again and the popover would reopen.
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, onAnchor);
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(!w.property("flag").toBool());

        QTest::mouseClick(w.window(), Qt::LeftButton, {}, onAnchor);
        QTRY_VERIFY(popover->property("opened").toBool());
        // A point well away from the button, so no toggle takes part and the outside press alone
        // must clear `flag`.
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, QPoint(380, 280));
        QTRY_VERIFY(!popover->property("visible").toBool());
        QVERIFY(!w.property("flag").toBool());
    }

    // A popover opens on its arrow's side if it fits there whole, else on
    // the other side if it fits there, else on the roomier side, shrunk to
    // it; it stays inside the window, and once open keeps its side while it
    // still fits there, however its content shrinks.
    void popoverOpensWhereItFits_data()
    {
        // The window is 480 high with a margin of 8, so panels may span 8 to 472. At 380 at most
        // 92 remain below, too little for 150, and 372 above. At 270 at most 202 remain below for
        // the button, the gap and 160 of content. For 400 of content, a button at 150 has 142
        // above and one at 300 has 292, so neither side can hold it.
        QTest::addColumn<qreal>("buttonY");
        QTest::addColumn<qreal>("content");
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits below") << 40.0 << 150.0 << "below" << true;
        QTest::newRow("fits above only") << 380.0 << 150.0 << "above" << true;
        QTest::newRow("a little short below, fits above") << 270.0 << 160.0 << "above" << true;
        QTest::newRow("fits on neither side, more room below") << 150.0 << 400.0 << "below" << false;
        QTest::newRow("fits on neither side, more room above") << 300.0 << 400.0 << "above" << false;
    }

    void popoverOpensWhereItFits()
    {
        QFETCH(qreal, buttonY);
        QFETCH(qreal, content);
        QFETCH(QString, side);
        QFETCH(bool, whole);
        SnippetHost w("property bool flag: false\n property real buttonY: 0\n property real content: 0\n"
                      "QmButton { objectName: 'anchor'; x: 20; y: win.buttonY; label: 'Open'\n"
                      "  Popover { objectName: 'popover'; shown: win.flag; onDismissed: win.flag = false\n"
                      "    contentItem: Item { implicitWidth: 200; implicitHeight: win.content } } }",
                      {{QStringLiteral("buttonY"), buttonY}, {QStringLiteral("content"), content}});
        QVERIFY(w.isShown());
        // The rows' positions and the limits below are worked out for this height, so another
        // window size should fail here and not in a puzzling way later.
        QCOMPARE(w.window()->height(), 480);
        QQuickItem *anchor = w.find(QStringLiteral("anchor"));
        QObject *popover = w.object(QStringLiteral("popover"));
        QVERIFY(anchor && popover);
        w.window()->setProperty("flag", true);
        QTRY_VERIFY(popover->property("opened").toBool());
        auto *panel = popover->property("background").value<QQuickItem *>();
        QVERIFY(panel);
        const QRectF button = anchor->mapRectToScene(QRectF(0, 0, anchor->width(), anchor->height()));
        // A failing check inside the lambda returns from the lambda alone; the test is marked as
        // failed, but its body goes on.
        const auto check = [&](const char *when) {
            w.settle();
            const QRectF shown = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            const QString where = QStringLiteral("%1: panel %2,%3 %4x%5, button %6,%7 %8x%9")
                                      .arg(QLatin1String(when)).arg(shown.x()).arg(shown.y()).arg(shown.width())
                                      .arg(shown.height()).arg(button.x()).arg(button.y()).arg(button.width())
                                      .arg(button.height());
            // Leaves a margin of 8 on each side of a 640 by 480 window: the panel must lie between
            // (8, 8) and (632, 472).
            QVERIFY2(QRectF(8, 8, 640 - 16, 480 - 16).contains(shown), qPrintable(where));
            // The panel must not overlap the button and may stand at most 12 from it, so a panel
            // on the right side but adrift also fails.
            if (side == QLatin1String("below"))
                QVERIFY2(shown.top() >= button.bottom() && shown.top() <= button.bottom() + 12, qPrintable(where));
            else
                QVERIFY2(shown.bottom() <= button.top() && shown.bottom() >= button.top() - 12, qPrintable(where));
            // The height the popover asks for, read afresh on each call because the content
            // changes between the two.
            const qreal wanted = popover->property("implicitHeight").toReal();
            if (whole) {
                QVERIFY2(qAbs(shown.height() - wanted) < 1, qPrintable(where));
            } else {
                // Shrunk to its side, to the window's margin.
                QVERIFY2(shown.height() < wanted, qPrintable(where));
                // Being smaller is not enough: the panel must use the whole side. Below, its
                // bottom has to reach at least 471, and above, its top has to be at 9 or less, a
                // tolerance of 1 from the margin.
                QVERIFY2(side == QLatin1String("below") ? shown.bottom() >= 480 - 8 - 1 : shown.top() <= 8 + 1,
                         qPrintable(where));
            }
        };
        check("on opening");
        if (!whole)
            return;
        // Its content shrinks: the panel follows it and stays on its side.
        w.window()->setProperty("content", 40.0);
        // With 40 of content, a panel that opened above may now fit below too, the side it would
        // take on a fresh opening. It must still stay where it is.
        check("shrunk");
    }

    void segmentedControlReportsPicks()
    {
        SnippetHost w("property string choice: 'One'\n"
                    "SegmentedControl { objectName: 'picker'; options: ['One', 'Two', 'Three']; current: choice\n"
                    "  accessibleName: 'Count'; onPicked: (value) => choice = value }");
        QVERIFY(w.isShown());
        QQuickItem *two = w.find(QStringLiteral("segment-Two"));
        QVERIFY(two);
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, two->mapToScene(QPointF(5, 5)).toPoint());
        QTRY_COMPARE(w.property("choice").toString(), QStringLiteral("Two"));
        auto *picker = qobject_cast<QQuickItem *>(w.object(QStringLiteral("picker")));
        // The click also has to give the picker the focus, or the arrow keys that follow would not
        // reach it.
        QVERIFY(picker->hasActiveFocus());
        w.key(Qt::Key_Right);
        QCOMPARE(w.property("choice").toString(), QStringLiteral("Three"));
        w.key(Qt::Key_Right); // already the last
        QCOMPARE(w.property("choice").toString(), QStringLiteral("Three"));
        // From Three, two presses lead to Two and One, and the third must do nothing. Were the
        // choice to wrap round, it would end on Three.
        w.key(Qt::Key_Left);
        w.key(Qt::Key_Left);
        w.key(Qt::Key_Left);
        QCOMPARE(w.property("choice").toString(), QStringLiteral("One"));
    }

    // A tooltip shows its text while the pointer rests on its parent, and
    // goes when the pointer leaves.
    void tipShowsOnHover()
    {
        SnippetHost w("Rectangle { objectName: 'target'; x: 20; y: 20; width: 80; height: 30\n"
                      "  Tip { objectName: 'tip'; text: 'The whole name' } }");
        QVERIFY(w.isShown());
        QQuickItem *target = w.find(QStringLiteral("target"));
        QQuickItem *tip = w.find(QStringLiteral("tip"));
        QVERIFY(target && tip);
        // Searched for again at each call, so the test does not depend on the tooltip existing
        // before the pointer arrives.
        const auto toolTip = [tip]() -> QObject * {
            const QList<QObject *> children = tip->findChildren<QObject *>();
            for (QObject *child : children) {
                if (child->inherits("QQuickToolTip"))
                    return child;
            }
            return nullptr;
        };

        // Puts the pointer outside the target first, so that the next move really enters it.
        QTest::mouseMove(w.window(), QPoint(5, 5));
        QTest::mouseMove(w.window(), target->mapToScene(QPointF(40, 15)).toPoint());
        QTRY_VERIFY(toolTip() && toolTip()->property("opened").toBool());
        auto *label = toolTip()->property("contentItem").value<QQuickItem *>();
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("The whole name"));
        QTest::mouseMove(w.window(), QPoint(5, 5));
        QTRY_VERIFY(!toolTip()->property("visible").toBool());
    }

    void disclosureGroupShowsItsContentWhenExpanded()
    {
        SnippetHost w("DisclosureGroup { objectName: 'group'; title: 'More'\n"
                    "  PlainLabel { objectName: 'inside'; text: 'Details' } }");
        QVERIFY(w.isShown());
        auto *group = qobject_cast<QQuickItem *>(w.object(QStringLiteral("group")));
        // The content can be found while the group is closed, so it is built from the start and
        // merely hidden.
        auto *inside = qobject_cast<QQuickItem *>(w.object(QStringLiteral("inside")));
        QVERIFY(group && inside);
        QVERIFY(!inside->isVisible());
        // The point is near the group's top left corner, where the header takes the click while
        // the content is hidden.
        QTest::mouseClick(w.window(), Qt::LeftButton, {}, group->mapToScene(QPointF(10, 8)).toPoint());
        QTRY_VERIFY(group->property("expanded").toBool());
        QVERIFY(inside->isVisible());
    }
};

// Supplies main() with an application object and runs the tests. The moc output has to be included
// after the class, because a Q_OBJECT class declared in a .cpp file needs its definition in view
// there.
QTEST_MAIN(KitTest)
#include "tst_kit.moc"
