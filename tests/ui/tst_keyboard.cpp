#include "UiHarness.h"
#include "UiScenes.h"

#include "BundleBuilder.h"
#include "ExtensionRecords.h"
#include "KeyboardFocus.h"
#include "SidebarItem.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace qm;
using namespace qm::test;

// The window by keyboard alone: row menus, the removed-grants note, the
// issue bar's stores and the focus rings of scroll areas, at the window's
// default size and at its smallest.

namespace {

// Presses Tab until the focused item matches, at most `limit` times; the
// focused item then, or null.
QQuickItem *tabTo(const Ui &ui, const std::function<bool(QQuickItem *)> &match, int limit = 100)
{
    for (int i = 0; i < limit; ++i) {
        QQuickItem *item = ui.window()->activeFocusItem();
        if (item && match(item))
            return item;
        ui.key(Qt::Key_Tab);
    }
    return nullptr;
}

// A test's rows: the window's default size and its smallest.
void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x820") << QSize(1280, 820);
    QTest::newRow("1040x640") << QSize(1040, 640);
}

// What assistive technology is told about the item, beyond its name.
QString accessibleDescription(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Description) : QString();
}

// Aborts the process, saying where, when the walk makes no step for
// `limit`: a GUI thread spinning in a layout never returns to its event
// loop, so no timer or QTRY in that thread could fail the test, and CTest's
// own time-out would only say that it ran out, long after.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void step(const QString &what)
    {
        std::lock_guard lock(m_mutex);
        m_what = what.toStdString();
        m_last = std::chrono::steady_clock::now();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (!m_done && std::chrono::steady_clock::now() - m_last > m_limit) {
                std::fprintf(stderr, "FAIL! the window stopped answering for %lld s at: %s\n",
                             static_cast<long long>(m_limit.count()), m_what.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::string m_what = "start";
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::thread m_thread;
};

// How a stop is named in a failure.
QString stopName(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(nothing)");
    QString name = accessibleName(item);
    if (name.isEmpty())
        name = item->property("label").toString();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(), name.left(40));
}

// Whether the keyboard's place is drawn around the focused item: a control
// shows its ring, a list the ring on its current row (items that draw their
// ring whenever they have the focus need no look).
bool ringShown(QQuickItem *item)
{
    while (item && !item->activeFocusOnTab())
        item = item->parentItem();
    if (!item)
        return false;
    const QVariant visual = item->property("visualFocus");
    if (visual.isValid())
        return visual.toBool();
    if (item->inherits("QQuickListView") && item->property("highlight").value<QObject *>())
        return visibleChild(item, QStringLiteral("focusRing")) != nullptr;
    return true;
}

// Apps named long, right to left and in CJK, each with a grant, installed
// and present on disk; one of them gone, so that every list has rows.
QList<Grant> walkGrants(ModelFixture &f)
{
    const QStringList names{
        QStringLiteral("Comprehensive Enterprise Workflow Automation Suite Professional Edition for Teams"),
        QStringLiteral("مدير الملفات والمستندات"),
        QStringLiteral("עורך התמונות המקצועי"),
        QStringLiteral("写真編集ツール プロフェッショナル版"),
        QStringLiteral("Alpha"),
    };
    const QStringList services{camera, screen, microphone, camera, screen};
    QList<Grant> grants;
    for (int i = 0; i < names.size(); ++i) {
        const QString key = QStringLiteral("com.example.app%1").arg(i);
        const QString path = i == 4 ? f.home.filePath(QStringLiteral("Applications/Gone.app"))
                                    : makeBundle(f.home.filePath(QStringLiteral("Applications")),
                                                 names.at(i) + QStringLiteral(".app"), key);
        Grant g = TestGrant(services.at(i), key).at(path).withRank(90);
        g.app.displayName = names.at(i);
        // The gone app's grant stays out of High risk, where the walk resets one.
        if (i == 4)
            g.riskRank = 10;
        grants.append(g);
        f.installedApps.append(InstalledApp{names.at(i), key, path,
                                            CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
        f.nextExtensions.append(makeExtension(names.at(i), QStringLiteral("Sharing"), 11, path, key));
    }
    return grants;
}


// Whether the walks run over this home and size: all of them, unless CTest
// shares them out over several runs (QM_WALK_HOMES "few" or "many",
// QM_WALK_SIZE such as "1040x640"), which then run side by side.
bool walksOver(bool many, QSize size)
{
    const QByteArray homes = qgetenv("QM_WALK_HOMES");
    const QByteArray only = qgetenv("QM_WALK_SIZE");
    if (!homes.isEmpty() && homes != (many ? QByteArray("many") : QByteArray("few")))
        return false;
    return only.isEmpty() || only == QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}

// A home of many apps, more than any list shows at once: each installed,
// present, unsigned (so App Security offers "Mark safe" on every row), with
// an extension and a Camera grant, so that Camera's detail lists them all;
// the last `goneCount` are gone from disk, for Needs attention.
QList<Grant> manyGrants(ModelFixture &f, int count = 42, int goneCount = 2)
{
    QList<Grant> grants;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("App %1").arg(i, 3, 10, QLatin1Char('0'));
        const QString key = QStringLiteral("com.example.many%1").arg(i);
        const bool gone = i >= count - goneCount;
        const QString path = gone ? f.home.filePath(QStringLiteral("Applications/%1.app").arg(name))
                                  : makeBundle(f.home.filePath(QStringLiteral("Applications")), name + QStringLiteral(".app"), key);
        Grant g = TestGrant(camera, key).at(path).withRank(gone ? 10 : 90);
        g.app.displayName = name;
        grants.append(g);
        if (gone)
            continue;
        f.installedApps.append(InstalledApp{name, key, path, CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
        f.nextExtensions.append(makeExtension(name, QStringLiteral("Sharing"), 11, path, key));
    }
    return grants;
}

// The list row that holds the item: the list and the row's index; a null
// list when the item is in none.
std::pair<QQuickItem *, int> listRowOf(QQuickItem *item)
{
    for (QQuickItem *row = item; row && row->parentItem(); row = row->parentItem()) {
        QQuickItem *content = row->parentItem();
        QQuickItem *view = content->parentItem();
        if (!view || !view->inherits("QQuickItemView") || view->property("contentItem").value<QQuickItem *>() != content)
            continue;
        int index = -1;
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, row->x() + row->width() / 2), Q_ARG(qreal, row->y() + row->height() / 2));
        if (index >= 0)
            return {view, index};
    }
    return {nullptr, -1};
}

// Where the focused item is not shown whole: inside each list and scroll
// area around it (an item taller than the area needs its top in view) and
// inside the window. Empty when it is.
QString outOfView(QQuickItem *item)
{
    const QRectF at = sceneRect(item);
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    if (at.top() < window.top() - 1 || at.bottom() > window.bottom() + 1)
        return QStringLiteral("outside the window, at y %1").arg(at.y());
    for (QQuickItem *content = item->parentItem(); content; content = content->parentItem()) {
        QQuickItem *flick = content->parentItem();
        if (!flick || !flick->inherits("QQuickFlickable") || flick->property("contentItem").value<QQuickItem *>() != content)
            continue;
        const QRectF area = sceneRect(flick);
        const bool fits = at.height() <= area.height() + 1;
        const bool shown = fits ? at.top() >= area.top() - 1 && at.bottom() <= area.bottom() + 1
                                : at.top() >= area.top() - 1 && at.top() < area.bottom();
        if (!shown)
            return QStringLiteral("at y %1..%2 outside %3 %4 at y %5..%6")
                .arg(at.top()).arg(at.bottom()).arg(QString::fromLatin1(flick->metaObject()->className()), flick->objectName())
                .arg(area.top()).arg(area.bottom());
    }
    return {};
}

// Permissions of odd names, each held by one present app: long, right to
// left, in CJK, over two lines, markup, blank; more than the Permissions
// list shows at once.
QList<Grant> hostileGrants(ModelFixture &f)
{
    const QStringList odd{
        QString(120, QLatin1Char('W')),
        QStringLiteral("مراقبة الإدخال"),
        QStringLiteral("写真ライブラリへのアクセス"),
        QStringLiteral("Two\nLines"),
        QStringLiteral("<b>Markup</b>"),
        QStringLiteral("   "),
    };
    QList<Grant> grants;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("Holder %1").arg(i, 2, 10, QLatin1Char('0'));
        const QString key = QStringLiteral("com.example.hostile%1").arg(i);
        const QString path = makeBundle(f.home.filePath(QStringLiteral("Applications")), name + QStringLiteral(".app"), key);
        Grant g = TestGrant(QStringLiteral("kTCCService") + odd.at(i % odd.size()) + QString::number(i), key).at(path);
        g.app.displayName = name;
        grants.append(g);
        f.installedApps.append(InstalledApp{name, key, path, CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
    }
    return grants;
}

// The homes the list tests run over: "42 apps" (manyGrants), "110 apps,
// 100 trusted", "150 apps" (half of them gone from disk, so that High risk
// and Needs attention have 75 rows each) and "hostile" (hostileGrants).
AppModel &startHome(ModelFixture &f, const QString &home)
{
    QList<Grant> grants;
    if (home == QLatin1String("hostile"))
        grants = hostileGrants(f);
    else if (home == QLatin1String("150 apps"))
        grants = manyGrants(f, 150, 75);
    else if (home == QLatin1String("110 apps, 100 trusted"))
        grants = manyGrants(f, 110);
    else
        grants = manyGrants(f);
    AppModel &model = f.startScanned(grants);
    // Odd permissions are no everyday ones: listed only with all shown.
    if (home == QLatin1String("hostile"))
        model.settings()->setShowAllPermissions(true);
    if (home == QLatin1String("110 apps, 100 trusted")) {
        for (int i = 0; i < 100; ++i)
            model.trust()->toggleTrust(grants.at(i).client);
    }
    return model;
}

// The list's current row where it is not shown whole (see outOfView);
// empty when it is.
QString currentRowOutOfView(QQuickItem *list)
{
    auto *row = list->property("currentItem").value<QQuickItem *>();
    if (!row)
        return QStringLiteral("no current row");
    const QString away = outOfView(row);
    return away.isEmpty() ? away : QStringLiteral("row %1 %2").arg(list->property("currentIndex").toInt()).arg(away);
}

// The stops inside a list's row, in the chain's order.
QStringList rowStops(QQuickItem *row, const std::function<QString(QQuickItem *)> &name)
{
    QStringList stops;
    if (!row || !row->isVisible())
        return stops;
    const auto takes = [](QQuickItem *item) { return item->activeFocusOnTab() && item->isVisible() && item->isEnabled(); };
    QQuickItem *stop = takes(row) ? row : row->nextItemInFocusChain(true);
    for (int i = 0; i < 100 && stop && (stop == row || row->isAncestorOf(stop)); ++i) {
        if (stops.contains(name(stop)))
            break;
        stops << name(stop);
        stop = stop->nextItemInFocusChain(true);
    }
    return stops;
}
} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initUiTests(); }
    void cleanup() { QM_VERIFY_NO_WARNINGS(); }

    // The Menu key and Shift+F10 open a row's menu under that row, in every
    // list with row menus and at both window sizes, inside the window, also
    // for the last row at the window's bottom edge; Escape gives the list its
    // focus back. A list's current row scrolled out of view comes back into
    // it first.
    void menuKeyOpensTheMenuAtTheRow_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolledAway");
        // `scrolls`: the list is taller than its pane, so that its current
        // row can be scrolled out of view.
        const struct {
            const char *name, *section, *row, *menu;
            bool scrolls;
        } lists[] = {
            {"apps list", "apps", "", "appContextMenu", true},
            {"trusted list", "trusted", "", "trustedContextMenu", true},
            {"permission list", "permissions", "", "permissionContextMenu", false},
            {"app security", "securityCheckup", "", "securityContextMenu", true},
            {"recent changes", "recentChanges", "", "grantContextMenu", true},
            {"needs attention", "needsAttention", "", "grantContextMenu", true},
            {"high risk", "highRisk", "", "grantContextMenu", true},
            {"app's permission", "apps", "permissionLinkRow-", "permissionContextMenu", false},
            {"permission's app", "permissions", "appLinkRow-", "permissionAppContextMenu", false},
            {"extension", "extensions", "extensionRow-", "extensionContextMenu", false},
        };
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            for (const auto &list : lists) {
                QTest::addRow("%s, %dx%d", list.name, size.width(), size.height())
                    << QString::fromLatin1(list.section) << QString::fromLatin1(list.row)
                    << QString::fromLatin1(list.menu) << size << false;
                if (list.scrolls)
                    QTest::addRow("%s, %dx%d, row scrolled away", list.name, size.width(), size.height())
                        << QString::fromLatin1(list.section) << QString::fromLatin1(list.row)
                        << QString::fromLatin1(list.menu) << size << true;
            }
        }
    }

    void menuKeyOpensTheMenuAtTheRow()
    {
        QFETCH(QString, section);
        QFETCH(QString, row);
        QFETCH(QString, menu);
        QFETCH(QSize, size);
        QFETCH(bool, scrolledAway);
        ModelFixture f;
        const bool missingApps = section == QLatin1String("needsAttention");
        QList<Grant> grants;
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString path = missingApps ? f.home.filePath(QStringLiteral("Applications/%1.app").arg(name))
                                             : presentApp(f.home, name);
            grants.append(TestGrant(i % 2 ? camera : microphone, QStringLiteral("com.example.") + name).at(path).withRank(90));
            f.installedApps.append(InstalledApp{name, QStringLiteral("com.example.") + name, *grants.last().app.path,
                                                CodeSignature{CodeSignature::Trust::unsigned_, std::nullopt}});
        }
        f.nextExtensions = {makeExtension(QStringLiteral("App00"), QStringLiteral("Sharing"), 11, grants.at(0).app.path,
                                          grants.at(0).client)};
        AppModel &model = f.startScanned(grants);
        if (section == QLatin1String("recentChanges")) {
            QMap<QString, GrantChangeKind> markers;
            for (const Grant &g : std::as_const(grants))
                markers.insert(g.journalKey(), GrantChangeKind::new_);
            f.showBaselineChanges({markers, {}});
        }
        for (const Grant &g : std::as_const(grants))
            model.trust()->toggleTrust(g.client);
        auto ui = showSection(model, section, size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();

        QQuickItem *target = nullptr;
        if (row.isEmpty()) {
            ui->key(Qt::Key_Right);
            ui->key(Qt::Key_End);
            ui->frame();
            target = focused(*ui);
            // The focus rests on the list, or on its current row.
            const QVariant current = target->property("currentItem");
            if (current.isValid() && current.value<QQuickItem *>())
                target = current.value<QQuickItem *>();
            else if (target->property("currentRow").isValid())
                target = target->property("currentRow").value<QQuickItem *>();
        } else {
            // Tab on to the first such row.
            for (int i = 0; i < 100 && !focused(*ui)->objectName().startsWith(row); ++i)
                ui->key(Qt::Key_Tab);
            target = focused(*ui);
            QVERIFY2(target->objectName().startsWith(row), qPrintable(target->objectName()));
        }
        QVERIFY(target);
        QQuickItem *before = focused(*ui);
        QQuickItem *list = target->parentItem() ? target->parentItem()->parentItem() : nullptr;
        const auto inList = [&] {
            return sceneRect(list).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(target));
        };
        for (const bool shiftF10 : {false, true}) {
            if (scrolledAway) {
                // The wheel takes the list to its top, away from the last row.
                QVERIFY(list && list->inherits("QQuickListView"));
                QMetaObject::invokeMethod(list, "positionViewAtBeginning");
                ui->frame();
                QVERIFY(!inList());
            }
            if (shiftF10)
                QTest::keyClick(ui->window(), Qt::Key_F10, Qt::ShiftModifier);
            else
                QTest::keyClick(ui->window(), Qt::Key_Menu);
            ui->settle();
            const char *key = shiftF10 ? "Shift+F10" : "Menu";
            QObject *popup = ui->popup(menu);
            QVERIFY2(popup && popup->property("opened").toBool(), key);
            auto *background = popup->property("background").value<QQuickItem *>();
            QVERIFY(background);
            const QRectF shown = sceneRect(background);
            const QRectF at = sceneRect(target);
            const QRectF window(QPointF(0, 0), QSizeF(ui->window()->size()));
            QVERIFY2(window.contains(shown), qPrintable(QStringLiteral("%1: menu at %2,%3").arg(QLatin1String(key)).arg(shown.x()).arg(shown.y())));
            QVERIFY2(!scrolledAway || inList(), key);
            // Below the row, or above it where there is no room below: never over it.
            const qreal overlap = std::min(shown.bottom(), at.bottom()) - std::max(shown.top(), at.top());
            QVERIFY2(overlap <= 1, qPrintable(QStringLiteral("%1: menu at y %2..%3 over the row at y %4..%5")
                                                  .arg(QLatin1String(key)).arg(shown.top()).arg(shown.bottom())
                                                  .arg(at.top()).arg(at.bottom())));
            QVERIFY2(qAbs(shown.left() - at.left()) <= 2 && shown.top() <= at.bottom() + 2 && shown.bottom() >= at.top() - 2,
                     qPrintable(QStringLiteral("%1: menu at %2,%3, row at %4,%5")
                                    .arg(QLatin1String(key)).arg(shown.x()).arg(shown.y()).arg(at.x()).arg(at.y())));
            ui->key(Qt::Key_Escape);
            QVERIFY(!popup->property("opened").toBool());
            QCOMPARE(focused(*ui), before);
        }
    }

    // Tab out of a list leaves it scrolled where it was, its current row in
    // view; Shift+Tab gives the list the focus back on that row, in view and
    // with its ring, also when the list was scrolled away from it meanwhile.
    void listKeepsItsPlaceWhenTheFocusLeaves_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("size");
        const struct {
            const char *place, *home;
            int row;
        } cases[] = {
            {"apps", "42 apps", 0},
            {"apps", "42 apps", 20},
            {"trusted", "110 apps, 100 trusted", 0},
            {"trusted", "110 apps, 100 trusted", 5},
            {"highRisk", "150 apps", 5},
            {"needsAttention", "150 apps", 5},
            {"permissions", "hostile", 0},
            {"permissions", "hostile", 5},
            {"picker", "42 apps", 0},
            {"picker", "42 apps", 3},
        };
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            if (!walksOver(true, size))
                continue;
            for (const auto &c : cases)
                QTest::addRow("%s, %s, row %d, %dx%d", c.place, c.home, c.row, size.width(), size.height())
                    << QString::fromLatin1(c.place) << QString::fromLatin1(c.home) << c.row << size;
        }
    }

    void listKeepsItsPlaceWhenTheFocusLeaves()
    {
        if (!QTest::currentDataTag())
            QSKIP("Over homes of many apps only (QM_WALK_HOMES)");
        QFETCH(QString, place);
        QFETCH(QString, home);
        QFETCH(int, row);
        QFETCH(QSize, size);
        ModelFixture f;
        AppModel &model = startHome(f, home);
        const bool picker = place == QLatin1String("picker");
        auto ui = showSection(model, picker ? QStringLiteral("settings") : place, size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        QQuickItem *list = nullptr;
        if (picker) {
            // Search, then Tab into the list.
            model.selection()->setIsShowingAdvanced(true);
            ui->frame();
            QTRY_VERIFY(popupOpen(*ui, QStringLiteral("advancedSheet")));
            QQuickItem *add = ui->named(QStringLiteral("addFullyTrustedApp"));
            QVERIFY(add);
            add->forceActiveFocus(Qt::TabFocusReason);
            ui->key(Qt::Key_Space);
            ui->frame();
            QVERIFY(popupOpen(*ui, QStringLiteral("fullyTrustPopover")));
            QCOMPARE(focused(*ui), ui->named(QStringLiteral("fullyTrustSearch")));
            ui->key(Qt::Key_Tab);
            list = ui->named(QStringLiteral("fullyTrustCandidates"));
        } else {
            const QHash<QString, QString> lists{
                {QStringLiteral("apps"), QStringLiteral("appList")},
                {QStringLiteral("trusted"), QStringLiteral("trustedList")},
                {QStringLiteral("highRisk"), QStringLiteral("grantList")},
                {QStringLiteral("needsAttention"), QStringLiteral("grantList")},
                {QStringLiteral("permissions"), QStringLiteral("permissionList")},
            };
            ui->click(ui->named(QStringLiteral("sidebarRow-") + place));
            ui->key(Qt::Key_Right);
            list = ui->named(lists.value(place));
        }
        QVERIFY(list);
        QCOMPARE(KeyboardFocus::stopOf(focused(*ui)), list);
        ui->key(Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            ui->key(Qt::Key_Down);
        ui->frame();
        // The Permissions list steps over its bands' "None" rows.
        const int current = list->property("currentIndex").toInt();
        QVERIFY2(current >= row && current <= row + 3, qPrintable(QString::number(current)));
        // Far more rows than the list shows.
        QVERIFY2(list->property("contentHeight").toReal() > 2 * list->height(),
                 qPrintable(QStringLiteral("%1 rows").arg(list->property("count").toInt())));
        QVERIFY2(currentRowOutOfView(list).isEmpty(), qPrintable(currentRowOutOfView(list)));
        // How far the list is scrolled from its top: a list's origin moves
        // as it lays out rows of other heights than it guessed.
        const auto scrolled = [list] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
        const qreal contentY = scrolled();

        for (const bool scrolledAway : {false, true}) {
            const char *how = scrolledAway ? "scrolled away" : "in place";
            ui->key(Qt::Key_Tab);
            ui->frame();
            QVERIFY2(focused(*ui) && !isInside(focused(*ui), list), qPrintable(stopName(focused(*ui))));
            QVERIFY2(qAbs(scrolled() - contentY) < 0.5,
                     qPrintable(QStringLiteral("%1: Tab to %2 scrolled the list from %3 to %4")
                                    .arg(QLatin1String(how), stopName(focused(*ui))).arg(contentY).arg(scrolled())));
            QVERIFY2(currentRowOutOfView(list).isEmpty(), qPrintable(currentRowOutOfView(list)));
            if (scrolledAway) {
                // As the wheel would.
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                ui->frame();
                QVERIFY(!currentRowOutOfView(list).isEmpty());
            }
            QTest::keyClick(ui->window(), Qt::Key_Backtab, Qt::ShiftModifier);
            ui->frame();
            QCOMPARE(KeyboardFocus::stopOf(focused(*ui)), list);
            QCOMPARE(list->property("currentIndex").toInt(), current);
            QVERIFY2(currentRowOutOfView(list).isEmpty(),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(how), currentRowOutOfView(list))));
            QVERIFY2(ringShown(focused(*ui)), how);
            if (!scrolledAway)
                QVERIFY2(qAbs(scrolled() - contentY) < 0.5,
                         qPrintable(QStringLiteral("scrolled from %1 to %2").arg(contentY).arg(scrolled())));
        }
    }

    // In a list whose rows hold controls, Tab from the list goes to its
    // current row's controls and on to the next row's; Shift+Tab retraces
    // every step, back to the list on the same row, in view.
    void shiftTabRetracesTabThroughTheCurrentRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            if (!walksOver(true, size))
                continue;
            for (const int row : {0, 3, 25})
                QTest::addRow("row %d, %dx%d", row, size.width(), size.height()) << row << size;
        }
    }

    void shiftTabRetracesTabThroughTheCurrentRow()
    {
        if (!QTest::currentDataTag())
            QSKIP("Over homes of many apps only (QM_WALK_HOMES)");
        QFETCH(int, row);
        QFETCH(QSize, size);
        ModelFixture f;
        AppModel &model = startHome(f, QStringLiteral("42 apps"));
        auto ui = showSection(model, QStringLiteral("securityCheckup"), size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        ui->click(ui->named(QStringLiteral("sidebarRow-securityCheckup")));
        ui->key(Qt::Key_Right);
        QQuickItem *list = ui->named(QStringLiteral("securityList"));
        QVERIFY(list);
        QCOMPARE(KeyboardFocus::stopOf(focused(*ui)), list);
        ui->key(Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            ui->key(Qt::Key_Down);
        ui->frame();
        QCOMPARE(list->property("currentIndex").toInt(), row);

        const auto where = [&] {
            const auto [view, index] = listRowOf(focused(*ui));
            return QStringLiteral("%1 in row %2 of %3").arg(stopName(focused(*ui))).arg(index).arg(view ? view->objectName() : QString());
        };
        // The current row's stops, then the next row's first.
        QStringList forward;
        for (int i = 0; i < 10; ++i) {
            ui->key(Qt::Key_Tab);
            forward << where();
            const auto [view, index] = listRowOf(focused(*ui));
            QCOMPARE(view, list);
            QVERIFY2(index == row || index == row + 1, qPrintable(forward.join(QLatin1String(", "))));
            QVERIFY2(outOfView(focused(*ui)).isEmpty(), qPrintable(outOfView(focused(*ui))));
            if (index == row + 1)
                break;
        }
        QVERIFY(forward.size() >= 2);
        QVERIFY2(forward.first().contains(QStringLiteral("markSafeButton")) || forward.size() > 2,
                 qPrintable(forward.join(QLatin1String(", "))));
        for (qsizetype i = forward.size() - 2; i >= 0; --i) {
            QTest::keyClick(ui->window(), Qt::Key_Backtab, Qt::ShiftModifier);
            ui->settle();
            QCOMPARE(where(), forward.at(i));
        }
        QTest::keyClick(ui->window(), Qt::Key_Backtab, Qt::ShiftModifier);
        ui->frame();
        QCOMPARE(KeyboardFocus::stopOf(focused(*ui)), list);
        QCOMPARE(list->property("currentIndex").toInt(), row);
        QVERIFY2(currentRowOutOfView(list).isEmpty(), qPrintable(currentRowOutOfView(list)));
    }

    // Right from the sidebar enters every section, and Left from where it
    // lands comes back to the sidebar, changing nothing in the pane.
    void leftReturnsToTheSidebar_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("extensions");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
            if (!walksOver(true, size))
                continue;
            for (const char *section : {"apps", "permissions", "securityCheckup", "extensions", "recentChanges",
                                        "needsAttention", "highRisk", "trusted", "learn", "settings"})
                QTest::addRow("%s, %dx%d", section, size.width(), size.height())
                    << QString::fromLatin1(section) << true << size;
            QTest::addRow("extensions, none found, %dx%d", size.width(), size.height())
                << QStringLiteral("extensions") << false << size;
        }
    }

    void leftReturnsToTheSidebar()
    {
        if (!QTest::currentDataTag())
            QSKIP("Over homes of many apps only (QM_WALK_HOMES)");
        QFETCH(QString, section);
        QFETCH(bool, extensions);
        QFETCH(QSize, size);
        ModelFixture f;
        const QList<Grant> grants = manyGrants(f);
        if (!extensions)
            f.nextExtensions.clear();
        AppModel &model = f.startScanned(grants);
        QMap<QString, GrantChangeKind> markers;
        for (const Grant &g : grants)
            markers.insert(g.journalKey(), GrantChangeKind::new_);
        f.showBaselineChanges({markers, {}});
        model.trust()->toggleTrust(grants.at(0).client);
        auto ui = showSection(model, section, size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        QQuickItem *sidebar = ui->named(QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        ui->click(ui->named(QStringLiteral("sidebarRow-") + section));
        QVERIFY(isInside(focused(*ui), sidebar));
        const QString grouping = model.extensions()->property("extensionGrouping").toString();
        ui->key(Qt::Key_Right);
        ui->frame();
        QQuickItem *entered = focused(*ui);
        QVERIFY2(entered && !isInside(entered, sidebar), qPrintable(stopName(entered)));
        ui->key(Qt::Key_Left);
        ui->frame();
        QVERIFY2(isInside(focused(*ui), sidebar),
                 qPrintable(QStringLiteral("from %1, Left went to %2").arg(stopName(entered), stopName(focused(*ui)))));
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), section);
        QCOMPARE(model.extensions()->property("extensionGrouping").toString(), grouping);
    }

    // A launch makes only the pane it shows: every other section's pane is
    // made the first time it is opened, and then shows its rows, and Right
    // from the sidebar puts the keyboard in it with its ring (in a grant
    // list, which has no current row until one is picked, once Down has
    // picked the first).
    void sectionOpenedFirstShowsRowsAndFocus_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("down");
        QTest::newRow("permissions") << QStringLiteral("permissions") << QStringLiteral("permissionRow-") << false;
        QTest::newRow("app security") << QStringLiteral("securityCheckup") << QStringLiteral("securityRow-") << false;
        QTest::newRow("extensions") << QStringLiteral("extensions") << QStringLiteral("extensionGroupRow-") << false;
        QTest::newRow("recent changes") << QStringLiteral("recentChanges") << QStringLiteral("grantRow-") << true;
        QTest::newRow("needs attention") << QStringLiteral("needsAttention") << QStringLiteral("grantRow-") << true;
        QTest::newRow("high risk") << QStringLiteral("highRisk") << QStringLiteral("grantRow-") << true;
        QTest::newRow("trusted") << QStringLiteral("trusted") << QStringLiteral("appRow-") << false;
    }

    void sectionOpenedFirstShowsRowsAndFocus()
    {
        QFETCH(QString, section);
        QFETCH(QString, row);
        QFETCH(bool, down);
        ModelFixture f;
        const QList<Grant> grants = manyGrants(f);
        AppModel &model = f.startScanned(grants);
        QMap<QString, GrantChangeKind> markers;
        for (const Grant &g : grants)
            markers.insert(g.journalKey(), GrantChangeKind::new_);
        f.showBaselineChanges({markers, {}});
        model.trust()->toggleTrust(grants.at(0).client);
        auto ui = showSection(model, QStringLiteral("apps"));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        const QString paneName = QStringLiteral("pane-") + section;
        QVERIFY(ui->named(QStringLiteral("pane-apps")));
        QVERIFY(!ui->named(paneName, false));

        QQuickItem *sidebar = ui->named(QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        ui->click(ui->named(QStringLiteral("sidebarRow-") + section));
        f.finishScan(); // App Security asks for the installed apps as it opens
        ui->frame();
        QQuickItem *pane = ui->named(paneName);
        QVERIFY(pane);
        const auto rows = [&] {
            return ui->items([&](QQuickItem *item) {
                return item->isVisible() && item->objectName().startsWith(row) && isInside(item, pane);
            });
        };
        QTRY_VERIFY(!rows().isEmpty());
        QVERIFY(isInside(focused(*ui), sidebar));
        ui->key(Qt::Key_Right);
        ui->frame();
        QQuickItem *entered = focused(*ui);
        QVERIFY2(entered && isInside(entered, pane), qPrintable(stopName(entered)));
        if (down) {
            ui->key(Qt::Key_Down);
            ui->frame();
            QVERIFY(model.selection()->selectedGrantID().has_value());
            entered = focused(*ui);
            QVERIFY2(entered && isInside(entered, pane), qPrintable(stopName(entered)));
        }
        QVERIFY2(ringShown(entered), qPrintable(stopName(entered)));
    }

    // What was set while a section's pane and its list did not exist yet
    // shows when they are first made: the search typed in another section,
    // the selection, a trust mark that hides the app's grants and one taken
    // off that shows them again.
    void stateSetBeforeASectionIsMadeShows()
    {
        ModelFixture f;
        const QList<Grant> grants = manyGrants(f);
        AppModel &model = f.startScanned(grants);
        model.settings()->setHideTrustedApps(true);
        const Grant &back = grants.at(14);
        model.trust()->toggleTrust(back.client);
        auto ui = showSection(model, QStringLiteral("apps"));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        QVERIFY(!ui->named(QStringLiteral("pane-highRisk"), false));

        // Typed into the Apps section's search: App 001 and App 010 to 019.
        ui->click(ui->named(QStringLiteral("sharedSearch")));
        typeText(ui->window(), "App 01");
        ui->frame();
        QCOMPARE(model.selection()->searchText(), QStringLiteral("App 01"));
        const Grant &chosen = grants.at(12);
        const Grant &hidden = grants.at(13);
        model.selection()->setProperty("selectedGrantID", chosen.id());
        model.trust()->toggleTrust(hidden.client);
        model.trust()->toggleTrust(back.client);
        ui->frame();

        ui->click(ui->named(QStringLiteral("sidebarRow-highRisk")));
        ui->frame();
        QVERIFY(ui->named(QStringLiteral("pane-highRisk")));
        QQuickItem *search = ui->named(QStringLiteral("sharedSearch"));
        QVERIFY(search);
        QCOMPARE(search->property("text").toString(), QStringLiteral("App 01"));
        QQuickItem *chosenRow = ui->named(QStringLiteral("grantRow-") + chosen.id());
        QVERIFY(chosenRow);
        QVERIFY(chosenRow->property("selected").toBool());
        QVERIFY(ui->named(QStringLiteral("grantRow-") + grants.at(11).id()));
        QVERIFY(ui->named(QStringLiteral("grantRow-") + back.id()));
        QVERIFY(!ui->named(QStringLiteral("grantRow-") + hidden.id(), false));
        QVERIFY(!ui->named(QStringLiteral("grantRow-") + grants.at(2).id(), false));
    }

    // The note on removed grants is a Tab stop named by its text; Space and
    // Return open and close its list.
    void removedGrantsNoteByKeyboard_data() { addWindowSizes(); }

    void removedGrantsNoteByKeyboard()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        const QList<Grant> grants = threeGrants(f.home);
        AppModel &model = f.startScanned(grants);
        QMap<QString, GrantChangeKind> markers;
        markers.insert(grants.at(0).journalKey(), GrantChangeKind::new_);
        f.showBaselineChanges({markers,
                               {GrantSnapshotEntry{QStringLiteral("k0"), QStringLiteral("f"), QStringLiteral("Old App"),
                                                   QStringLiteral("com.example.old"), QStringLiteral("Camera"),
                                                   QStringLiteral("allowed"), std::nullopt},
                                GrantSnapshotEntry{QStringLiteral("k1"), QStringLiteral("f"), QStringLiteral("Gone App"),
                                                   QStringLiteral("com.example.gone"), QStringLiteral("Camera"),
                                                   QStringLiteral("allowed"), std::nullopt}}});
        auto ui = showSection(model, QStringLiteral("recentChanges"), size);
        QVERIFY(ui->isLoaded());
        ui->frame();
        const QString title = QStringLiteral("2 permissions removed since your last review");
        QQuickItem *toggle = tabTo(*ui, [&](QQuickItem *item) { return accessibleName(item) == title; });
        QVERIFY(toggle);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QVERIFY(face->state().checkable);
        QVERIFY(!face->state().checked);
        QVERIFY(!ui->visibleText(QStringLiteral("com.example.old")));

        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            ui->key(key);
            QVERIFY(ui->visibleText(QStringLiteral("com.example.old")));
            QVERIFY(ui->visibleText(QStringLiteral("Camera — Gone App")));
            QVERIFY(face->state().checked);
            QCOMPARE(focused(*ui), toggle);
            ui->key(key);
            QVERIFY(!ui->visibleText(QStringLiteral("com.example.old")));
            QVERIFY(!face->state().checked);
        }
    }

    // Each issue of the issue bar is a Tab stop: its description names the
    // stores, and their tooltip shows while it has the focus.
    void issueStoresByKeyboard_data() { addWindowSizes(); }

    void issueStoresByKeyboard()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        const QString message = QStringLiteral("Authorization denied while reading TCC.db.");
        const ScanIssue location{QStringLiteral("/var/db/locationd/clients.plist"),
                                 QStringLiteral("Location data couldn't be read."), std::nullopt};
        AppModel &model = f.startScanned(threeGrants(f.home),
                                         {ScanIssue{userDb, message, std::nullopt, ScanIssue::Kind::accessDenied},
                                          ScanIssue{systemDb, message, std::nullopt, ScanIssue::Kind::accessDenied},
                                          location});
        auto ui = showSection(model, QStringLiteral("highRisk"), size);
        QVERIFY(ui->isLoaded());
        ui->frame();

        const QList<std::pair<QString, QStringList>> issues{{message, {userDb, systemDb}},
                                                             {location.message, {location.sourceDatabase}}};
        for (const auto &[text, stores] : issues) {
            QQuickItem *issue = tabTo(*ui, [&](QQuickItem *item) { return accessibleName(item) == text; });
            QVERIFY2(issue, qPrintable(text));
            for (const QString &store : stores)
                QVERIFY2(accessibleDescription(issue).contains(store), qPrintable(accessibleDescription(issue)));
            QQuickItem *tip = visibleChild(issue, QStringLiteral("sourcesTip"));
            QVERIFY(tip);
            QObject *toolTip = nullptr;
            const auto tipChildren = tip->findChildren<QObject *>();
            for (QObject *child : tipChildren) {
                if (child->inherits("QQuickToolTip"))
                    toolTip = child;
            }
            QVERIFY(toolTip);
            QTRY_VERIFY(toolTip->property("opened").toBool());
            auto *label = toolTip->property("contentItem").value<QQuickItem *>();
            QVERIFY(label);
            for (const QString &store : stores)
                QVERIFY(label->property("text").toString().contains(store));
            // Gone with the focus.
            ui->key(Qt::Key_Tab);
            QTRY_VERIFY(!toolTip->property("visible").toBool());
        }
    }

    // A scroll area draws its ring only while it has the focus itself, not
    // while a control inside it has (which draws its own): a Learn topic
    // shows one ring, and the Settings area, which overflows, shows its own
    // at its Tab stop and gives it up to the first control inside.
    void scrollAreaRingOnlyWhileItHasTheFocus_data() { addWindowSizes(); }

    void scrollAreaRingOnlyWhileItHasTheFocus()
    {
        QFETCH(QSize, size);
        ModelFixture f;
        AppModel &model = f.startScanned(threeGrants(f.home));
        auto ui = showSection(model, QStringLiteral("learn"), size);
        QVERIFY(ui->isLoaded());
        ui->frame();
        QQuickItem *topics = ui->named(QStringLiteral("learnTopics"));
        QVERIFY(topics);
        auto *topicsRing = topics->property("background").value<QQuickItem *>();
        QVERIFY(topicsRing);
        QVERIFY(!topicsRing->isVisible());

        QQuickItem *topic = tabTo(*ui, [&](QQuickItem *item) {
            return item->objectName() == QLatin1String("disclosureTitle") && isInside(item, topics);
        });
        QVERIFY(topic);
        QVERIFY(!topicsRing->isVisible());
        ui->key(Qt::Key_Space);
        QTRY_VERIFY(visibleChild(topics, QStringLiteral("learnBody")));
        QVERIFY(!topicsRing->isVisible());
        ui->key(Qt::Key_Tab);
        QVERIFY(isInside(focused(*ui), topics));
        QVERIFY(!topicsRing->isVisible());

        model.selection()->setProperty("viewMode", QStringLiteral("settings"));
        ui->frame();
        QQuickItem *settings = ui->named(QStringLiteral("settingsSection"));
        while (settings && !settings->inherits("QQuickScrollView"))
            settings = settings->parentItem();
        QVERIFY(settings);
        QVERIFY(settings->property("overflows").toBool());
        auto *settingsRing = settings->property("background").value<QQuickItem *>();
        QVERIFY(settingsRing);
        QVERIFY(tabTo(*ui, [&](QQuickItem *item) { return item == settings; }));
        QVERIFY(settingsRing->isVisible());
        ui->key(Qt::Key_Tab);
        QVERIFY(isInside(focused(*ui), settings) && focused(*ui) != settings);
        QVERIFY(!settingsRing->isVisible());
    }

    // A control that opened a popup or a sheet by keys shows its ring again
    // when Escape closes it, as after Tab; a popover opened in a sheet gives
    // the focus back to its opener there, and the sheet then to its own.
    void ringComesBackAfterEscape_data()
    {
        QTest::addColumn<QString>("section");
        // Reached by Tab and opened with Space in turn: a label or an object name.
        QTest::addColumn<QStringList>("openers");
        QTest::addColumn<QStringList>("popups");
        QTest::newRow("date picker") << "highRisk" << QStringList{"dateFieldButton"} << QStringList{"datePopup"};
        QTest::newRow("Advanced Settings sheet")
            << "settings" << QStringList{"Advanced Settings…"} << QStringList{"advancedSheet"};
        QTest::newRow("fully trusted picker") << "settings" << QStringList{"Advanced Settings…", "Add an app…"}
                                              << QStringList{"advancedSheet", "fullyTrustPopover"};
        QTest::newRow("Extensions info popover")
            << "extensions" << QStringList{"extensionsInfoButton"} << QStringList{"extensionsInfoPopover"};
    }

    void ringComesBackAfterEscape()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, openers);
        QFETCH(QStringList, popups);
        ModelFixture f;
        const QList<Grant> grants = walkGrants(f);
        AppModel &model = f.startScanned(grants);
        // To be looked at later: the journal shows its review date.
        model.journal()->updateStatus(JournalStatus::reviewLater, grants.at(0).id());
        model.selection()->setSelectedGrantID(grants.at(0).id());
        auto ui = showSection(model, section, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        ui->click(ui->named(QStringLiteral("sidebarRow-") + section));

        QList<QQuickItem *> opened;
        for (qsizetype i = 0; i < openers.size(); ++i) {
            const QString &name = openers.at(i);
            QQuickItem *opener = tabTo(*ui, [&](QQuickItem *item) {
                return item->objectName() == name || item->property("label").toString() == name;
            });
            QVERIFY2(opener, qPrintable(name));
            QVERIFY2(ringShown(opener), qPrintable(name));
            ui->key(Qt::Key_Space);
            ui->frame();
            QTRY_VERIFY2(popupOpen(*ui, popups.at(i)), qPrintable(popups.at(i)));
            opened.append(opener);
        }
        for (qsizetype i = opened.size() - 1; i >= 0; --i) {
            ui->key(Qt::Key_Escape);
            QTRY_VERIFY2(!popupOpen(*ui, popups.at(i)), qPrintable(popups.at(i)));
            QCOMPARE(focused(*ui), opened.at(i));
            QVERIFY2(ringShown(opened.at(i)), qPrintable(openers.at(i)));
            QVERIFY2(visibleChild(opened.at(i), QStringLiteral("buttonFocusRing")), qPrintable(openers.at(i)));
        }
    }

    // The fully trusted apps picker decides its place as it opens and keeps
    // it while apps are added from it one after another: inside its sheet,
    // never over the app just added (which shows in the form), and the
    // picker's own current row in view.
    void pickerStaysPutAsAppsAreAdded_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("many");
        for (const bool many : {false, true}) {
            for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
                if (walksOver(many, size))
                    QTest::addRow("%dx%d%s", size.width(), size.height(), many ? ", 42 apps" : "") << size << many;
            }
        }
    }

    void pickerStaysPutAsAppsAreAdded()
    {
        QFETCH(QSize, size);
        QFETCH(bool, many);
        ModelFixture f;
        const QList<Grant> grants = many ? manyGrants(f) : walkGrants(f);
        AppModel &model = f.startScanned(grants);
        auto ui = showSection(model, QStringLiteral("settings"), size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        model.selection()->setIsShowingAdvanced(true);
        ui->frame();
        QTRY_VERIFY(popupOpen(*ui, QStringLiteral("advancedSheet")));
        QQuickItem *add = ui->named(QStringLiteral("addFullyTrustedApp"));
        QVERIFY(add);
        add->forceActiveFocus(Qt::TabFocusReason);
        ui->key(Qt::Key_Space);
        ui->frame();
        QObject *popover = ui->popup(QStringLiteral("fullyTrustPopover"));
        QVERIFY(popover && popover->property("opened").toBool());
        auto *box = popover->property("background").value<QQuickItem *>();
        QQuickItem *form = ui->named(QStringLiteral("advancedForm"));
        QQuickItem *sheet = ui->named(QStringLiteral("advancedSettings"));
        QQuickItem *list = ui->named(QStringLiteral("fullyTrustCandidates"));
        QVERIFY(box && form && sheet && list);
        const QRectF placed = sceneRect(box);
        const auto where = [](const QRectF &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(sceneRect(sheet).contains(placed), qPrintable(where(placed)));
        const int adds = std::min(many ? 12 : 3, list->property("count").toInt());
        QVERIFY(adds >= 3);
        for (int i = 0; i < adds; ++i) {
            ui->key(Qt::Key_Down);
            auto *current = list->property("currentItem").value<QQuickItem *>();
            QVERIFY(current);
            const QString key = current->property("key").toString();
            ui->key(Qt::Key_Space);
            ui->frame();
            QVERIFY(popover->property("opened").toBool());
            const QRectF shown = sceneRect(box);
            QVERIFY2(qAbs(shown.y() - placed.y()) <= 1 && qAbs(shown.x() - placed.x()) <= 1,
                     qPrintable(QStringLiteral("add %1: opened at %2, now at %3").arg(i).arg(where(placed), where(shown))));
            QVERIFY2(sceneRect(sheet).contains(shown), qPrintable(where(shown)));
            QQuickItem *added = nullptr;
            for (QQuickItem *row : visibleNamed(*ui, QStringLiteral("fullyTrustedRow"))) {
                QQuickItem *keyText = visibleChild(row, QStringLiteral("fullyTrustedKey"));
                if (keyText && keyText->property("value").toString() == key)
                    added = row;
            }
            QVERIFY2(added, qPrintable(key));
            const QRectF addedAt = sceneRect(added);
            QVERIFY2(sceneRect(form).adjusted(-1, -1, 1, 1).contains(addedAt),
                     qPrintable(QStringLiteral("add %1: %2 at %3").arg(i).arg(key, where(addedAt))));
            QVERIFY2(!addedAt.intersects(shown.adjusted(1, 1, -1, -1)),
                     qPrintable(QStringLiteral("add %1: %2 at %3 under the picker at %4").arg(i).arg(key, where(addedAt), where(shown))));
            auto *now = list->property("currentItem").value<QQuickItem *>();
            if (now)
                QVERIFY2(sceneRect(list).adjusted(-1, -1, 1, 1).contains(sceneRect(now)), qPrintable(where(sceneRect(now))));
        }
        ui->key(Qt::Key_Escape);
        QTRY_VERIFY(!popover->property("opened").toBool());
        QCOMPARE(focused(*ui), add);
    }

    // A control that takes the focus other than by Tab (a click, a call
    // from elsewhere) is scrolled into view as well, in a list and in a
    // scroll area.
    void focusTakenOtherwiseComesIntoView_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("control");
        QTest::newRow("App Security row") << "securityCheckup" << "markSafeButton";
        QTest::newRow("permission's app row") << "permissions" << "linkRowAction";
    }

    void focusTakenOtherwiseComesIntoView()
    {
        QFETCH(QString, section);
        QFETCH(QString, control);
        ModelFixture f;
        AppModel &model = f.startScanned(manyGrants(f));
        auto ui = showSection(model, section, QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        ui->click(ui->named(QStringLiteral("sidebarRow-") + section));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Home);
        ui->frame();
        // A row the list has made below what it shows.
        QQuickItem *hidden = nullptr;
        for (QQuickItem *item : visibleNamed(*ui, control)) {
            if (!outOfView(item).isEmpty() && (!hidden || sceneRect(item).y() < sceneRect(hidden).y()))
                hidden = item;
        }
        QVERIFY(hidden);
        hidden->forceActiveFocus(Qt::MouseFocusReason);
        ui->frame();
        QCOMPARE(focused(*ui), hidden);
        QVERIFY2(outOfView(hidden).isEmpty(), qPrintable(outOfView(hidden)));
    }

    // "Hide deleted apps…" shows the setting it names with the keyboard on
    // it and its ring.
    void hideDeletedAppsFocusesItsSetting()
    {
        ModelFixture f;
        const QList<Grant> grants = walkGrants(f);
        AppModel &model = f.startScanned(grants);
        // The gone app.
        model.selection()->setSelectedAppKey(grants.at(4).client);
        auto ui = showSection(model, QStringLiteral("apps"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        QQuickItem *button = ui->named(QStringLiteral("hideDeletedAppsButton"));
        QVERIFY(button && button->isVisible());
        button->forceActiveFocus(Qt::TabFocusReason);
        ui->key(Qt::Key_Space);
        ui->frame();
        QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), QStringLiteral("settings"));
        QQuickItem *toggle = ui->named(QStringLiteral("hideDeletedAppsToggle"));
        QVERIFY(toggle);
        QTRY_COMPARE(focused(*ui), toggle);
        QVERIFY(toggle->property("visualFocus").toBool());
        QVERIFY(outOfView(toggle).isEmpty());
        // Once: the section shown again later starts as it always does.
        QCOMPARE(model.selection()->settingToFocus(), FocusableSetting::none);
    }

    // The alert that tells an identifier was copied has its OK button
    // focused, with its ring; Return or Escape closes it and the ring is
    // back on the list it was asked from.
    void alertTakesTheKeyboard_data()
    {
        QTest::addColumn<Qt::Key>("close");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Escape") << Qt::Key_Escape;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    void alertTakesTheKeyboard()
    {
        QFETCH(Qt::Key, close);
        ModelFixture f;
        AppModel &model = f.startScanned(walkGrants(f));
        auto ui = showSection(model, QStringLiteral("highRisk"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        ui->click(ui->named(QStringLiteral("sidebarRow-highRisk")));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Home);
        QQuickItem *list = ui->named(QStringLiteral("grantList"));
        QVERIFY(list && list->hasActiveFocus());
        ui->key(Qt::Key_Menu);
        QObject *menu = ui->popup(QStringLiteral("grantContextMenu"));
        QVERIFY(menu && menu->property("opened").toBool());
        for (int i = 0; i < 10 && focused(*ui)->property("title").toString() != QStringLiteral("Copy Identifier"); ++i)
            ui->key(Qt::Key_Down);
        QCOMPARE(focused(*ui)->property("title").toString(), QStringLiteral("Copy Identifier"));
        ui->key(Qt::Key_Return);
        ui->frame();
        QTRY_VERIFY(popupOpen(*ui, QStringLiteral("actionAlert")));
        QVERIFY(ui->visibleText(QStringLiteral("Identifier copied.")));
        QQuickItem *ok = ui->named(QStringLiteral("actionAlertOK"));
        QVERIFY(ok);
        QTRY_COMPARE(focused(*ui), ok);
        QVERIFY(ok->property("visualFocus").toBool());
        QVERIFY(visibleChild(ok, QStringLiteral("buttonFocusRing")));
        ui->key(close);
        QTRY_VERIFY(!popupOpen(*ui, QStringLiteral("actionAlert")));
        QVERIFY(!model.statusMessage()->message());
        QVERIFY(list->hasActiveFocus());
        QVERIFY(ringShown(focused(*ui)));
    }

    // With no app at all the Apps list is no Tab stop, and the detail does
    // not ask for a choice there is none to make.
    void emptyAppsListIsNoStop()
    {
        ModelFixture f;
        AppModel &model = f.startScanned({});
        auto ui = showSection(model, QStringLiteral("apps"), QSize(1040, 640));
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();
        QQuickItem *list = ui->named(QStringLiteral("appList"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 0);
        QVERIFY(!list->activeFocusOnTab());
        QCOMPARE(textOf(*ui, QStringLiteral("appDetailEmpty")), QStringLiteral("No apps to show"));
        // Round the window: every stop has a name.
        ui->click(ui->named(QStringLiteral("sidebarRow-apps")));
        QQuickItem *start = focused(*ui);
        QVERIFY(start);
        for (int i = 0; i < 60; ++i) {
            ui->key(Qt::Key_Tab);
            QQuickItem *now = focused(*ui);
            QVERIFY(now);
            QVERIFY2(now != list, "the empty list took the focus");
            QVERIFY2(!accessibleName(now).isEmpty() || !now->property("label").toString().isEmpty(),
                     qPrintable(stopName(now)));
            if (now == start)
                break;
        }
    }

    // The whole window by keyboard, over names long, right to left and in
    // CJK: in every section and every popup, and in a section shown by a
    // choice made in another, Shift+Tab visits Tab's stops in reverse; each
    // popup opens by its keys, lays out once, stays inside the window and
    // closes with Escape, the focus back where it was with its ring. A step
    // that never returns aborts the run with its place named (see Watchdog).
    void keyboardWalk_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("many");
        const char *places[] = {"apps", "permissions", "securityCheckup", "extensions", "recentChanges",
                                "needsAttention", "highRisk", "trusted", "learn", "settings",
                                "sheet welcome", "sheet coverage", "sheet cleanupHelp", "sheet advanced",
                                "picker", "menu and confirmation", "apps from securityCheckup",
                                "permissions from apps"};
        for (const bool many : {false, true}) {
            for (const QSize size : {QSize(1280, 820), QSize(1040, 640)}) {
                if (!walksOver(many, size))
                    continue;
                for (const char *place : places)
                    QTest::addRow("%s, %dx%d%s", place, size.width(), size.height(), many ? ", 42 apps" : "")
                        << QString::fromLatin1(place) << size << many;
            }
        }
    }

    void keyboardWalk()
    {
        QFETCH(QString, place);
        QFETCH(QSize, size);
        QFETCH(bool, many);
        Watchdog watchdog(std::chrono::seconds(90));
        ModelFixture f;
        const QList<Grant> grants = many ? manyGrants(f) : walkGrants(f);
        AppModel &model = f.startScanned(grants);
        QMap<QString, GrantChangeKind> markers;
        for (const Grant &g : grants)
            markers.insert(g.journalKey(), GrantChangeKind::new_);
        f.showBaselineChanges({markers, {}});
        // None fully trusted: "Add an app…" then stands where the picker has
        // the room for itself neither below nor above it at 1040 x 640.
        model.trust()->toggleTrust(grants.at(0).client);

        const bool isSection = !place.contains(QLatin1Char(' ')) && place != QLatin1String("picker");
        // "apps from securityCheckup": Apps as the App Security row's Return shows it.
        const bool fromElsewhere = place.contains(QLatin1String(" from "));
        const QString section = isSection ? place
            : fromElsewhere              ? place.section(QLatin1String(" from "), 1)
            : place == QLatin1String("menu and confirmation") ? QStringLiteral("highRisk")
                                                              : QStringLiteral("settings");
        auto ui = showSection(model, section, size);
        QVERIFY(ui->isLoaded());
        f.finishScan();
        ui->frame();

        auto press = [&](Qt::Key key, const QString &why) {
            watchdog.step(QStringLiteral("%1: %2 from %3").arg(why, QKeySequence(key).toString(), stopName(focused(*ui))));
            QTest::keyClick(ui->window(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            ui->settle();
        };
        // Tab round from the focused stop, then Shift+Tab round back. Each
        // stop is shown whole where it lies; every control of every row of
        // each list met on the way is among the stops, however many rows
        // the list has.
        auto roundTrip = [&](const QString &where) {
            QList<QPointer<QQuickItem>> lists;
            const auto noteList = [&](QQuickItem *view) {
                if (!lists.contains(view))
                    lists.append(view);
            };
            // A stop is told by its name and, in a list, its row: a list
            // lets go of the rows it scrolls away from and makes them anew.
            const auto stopKey = [](QQuickItem *view, int index, const QString &stop) {
                return view ? QStringLiteral("%1 in row %2 of %3").arg(stop).arg(index).arg(quintptr(view)) : stop;
            };
            auto look = [&](const QString &how) -> QString {
                QQuickItem *now = focused(*ui);
                if (!now)
                    return QStringLiteral("(nothing)");
                // A list's row that holds the focus for its list: the list is the stop.
                if (QQuickItem *stop = KeyboardFocus::stopOf(now))
                    now = stop;
                // A list is seen by its current row, where its ring is.
                const QString away = now->inherits("QQuickItemView") && now->property("currentItem").value<QQuickItem *>()
                    ? currentRowOutOfView(now)
                    : outOfView(now);
                if (!away.isEmpty())
                    QTest::qFail(qPrintable(QStringLiteral("%1, %2: %3 %4").arg(where, how, stopName(now), away)), __FILE__, __LINE__);
                if (now->inherits("QQuickItemView"))
                    noteList(now);
                const auto [view, index] = listRowOf(now);
                if (view)
                    noteList(view);
                return stopKey(view, index, stopName(now));
            };
            press(Qt::Key_Tab, where);
            QVERIFY2(focused(*ui), qPrintable(where));
            const QString start = look(QStringLiteral("Tab"));
            if (QTest::currentTestFailed())
                return;
            QStringList forward{start};
            for (int i = 0; i < 600; ++i) {
                press(Qt::Key_Tab, where);
                const QString now = look(QStringLiteral("Tab"));
                if (QTest::currentTestFailed())
                    return;
                if (now == start)
                    break;
                if (forward.contains(now))
                    QFAIL(qPrintable(QStringLiteral("%1: Tab comes back to %2 before %3, after:\n%4")
                                         .arg(where, now, start, forward.join(QLatin1Char('\n')))));
                forward.append(now);
            }
            QCOMPARE(look(QStringLiteral("Tab")), start);
            QStringList expected, visited;
            for (qsizetype i = forward.size() - 1; i >= 0; --i)
                expected << forward.at(i);
            expected.prepend(expected.takeLast());
            for (qsizetype i = 0; i < forward.size(); ++i) {
                visited << look(QStringLiteral("Shift+Tab"));
                if (QTest::currentTestFailed())
                    return;
                press(Qt::Key_Backtab, where);
            }
            QCOMPARE(visited, expected);
            QCOMPARE(look(QStringLiteral("Shift+Tab")), start);
            const QSet<QString> seen(forward.cbegin(), forward.cend());
            for (QQuickItem *view : std::as_const(lists)) {
                QVERIFY(view);
                const int count = view->property("count").toInt();
                for (int index = 0; index < count; ++index) {
                    constexpr int contain = 4;
                    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
                    QQuickItem *row = nullptr;
                    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
                    for (const QString &stop : rowStops(row, stopName)) {
                        QVERIFY2(seen.contains(stopKey(view, index, stop)),
                                 qPrintable(QStringLiteral("%1: Tab never reaches %2 of row %3 of %4 (%5 rows)")
                                                .arg(where, stop).arg(index).arg(view->objectName()).arg(count)));
                    }
                }
            }
        };
        auto tabToLabel = [&](const QString &label) -> QQuickItem * {
            for (int i = 0; i < 200; ++i) {
                QQuickItem *item = focused(*ui);
                if (item && (accessibleName(item) == label || item->property("label").toString() == label))
                    return item;
                press(Qt::Key_Tab, QStringLiteral("to ") + label);
            }
            return nullptr;
        };
        auto insideWindow = [&](QObject *popup) {
            auto *box = popup->property("background").value<QQuickItem *>();
            QVERIFY(box);
            const QRectF shown = sceneRect(box);
            const QRectF window(QPointF(0, 0), QSizeF(ui->window()->size()));
            QVERIFY2(window.contains(shown), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(popup->objectName())
                                                          .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        };

        // Into the section from the sidebar, onto its first row.
        ui->click(ui->named(QStringLiteral("sidebarRow-") + section));
        press(Qt::Key_Right, place);
        press(Qt::Key_Home, place);
        ui->frame();
        if (isSection) {
            roundTrip(place);
            QM_VERIFY_NO_WARNINGS();
            return;
        }

        if (fromElsewhere) {
            // An App Security row opens its app's permissions; an app's
            // permission row opens the permission with that app.
            if (section == QLatin1String("apps")) {
                QQuickItem *link = nullptr;
                for (int i = 0; i < 100 && !link; ++i) {
                    if (focused(*ui) && focused(*ui)->objectName().startsWith(QLatin1String("permissionLinkRow-")))
                        link = focused(*ui);
                    else
                        press(Qt::Key_Tab, QStringLiteral("to a permission row"));
                }
                QVERIFY(link);
            }
            press(Qt::Key_Return, place);
            ui->frame();
            const QString shown = place.section(QLatin1Char(' '), 0, 0);
            QCOMPARE(Sidebar::rawValue(model.selection()->viewMode()), shown);
            roundTrip(place);
            QM_VERIFY_NO_WARNINGS();
            return;
        }

        if (place == QLatin1String("menu and confirmation")) {
            QQuickItem *list = ui->named(QStringLiteral("grantList"));
            QVERIFY(list && list->hasActiveFocus());
            press(Qt::Key_Menu, place);
            QObject *menu = ui->popup(QStringLiteral("grantContextMenu"));
            QVERIFY(menu && menu->property("opened").toBool());
            insideWindow(menu);
            press(Qt::Key_Escape, place);
            QVERIFY(!menu->property("opened").toBool());
            QVERIFY(list->hasActiveFocus());
            QVERIFY(ringShown(focused(*ui)));
            QObject *dialog = ui->popup(QStringLiteral("confirmationDialog"));
            QVERIFY(dialog);
            for (const Qt::Key close : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape}) {
                press(Qt::Key_Menu, place);
                for (int i = 0; i < 10 && focused(*ui)->property("title").toString() != QStringLiteral("Disable Permission…"); ++i)
                    press(Qt::Key_Down, place);
                QCOMPARE(focused(*ui)->property("title").toString(), QStringLiteral("Disable Permission…"));
                press(Qt::Key_Return, place);
                QTRY_VERIFY(dialog->property("opened").toBool());
                insideWindow(dialog);
                // On "Cancel", with its ring: a stray Return confirms nothing.
                QQuickItem *cancel = ui->named(QStringLiteral("confirmationCancel"));
                QCOMPARE(focused(*ui), cancel);
                QVERIFY(visibleChild(cancel, QStringLiteral("buttonFocusRing")));
                roundTrip(QStringLiteral("confirmation"));
                // The round trip began with a Tab.
                press(Qt::Key_Backtab, place);
                QCOMPARE(focused(*ui), cancel);
                press(close, QStringLiteral("closing the confirmation"));
                QTRY_VERIFY(!dialog->property("opened").toBool());
                QVERIFY(list->hasActiveFocus());
                QVERIFY(ringShown(focused(*ui)));
                // Cancelled: no action ran, so none reported an outcome.
                QVERIFY(!model.confirmedActions()->pendingAction());
                QVERIFY(!model.statusMessage()->message());
            }
            QM_VERIFY_NO_WARNINGS();
            return;
        }

        // The sheets open from the Settings section's own controls.
        const QString sheet = place == QLatin1String("picker") ? QStringLiteral("advanced") : place.section(QLatin1Char(' '), 1);
        const QHash<QString, QString> openers{
            {QStringLiteral("welcome"), QStringLiteral("Show the welcome screen")},
            {QStringLiteral("coverage"), QStringLiteral("What Quillmere can see")},
            {QStringLiteral("cleanupHelp"), QStringLiteral("Removing leftover permissions")},
            {QStringLiteral("advanced"), QStringLiteral("Advanced Settings…")},
        };
        const QHash<QString, QString> popups{
            {QStringLiteral("welcome"), QStringLiteral("onboardingSheet")},
            {QStringLiteral("coverage"), QStringLiteral("coverageSheet")},
            {QStringLiteral("cleanupHelp"), QStringLiteral("cleanupHelpSheet")},
            {QStringLiteral("advanced"), QStringLiteral("advancedSheet")},
        };
        QQuickItem *sheetOpener = tabToLabel(openers.value(sheet));
        QVERIFY2(sheetOpener, qPrintable(openers.value(sheet)));
        press(Qt::Key_Space, place);
        ui->frame();
        QObject *sheetPopup = ui->popup(popups.value(sheet));
        QVERIFY2(sheetPopup && sheetPopup->property("opened").toBool(), qPrintable(popups.value(sheet)));
        insideWindow(sheetPopup);
        if (place == QLatin1String("picker")) {
            QQuickItem *pickerOpener = tabToLabel(QStringLiteral("Add an app…"));
            QVERIFY(pickerOpener);
            press(Qt::Key_Space, place);
            ui->frame();
            QObject *popover = ui->popup(QStringLiteral("fullyTrustPopover"));
            QVERIFY(popover && popover->property("opened").toBool());
            insideWindow(popover);
            QCOMPARE(focused(*ui), ui->named(QStringLiteral("fullyTrustSearch")));
            QVERIFY(ui->named(QStringLiteral("fullyTrustCandidates")));
            roundTrip(place);
            press(Qt::Key_Escape, place);
            QVERIFY(!popover->property("opened").toBool());
            QVERIFY(sheetPopup->property("opened").toBool());
            QCOMPARE(focused(*ui), pickerOpener);
            QVERIFY(ringShown(pickerOpener));
        } else {
            roundTrip(place);
        }
        press(Qt::Key_Escape, place);
        QVERIFY(!sheetPopup->property("opened").toBool());
        QCOMPARE(focused(*ui), sheetOpener);
        QVERIFY(ringShown(sheetOpener));
        QM_VERIFY_NO_WARNINGS();
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
