/*
 * Checks the texts, sizes and keyboard behaviour of the welcome, coverage, cleanup help and
 * advanced sheets and of the Learn section, as they appear in a loaded window. A test builds a
 * ModelFixture, gets its scanned model from started(), opens a place through model.selection() and
 * puts a Ui on that model, either before or after opening it. Input then goes in through the Ui,
 * and results are read back from visible items by object name, from the model, and from the links
 * the fixture's workspace recorded. The fixture owns the model, so it has to outlive the Ui. Texts
 * that differ between builds come from the AppConfigValues given to the fixture.
 */
#include "UiHarness.h"

using namespace qm;
using namespace qm::test;

namespace {

// The defaults of AppConfigValues: the build whose coverage sheet points to an Extensions tab.
const AppConfigValues fullEdition{};
// Differs from withoutExtensions in the first flag alone, so where the expected texts of those two
// rows differ, that flag is the cause.
const AppConfigValues appStoreEdition{true, false, false, false};
const AppConfigValues withoutExtensions{false, false, false, false};

// The popup must exist, as its pointer is used unchecked. The result is null when the popup's
// content is not an item.
QQuickItem *sheetBody(const Ui &ui, const QString &name)
{
    return qobject_cast<QQuickItem *>(ui.popup(name)->property("contentItem").value<QObject *>());
}

// The texts of the visible items with this object name, top to bottom.
QStringList shownTexts(const Ui &ui, const QString &name, const char *property = "text")
{
    // Compared as a whole list, the result checks the number and order of the items as well as
    // their texts: a second visible item of the same name fails a comparison with a one-entry
    // list.
    QStringList out;
    for (QQuickItem *item : visibleNamed(ui, name))
        out << item->property(property).toString();
    return out;
}

bool showsText(const Ui &ui, const QString &text)
{
    // The match is on the whole text, so a changed word or punctuation mark fails. inherits() goes
    // by class name through the meta-object, which takes in subclasses of QQuickText and needs no
    // private Qt header.
    return !ui.items([&text](QQuickItem *item) {
               return item->isVisible() && item->inherits("QQuickText") && item->property("text").toString() == text;
           }).isEmpty();
}

// The model after its first scan, with the welcome sheet still up when asked.
AppModel &started(ModelFixture &f, bool keepWelcome = false)
{
    // The reference returned belongs to the fixture and dangles once f.model is reset. Hiding the
    // welcome here only clears the selection's flag; it does not record the welcome as completed,
    // which guidanceButtonsLeaveTheSheetOpen relies on.
    f.start();
    f.finishScan();
    if (!keepWelcome)
        f.model->selection()->setIsShowingOnboarding(false);
    return *f.model;
}

// In the order the rows stand on screen, since shownTexts reads top to bottom. The curly quotes
// and the dash are part of the comparison.
const QStringList learnTitles{
    QStringLiteral("Accessibility"),
    QStringLiteral("Full Disk Access"),
    QStringLiteral("Screen Recording"),
    QStringLiteral("Input Monitoring"),
    QStringLiteral("Developer Tools"),
    QStringLiteral("App Management"),
    QStringLiteral("“Identified” — what it means"),
    QStringLiteral("“Needs a look” — unsigned or unknown"),
    QStringLiteral("Signing vs. notarization"),
    QStringLiteral("Reviewing and removing access"),
    QStringLiteral("A quick habit"),
};

} // namespace

