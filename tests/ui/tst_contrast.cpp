/*
 * Measures WCAG contrast ratios in the app's interface and fails where text, menu marks or focus
 * rings are too faint. Colours come from three sources: properties of the live theme object,
 * properties of QML items, and pixels of a grabbed window. Translucent colours are first flattened
 * with over() onto the ground beneath them, because luminance() and contrast() take no account of
 * alpha. The theme and badge tests share one host built in initTestCase(), while the menu, text
 * selection and button tests each build a model fixture and a window of their own.
 */
#include "UiHarness.h"
#include "UiScenes.h"

#include <QColor>
#include <QImage>

#include <cmath>

using namespace qm;
using namespace qm::test;

namespace {

// The theme and every badge the lists show, as the real QML makes them.
const QByteArray themeAndBadges = R"qml(
    property QtObject theme: Theme
    Column {
        RiskBadge { objectName: "risk-high"; band: Risk.RiskBand.high }
        RiskBadge { objectName: "risk-medium"; band: Risk.RiskBand.medium }
        RiskBadge { objectName: "risk-low"; band: Risk.RiskBand.low }
        RiskBadge { objectName: "risk-unknown"; band: Risk.RiskBand.unknown }
        StateBadge { objectName: "state-missing"; standing: "Missing"; tone: Tones.Tone.red }
        StateBadge { objectName: "state-new"; standing: "New"; tone: Tones.Tone.green }
        StateBadge { objectName: "state-changed"; standing: "Changed"; tone: Tones.Tone.orange }
        StateBadge { objectName: "state-review-later"; standing: "Review later"; tone: Tones.Tone.blue }
        Badge { objectName: "badge-plain"; text: "Plain" }
    }
)qml";

// Undoes the sRGB transfer curve for one channel in 0..1, since the luminance weights hold only
// for linear light. Very dark values use the straight part of the curve: 0.04 gives 0.04 / 12.92,
// about 0.0031, while 0.5 takes the power branch and gives about 0.214.
double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The three weights add up to 1, so black gives 0 and white gives 1. Alpha is not looked at, so a
// translucent colour has to go through over() first.
double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Putting the lighter colour on top makes the order of the arguments irrelevant and keeps the
// result between 1 and 21. White against black is 1.05 / 0.05 = 21, and two equal colours give 1.
// The added 0.05 also keeps the divisor above zero for black.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` laid over the opaque `bottom` at top's own opacity.
QColor over(const QColor &top, const QColor &bottom)
{
    // Blends the encoded sRGB values, not linear light. Black at 0.16 over white gives 0.84 in
    // each channel. The result is opaque whatever the alpha of either input.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

QColor themeColour(QObject *theme, const QString &name)
{
    const QVariant value = theme->property(name.toLatin1().constData());
    // A name the theme lacks yields an invalid QColor, which reads as black and could pass a
    // contrast test on a light ground. The warning keeps a misspelled name from going unnoticed.
    if (!value.isValid())
        qWarning("the theme has no colour %s", qPrintable(name));
    return value.value<QColor>();
}

// A ground written as "base" or "base+tint@opacity", as the views compose it
// with Theme.fill().
QColor groundColour(QObject *theme, const QString &ground)
{
    const QStringList layers = ground.split(QLatin1Char('+'));
    QColor colour = themeColour(theme, layers.first());
    if (layers.size() == 2) {
        const QStringList tint = layers.at(1).split(QLatin1Char('@'));
        QColor top = themeColour(theme, tint.first());
        // The written opacity replaces any alpha the theme colour has of its own. The "@" part is
        // required, as at(1) needs a second element.
        top.setAlphaF(tint.at(1).toFloat());
        colour = over(top, colour);
    }
    return colour;
}

// Finds the first direct child that is a Text item, or returns null if there is none, which the
// caller has to check. Text nested deeper is not found. Matching by class name also accepts QML
// types derived from Text and avoids Qt's private headers.
QQuickItem *badgeLabel(QQuickItem *badge)
{
    for (QQuickItem *child : badge->childItems()) {
        if (child->inherits("QQuickText"))
            return child;
    }
    return nullptr;
}

} // namespace