// Qt Test calls each slot once per row of the slot with the same name and "_data", or once if
// there is none. Every run builds its own fixture, so no state passes from one row to the next.
class GuidanceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    // Runs after each row, not once at the end, so a warning is reported against the row that
    // caused it.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // --- welcome ---------------------------------------------------------------------

    void welcomePerEdition_data()
    {
        // The values streamed into a row must follow the order and the exact types of these
        // columns, and QFETCH finds them by the same names.
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<bool>("fullDiskAccessButton");
        QTest::newRow("full") << fullEdition << "A calm, local record of what your apps are allowed to access."
                              << QStringList{"Local and private", "Nothing changes without you", "Why Full Disk Access?"}
                              << true;
        QTest::newRow("without extensions")
            << withoutExtensions << "A calm, local record of what your apps are allowed to access."
            << QStringList{"Local and private", "Nothing changes without you", "Why Full Disk Access?"} << true;
        QTest::newRow("App Store") << appStoreEdition
                                   << "See which of your apps you can trust — and what they can access."
                                   << QStringList{"Checks who signed your apps", "Local and private", "Read-only by design"}
                                   << false;
    }

    void welcomePerEdition()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, points);
        QFETCH(bool, fullDiskAccessButton);
        ModelFixture f(config);
        // Keeps the welcome up, which started() would otherwise hide before the window exists.
        AppModel &model = started(f, true);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("onboardingSheet")));
        QCOMPARE(sheetBody(ui, QStringLiteral("onboardingSheet"))->size(), QSizeF(520, 470));
        QVERIFY(showsText(ui, QStringLiteral("Welcome to Quillmere")));
        // A list of one entry also shows that there is a single visible subtitle.
        QCOMPARE(shownTexts(ui, QStringLiteral("welcomeSubtitle")), QStringList{subtitle});
        QCOMPARE(shownTexts(ui, QStringLiteral("pointTitle")), points);
        // visibleText gives a pointer that is null when nothing visible has that text, so the cast
        // turns it into shown or not shown. The App Store row expects false here.
        QCOMPARE(bool(ui.visibleText(QStringLiteral("Open Full Disk Access settings"))), fullDiskAccessButton);
        QVERIFY(ui.visibleText(QStringLiteral("Get Started")));
    }

    // Only "Get Started" records that the welcome was seen; the next launch
    // shows it again after any other close.
    void welcomeCompletedOnlyByGetStarted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("completed");
        QTest::newRow("Get Started") << "click" << true;
        // Return is sent without focusing anything first, so this row holds only while the open
        // sheet itself lets Return act as "Get Started".
        QTest::newRow("Return") << "return" << true;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("Full Disk Access, then Escape") << "fullDiskAccess" << false;
    }

    void welcomeCompletedOnlyByGetStarted()
    {
        QFETCH(QString, how);
        QFETCH(bool, completed);
        ModelFixture f;
        {
            // This block ends the first launch: its Ui must be gone before f.model.reset() below
            // destroys the model it shows.
            AppModel &model = started(f, true);
            Ui ui(model);
            QVERIFY(ui.isLoaded());
            ui.settle();
            QVERIFY(popupOpen(ui, QStringLiteral("onboardingSheet")));
            if (how == QLatin1String("click")) {
                ui.click(ui.visibleText(QStringLiteral("Get Started")));
            } else if (how == QLatin1String("return")) {
                ui.key(Qt::Key_Return);
            } else if (how == QLatin1String("escape")) {
                ui.key(Qt::Key_Escape);
            } else {
                ui.click(ui.visibleText(QStringLiteral("Open Full Disk Access settings")));
                // Opening System Settings must neither close the sheet nor count as completing it.
                // Escape then closes it, and the checks after the branches apply to all four ways
                // alike.
                QVERIFY(popupOpen(ui, QStringLiteral("onboardingSheet")));
                QVERIFY(!model.settings()->hasCompletedOnboarding());
                QCOMPARE(f.workspace->opened.first().toString(),
                         QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
                ui.key(Qt::Key_Escape);
            }
            QVERIFY(!popupOpen(ui, QStringLiteral("onboardingSheet")));
            QVERIFY(!model.selection()->isShowingOnboarding());
            QCOMPARE(model.settings()->hasCompletedOnboarding(), completed);
            // Reads the stored defaults through an object of its own, so the value must have
            // reached the file and not just the running model.
            QCOMPARE(PlistUserDefaults(testDefaultsPath(f.home)).boolForKey(QStringLiteral("hasCompletedOnboarding")),
                     completed);
        }
        // The second launch uses the same fixture and so the same home, which carries the stored
        // flag over. With Escape, completed is false and the sheet must be open again; with "Get
        // Started" it must stay closed.
        f.model.reset();
        AppModel &next = started(f, true);
        Ui ui(next);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QCOMPARE(popupOpen(ui, QStringLiteral("onboardingSheet")), !completed);
    }

    // --- coverage --------------------------------------------------------------------

    void coveragePerBuild_data()
    {
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<QStringList>("points");
        // The App Store build expects four points, with a longer first title and a reason for its
        // narrower scope; the other two expect three and differ only in the last.
        QTest::newRow("App Store") << appStoreEdition
                                   << QStringList{"Covered — the high-risk, system-level permissions",
                                                  "Why this App Store version is focused", "Local Network — not shown",
                                                  "Extensions — not in this version"};
        QTest::newRow("full") << fullEdition
                              << QStringList{"Covered", "Local Network — not shown",
                                             "Extensions — shown in the Extensions tab"};
        QTest::newRow("without extensions")
            << withoutExtensions
            << QStringList{"Covered", "Local Network — not shown", "Extensions — not in this version"};
    }

    void coveragePerBuild()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(QStringList, points);
        ModelFixture f(config);
        AppModel &model = started(f);
        // Asked for before the window exists, so the sheet has to open from the state it finds at
        // load, not only on a later change.
        model.selection()->showCoverage();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(popupOpen(ui, QStringLiteral("coverageSheet")));
        QCOMPARE(sheetBody(ui, QStringLiteral("coverageSheet"))->size(), QSizeF(580, 560));
        QCOMPARE(shownTexts(ui, QStringLiteral("pointTitle")), points);
    }

    // The two System Settings buttons and "Done" share one row, none shortened,
    // "Done" at the trailing edge, at either window size.
    void coverageButtonsInOneRow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 by 820") << QSize(1280, 820);
        QTest::newRow("1040 by 640") << QSize(1040, 640);
    }

    void coverageButtonsInOneRow()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        AppModel &model = started(f);
        model.selection()->showCoverage();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        // Resized before settling, so that the positions measured below belong to the new size.
        ui.window()->resize(size);
        ui.settle();
        QQuickItem *body = sheetBody(ui, QStringLiteral("coverageSheet"));
        QVERIFY(body);
        QList<QQuickItem *> buttons;
        for (const char *label : {"Open Local Network Settings", "Login Items & Extensions", "Done"}) {
            QQuickItem *button = ui.visibleText(QString::fromUtf8(label));
            QVERIFY2(button, label);
            buttons << button;
        }
        // Maps every button into the sheet body's coordinates, so that the margins below can be
        // checked against the body's own width and height, wherever the sheet lies in the window.
        const auto rect = [body](QQuickItem *item) {
            return QRectF(item->mapToItem(body, QPointF(0, 0)), item->size());
        };
        for (QQuickItem *button : buttons) {
            // Centres are compared, not tops, so buttons of different heights still count as one
            // row; less than one pixel of difference is allowed for rounding.
            QVERIFY2(qAbs(rect(button).center().y() - rect(buttons.first()).center().y()) < 1,
                     qPrintable(button->property("label").toString()));
            // The sheet keeps a margin of 24 on each side, with half a pixel of tolerance. In a
            // body 580 wide, a button may reach from 23.5 to 556.5.
            QVERIFY(rect(button).left() >= 24 - 0.5);
            QVERIFY(rect(button).right() <= body->width() - 24 + 0.5);
            const auto labels = ui.items([button](QQuickItem *item) {
                return button->isAncestorOf(item) && item->inherits("QQuickText") && item->isVisible();
            });
            // Exactly one visible text per button makes first() valid below and ensures that the
            // truncation check looks at the whole label.
            QCOMPARE(labels.size(), 1);
            QVERIFY2(!labels.first()->property("truncated").toBool(), qPrintable(button->property("label").toString()));
        }
        // Strictly less, so neighbours may neither overlap nor touch. The list keeps the order of
        // the labels above, which is the expected order from left to right.
        QVERIFY(rect(buttons.at(0)).right() < rect(buttons.at(1)).left());
        QVERIFY(rect(buttons.at(1)).right() < rect(buttons.at(2)).left());
        // The last button must end on the margin itself, not merely inside it: at 580 by 560, its
        // right edge is within one pixel of 556 and its bottom edge within one pixel of 536.
        QVERIFY(qAbs(rect(buttons.at(2)).right() - (body->width() - 24)) < 1);
        QVERIFY(qAbs(rect(buttons.at(2)).bottom() - (body->height() - 24)) < 1);
    }

    void guidanceButtonsLeaveTheSheetOpen_data()
    {
        // The sheet name does two jobs: it selects which sheet the test opens and is the popup
        // name checked afterwards. The link is compared in full.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("link");
        QTest::newRow("local network") << "coverageSheet" << "Open Local Network Settings"
                                       << "x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork";
        QTest::newRow("login items") << "coverageSheet" << "Login Items & Extensions"
                                     << "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
        QTest::newRow("privacy settings") << "cleanupHelpSheet" << "Open Privacy Settings"
                                          << "x-apple.systempreferences:com.apple.preference.security?Privacy";
    }

    void guidanceButtonsLeaveTheSheetOpen()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, button);
        QFETCH(QString, link);
        ModelFixture f;
        AppModel &model = started(f);
        if (sheet == QLatin1String("coverageSheet"))
            model.selection()->showCoverage();
        else
            model.selection()->showCleanupHelp();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        ui.click(ui.visibleText(button));
        // Guards the first() on the next line, which must not be called on an empty list.
        QVERIFY(!f.workspace->opened.isEmpty());
        QCOMPARE(f.workspace->opened.first().toString(), link);
        QVERIFY(popupOpen(ui, sheet));
        // Return presses "Done", which only closes it.
        ui.key(Qt::Key_Return);
        QVERIFY(!popupOpen(ui, sheet));
        QVERIFY(!model.selection()->isShowingCoverage());
        QVERIFY(!model.selection()->isShowingCleanupHelp());
        // Closing these sheets must not pass for having seen the welcome, which started() hid
        // without completing.
        QVERIFY(!model.settings()->hasCompletedOnboarding());
    }

    // --- cleanup help ----------------------------------------------------------------

    void cleanupPointsScrollUnderAFixedFrame()
    {
        ModelFixture f;
        AppModel &model = started(f);
        model.selection()->showCleanupHelp();
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.window()->resize(1040, 640);
        ui.settle();
        QQuickItem *body = sheetBody(ui, QStringLiteral("cleanupHelpSheet"));
        // The sheet keeps its size in the smaller window instead of shrinking, so the points have
        // to scroll within it.
        QCOMPARE(body->size(), QSizeF(560, 540));
        // The parentheses around the list keep its commas from being taken as separators of the
        // macro's arguments.
        QCOMPARE(shownTexts(ui, QStringLiteral("pointTitle")),
                 (QStringList{"If the app is still installed",
                              "Deleted app — Camera, Microphone, Photos, Contacts, Calendars, Location…",
                              "Deleted app — Accessibility, Screen Recording, Input Monitoring, Full Disk Access",
                              "Or just leave it"}));

        QQuickItem *points = ui.named(QStringLiteral("cleanupPoints"));
        auto *flick = qobject_cast<QQuickItem *>(points->property("flickable").value<QObject *>());
        QVERIFY(flick);
        // A precondition for the scrolling check: if all points fitted, End would have nothing to
        // scroll and contentY would stay at 0.
        QVERIFY2(points->property("overflows").toBool(), "the points should be taller than their area here");
        QQuickItem *done = ui.visibleText(QStringLiteral("Done"));
        QQuickItem *title = ui.visibleText(QStringLiteral("Removing leftover permissions"));
        // Positions are taken in the scene before scrolling. Had either item been part of the
        // scrolled content, it would move with contentY and the comparisons below would fail.
        const QPointF doneAt = done->mapToScene(QPointF());
        const QPointF titleAt = title->mapToScene(QPointF());

        // The keyboard scrolls the points; the title and the buttons stay.
        points->forceActiveFocus(Qt::TabFocusReason);
        ui.key(Qt::Key_End);
        QVERIFY(flick->property("contentY").toReal() > 0);
        QCOMPARE(done->mapToScene(QPointF()), doneAt);
        QCOMPARE(title->mapToScene(QPointF()), titleAt);
        const QRectF frame(body->mapToScene(QPointF()), body->size());
        // Staying put is not enough: the button must also lie wholly inside the sheet's body.
        QVERIFY(frame.contains(QRectF(doneAt, done->size())));
    }

    // --- texts that depend on what the build can do ------------------------------------

    void textsFollowWhatTheBuildCanDo_data()
    {
        // One column for each place where the wording depends on the build. The full build names
        // its own Disable button and resets; the App Store build describes itself as read-only and
        // points to System Settings instead.
        QTest::addColumn<AppConfigValues>("config");
        QTest::addColumn<QString>("welcome");
        QTest::addColumn<QString>("advanced");
        QTest::addColumn<QString>("cleanup");
        QTest::addColumn<QString>("learn");
        QTest::newRow("full")
            << fullEdition
            << "Quillmere never changes a permission or setting by itself — it shows you what to review, resets a "
               "permission only after you confirm, and sends you to System Settings for everything else."
            << "Off by default. Lets the right-click menu move an app or file to the Trash. Resetting a permission "
               "stays available regardless of this setting."
            << "Use the Disable button right here in Quillmere."
            << "Quillmere never changes a setting by itself: its Disable button resets a permission only after you "
               "confirm. To turn off a permission, open System Settings › Privacy & Security, choose the permission, "
               "and switch the app off. To remove an app entirely, quit it and drag it from Applications to the Trash.";
        QTest::newRow("App Store")
            << appStoreEdition
            << "Quillmere never changes a permission or setting — it shows you what to review and sends you to System "
               "Settings to make any change yourself."
            << "Off by default. Lets the right-click menu move an app or file to the Trash."
            << "Turn it off in System Settings ▸ Privacy & Security: pick the permission, then switch the app off."
            << "Quillmere is read-only and never changes a setting. To turn off a permission, open System Settings › "
               "Privacy & Security, choose the permission, and switch the app off. To remove an app entirely, quit it "
               "and drag it from Applications to the Trash.";
    }

    void textsFollowWhatTheBuildCanDo()
    {
        QFETCH(AppConfigValues, config);
        QFETCH(QString, welcome);
        QFETCH(QString, advanced);
        QFETCH(QString, cleanup);
        QFETCH(QString, learn);
        ModelFixture f(config);
        AppModel &model = started(f);
        Ui ui(model);
        QVERIFY(ui.isLoaded());

        // One window passes through all four places in turn. Each sheet is closed with Escape
        // before the next one opens, so the texts read belong to the place just shown.
        model.selection()->showOnboarding();
        ui.settle();
        QVERIFY(showsText(ui, welcome));
        ui.key(Qt::Key_Escape);

        model.selection()->setViewMode(SidebarItem::settings);
        model.selection()->setIsShowingAdvanced(true);
        ui.settle();
        QCOMPARE(shownTexts(ui, QStringLiteral("advancedActionsCaption")), QStringList{advanced});
        ui.key(Qt::Key_Escape);

        model.selection()->showCleanupHelp();
        ui.settle();
        // Only the first point's detail depends on the build here, so the rest are left out of the
        // comparison.
        QCOMPARE(shownTexts(ui, QStringLiteral("pointDetail")).first(), cleanup);
        ui.key(Qt::Key_Escape);

        model.selection()->setViewMode(SidebarItem::learn);
        ui.settle();
        ui.click(ui.visibleText(QStringLiteral("Reviewing and removing access")));
        // The topic's text may appear some time after the click, so the comparison is repeated
        // while events are processed until it holds or times out. The single entry also shows that
        // no other topic is open.
        QTRY_COMPARE(shownTexts(ui, QStringLiteral("learnBody")), QStringList{learn});
    }

    // --- Learn -----------------------------------------------------------------------

    void learnTopicsInEveryBuild_data()
    {
        QTest::addColumn<AppConfigValues>("config");
        QTest::newRow("full") << fullEdition;
        QTest::newRow("without extensions") << withoutExtensions;
        QTest::newRow("App Store") << appStoreEdition;
        // A fourth set of flags, to show that the list of topics does not depend on them.
        QTest::newRow("screenshot mode") << AppConfigValues{false, true, false, true};
    }

    void learnTopicsInEveryBuild()
    {
        QFETCH(AppConfigValues, config);
        ModelFixture f(config);
        AppModel &model = started(f);
        model.selection()->setViewMode(SidebarItem::learn);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(!ui.named(QStringLiteral("sharedSearch")));
        QCOMPARE(shownTexts(ui, QStringLiteral("learnSection")),
                 (QStringList{"High-risk permissions", "Trust & code signing", "Managing access"}));
        // The rows carry their heading in "title" rather than "text", hence the third argument.
        QCOMPARE(shownTexts(ui, QStringLiteral("learnRow"), "title"), learnTitles);
        QVERIFY(shownTexts(ui, QStringLiteral("learnBody")).isEmpty());
    }

    void learnTopicsOpenAndClose()
    {
        ModelFixture f;
        AppModel &model = started(f);
        model.selection()->setViewMode(SidebarItem::learn);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        // Finds the topic by its title, then the clickable title line inside that row, which also
        // holds the focus. Null when there is no such topic or it has no title line.
        const auto titleRow = [&ui](const QString &title) -> QQuickItem * {
            for (QQuickItem *item : ui.items([](QQuickItem *i) { return i->objectName() == QLatin1String("learnRow"); })) {
                if (item->property("title").toString() == title) {
                    const auto rows = ui.items([item](QQuickItem *i) {
                        return i->objectName() == QLatin1String("disclosureTitle") && item->isAncestorOf(i);
                    });
                    return rows.isEmpty() ? nullptr : rows.first();
                }
            }
            return nullptr;
        };

        // A click on the empty space at the far end of the title row opens it.
        QQuickItem *row = titleRow(QStringLiteral("Full Disk Access"));
        QVERIFY(row);
        // Makes sure that the row stretches across the pane; a row only as wide as its text would
        // have no empty space to click.
        QVERIFY(row->width() > 300);
        // Four pixels in from the right edge at half height: (396, 15) in a row 400 wide and 30
        // high, then mapped to the scene, which is what mouseClick on the window expects.
        const QPoint farEnd = row->mapToScene(QPointF(row->width() - 4, row->height() / 2)).toPoint();
        QTest::mouseClick(ui.window(), Qt::LeftButton, {}, farEnd);
        QTRY_COMPARE(shownTexts(ui, QStringLiteral("learnBody")).size(), 1);
        QVERIFY(shownTexts(ui, QStringLiteral("learnBody")).first().startsWith(QStringLiteral("Lets an app read every file")));

        // Others open beside it; the keyboard toggles the focused one.
        QQuickItem *habit = titleRow(QStringLiteral("A quick habit"));
        // Looked up only after the first topic has opened. Space then opens this one, taking the
        // count from one to two, and Return closes it again, back to one, while the first stays
        // open.
        QCOMPARE(accessibleName(habit), QStringLiteral("A quick habit"));
        habit->forceActiveFocus(Qt::TabFocusReason);
        ui.key(Qt::Key_Space);
        QTRY_COMPARE(shownTexts(ui, QStringLiteral("learnBody")).size(), 2);
        ui.key(Qt::Key_Return);
        QTRY_COMPARE(shownTexts(ui, QStringLiteral("learnBody")).size(), 1);

        // A second click closes it.
        QTest::mouseClick(ui.window(), Qt::LeftButton, {}, farEnd);
        // The same point still hits the title: the other topic toggled lies further down the list,
        // so it moved nothing above it.
        QTRY_VERIFY(shownTexts(ui, QStringLiteral("learnBody")).isEmpty());
        // Opened once more so that there is an open topic to forget; otherwise the check after
        // coming back would pass without proving anything.
        QTest::mouseClick(ui.window(), Qt::LeftButton, {}, farEnd);
        QTRY_COMPARE(shownTexts(ui, QStringLiteral("learnBody")).size(), 1);

        // Shown anew, every topic is collapsed.
        model.selection()->setViewMode(SidebarItem::apps);
        // Lets the window really leave Learn. Without settling between the two changes, the
        // section might never be seen to go away.
        ui.settle();
        model.selection()->setViewMode(SidebarItem::learn);
        ui.settle();
        QVERIFY(shownTexts(ui, QStringLiteral("learnBody")).isEmpty());
        QCOMPARE(shownTexts(ui, QStringLiteral("learnRow"), "title"), learnTitles);
    }

    // --- keyboard --------------------------------------------------------------------

    // In every sheet, Tab reaches each button, each with a name, and stays in the sheet.
    void sheetButtonsByKeyboard_data()
    {
        // The buttons are listed in Tab order, which need not be the order on screen: the advanced
        // sheet starts with "Done".
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("welcome") << "onboardingSheet"
                                 << QStringList{"Open Full Disk Access settings", "Get Started"};
        QTest::newRow("coverage") << "coverageSheet"
                                  << QStringList{"Open Local Network Settings", "Login Items & Extensions", "Done"};
        QTest::newRow("cleanup help") << "cleanupHelpSheet" << QStringList{"Open Privacy Settings", "Done"};
        QTest::newRow("advanced") << "advancedSheet"
                                  << QStringList{"Done", "Show “Move to Trash” in the right-click menu",
                                                 "Add an app…"};
    }

    void sheetButtonsByKeyboard()
    {
        QFETCH(QString, sheet);
        QFETCH(QStringList, buttons);
        ModelFixture f;
        AppModel &model = started(f);
        model.selection()->setViewMode(SidebarItem::settings);
        // Maps each sheet to the setter that opens it. A sheet added to the rows needs an entry
        // here too, because value() gives a null member pointer for an unknown name, and that must
        // not be called.
        const QHash<QString, void (Selection::*)(bool)> open{
            {QStringLiteral("onboardingSheet"), &Selection::setIsShowingOnboarding},
            {QStringLiteral("coverageSheet"), &Selection::setIsShowingCoverage},
            {QStringLiteral("cleanupHelpSheet"), &Selection::setIsShowingCleanupHelp},
            {QStringLiteral("advancedSheet"), &Selection::setIsShowingAdvanced},
        };
        (model.selection()->*open.value(sheet))(true);
        Ui ui(model);
        QVERIFY(ui.isLoaded());
        ui.settle();
        QVERIFY(popupOpen(ui, sheet));
        QQuickItem *body = sheetBody(ui, sheet);
        QStringList reached;
        // Every stop of a full round must lie inside the sheet, whatever its kind; one in the
        // window behind it fails with its name.
        for (QQuickItem *item : ui.tabCycle()) {
            QVERIFY2(body->isAncestorOf(item), qPrintable(item->objectName() + QLatin1Char(' ') + accessibleName(item)));
            // Stops that are not buttons, such as a scroll area, are checked for their place above
            // but left out of the list compared at the end.
            if (item->inherits("QQuickAbstractButton"))
                reached << accessibleName(item);
        }
        // Compares order and number too, so a button reached twice or out of turn fails as well as
        // one that is missed or has no accessible name.
        QCOMPARE(reached, buttons);
    }
};

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(GuidanceTest)
#include "tst_guidance.moc"