// Qt Test runs initTestCase() once before the tests and cleanupTestCase() once after them, so the
// shared host and theme are there for every data row. A slot ending in _data fills the table for
// the test of the same name, and QFETCH reads it by column name.
class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTests();
        m_host = std::make_unique<SnippetHost>(themeAndBadges);
        QVERIFY(m_host->isShown());
        m_theme = m_host->property("theme").value<QObject *>();
        QVERIFY(m_theme);
    }
    void cleanupTestCase() { m_host.reset(); }
    // Runs after each data row, so warnings are checked row by row and not once at the end.
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // Each text colour against each ground the views draw it on.
    void textOnItsGrounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ground");
        // The place goes only into the row's name, as in "accent on textBackground (link)", so a
        // failure says where the pair is seen. The test itself gets just the text and the ground.
        const auto row = [](const char *text, const char *ground, const char *where) {
            QTest::addRow("%s on %s (%s)", text, ground, where) << QString::fromLatin1(text) << QString::fromLatin1(ground);
        };
        for (const char *text : {"primary", "secondary", "tertiary"}) {
            row(text, "textBackground", "detail pane, fields");
            row(text, "windowBackground", "list panes, sheets");
            row(text, "controlBackground", "issue bar");
            row(text, "sidebarBackground", "sidebar");
            row(text, "windowBackground+textBackground@0.6", "search field");
        }
        // Tertiary has no rows on these grounds, so drawing it on one of them calls for a new row
        // here.
        for (const char *text : {"primary", "secondary"}) {
            row(text, "selection", "selected row");
            row(text, "sidebarBackground+accent@0.18", "selected section");
            row(text, "windowBackground+accent@0.18", "selected permission");
            row(text, "windowBackground+orange@0.16", "issue bar with an access issue");
            row(text, "windowBackground+primary@0.16", "pressed bordered button");
            row(text, "windowBackground+secondary@0.06", "signature box");
        }
        // The opacities from here on are written out by hand, so a tint changed in a view has to
        // be changed in its row as well.
        row("secondary", "windowBackground+secondary@0.16", "tag, extension turned off");
        row("accent", "textBackground", "link");
        row("accent", "windowBackground", "link");
        row("accent", "windowBackground+accent@0.06", "app with permissions");
        row("green", "selection", "selected app group");
        row("green", "windowBackground", "trusted mark");
        row("green", "windowBackground+green@0.16", "tag, extension turned on");
        row("green", "windowBackground+green@0.12", "security summary");
        row("orange", "windowBackground+orange@0.12", "security summary");
        row("orange", "windowBackground+orange@0.1", "unsigned app, deleted apps banner");
        row("red", "textBackground", "destructive button");
        row("red", "selection", "pressed destructive button");
        row("red", "windowBackground+primary@0.16", "pressed bordered destructive button");
        row("red", "windowBackground+red@0.1", "invalid signature");
        row("red", "textBackground+red@0.07", "removed permissions note");
        // "white" is looked up as a property of the theme like the other names, not as one of Qt's
        // colour names.
        row("white", "accent", "prominent button, chosen day");
        row("white", "red", "prominent destructive button");
    }

    void textOnItsGrounds()
    {
        QFETCH(QString, text);
        QFETCH(QString, ground);
        QObject *theme = m_theme;
        const double ratio = contrast(themeColour(theme, text), groundColour(theme, ground));
        // 4.5:1 is the WCAG AA minimum for text of normal size. The message rounds to two
        // decimals, so a ratio of 4.497 fails while printing 4.50.
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // Every badge's text on its own fill, on a plain ground and on a selected row.
    void badgeTextOnItsFill_data()
    {
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("ground");
        // These names have to match the objectName values in themeAndBadges. Nine badges on three
        // grounds make 27 rows.
        for (const char *badge : {"risk-high", "risk-medium", "risk-low", "risk-unknown", "state-missing", "state-new",
                                  "state-changed", "state-review-later", "badge-plain"}) {
            for (const char *ground : {"textBackground", "windowBackground", "selection"})
                QTest::addRow("%s on %s", badge, ground) << QString::fromLatin1(badge) << QString::fromLatin1(ground);
        }
    }

    void badgeTextOnItsFill()
    {
        QFETCH(QString, badge);
        QFETCH(QString, ground);
        QObject *theme = m_theme;
        QQuickItem *item = m_host->find(badge);
        QVERIFY(item);
        QQuickItem *label = badgeLabel(item);
        QVERIFY(label);
        // A translucent badge takes on part of the ground behind it, so the same badge can pass on
        // one ground and fail on another. An opaque one comes out of over() unchanged.
        const QColor fill = over(item->property("color").value<QColor>(), themeColour(theme, ground));
        const double ratio = contrast(label->property("color").value<QColor>(), fill);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The entry a menu marks, by the keyboard or the pointer, stands out
    // from the menu (3:1, as a focus ring), and its title stays readable on it.
    void menuMarksItsEntry()
    {
        ModelFixture f;
        AppModel &model = f.startScanned(threeGrants(f.home));
        auto ui = showSection(model, QStringLiteral("highRisk"));
        QVERIFY(ui->isLoaded());
        // Keys go to whichever item has the focus, so the click on the sidebar row fixes where
        // Right, Home and Menu start from.
        ui->click(ui->named(QStringLiteral("sidebarRow-highRisk")));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Home);
        ui->key(Qt::Key_Menu);
        QObject *menu = ui->popup(QStringLiteral("grantContextMenu"));
        // A popup's opened turns true only once its enter transition has ended, so the Down key
        // below reaches a menu that is fully open.
        QVERIFY(menu && menu->property("opened").toBool());
        ui->key(Qt::Key_Down);
        QQuickItem *marked = nullptr;
        for (QQuickItem *line : menuItems(menu)) {
            if (line && line->property("highlighted").toBool())
                marked = line;
        }
        QVERIFY(marked);
        auto *menuGround = menu->property("background").value<QQuickItem *>();
        auto *mark = marked->property("background").value<QQuickItem *>();
        auto *title = marked->property("contentItem").value<QQuickItem *>();
        // A missing property, or one that holds no item, converts to a null pointer, so all three
        // are checked before their colours are read.
        QVERIFY(menuGround && mark && title);
        const QColor ground = menuGround->property("color").value<QColor>();
        // The mark may be translucent, so it is flattened onto the menu's own ground. Both ratios
        // below use this result, the colour actually seen behind the title.
        const QColor fill = over(mark->property("color").value<QColor>(), ground);
        const double markRatio = contrast(fill, ground);
        QVERIFY2(markRatio >= 3, qPrintable(QStringLiteral("mark %1 on menu %2: %3").arg(fill.name(), ground.name())
                                               .arg(markRatio, 0, 'f', 2)));
        const double titleRatio = contrast(title->property("color").value<QColor>(), fill);
        QVERIFY2(titleRatio >= 4.5, qPrintable(QString::number(titleRatio, 'f', 2)));
        // Every entry at the window's text size.
        const qreal body = m_theme->property("body").toReal();
        for (QQuickItem *line : menuItems(menu)) {
            auto *text = line ? line->property("contentItem").value<QQuickItem *>() : nullptr;
            // Entries whose content is not a Text item are passed over, so the size is compared
            // only where there is a font to read.
            if (text && text->inherits("QQuickText"))
                QCOMPARE(text->property("font").value<QFont>().pointSizeF(), body);
        }
        ui->key(Qt::Key_Escape);
    }

    // Text selected in a field, in the window and in a sheet, reads at
    // 4.5:1 on its selection.
    void selectedTextReads_data()
    {
        QTest::addColumn<QString>("section");
        // True makes the test open the advanced sheet and measure the fields once it is up.
        QTest::addColumn<bool>("advanced");
        QTest::newRow("shared search, journal, values") << "highRisk" << false;
        QTest::newRow("App Security search") << "securityCheckup" << false;
        QTest::newRow("sheet") << "settings" << true;
    }

    void selectedTextReads()
    {
        QFETCH(QString, section);
        QFETCH(bool, advanced);
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        // The app is added before the scan starts and shares the path of the first grant, which
        // therefore has to have one, as the optional is dereferenced unchecked.
        f.installedApps.append(InstalledApp{QStringLiteral("App"), QStringLiteral("com.example.app"), *grants.at(0).app.path,
                                            CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
        AppModel &model = f.startScanned(grants);
        model.selection()->setSelectedGrantID(grants.at(0).id());
        auto ui = showSection(model, section);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        if (advanced) {
            model.selection()->setIsShowingAdvanced(true);
            ui->frame();
            ui->click(ui->visibleText(QStringLiteral("Add an app…")));
            ui->frame();
        }
        // Keeps the visible fields in which a user can select text. An editable field counts
        // whatever its selectByMouse says, while a read-only one counts only if the mouse can
        // select in it.
        const QList<QQuickItem *> fields = ui->items([](QQuickItem *item) {
            return item->isVisible() && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
                && item->property("selectionColor").isValid()
                && (!item->property("readOnly").toBool() || item->property("selectByMouse").toBool());
        });
        // With no fields the loop below would check nothing and the test would pass.
        QVERIFY(!fields.isEmpty());
        for (QQuickItem *field : fields) {
            const QColor ground = field->property("selectionColor").value<QColor>();
            const QColor text = field->property("selectedTextColor").value<QColor>();
            const double ratio = contrast(text, ground);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 %2: %3 on %4, %5").arg(
                QString::fromLatin1(field->metaObject()->className()), field->objectName(), text.name(), ground.name())
                .arg(ratio, 0, 'f', 2)));
        }
    }

    // A filled button's focus ring stands apart from the fill: as the
    // window draws it, the two pixels outside the fill keep 3:1 from it, so
    // the fill does not seem to grow, and beyond them the ring shows at 3:1
    // against the ground for at least two pixels, on every side.
    void filledButtonRingStandsApart_data()
    {
        // Chooses between an app path that is only composed and one from presentApp(). The
        // button's label is expected to differ accordingly.
        QTest::addColumn<bool>("appGone");
        QTest::addColumn<QString>("label");
        QTest::newRow("Remove in Settings") << true << "Remove in Settings";
        QTest::newRow("Disable this permission") << false << "Disable this permission";
    }

    void filledButtonRingStandsApart()
    {
        QFETCH(bool, appGone);
        QFETCH(QString, label);
        ModelFixture f;
        const QString path = appGone ? f.home.filePath(QStringLiteral("Applications/Gone.app"))
                                     : presentApp(f.home, QStringLiteral("Alpha"));
        const Grant grant = TestGrant(screen, QStringLiteral("com.example.Alpha")).at(path).withRank(90);
        AppModel &model = f.startScanned({grant});
        model.selection()->setSelectedGrantID(grant.id());
        auto ui = showSection(model, QStringLiteral("highRisk"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        QQuickItem *button = ui->named(QStringLiteral("detailPrimaryAction"));
        QVERIFY(button);
        // Confirms that the fixture led to the intended button before any pixel is measured.
        QCOMPARE(button->property("label").toString(), label);
        // The focus reason matters: visualFocus is set for focus gained by keyboard, such as with
        // Tab, and a plain forceActiveFocus() would leave it false.
        button->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(button->property("visualFocus").toBool());
        ui->frame();
        const QImage shot = ui->window()->grabWindow();
        // Rounds outward to whole pixels, so one the button covers only in part counts as inside
        // and the scan starts on the first pixel clear of it. Scene coordinates index the grabbed
        // image directly, which matches at a device pixel ratio of 1.
        const QRect fill = sceneRect(button).toAlignedRect();
        const QColor fillColour = shot.pixelColor(fill.left() + 4, fill.center().y());
        // Twelve pixels out lies beyond the eight that the scan below reads on each side, so the
        // sample stays clear of the stretch where the ring is looked for.
        const QColor ground = shot.pixelColor(fill.left() - 12, fill.center().y());
        QVERIFY(contrast(fillColour, ground) >= 3);
        // Outward from the middle of each edge, a pixel at a time.
        const struct {
            const char *edge;
            // QRect's right() and bottom() are the last pixels inside, hence the + 1 in the table.
            // A fill with left 100 and width 50 has right() 149, and its scan starts at 150.
            QPoint start, step;
        } edges[] = {
            {"left", QPoint(fill.left() - 1, fill.center().y()), QPoint(-1, 0)},
            {"right", QPoint(fill.right() + 1, fill.center().y()), QPoint(1, 0)},
            {"top", QPoint(fill.center().x(), fill.top() - 1), QPoint(0, -1)},
            {"bottom", QPoint(fill.center().x(), fill.bottom() + 1), QPoint(0, 1)},
        };
        for (const auto &edge : edges) {
            QStringList seen;
            int run = 0, longest = 0;
            for (int i = 0; i < 8; ++i) {
                const QColor at = shot.pixelColor(edge.start + i * edge.step);
                seen << at.name();
                const QString where = QStringLiteral("%1, fill %2, ground %3: %4")
                                          .arg(QLatin1String(edge.edge), fillColour.name(), ground.name(),
                                               seen.join(QLatin1Char(' ')));
                // The gap may simply be the ground showing through, since the ground was found to
                // be at least 3:1 from the fill above.
                if (i < 2)
                    QVERIFY2(contrast(at, fillColour) >= 3, qPrintable(where));
                // Counts neighbouring pixels that stand out from the ground and starts again at
                // any that does not. Two ground pixels, three of ring and three of ground give
                // runs of 0 0 1 2 3 0 0 0, so longest is 3. Two separate single pixels would give
                // only 1 and fail.
                run = contrast(at, ground) >= 3 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            QVERIFY2(longest >= 2, qPrintable(QStringLiteral("%1: no ring in %2").arg(QLatin1String(edge.edge),
                                                                                      seen.join(QLatin1Char(' ')))));
        }
    }

    // The quieter texts stay quieter: secondary lighter than primary, tertiary lighter still.
    void hierarchyHolds()
    {
        QObject *theme = m_theme;
        const double primary = luminance(themeColour(theme, QStringLiteral("primary")));
        const double secondary = luminance(themeColour(theme, QStringLiteral("secondary")));
        const double tertiary = luminance(themeColour(theme, QStringLiteral("tertiary")));
        // A higher luminance is lighter, so this order suits dark text on light grounds. The
        // comparison is strict, so two equal colours fail as well.
        QVERIFY(primary < secondary);
        QVERIFY(secondary < tertiary);
    }

private:
    std::unique_ptr<SnippetHost> m_host;
    // A plain pointer read from the host's "theme" property in initTestCase(). It is not deleted
    // here, and it is not reset when the host goes, so it is for use only while m_host is alive.
    QObject *m_theme = nullptr;
};

// The class with Q_OBJECT is declared in this source file and not in a header, so moc's output has
// to be included here, after the declaration.
QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
